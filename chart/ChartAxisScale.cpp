// Automatic scaling: before every drawing an auto-scaled axis gets a readable range, whole decades
// on a logarithmic axis, a 1-2-5 step (or a clock and calendar step on a time axis) with its ends on
// multiples of the step on a linear one.
#include <array>
#include <cmath>
#include <cstdint>

#include "chart/Chart.h"
#include "chart/ChartAxis.h"
#include "chart/OleDateTime.h"

namespace {

// Tick steps of time axes in seconds; the year-like steps are whole weeks.
constexpr std::array<double, 35> kTimeStepTable = {
    0,       1,        2,        5,        10,        15,        20,        30,         60,
    120,     300,      600,      900,      1800,      3600,      7200,      14400,      28800,
    36000,   43200,    86400,    172800,   345600,    604800,    1209600,   2419200,    4838400,
    7257600, 15724800, 31449600, 62899200, 157248000, 314496000, 628992000, 1572480000,
};

// 1 January 1970 as a date value.
constexpr double kUnixEpoch = 25569.0;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

}  // namespace

void CChartAxis::AutoScale(CDCEx* dc) {
    // A range never set (or not finite) has nothing to round, and rounding it would never end.
    if (!HasUsableRange()) return;
    // A range this scaling made is scaled again from the range it was made from. Its ends lie on the
    // step's multiples with room of a step; scaled once more, with another step (another size of
    // picture), they would move out again: the range shown would drift with the repaints, and a
    // diagram saved at another size would change the one on screen.
    if (m_scaled.bMade && m_dCurrentMin == m_scaled.dMin && m_dCurrentMax == m_scaled.dMax) {
        m_dCurrentMin = m_scaled.dFromMin;
        m_dCurrentMax = m_scaled.dFromMax;
    }
    const double fromMin = m_dCurrentMin, fromMax = m_dCurrentMax;
    ScaleCurrentRange(dc);
    m_scaled = {true, fromMin, fromMax, m_dCurrentMin, m_dCurrentMax};
}

void CChartAxis::ScaleCurrentRange(CDCEx* dc) {
    if (IsLog()) {
        if (!(m_dCurrentMin > 0)) return;
        for (double d = 1e-16; m_dCurrentMin > d; d *= 10) {
            bool done = false;
            for (double e = d; e < 10 * d; e += d) {
                if (m_dCurrentMin <= e) {
                    m_dCurrentMin = e - d;
                    done = true;
                    break;
                }
            }
            if (done) break;
        }
        for (double d = 1e-16; m_dCurrentMax > d; d *= 10) {
            bool done = false;
            for (double e = d; e < 10 * d; e += d) {
                if (m_dCurrentMax <= e) {
                    m_dCurrentMax = e;
                    done = true;
                    break;
                }
            }
            if (done) break;
        }
        m_dCurrentMin = std::pow(10.0, std::floor(std::log10(m_dCurrentMin)));
        m_dCurrentMax = std::pow(10.0, std::ceil(std::log10(m_dCurrentMax)));
        return;
    }
    const CRect plot = PlotRect();
    int length;
    int label;
    m_dMarkerSpace = DrawCurveMarkers(dc, false);
    if (m_iKind == 1) {
        m_dEndMargin = 2.0 * m_iArrowSize;
        const int top = static_cast<int>(plot.top + m_dEndMargin + m_dMarkerSpace);
        length = plot.bottom - top;
        label = GetMaxLabelHeight(dc);
    } else {
        m_dEndMargin = 4.0 * m_iArrowSize;
        const int right = static_cast<int>(plot.right - m_dEndMargin - m_dMarkerSpace);
        length = right - plot.left;
        label = GetMaxLabelWidth(dc);
    }
    const double q = static_cast<double>(length) / label;
    int n = (std::isfinite(q) && q < 1e6) ? static_cast<int>(q) : 2;
    if (n < 2) n = 2;
    double step = 0;
    if (m_bTimeAxis) {
        CalcTimeStep(&step, n, m_dCurrentMin, m_dCurrentMax);
        if (step > 0) {
            m_dStep = step;
            AlignTimeRange(&m_dCurrentMin, &m_dCurrentMax, m_dStep);
        }
        return;
    }
    if (CalcNumberStep(&step, n, m_dCurrentMin, m_dCurrentMax) && step > 0) {
        m_dStep = step;
        AlignRange(&m_dCurrentMin, &m_dCurrentMax, m_dStep);
    }
}

bool CChartAxis::CalcNumberStep(double* step, int n, double min, double max) {
    if (!step || n <= 0 || !(max > min)) return false;
    double r = (max - min) / n;
    if (r == 0 || !std::isfinite(r)) return false;
    int e = 0;
    if (r >= 1) {
        while (r >= 1) {
            r = r * 0.1;
            ++e;
        }
        r = r * 10;
        --e;
    } else {
        while (r < 1) {
            r = r * 10;
            --e;
        }
    }
    if (r <= 1)
        r = 1;
    else if (r <= 2)
        r = 2;
    else if (r <= 5)
        r = 5;
    else if (r <= 10)
        r = 10;
    *step = static_cast<int>(r) * std::pow(10.0, e);
    if (*step == 0) *step = 0.1;
    return true;
}

void CChartAxis::CalcTimeStep(double* step, int n, double min, double max) {
    if (!step) return;
    const double s = static_cast<double>(COleDateTime::SpanSeconds(max - min));
    double d = n > 0 ? s / n : 0;
    for (std::size_t i = 1; i < kTimeStepTable.size(); ++i) {
        if (kTimeStepTable[i - 1] < d && d <= kTimeStepTable[i]) {
            d = kTimeStepTable[i];
            break;
        }
    }
    *step = d / 86400.0;
}

double CChartAxis::StepRemainder(double v, double step) {
    if (!(step > 0) || !std::isfinite(step) || !std::isfinite(v)) return 0;
    // The remainder after the whole steps in |v|, with the sign of v: found at once, not by one
    // addition per step, which took as long as the value was large against the step.
    return std::fmod(v, step);
}

void CChartAxis::AlignRange(double* min, double* max, double step) {
    double r = StepRemainder(*min - step, step);
    if (r != 0) *min = *min - (r + step);
    r = StepRemainder(*max + step, step);
    if (r != 0) *max = *max - (r - step);
}

void CChartAxis::AlignTimeRange(double* min, double* max, double step) {
    const std::int64_t p = COleDateTime::SpanSeconds(step);
    if (p <= 0) return;
    // Whole seconds from 1970, with floor division so that dates before 1970 and after 2038 move
    // the same way as those between.
    const std::int64_t sMin = COleDateTime::SpanSeconds(*min - kUnixEpoch);
    if (sMin % p != 0) *min = kUnixEpoch + static_cast<double>(FloorDiv(sMin, p) * p) / 86400.0;
    const std::int64_t sMax = COleDateTime::SpanSeconds(*max - kUnixEpoch);
    if (sMax % p != 0) *max = kUnixEpoch + static_cast<double>((FloorDiv(sMax, p) + 1) * p) / 86400.0;
}
