// Curves: where their pixels go, the pixel-column rule that keeps spikes, segments for hit testing,
// fills, markers, ownership of the points.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "chart/ChartDataSerie.h"
#include "tests/chart/ChartTestSupport.h"

namespace {

class CurveFixture : public ChartFixture {
protected:
    // A fixed scale: x 0..100 and y 0..100 with automatic rounding off.
    void Fixed() {
        for (CChartAxis* a : {&chart.GetXAxis(0), &chart.GetYAxis(0)}) {
            a->SetAutoScale(false);
            a->SetRange(0, 100);
            a->SetCurrentRange(0, 100, 10);
        }
        chart.SetShowLegend(false);
    }
    CPoint Pixel(double x, double y) {
        TDataPoint p{x, y};
        return CPoint(chart.GetXAxis(0).ValueToPoint(&p).x, chart.GetYAxis(0).ValueToPoint(&p).y);
    }
};

TEST_F(CurveFixture, ASpikeInsideOnePixelColumnStaysVisible) {
    // 100000 points over x 0..100: about a thousand in every pixel column, one of them a spike.
    std::vector<TDataPoint> pts(100000);
    for (std::size_t i = 0; i < pts.size(); ++i) pts[i] = {i * 0.001, 20.0};
    pts[50123].y = 90.0;
    chart.SetData(pts.data(), static_cast<long>(pts.size()), 0, 0, 0, false, false, false);
    Fixed();
    Paint();
    const CBitmap picture = Paint();  // the second painting uses the layout of the first
    const CPoint spike = Pixel(pts[50123].x, 90.0);
    const CPoint base = Pixel(pts[50123].x, 20.0);
    const COLORREF blue = RGB(0, 0, 255);
    EXPECT_EQ(picture.GetPixel(spike.x, spike.y), blue);
    EXPECT_EQ(picture.GetPixel(spike.x, (spike.y + base.y) / 2), blue);
    EXPECT_EQ(picture.GetPixel(base.x - 20, base.y), blue);
    EXPECT_EQ(picture.GetPixel(base.x - 20, spike.y), RGB(255, 255, 255));

    // The work is a few strokes per pixel column, not one per point.
    const auto lines = Record("LineTo");
    EXPECT_LT(lines.size(), 3u * static_cast<std::size_t>(chart.GetPlotRect().Width()) + 50u);
    EXPECT_LT(chart.GetCurve(0).GetSegments().size(),
              3u * static_cast<std::size_t>(chart.GetPlotRect().Width()));
}

TEST_F(CurveFixture, CurvePixelsLieWhereThePointsMap) {
    const TDataPoint pts[] = {{10, 10}, {50, 80}, {90, 30}};
    chart.SetData(pts, 3, 0, 0, 0, false, true, false);
    Fixed();
    Paint();
    const CBitmap picture = Paint();
    for (const TDataPoint& p : {pts[0], pts[1]}) {
        const CPoint px = Pixel(p.x, p.y);
        EXPECT_EQ(picture.GetPixel(px.x, px.y), RGB(0, 0, 255)) << p.x;
    }
    // The segments are the lines between the mapped points.
    const auto& seg = chart.GetCurve(0).GetSegments();
    ASSERT_EQ(seg.size(), 2u);
    EXPECT_EQ(seg[0], CRect(Pixel(10, 10).x, Pixel(10, 10).y, Pixel(50, 80).x, Pixel(50, 80).y));
}

TEST_F(CurveFixture, OnePointAndColumnsOfSeveralPoints) {
    const TDataPoint one[] = {{50, 50}};
    chart.SetData(one, 1, 0, 0, 0, false, true, false);
    Fixed();
    Record();
    EXPECT_TRUE(chart.GetCurve(0).GetSegments().empty());

    // Points 1 to 3 share point 0's column: the column becomes one vertical stroke from its lowest
    // to its highest point, and the line to the next column leaves from the column's last point.
    const TDataPoint column[] = {{10, 10}, {10.01, 60}, {10.02, 5}, {10.03, 30}, {50, 30}};
    chart.SetData(column, 5, 0, 0, 0, false, true, false);
    Record();
    const auto& seg = chart.GetCurve(0).GetSegments();
    ASSERT_EQ(seg.size(), 2u);
    const CPoint p0 = Pixel(10, 10);
    EXPECT_EQ(seg[0], CRect(p0.x, Pixel(10, 60).y, p0.x, Pixel(10, 5).y));
    EXPECT_EQ(seg[1], CRect(p0.x, Pixel(10, 30).y, Pixel(50, 30).x, Pixel(50, 30).y));
}

TEST_F(CurveFixture, SelectedCurvesDrawInTheInverseColour) {
    const TDataPoint pts[] = {{10, 10}, {50, 80}};
    chart.SetData(pts, 2, 0, 0, 0, false, true, false)->SetColor(RGB(255, 0, 0));
    Fixed();
    chart.SelectCurve(0);
    // On screen (a page leaves the selection out).
    chart.SetDoubleBuffer(false);
    CRecordingDC screen(400, 300, 96, false);
    chart.PaintTo(screen, CRect(0, 0, 400, 300));
    const auto lines = screen.Calls("LineTo");
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const CRecordedCall& c) { return c.pen.Colour() == RGB(0, 255, 255); }));
}

TEST_F(CurveFixture, FillsCloseAlongThePlotBottomOrAnotherCurve) {
    const TDataPoint a[] = {{10, 50}, {50, 60}, {90, 40}};
    const TDataPoint b[] = {{10, 20}, {90, 30}};
    chart.SetData(a, 3, 0, 0, 0, false, true, false);
    Fixed();
    // The default fill-to curve (1) does not exist yet: the fill goes down to the plot bottom.
    chart.GetCurve(0).SetFillCurve(true, 1);
    auto polygons = Record("Polygon");
    ASSERT_EQ(polygons.size(), 1u);
    const auto& pts = polygons[0].points;
    ASSERT_EQ(pts.size(), 5u);
    EXPECT_EQ(pts[3], CPoint(Pixel(90, 0).x, chart.GetPlotRect().bottom));
    EXPECT_EQ(pts[4], CPoint(Pixel(10, 0).x, chart.GetPlotRect().bottom));
    EXPECT_EQ(polygons[0].rop2, R2_NOTXORPEN);
    EXPECT_EQ(polygons[0].pen.Style(), PS_NULL);

    chart.SetData(b, 2, 1, 0, 0, false, true, false);
    polygons = Record("Polygon");
    ASSERT_EQ(polygons.size(), 1u);
    ASSERT_EQ(polygons[0].points.size(), 5u);
    EXPECT_EQ(polygons[0].points[3], Pixel(90, 30));  // the other curve, from its last point back
    EXPECT_EQ(polygons[0].points[4], Pixel(10, 20));
}

TEST_F(CurveFixture, MarkersAreThinnedToTheirRoom) {
    auto markersDrawn = [&](int count) {
        std::vector<TDataPoint> pts(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) pts[static_cast<std::size_t>(i)] = {i * 100.0 / count, 50};
        chart.ResetAll();
        chart.SetData(pts.data(), count, 0, 0, 0, false, true, false)->SetShowMarker(true);
        Fixed();
        chart.SetMargins(5, 5, 5, 5);
        chart.GetYAxis(0).SetShowMarker(false);
        chart.GetXAxis(0).SetShowMarker(false);
        Record();
        // Fix the plot at 400 pixels wide by the margins, then count marker boxes (10 x 10).
        chart.SetMargins(5, 5, 5 + chart.GetPlotRect().Width() - 400, 5);
        const auto boxes = Record("FillSolidRect");
        EXPECT_EQ(chart.GetPlotRect().Width(), 400);
        return std::count_if(boxes.begin(), boxes.end(), [](const CRecordedCall& c) {
            return c.rect.Width() == 10 && c.rect.Height() == 10;
        });
    };
    EXPECT_EQ(markersDrawn(100), 10);  // room 10: points 0, 10, ..., 90
    EXPECT_EQ(markersDrawn(5), 3);     // a step below 1 becomes 2: points 0, 2, 4
}

TEST(Curve, PointsOwnershipAndBounds) {
    std::vector<TDataPoint> mine = {{1, 2}, {3, 4}};
    CChartDataSerie borrowed;
    borrowed.SetPoints(mine.data(), 2, false);
    CChartDataSerie owned;
    owned.SetPoints(mine.data(), 2, true);
    mine[0].y = 99;
    EXPECT_EQ(borrowed.GetY(0), 99);
    EXPECT_EQ(owned.GetY(0), 2);
    EXPECT_EQ(owned.GetY(-1), 0.0);
    EXPECT_EQ(owned.GetY(2), 0.0);

    CChartDataSerie target;
    const std::vector<TDataPoint> other = {{5, 6}};
    target.SetPoints(other.data(), 1, true);
    target = owned;  // the target's own array goes, it gets a copy of the source's
    EXPECT_TRUE(target.OwnsPoints());
    EXPECT_NE(target.GetPoints(), owned.GetPoints());
    EXPECT_EQ(target.GetY(1), 4);
    CChartDataSerie share = borrowed;
    EXPECT_EQ(share.GetPoints(), mine.data());
}

// The flat record of a curve's settings; a name longer than its field ends before the character
// that no longer fits whole.
TEST(Curve, InfoRecordHoldsTheSettingsAndAWholeName) {
    std::vector<TDataPoint> points(7);
    CChartDataSerie curve;
    curve.SetPoints(points.data(), 7, false);
    curve.ResetIndexRange();
    curve.SetAxes(1, 2);
    curve.SetCurveIndex(3);
    curve.SetLineSize(4);
    curve.SetFillStyle(2);
    curve.SetMarkerType(1);
    curve.SetMarkerSymbol(5);
    curve.SetMarkerSize(9);
    curve.SetLineStyle(PS_DOT);
    curve.SetShowMarker(true);
    curve.SetFillCurve(true, -1);
    curve.SetFillTransparent(false);
    curve.SetFillColor(RGB(1, 2, 3));
    curve.SetDrawKind(1);
    curve.SetLabel("Kanal A [N·m]");
    TDataSerieInfo info;
    curve.GetInfo(&info);
    EXPECT_EQ(info.lCount, 7);
    EXPECT_EQ(info.iFirstIndex, 0);
    EXPECT_EQ(info.iLastIndex, 6);
    EXPECT_EQ(info.iXAxis, 1);
    EXPECT_EQ(info.iYAxis, 2);
    EXPECT_EQ(info.iCurveIndex, 3);
    EXPECT_EQ(info.iLineSize, 4);
    EXPECT_EQ(info.iFillStyle, 2);
    EXPECT_EQ(info.iMarkerType, 1);
    EXPECT_EQ(info.iMarkerSymbol, 5);
    EXPECT_EQ(info.iMarkerSize, 9);
    EXPECT_EQ(info.iLineStyle, PS_DOT);
    EXPECT_EQ(info.bySet, 1);
    EXPECT_TRUE(info.bShowMarker);
    EXPECT_TRUE(info.bFill);
    EXPECT_EQ(info.sFillCurve, -1);
    EXPECT_FALSE(info.bFillTransparent);
    EXPECT_EQ(info.crFillColor, RGB(1, 2, 3));
    EXPECT_EQ(info.iDrawKind, 1);
    EXPECT_STREQ(info.szName.data(), "Kanal A [N·m]");

    // 258 letters and a two-byte letter: 260 bytes, one more than the field holds.
    const std::string name = std::string(258, 'a') + "é";
    curve.SetLabel(name);
    curve.GetInfo(&info);
    EXPECT_EQ(std::string(info.szName.data()), std::string(258, 'a'));
    curve.SetLabel(std::string(300, 'b'));
    curve.GetInfo(&info);
    EXPECT_EQ(std::string(info.szName.data()), std::string(259, 'b'));
}

TEST(Curve, SegmentHitTestTolerance) {
    EXPECT_TRUE(CChartDataSerie::HitTestSegment(0, 0, 100, 0, 50, 2, 4));
    EXPECT_FALSE(CChartDataSerie::HitTestSegment(0, 0, 100, 0, 50, 3, 4));
    EXPECT_TRUE(CChartDataSerie::HitTestSegment(0, 0, 100, 100, 51, 49, 4));
    EXPECT_FALSE(CChartDataSerie::HitTestSegment(5, 5, 5, 5, 5, 5, 4));
    EXPECT_TRUE(CChartDataSerie::HitTestSegment(0, 0, 0, 100, 1, 50, 0));  // tolerance at least 1
}

}  // namespace

namespace {

// The pixels of a picture that differ from another chart's painting of the same size.
int DifferingPixels(const CBitmap& picture, CChart& other, const CRect& area) {
    CImageDC painted(picture.GetWidth(), picture.GetHeight());
    other.PaintTo(painted, CRect(0, 0, picture.GetWidth(), picture.GetHeight()));
    int differ = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            differ += picture.GetPixel(x, y) != painted.GetBitmap().GetPixel(x, y);
    return differ;
}

// A curve of points shown with fixed ranges of both axes.
void ShowFixed(CChart& chart, const TDataPoint* points, long count, double x0, double x1, double y0,
               double y1) {
    chart.SetData(points, count, 0, 0, 0, false, false, false);
    chart.GetXAxis(0).SetAutoScale(false);
    chart.GetYAxis(0).SetAutoScale(false);
    chart.GetXAxis(0).SetCurrentRange(x0, x1, 0);
    chart.GetYAxis(0).SetCurrentRange(y0, y1, 0);
}

// Zoomed in, a sorted curve walks only the points near the plot. The picture and the segments must
// be those of a walk over every point: the same curve with one point out of order at its far end
// (which the plot never shows) is walked in full.
TEST_F(ChartFixture, ZoomedInCurvesLookAsIfEveryPointWereWalked) {
    std::vector<TDataPoint> sorted;
    std::uint32_t noise = 7;
    for (int i = 0; i <= 20000; ++i) {
        noise = noise * 1664525u + 1013904223u;
        sorted.push_back({i * 0.01, std::sin(i * 0.003) * 5 + ((noise >> 16) & 0xFF) / 256.0});
    }
    std::vector<TDataPoint> unsorted = sorted;
    unsorted.push_back({sorted.back().x - 1e-9, sorted.back().y});

    CChart reference;
    ASSERT_TRUE(reference.Create(nullptr, CRect(0, 0, 400, 300), WS_CHILD));
    const struct {
        double from, to;
    } windows[] = {{95, 97}, {-1, 1.5}, {199, 203}, {250, 260}, {-20, -10}, {50, 150}};
    for (const int width : {1, 3}) {
        for (const int kind : {0, 1}) {
            for (const bool fill : {false, true}) {
                for (const auto& w : windows) {
                    for (auto [c, pts] : {std::pair{&chart, &sorted}, std::pair{&reference, &unsorted}}) {
                        ShowFixed(*c, pts->data(), static_cast<long>(pts->size()), w.from, w.to, -6, 7);
                        CChartDataSerie& curve = c->GetCurve(0);
                        curve.SetLineSize(width);
                        curve.SetDrawKind(kind);
                        curve.SetFillCurve(fill, -1);
                    }
                    const CBitmap quick = Paint();
                    const CRect plot = chart.GetPlotRect();
                    EXPECT_EQ(DifferingPixels(quick, reference, plot), 0)
                        << width << " " << kind << " " << fill << " " << w.from;
                    EXPECT_EQ(chart.GetCurve(0).GetSegments(), reference.GetCurve(0).GetSegments())
                        << width << " " << kind << " " << fill << " " << w.from;
                }
            }
        }
    }
}

// Many points to a pixel column, as in the live chart's 60 s window: a sorted curve finds each
// column's points by their x and converts only its extremes. The picture and the segments must be
// those of converting every point, at column edges, with repeated x, and with y values that are
// not a number or infinite.
TEST_F(ChartFixture, DenseSortedCurvesLookAsIfEveryPointWereConverted) {
    std::vector<TDataPoint> sorted;
    std::uint32_t noise = 11;
    for (int i = 0; i <= 120000; ++i) {
        noise = noise * 1664525u + 1013904223u;
        double y = std::sin(i * 0.0004) * 5 + ((noise >> 16) & 0xFF) / 64.0 - 2;
        if (i % 9973 == 0) y = std::numeric_limits<double>::quiet_NaN();
        if (i % 15013 == 0) y = std::numeric_limits<double>::infinity();
        if (i % 20011 == 0) y = -std::numeric_limits<double>::infinity();
        // Runs of equal x, and x on round values where a column may begin.
        const double x = (i % 7 == 0) ? sorted.empty() ? 0.0 : sorted.back().x : i * 0.0025;
        sorted.push_back({std::max(x, sorted.empty() ? 0.0 : sorted.back().x), y});
    }
    // The reference walks every point: one point out of order far beyond the end, which no window
    // shows.
    sorted.push_back({1000, 0});
    std::vector<TDataPoint> unsorted = sorted;
    unsorted.push_back({999, 0});

    CChart reference;
    ASSERT_TRUE(reference.Create(nullptr, CRect(0, 0, 400, 300), WS_CHILD));
    const struct { double from, to; } windows[] = {{0, 300}, {0, 40}, {12.5, 14.5}, {-3, 301}, {100, 100.5}};
    for (const int kind : {0, 1}) {
        for (const auto& w : windows) {
            for (auto [c, pts] : {std::pair{&chart, &sorted}, std::pair{&reference, &unsorted}}) {
                ShowFixed(*c, pts->data(), static_cast<long>(pts->size()), w.from, w.to, -8, 9);
                c->GetCurve(0).SetDrawKind(kind);
            }
            EXPECT_EQ(DifferingPixels(Paint(), reference, CRect(0, 0, 400, 300)), 0) << kind << " " << w.from;
            EXPECT_EQ(chart.GetCurve(0).GetSegments(), reference.GetCurve(0).GetSegments())
                << kind << " " << w.from;
        }
    }
}

// The live chart's store records a new run into the same array: the curve is handed over empty
// first, then full again. What is drawn is the new run, not what the old one left behind.
TEST_F(ChartFixture, ANewRecordingInTheSameArrayIsDrawnAsItIs) {
    std::vector<TDataPoint> run(60000);
    auto record = [&](double level) {
        for (std::size_t i = 0; i < run.size(); ++i) run[i] = {i * 0.001, level + std::sin(i * 0.01)};
    };
    record(-2);
    ShowFixed(chart, run.data(), 60000, 0, 60, -5, 5);
    Paint();
    chart.GetCurve(0).SetPoints(run.data(), 0, false);
    record(2);
    ShowFixed(chart, run.data(), 60000, 0, 60, -5, 5);
    const CBitmap drawn = Paint();

    CChart fresh;
    ASSERT_TRUE(fresh.Create(nullptr, CRect(0, 0, 400, 300), WS_CHILD));
    const std::vector<TDataPoint> copy = run;
    ShowFixed(fresh, copy.data(), 60000, 0, 60, -5, 5);
    EXPECT_EQ(DifferingPixels(drawn, fresh, CRect(0, 0, 400, 300)), 0);
    EXPECT_EQ(chart.GetCurve(0).GetSegments(), fresh.GetCurve(0).GetSegments());
}

// The live chart's curve grows in its store's array through a long run and is drawn between the
// batches: the extremes kept from the drawings before are those of a fresh curve of the same points.
TEST_F(ChartFixture, ALongGrowingCurveDrawsAsAFreshCurveOfItsPoints) {
    constexpr long kRun = 200000;
    std::vector<TDataPoint> run;
    run.reserve(kRun);
    std::uint32_t noise = 5;
    CChart fresh;
    ASSERT_TRUE(fresh.Create(nullptr, CRect(0, 0, 400, 300), WS_CHILD));
    for (const long count : {1000L, 1031L, 45013L, 120000L, 120001L, kRun}) {
        while (static_cast<long>(run.size()) < count) {
            noise = noise * 1664525u + 1013904223u;
            const auto i = static_cast<double>(run.size());
            run.push_back({i * 0.0002, std::sin(i * 0.0005) * 4 + ((noise >> 16) & 0xFF) / 128.0});
        }
        ASSERT_EQ(run.capacity(), static_cast<std::size_t>(kRun));  // the array never moves
        ShowFixed(chart, run.data(), count, 0, kRun * 0.0002, -6, 7);
        const CBitmap drawn = Paint();
        const std::vector<TDataPoint> copy(run.begin(), run.end());
        ShowFixed(fresh, copy.data(), count, 0, kRun * 0.0002, -6, 7);
        EXPECT_EQ(DifferingPixels(drawn, fresh, CRect(0, 0, 400, 300)), 0) << count;
        EXPECT_EQ(chart.GetCurve(0).GetSegments(), fresh.GetCurve(0).GetSegments()) << count;
    }
}

}  // namespace

namespace {

// The live chart hands over the same array again after appending to it: the new points are drawn,
// whether they continue in order or step back.
TEST_F(ChartFixture, AGrowingBorrowedCurveDrawsItsNewPointsZoomedIn) {
    std::vector<TDataPoint> run;
    run.reserve(3000);
    for (int i = 0; i < 1000; ++i) run.push_back({i * 1.0, std::sin(i * 0.1)});
    chart.SetData(run.data(), 1000, 0, 0, 0, false, false, true);
    chart.GetXAxis(0).SetAutoScale(false);
    chart.GetYAxis(0).SetAutoScale(false);
    chart.GetXAxis(0).SetCurrentRange(500, 520, 0);
    Paint();
    ASSERT_FALSE(chart.GetCurve(0).GetSegments().empty());
    for (int i = 1000; i < 2000; ++i) run.push_back({i * 1.0, std::sin(i * 0.1)});
    ASSERT_EQ(run.data(), chart.GetCurve(0).GetPoints());
    chart.SetData(run.data(), 2000, 0, 0, 0, false, false, false);
    chart.GetXAxis(0).SetCurrentRange(1500, 1520, 0);
    Paint();
    EXPECT_GT(chart.GetCurve(0).GetSegments().size(), 10u);
    // A point back at the start of the run (a new recording in the same array): all is walked.
    run.push_back({0.5, 0.0});
    run.push_back({1510.5, 0.0});
    chart.SetData(run.data(), 2002, 0, 0, 0, false, false, false);
    Paint();
    const auto& segments = chart.GetCurve(0).GetSegments();
    const TDataPoint last{1510.5, 0.0};
    const int x = chart.GetXAxis(0).ValueToPoint(&last).x;
    EXPECT_TRUE(std::any_of(segments.begin(), segments.end(), [x](const CRect& s) { return s.right == x; }));
}

}  // namespace
