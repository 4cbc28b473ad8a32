// Trend curves and moving averages derived from a curve's points. Every result is a new array the
// caller keeps; the source's points are never changed.
#include <algorithm>
#include <cmath>
#include <vector>

#include "chart/ChartDataSerie.h"

namespace {

// A trend runs on for at most ten times the curve's own length: far beyond that it says nothing,
// and an unbounded count would only exhaust memory.
bool ExtensionOk(long n, int extra) {
    return extra >= 0 && extra <= 10 * n;
}

// x of the points after the last one: on with the curve's first step.
void ExtendWithFirstStep(std::vector<TDataPoint>& out, const TDataPoint* p, long n) {
    const double step = p[1].x - p[0].x;
    for (std::size_t i = static_cast<std::size_t>(n); i < out.size(); ++i) out[i].x = out[i - 1].x + step;
}

}  // namespace

std::vector<TDataPoint> CChartDataSerie::GetLinearTrend(int extra) const {
    const long n = m_lCount;
    if (n < 2 || !ExtensionOk(n, extra)) return {};
    const TDataPoint* p = m_pPoints;
    // A straight line over the point's position t = 1, 2, ..., n, not over x: the trend of the
    // sequence of values, and t never repeats, so the fit always exists.
    double sy = 0, sty = 0, st = 0, stt = 0;
    for (long i = 0; i < n; ++i) {
        const double t = static_cast<double>(i + 1);
        sy += p[i].y;
        sty += t * p[i].y;
        st += t;
        stt += t * t;
    }
    const double count = static_cast<double>(n);
    const double b = (count * sty - st * sy) / (count * stt - st * st);
    const double a = (sy - b * st) / count;
    std::vector<TDataPoint> out(static_cast<std::size_t>(n + extra));
    for (long i = 0; i < n; ++i) out[static_cast<std::size_t>(i)].x = p[i].x;
    ExtendWithFirstStep(out, p, n);
    for (std::size_t i = 0; i < out.size(); ++i) out[i].y = b * static_cast<double>(i + 1) + a;
    return out;
}

std::vector<TDataPoint> CChartDataSerie::GetCubicTrend(int extra) const {
    const long n = m_lCount;
    if (n < 2 || !ExtensionOk(n, extra)) return {};
    const TDataPoint* p = m_pPoints;
    // The cubic c t^3 through the origin over the point's position t = 1, 2, ..., n that comes
    // nearest to the values.
    double st3y = 0, st6 = 0;
    for (long i = 0; i < n; ++i) {
        const double t = static_cast<double>(i + 1);
        st3y += std::pow(t, 3) * p[i].y;
        st6 += std::pow(t, 6);
    }
    const double c = st3y / st6;
    std::vector<TDataPoint> out(static_cast<std::size_t>(n + extra));
    for (long i = 0; i < n; ++i) out[static_cast<std::size_t>(i)].x = p[i].x;
    ExtendWithFirstStep(out, p, n);
    for (std::size_t i = 0; i < out.size(); ++i) out[i].y = c * std::pow(static_cast<double>(i + 1), 3);
    return out;
}

std::vector<TDataPoint> CChartDataSerie::GetPolynomialTrend(int k, int extra) {
    const long n = m_lCount;
    if (n < 1 || !ExtensionOk(n, extra)) return {};
    if (!m_solver.Fit(static_cast<int>(n), k, m_pPoints)) return {};
    std::vector<TDataPoint> out(static_cast<std::size_t>(n + extra));
    for (long i = 0; i < n; ++i) out[static_cast<std::size_t>(i)].x = m_pPoints[i].x;
    for (std::size_t i = static_cast<std::size_t>(n); i < out.size(); ++i)
        out[i].x = i >= 2 ? 2 * out[i - 1].x - out[i - 2].x : out[i - 1].x;
    for (TDataPoint& q : out) q.y = m_solver.Evaluate(q.x);
    return out;
}

namespace {

// Point 0 is kept; every later point i averages a window of m = min(i, period) points ending at i
// with the weights weight(j, m) for the point i - j.
template <typename Weight>
std::vector<TDataPoint> WeightedAverage(const TDataPoint* p, long n, int period, Weight weight) {
    if (n < 1 || period < 1) return {};
    std::vector<TDataPoint> out(static_cast<std::size_t>(n));
    out[0] = p[0];
    for (long i = 1; i < n; ++i) {
        const long m = std::min<long>(i, period);
        double sum = 0, weights = 0;
        for (long j = 0; j < m; ++j) {
            const double w = weight(j, m);
            sum += w * p[i - j].y;
            weights += w;
        }
        out[static_cast<std::size_t>(i)] = {p[i].x, sum / weights};
    }
    return out;
}

}  // namespace

std::vector<TDataPoint> CChartDataSerie::GetSimpleMovingAverage(int period) const {
    return WeightedAverage(m_pPoints, m_lCount, period, [](long, long) { return 1.0; });
}

std::vector<TDataPoint> CChartDataSerie::GetLinearMovingAverage(int period) const {
    return WeightedAverage(m_pPoints, m_lCount, period,
                           [](long j, long m) { return static_cast<double>(m - j); });
}

std::vector<TDataPoint> CChartDataSerie::GetExponentialMovingAverage(int period) const {
    const long n = m_lCount;
    if (n < 1 || period < 1) return {};
    const double alpha = 2.0 / (period + 1);
    std::vector<TDataPoint> out(static_cast<std::size_t>(n));
    out[0] = m_pPoints[0];
    for (long i = 1; i < n; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        out[k] = {m_pPoints[i].x, alpha * m_pPoints[i].y + (1 - alpha) * out[k - 1].y};
    }
    return out;
}

std::vector<TDataPoint> CChartDataSerie::GetTriangularMovingAverage(int period) const {
    // The window's points i - j + 1 for j = 1 .. m are the points i - j' for j' = j - 1.
    return WeightedAverage(m_pPoints, m_lCount, period, [](long j, long m) {
        const double md = static_cast<double>(m);
        return TriangularWeight(md + 1, static_cast<double>(j + 1), md);
    });
}

std::vector<TDataPoint> CChartDataSerie::GetSineWeightedMovingAverage(int period) const {
    const double theta = 3.14159265358979 / (period + 1);
    return WeightedAverage(m_pPoints, m_lCount, period,
                           [theta](long j, long m) { return std::sin(static_cast<double>(m - j) * theta); });
}
