// Automatic scaling: 1-2-5 steps, time steps, alignment of the ends, decades, and ranges that must
// never stall a painting.
#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <cmath>

#include "chart/ChartAxis.h"
#include "chart/DCEx.h"
#include "chart/OleDateTime.h"
#include "platform/gdi/ScreenDC.h"
#include "tests/chart/ChartTestSupport.h"

namespace {

TEST(AutoScale, NumberStepsAreOneTwoOrFiveTimesAPowerOfTen) {
    const struct {
        int n;
        double min, max, step;
    } cases[] = {
        {1, 0, 2, 2},   {1, 0, 2.0000001, 5}, {1, 0, 0.1, 0.1},   {10, 3, 97, 10},       {5, 12, 87, 20},
        {4, 0, 1, 0.5}, {3, 0, 1e-9, 5e-10},  {7, -350, 20, 100}, {10, 0, 1e300, 2e299},  // the normalisation
                                                                                          // drifts above 1
                                                                                          // and rounds up
    };
    for (const auto& c : cases) {
        double step = -1;
        ASSERT_TRUE(CChartAxis::CalcNumberStep(&step, c.n, c.min, c.max)) << c.max;
        EXPECT_NEAR(step, c.step, c.step * 1e-12) << c.min << ".." << c.max << " n=" << c.n;
    }
    double step = 7;
    EXPECT_FALSE(CChartAxis::CalcNumberStep(&step, 5, 3, 3));
    EXPECT_FALSE(CChartAxis::CalcNumberStep(&step, 5, -DBL_MAX, DBL_MAX));  // span not finite
    EXPECT_FALSE(CChartAxis::CalcNumberStep(&step, 5, 0, NAN));
    EXPECT_EQ(step, 7);
}

TEST(AutoScale, EndsMoveOntoMultiplesOfTheStep) {
    const struct {
        double min, max, step, alignedMin, alignedMax;
    } cases[] = {
        {-37, -12, 10, -40, 0}, {0, 1, 0.5, 0, 1},   {3.7, 3.7, 1, 2, 4},  {-3.7, -3.7, 1, -4, -2},
        {0.5, 0.5, 1, 0, 1},    {3, 97, 10, 0, 100}, {12, 87, 20, 0, 100},
    };
    for (const auto& c : cases) {
        double min = c.min, max = c.max;
        CChartAxis::AlignRange(&min, &max, c.step);
        EXPECT_DOUBLE_EQ(min, c.alignedMin) << c.min;
        EXPECT_DOUBLE_EQ(max, c.alignedMax) << c.max;
    }
    // Far from zero with a small step: found at once rather than by one addition per step.
    const double r = CChartAxis::StepRemainder(1e15 + 0.25, 0.1);
    EXPECT_GE(r, 0);
    EXPECT_LT(r, 0.1);
    EXPECT_NEAR(CChartAxis::StepRemainder(-7.5, 2), -1.5, 1e-12);
    EXPECT_EQ(CChartAxis::StepRemainder(5, 0), 0);
    EXPECT_LT(std::fabs(CChartAxis::StepRemainder(1e308, 1e-300)), 1e-300);
    EXPECT_EQ(CChartAxis::StepRemainder(INFINITY, 1), 0);
}

TEST(AutoScale, TimeStepsComeFromTheClockAndCalendarTable) {
    const struct {
        double spanSeconds;
        int n;
        double stepSeconds;
    } cases[] = {
        {10800, 4, 3600}, {0, 4, 0}, {1, 1, 1}, {10, 4, 5}, {86400 * 3, 5, 86400}, {4e9, 1, 4e9},
    };
    for (const auto& c : cases) {
        double step = -1;
        CChartAxis::CalcTimeStep(&step, c.n, 45000.0, 45000.0 + c.spanSeconds / 86400.0);
        EXPECT_NEAR(step * 86400.0, c.stepSeconds, 1e-3) << c.spanSeconds;
    }
    // Ends move to whole hours counted from 1970, before 1970 as after it.
    for (const double day : {45000.0, 20000.0}) {
        double min = day + 1.5 / 24, max = day + 4.5 / 24;
        CChartAxis::AlignTimeRange(&min, &max, 1.0 / 24);
        EXPECT_EQ(COleDateTime(min).GetHour(), 1);
        EXPECT_EQ(COleDateTime(min).GetMinute(), 0);
        EXPECT_EQ(COleDateTime(max).GetHour(), 5);
        EXPECT_EQ(COleDateTime(max).GetMinute(), 0);
    }
}

TEST(AutoScale, LogarithmicAxesWidenToWholeDecades) {
    CScreenDC screen;
    CDCEx dc(screen.GetSafeHdc());
    const struct { double min, max, lo, hi; } cases[] = {{3, 350, 1, 1000}, {0.5, 50, 0.1, 100}};
    for (const auto& c : cases) {
        CChartAxis a;
        a.m_iScale = 0;
        a.SetRange(c.min, c.max);
        a.AutoScale(&dc);
        double min, max, step;
        a.GetRange(&min, &max, &step);
        EXPECT_DOUBLE_EQ(min, c.lo);
        EXPECT_DOUBLE_EQ(max, c.hi);
    }
}

TEST(AutoScale, RangesNeverSetOrNotFiniteLeaveTheAxisAlone) {
    CScreenDC screen;
    CDCEx dc(screen.GetSafeHdc());
    CChartAxis unset;
    unset.AutoScale(&dc);
    double min, max, step;
    unset.GetRange(&min, &max, &step);
    EXPECT_EQ(min, DBL_MAX);
    EXPECT_EQ(max, -DBL_MAX);
    CChartAxis huge;
    huge.SetRange(-DBL_MAX, DBL_MAX);
    huge.AutoScale(&dc);
    huge.GetRange(&min, &max, &step);
    EXPECT_EQ(max, DBL_MAX);
}

TEST_F(ChartFixture, AutoScaleGivesReadableTicks) {
    const TDataPoint pts[] = {{0, 3}, {50, 97}};
    chart.SetData(pts, 2, 0, 0, 0, false, true, true);
    Paint();
    double min, max, step;
    chart.GetYAxis(0).GetRange(&min, &max, &step);
    EXPECT_EQ(std::fmod(min, step), 0);
    EXPECT_EQ(std::fmod(max, step), 0);
    EXPECT_LE(min, 3);
    EXPECT_GE(max, 97);
    const double mantissa = step / std::pow(10.0, std::floor(std::log10(step)));
    EXPECT_TRUE(std::fabs(mantissa - 1) < 1e-9 || std::fabs(mantissa - 2) < 1e-9 ||
                std::fabs(mantissa - 5) < 1e-9)
        << step;
}

// Scaling moves the ends out to the step's multiples with a step of room; a repaint, or a picture of
// another size drawn in between (a saved diagram), must not move them out once more: the range shown
// is the one the data asked for, however often the chart is painted.
TEST_F(ChartFixture, RepaintsAndPicturesOfAnotherSizeLeaveTheScaledRangeAsItWas) {
    const TDataPoint pts[] = {{0, 15.94}, {10, 24.04}};
    chart.SetData(pts, 2, 0, 0, 0, false, true, true);
    const auto range = [&] {
        double min, max, step;
        chart.GetYAxis(0).GetRange(&min, &max, &step);
        return std::array<double, 3>{min, max, step};
    };
    Paint();
    const auto shown = range();
    EXPECT_LT(shown[0], 15.94);
    EXPECT_GT(shown[1], 24.04);
    Paint();
    EXPECT_EQ(range(), shown) << "a second painting";
    for (const CSize size : {CSize(400, 120), CSize(1200, 900)}) {
        ASSERT_FALSE(chart.RenderBitmap(size).IsNull());
        Paint();
        EXPECT_EQ(range(), shown) << size.cx << " x " << size.cy;
    }
    // A range set anew is scaled from itself.
    chart.GetYAxis(0).SetRange(100, 187);
    Paint();
    EXPECT_LE(range()[0], 100);
    EXPECT_GE(range()[1], 187);
    EXPECT_LT(range()[1], 300);
}

// Axes that could stall the tick loops: never given a range, a step of zero or below, a step far
// too small for the range, values at the ends of the double range. Each painting ends and draws a
// bounded number of labels.
TEST_F(ChartFixture, NoRangeOrStepStallsAPainting) {
    const TDataPoint pts[] = {{0, 0}, {10, 10}};
    chart.SetData(pts, 2, 0, 0, 0, false, true, false);  // axes created, ranges never set
    EXPECT_LT(Record("TextLine").size(), 50u);

    chart.GetYAxis(0).SetAutoScale(false);
    chart.GetXAxis(0).SetAutoScale(false);
    for (const double step : {0.0, -1.0, 1e-300, std::nan("")}) {
        chart.GetYAxis(0).SetCurrentRange(0, 10, 1);
        chart.GetYAxis(0).SetCurrentRange(0, 10, step);
        chart.GetXAxis(0).SetCurrentRange(0, 10, step);
        const auto labels = Record("TextLine");
        EXPECT_GT(labels.size(), 4u) << step;
        EXPECT_LT(labels.size(), 50u) << step;
    }
    chart.GetYAxis(0).SetAutoScale(true);
    chart.GetXAxis(0).SetAutoScale(true);
    const TDataPoint far[] = {{-DBL_MAX, -DBL_MAX}, {DBL_MAX, DBL_MAX}};
    chart.SetData(far, 2, 0, 0, 0, false, true, true);
    EXPECT_LT(Record("TextLine").size(), 50u);
    const TDataPoint big[] = {{1e15, 1e15}, {1e15 + 1, 1e15 + 0.5}};
    chart.SetData(big, 2, 0, 0, 0, false, true, true);
    EXPECT_LT(Record("TextLine").size(), 50u);
}

}  // namespace
