// A chart window of a known size, measured with fixed-pitch text, for layout and picture tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "chart/Chart.h"
#include "platform/gdi/FixedPitchTextMeasurer.h"
#include "platform/gdi/ImageDC.h"
#include "platform/gdi/RecordingDC.h"

class ChartFixture : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(chart.Create(nullptr, CRect(0, 0, 400, 300), WS_CHILD)); }

    // Paints into a bitmap the way the window does.
    CBitmap Paint() {
        CImageDC dc(400, 300);
        chart.PaintTo(dc, CRect(0, 0, 400, 300));
        return dc.GetBitmap();
    }
    // Paints straight into a log (a printing context at screen resolution scales by exactly 1).
    std::vector<CRecordedCall> Record(std::string_view op = {}) {
        CRecordingDC dc(400, 300, 96, true);
        chart.PaintTo(dc, CRect(0, 0, 400, 300));
        return op.empty() ? dc.Calls() : dc.Calls(op);
    }

    CFixedPitchTextMeasurer fixed{7, 13, 10};
    CTextMeasurerScope scope{fixed};
    CChart chart;
};

inline std::vector<TDataPoint> Line(int n, double (*f)(double), double dx = 1.0) {
    std::vector<TDataPoint> p(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) p[static_cast<std::size_t>(i)] = {i * dx, f(i * dx)};
    return p;
}

namespace testsupport {

// The axis's ticks read as a user reads them: a step of 1, 2 or 5 times a power of ten, and ticks
// on its multiples, not the span cut in tenths.
inline bool ReadableTicks(CChartAxis& axis) {
    double lo = 0, hi = 0, step = 0;
    axis.GetRange(&lo, &hi, &step);
    if (!(step > 0)) return false;
    const double mantissa = step / std::pow(10.0, std::floor(std::log10(step)));
    const auto near = [](double a, double b) { return std::fabs(a - b) < 1e-6; };
    return (near(mantissa, 1) || near(mantissa, 2) || near(mantissa, 5)) &&
           near(lo / step, std::round(lo / step));
}

}  // namespace testsupport
