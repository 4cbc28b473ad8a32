// The axis object: range operations, formats, mapping and point lookup, with the values the chart
// and its users rely on.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "chart/ChartAxis.h"
#include "chart/NumberFormat.h"
#include "tests/chart/ChartTestSupport.h"

namespace {

// Holds the three values GetRange writes, so a test can compare all of them after a single call.
struct Range {
    double min, max, step;
};

// The braces start every field at zero before GetRange fills the three fields in through its
// output pointers.
Range RangeOf(const CChartAxis& a) {
    Range r{};
    a.GetRange(&r.min, &r.max, &r.step);
    return r;
}

// Equal ends 5 and 5 on the default axis widen by one on each side, to 4..6. The step becomes 0.2,
// a tenth of the width of 2, and the full range follows the new ends.
TEST(Axis, SetRangeWidensEqualEndsAndRefusesReversedOnes) {
    CChartAxis lin;
    EXPECT_TRUE(lin.SetRange(5, 5));
    Range r = RangeOf(lin);
    EXPECT_DOUBLE_EQ(r.min, 4);
    EXPECT_DOUBLE_EQ(r.max, 6);
    EXPECT_DOUBLE_EQ(r.step, 0.2);
    double fmin, fmax;
    lin.GetFullRange(&fmin, &fmax);
    EXPECT_DOUBLE_EQ(fmin, 4);
    EXPECT_DOUBLE_EQ(fmax, 6);

    // Reversed ends are refused with false, and the range and step from the call before stay as
    // they were.
    EXPECT_FALSE(lin.SetRange(2, 1));
    r = RangeOf(lin);
    EXPECT_DOUBLE_EQ(r.min, 4);
    EXPECT_DOUBLE_EQ(r.step, 0.2);

    CChartAxis log;
    // With m_iScale at 0, equal ends widen by a factor of ten each way: 5 becomes 0.5..50, and the
    // step reads 0.
    log.m_iScale = 0;
    EXPECT_TRUE(log.SetRange(5, 5));
    r = RangeOf(log);
    EXPECT_DOUBLE_EQ(r.min, 0.5);
    EXPECT_DOUBLE_EQ(r.max, 50);
    EXPECT_EQ(r.step, 0);
    // On this scale a minimum that is not positive, here -3, is raised to 1e-16, while the maximum
    // of 10 is kept.
    log.SetRange(-3, 10);
    r = RangeOf(log);
    EXPECT_DOUBLE_EQ(r.min, 1e-16);
    EXPECT_DOUBLE_EQ(r.max, 10);
}

TEST(Axis, LargeRangesSwitchToExponentFormatForGood) {
    CChartAxis a;
    a.SetRange(0, 2000000);
    EXPECT_EQ(a.GetDisplayFmt(), "%5.2e");
    a.SetRange(0, 1);
    EXPECT_EQ(a.GetDisplayFmt(), "%5.2e");
    CChartAxis time;
    time.SetTimeAxis(true);
    time.SetRange(0, 2000000);
    EXPECT_EQ(time.GetDisplayFmt(), "%5.3f");
}

// SetCurrentRange changes the shown range but leaves the full range at 0..100. A step of 0 makes
// the axis choose one: 1 for a width of 10.
TEST(Axis, CurrentRangeStepDecimalsAndReset) {
    CChartAxis a;
    a.SetRange(0, 100);
    a.SetCurrentRange(0, 10, 2.5);
    Range r = RangeOf(a);
    EXPECT_DOUBLE_EQ(r.step, 2.5);
    double fmin, fmax;
    a.GetFullRange(&fmin, &fmax);
    EXPECT_DOUBLE_EQ(fmax, 100);
    a.SetCurrentRange(0, 10, 0);
    EXPECT_DOUBLE_EQ(RangeOf(a).step, 1);

    // Reset returns to the full range with step 10, but the zoom stack keeps the entry pushed
    // here.
    a.ZoomStack().push_back({0, 10});
    a.Reset();
    r = RangeOf(a);
    EXPECT_DOUBLE_EQ(r.min, 0);
    EXPECT_DOUBLE_EQ(r.max, 100);
    EXPECT_DOUBLE_EQ(r.step, 10);
    EXPECT_EQ(a.ZoomStack().size(), 1u);

    // Seven decimals are not taken as written and give two, while 0 and 1 are used as given.
    a.SetDecimals(7);
    EXPECT_EQ(a.GetDisplayFmt(), "%5.2f");
    a.SetDecimals(0);
    EXPECT_EQ(a.GetDisplayFmt(), "%5.0f");
    a.SetDecimals(1);
    EXPECT_EQ(a.GetDisplayFmt(), "%5.1f");

    // A zoom by a factor keeps the centre of the region shown.
    a.SetCurrentRange(10, 20, 0);
    // From 10..20 the centre is 15 and the width of 10 halves to 5, giving 12.5..17.5. The factor
    // 0.5 doubles the width back to 10..20.
    a.ZoomByFactor(2);
    r = RangeOf(a);
    EXPECT_DOUBLE_EQ(r.min, 12.5);
    EXPECT_DOUBLE_EQ(r.max, 17.5);
    a.ZoomByFactor(0.5);
    r = RangeOf(a);
    EXPECT_DOUBLE_EQ(r.min, 10);
    EXPECT_DOUBLE_EQ(r.max, 20);
    CChartAxis time;
    time.SetTimeAxis(true);
    // On a time axis, values are days. A span of 4/24 (four hours) zoomed by 2 becomes two hours,
    // still centred two hours after 45000.
    time.SetCurrentRange(45000.0, 45000.0 + 4.0 / 24, 0);
    time.ZoomByFactor(2);
    r = RangeOf(time);
    EXPECT_NEAR((r.max - r.min) * 24, 2.0, 1e-9);
    EXPECT_NEAR((r.max + r.min) / 2, 45000.0 + 2.0 / 24, 1e-9);
}

// 3725 seconds is 1 h 2 min 5 s, so it reads "1:02:05". 59.5 and 3600 are written as seconds with
// three decimals. RoundToDecimals turns the exact half 1.25 into 1.3 and -1.25 into -1.3, so
// halves go away from zero.
TEST(Axis, SecondsAndRounding) {
    CChartAxis a;
    EXPECT_EQ(a.FormatSeconds(3725), "1:02:05");
    EXPECT_EQ(a.FormatSeconds(59.5), "59.500");
    EXPECT_EQ(a.FormatSeconds(3600), "3600.000");
    a.SetTimeAsInteger(true);
    EXPECT_EQ(a.FormatSeconds(4.95), "5");
    EXPECT_EQ(a.FormatSeconds(-2.7), "-2");
    EXPECT_DOUBLE_EQ(CChartAxis::RoundToDecimals(1.25, 1), 1.3);
    EXPECT_DOUBLE_EQ(CChartAxis::RoundToDecimals(-1.25, 1), -1.3);
}

// Each valid format has one floating conversion, with flags, width, precision, 'l' and "%%"
// literals allowed. Other conversions, two conversions, none, a missing letter, a '*' width, width
// 1000 and precision 100 are refused. FormatNumber answers an invalid format with "%5.3f" output,
// as in "1.000". 1e308 prints 309 digits, a point and 3 decimals: 313 characters.
TEST(Axis, NumberFormatsAreCheckedBeforeUse) {
    const struct {
        const char* format;
        bool valid;
    } cases[] = {
        {"%5.3f", true}, {"%5.2e", true}, {"%g V", true},    {"%+08.2f%%", true}, {"%lf", true},
        {"%s", false},   {"%n", false},   {"%d", false},     {"%f %f", false},    {"no number", false},
        {"%5.3", false}, {"%*f", false},  {"%1000f", false}, {"%.100f", false},   {"%", false},
    };
    for (const auto& c : cases) EXPECT_EQ(chart::IsValidNumberFormat(c.format), c.valid) << c.format;
    EXPECT_EQ(chart::FormatNumber("%s", 1.0), "1.000");
    EXPECT_EQ(chart::FormatNumber("%n%f", 1.0), "1.000");
    EXPECT_EQ(chart::FormatNumber("%g V", 2.5), "2.5 V");
    EXPECT_EQ(chart::FormatNumber("%5.3f", 1e308).size(), 313u);
    char huge[400];
    std::snprintf(huge, sizeof huge, "%5.3f", -1e300);
    // In the text of -1e300, the sign and 301 digits take indexes 0..301, so the point stands at
    // index 302. That is the one character the ',' decimal sign replaces.
    EXPECT_EQ(chart::FormatNumber("%5.3f A", -1e300, ','), std::string(huge).replace(302, 1, ",") + " A");

    // An axis given an invalid format labels 2 as "2.000". A time axis instead reads its format as
    // date fields, and the .5 of a day shows as 12:00.
    CChartAxis a;
    a.SetDisplayFmt("%s%s%s");
    EXPECT_EQ(a.FormatLabel(2), "2.000");
    a.SetTimeAxis(true);
    a.SetDisplayFmt("%d.%m.%Y %H:%M");
    EXPECT_EQ(a.FormatLabel(45000.5), "15.03.2023 12:00");
}

// FormatForStep adds decimals to a fixed format when the step is finer than the format shows. For
// example, "%0.0f" with step 0.5 becomes "%0.1f". Formats without a precision, exponent and "%g"
// formats, the invalid "%s" and a step of 0 come back unchanged.
TEST(Axis, LabelsATickApartNeverReadTheSame) {
    const struct {
        const char* format;
        double step;
        const char* wanted;
    } cases[] = {
        {"%0.0f", 0.5, "%0.1f"},
        {"%5.0f", 0.25, "%5.2f"},
        {"%0.2f", 0.5, "%0.2f"},
        {"%0.0f", 2.0, "%0.0f"},
        {"%5f", 0.5, "%5f"},
        {"%0.1lf", 0.05, "%0.2lf"},
        {"%.0f V", 0.2, "%.1f V"},
        {"%5.2e", 0.001, "%5.2e"},
        {"%g", 0.5, "%g"},
        {"%s", 0.5, "%s"},
        {"%0.0f", 0.0, "%0.0f"},
        // A step of no round size (a zoomed or panned axis) asks for no more than a digit beyond the
        // one that tells neighbours apart.
        {"%0.2f", 0.137127, "%0.2f"},
        {"%5.0f", 0.137127, "%5.2f"},
        {"%0.3f", 0.0137127, "%0.3f"},
        {"%0.0f", 13.7127, "%0.1f"},
        {"%0.0f", 2.5, "%0.1f"},
    };
    // For step 13.7127, neighbours already differ in the units, so one more digit gives "%0.1f".
    // For 0.0137127 they differ in the hundredths, so three decimals is already enough.
    for (const auto& c : cases) EXPECT_EQ(chart::FormatForStep(c.format, c.step), c.wanted) << c.format;

    // An axis of 0 to 2 at no decimals, as the live chart's axes stand before the first run.
    CChartAxis a;
    a.SetDisplayFmt("%0.0f");
    a.SetCurrentRange(0.0, 2.0, 0);
    std::vector<std::string> labels;
    // Labels are collected at each tick from 0 up to 2 using the axis's own tick step.
    for (double v = 0.0; v <= 2.0; v += a.TickStep()) labels.push_back(a.FormatLabel(v, true));
    ASSERT_GE(labels.size(), 3u);
    for (std::size_t i = 1; i < labels.size(); ++i) EXPECT_NE(labels[i], labels[i - 1]) << i;
}

// The number of a label is written with the decimal sign its chart is given; the text around it
// keeps its own points, and a date label is no number.
TEST_F(ChartFixture, LabelsWriteTheChartsDecimalSign) {
    // Only the number's point becomes ','. The " V." text keeps its point, and in "%%.%5.2e" the
    // literal "%." keeps its point while the mantissa reads "1,23". With no sign given, the point
    // stays.
    EXPECT_EQ(chart::FormatNumber("%0.2f V.", -1.5, ','), "-1,50 V.");
    EXPECT_EQ(chart::FormatNumber("%%.%5.2e", 1234.5, ','), "%.1,23e+03");
    EXPECT_EQ(chart::FormatNumber("%0.2f", 1.5), "1.50");
    const TDataPoint points[] = {{0, 0}, {2, 2}};
    chart.SetData(points, 2, 0, 0, 0, false, true, true);
    CChartAxis& y = chart.GetYAxis(0);
    y.SetDisplayFmt("%0.2f");
    EXPECT_EQ(y.FormatLabel(1.25, true), "1.25");
    // The chart's decimal sign reaches the labels of its axes and NumberText with no change to the
    // axis format.
    chart.SetDecimalSign(',');
    EXPECT_EQ(y.FormatLabel(1.25, true), "1,25");
    EXPECT_EQ(chart.NumberText("%.2f", 0.5), "0,50");
    y.SetTimeAxis(true);
    y.SetDisplayFmt("%d.%m.%Y");
    EXPECT_EQ(y.FormatLabel(45000.5), "15.03.2023");
}

// The source is destroyed before anything is read from the copy, so font height, face, label and
// range must all come from the copy's own objects.
TEST(Axis, CopiesKeepTheirOwnFonts) {
    auto source = std::make_unique<CChartAxis>();
    source->SetFont("Tahoma", 20, FW_BOLD);
    source->SetLabel("Torque");
    source->SetRange(0, 50);
    CChartAxis copy(*source);
    source.reset();
    EXPECT_EQ(copy.GetFont().LogFont().lfHeight, 20);
    EXPECT_EQ(copy.GetFont().LogFont().FaceName(), "Tahoma");
    EXPECT_EQ(copy.GetLabel(), "Torque");
    EXPECT_DOUBLE_EQ(RangeOf(copy).max, 50);
}

// The index starts at -7 so that a call that writes nothing shows up. On 0..3, x=1.5 and x=1 give
// 2, x=3.5 clamps to the last index 3, and x=-1 gives 0. On the uneven curve, 5 gives 1. With the
// repeated x of 2, 2.5 and 1e300 give 2.
TEST_F(ChartFixture, FindPointIndexWalksFromTheEstimate) {
    const TDataPoint even[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}};
    const TDataPoint uneven[] = {{0, 0}, {1, 0}, {10, 0}, {11, 0}};
    const TDataPoint same[] = {{2, 0}, {2, 0}, {3, 0}};
    chart.SetData(even, 4, 0, 0, 0, false, true, true);
    chart.SetData(uneven, 4, 1, 0, 0, false, true, false);
    chart.SetData(same, 3, 2, 0, 0, false, true, false);
    const struct {
        int curve;
        double x;
        long index;
    } cases[] = {{0, 1.5, 2}, {0, 1, 2}, {0, 3.5, 3}, {0, -1, 0}, {1, 5, 1}, {2, 2.5, 2}, {2, 1e300, 2}};
    for (const auto& c : cases) {
        long index = -7;
        chart.GetXAxis(0).FindPointIndex(&index, c.x, c.curve);
        EXPECT_EQ(index, c.index) << c.curve << " " << c.x;
    }
}

// Both axes have auto-scale turned off, so painting keeps the ranges SetData gave: 0..10 and
// 0..100.
TEST_F(ChartFixture, MappingFollowsThePlotAndClampsFarValues) {
    const TDataPoint pts[] = {{0, 0}, {10, 100}};
    chart.SetData(pts, 2, 0, 0, 0, false, true, true);
    CChartAxis& y = chart.GetYAxis(0);
    CChartAxis& x = chart.GetXAxis(0);
    y.SetAutoScale(false);
    x.SetAutoScale(false);
    // Before the first drawing the length is 1.
    EXPECT_EQ(y.GetLength(), 1);
    // Painting sets the axis lengths from the plot rectangle, so the mapping checks below need it
    // first.
    Paint();
    const CRect plot = chart.GetPlotRect();
    ASSERT_GT(y.GetLength(), 100);
    TDataPoint p{0, 0};
    EXPECT_EQ(y.ValueToPoint(&p).y, plot.bottom);
    EXPECT_EQ(x.ValueToPoint(&p).x, plot.left);
    p = {5, 50};
    const int py = y.ValueToPoint(&p).y;
    // 50 of 0..100 lies half the length above the bottom. The int cast cuts off the fraction, and
    // the test repeats that cast.
    EXPECT_EQ(py, static_cast<int>(plot.bottom - 50 * (static_cast<double>(y.GetLength()) / 100)));
    // Mapping back is allowed an error of one pixel's worth of value, that is, range divided by
    // length.
    EXPECT_NEAR(y.PixelToValue(py), 50, 100.0 / y.GetLength());
    EXPECT_NEAR(x.PixelToValue(x.ValueToPoint(&p).x), 5, 10.0 / x.GetLength());
    p = {1e300, -1e300};
    // Far values on either side map to 1<<30, both x of 1e300 and y of -1e300.
    EXPECT_EQ(x.ValueToPoint(&p).x, 1 << 30);
    EXPECT_EQ(y.ValueToPoint(&p).y, 1 << 30);
}

}  // namespace
