// The chart window: loading data, curve and axis management, layout, legend, and the painting with
// its kept picture.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>
#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "chart/QuickFont.h"
#include "platform/gdi/FixedPitchTextMeasurer.h"
#include "platform/gdi/TextMeasurer.h"
#include "tests/chart/ChartTestSupport.h"

namespace {

// Two points spanning 0..10 on both axes; the tests reuse them wherever any valid curve will do.
const TDataPoint kTwo[] = {{0, 0}, {10, 10}};

// The arguments after the count are the curve number, the X axis and the Y axis; the seventh
// chooses copying over borrowing and the eighth rescales the axes to the curve.
TEST_F(ChartFixture, NewCurvesTakeTheDefaultColoursAndCreateTheirAxes) {
    CChartDataSerie* c = chart.SetData(kTwo, 2, 0, 0, 0, true, true, false);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetColor(), RGB(0, 0, 255));
    EXPECT_EQ(chart.GetXAxisCount(), 1);
    EXPECT_EQ(chart.GetYAxisCount(), 1);
    EXPECT_EQ(chart.GetXAxis(0).GetKind(), 0);
    EXPECT_EQ(chart.GetYAxis(0).GetKind(), 1);
    // Curve numbers 1 to 12 each add a curve, so the chart ends with 13. The expectations tie
    // curve 12's colour to curve 0's blue and curve 4's to curve 2's.
    for (int i = 1; i < 13; ++i) chart.SetData(kTwo, 2, i, 0, 0, false, true, false);
    EXPECT_EQ(chart.GetCurve(1).GetColor(), RGB(255, 0, 0));
    EXPECT_EQ(chart.GetCurve(4).GetColor(), chart.GetCurve(2).GetColor());
    EXPECT_EQ(chart.GetCurve(12).GetColor(), RGB(0, 0, 255));
    EXPECT_EQ(chart.GetCurve(5).GetOwner(), &chart);

    // A null point array and a zero count are both refused with nullptr, and no curve is added.
    EXPECT_EQ(chart.SetData(nullptr, 2, 0, 0, 0, true, true, false), nullptr);
    EXPECT_EQ(chart.SetData(kTwo, 0, 0, 0, 0, true, true, false), nullptr);
    // An index equal to the count is one past the last curve and is rejected. Deleting curve 0 of
    // the 13 leaves 12.
    EXPECT_FALSE(chart.DeleteCurve(chart.GetCurveCount()));
    EXPECT_TRUE(chart.DeleteCurve(0));
    EXPECT_EQ(chart.GetCurveCount(), 12);
}

TEST_F(ChartFixture, CurvesBorrowOrCopyTheCallersPoints) {
    std::vector<TDataPoint> data = {{0, 1}, {1, 2}};
    chart.SetData(data.data(), 2, 0, 0, 0, false, false, false);
    data[1].y = 5;
    EXPECT_EQ(chart.GetCurve(0).GetY(1), 5);
    chart.GetCurve(0).SetLabel("kept");
    // Setting data again on an existing curve number replaces its points but keeps its other
    // settings, such as the label. With copying on, the later change to data[1] is no longer seen.
    chart.SetData(data.data(), 2, 0, 0, 0, false, true, false);
    data[1].y = 7;
    EXPECT_EQ(chart.GetCurve(0).GetY(1), 5);
    EXPECT_EQ(chart.GetCurve(0).GetLabel(), "kept");
}

// Both x values are 3, a range of zero width. The rescale widens it by 1 on each side, to 2..4.
TEST_F(ChartFixture, RescaleAndAutoscaleSetTheAxesToTheCurve) {
    const TDataPoint same[] = {{3, 1}, {3, 9}};
    chart.SetData(same, 2, 0, 0, 0, false, true, true);
    double min, max, step;
    chart.GetXAxis(0).GetRange(&min, &max, &step);
    EXPECT_EQ(min, 2);
    EXPECT_EQ(max, 4);
    const TDataPoint other[] = {{-5, 100}, {5, 200}};
    // Curve 1 joins without rescaling. After Autoscale the Y axis spans exactly its 100..200, yet
    // the X axis keeps min 2 instead of widening to -5.
    chart.SetData(other, 2, 1, 0, 0, false, true, false);
    chart.Autoscale(-1, 0, 1);
    chart.GetYAxis(0).GetRange(&min, &max, &step);
    EXPECT_EQ(min, 100);
    EXPECT_EQ(max, 200);
    chart.GetXAxis(0).GetRange(&min, &max, &step);
    EXPECT_EQ(min, 2);
}

// Each curve gets its own Y axis. The expected placements run 0, 1, 0, so the third axis shares
// the first one's side.
TEST_F(ChartFixture, YAxesAlternateSidesAndInvisibleOnesTakeNoRoom) {
    chart.SetData(kTwo, 2, 0, 0, 0, false, true, true);
    chart.SetData(kTwo, 2, 1, 0, 1, false, true, true);
    chart.SetData(kTwo, 2, 2, 0, 2, false, true, true);
    Record();
    EXPECT_EQ(chart.GetYAxis(0).GetPlacement(), 0);
    EXPECT_EQ(chart.GetYAxis(1).GetPlacement(), 1);
    EXPECT_EQ(chart.GetYAxis(2).GetPlacement(), 0);
    const int plotLeft = chart.GetPlotRect().left;
    // Hiding axis 2 frees its room on the shared side, so the plot's left edge moves left. The
    // hidden axis is then set at axis 0's origin.
    chart.GetYAxis(2).SetVisible(false);
    Record();
    EXPECT_LT(chart.GetPlotRect().left, plotLeft);
    EXPECT_EQ(chart.GetYAxis(2).GetOriginX(), chart.GetYAxis(0).GetOriginX());
    EXPECT_EQ(chart.GetXAxis(0).GetOriginY(), chart.GetPlotRect().bottom);
}

// With the range 0..10, step 2, and empty titles, Y gets six labels 0..10. The expected X labels
// end at 8, with no label at 10.
TEST_F(ChartFixture, TicksLabelsAndGridAtTheComputedPlaces) {
    const TDataPoint pts[] = {{0, 0}, {10, 10}};
    chart.SetData(pts, 2, 0, 0, 0, false, true, true);
    chart.SetShowLegend(false);
    CChartAxis& y = chart.GetYAxis(0);
    CChartAxis& x = chart.GetXAxis(0);
    y.SetAutoScale(false);
    x.SetAutoScale(false);
    y.SetCurrentRange(0, 10, 2);
    x.SetCurrentRange(0, 10, 2);
    y.SetLabel("");
    x.SetLabel("");
    Record();
    std::vector<CRecordedCall> lines;
    std::vector<std::string> texts;
    for (const auto& l : Record("TextLine")) {
        // Only the axis labels, formatted with three decimals, contain a '.', so this skips the
        // bare numbers drawn in the curve markers.
        if (l.text.find('.') == std::string::npos) continue;  // the curve marker boxes' numbers
        lines.push_back(l);
        texts.push_back(l.text);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"0.000", "2.000", "4.000", "6.000", "8.000", "10.000",  // Y
                                               "0.000", "2.000", "4.000", "6.000", "8.000"}));         // X
    // Y labels are right-aligned against the tick and centred on it.
    const double perStep = ((y.GetOriginY() - y.GetRect().top) - y.GetEndMargin()) / 5.0;
    const int y2 = static_cast<int>(y.GetOriginY() - perStep);
    EXPECT_EQ(lines[1].rect.right, y.GetOriginX() - y.GetTickSize());
    // 13 is the line height given to the fixture's fixed-pitch measurer. Half of it, 6 in integer
    // division, puts the label's middle on the tick.
    EXPECT_EQ(lines[1].rect.top, y2 - 13 / 2);
    // The tick at the origin stays short; the others run across the plot as grid lines.
    const auto strokes = Record("LineTo");
    // A grid line is a horizontal stroke in the grid colour that reaches the plot's right edge.
    // The ticks at 2, 4, 6, 8 and 10 give five; the origin tick does not count.
    const auto grid = std::count_if(strokes.begin(), strokes.end(), [&](const CRecordedCall& c) {
        return c.pen.Colour() == y.GetGridColor() && c.rect.top == c.rect.bottom &&
               c.rect.right == chart.GetPlotRect().right;
    });
    EXPECT_EQ(grid, 5);
    // The origin's tick is a stroke 5 pixels long, ending at the axis line.
    EXPECT_TRUE(std::any_of(strokes.begin(), strokes.end(), [&](const CRecordedCall& c) {
        return c.rect == CRect(y.GetOriginX() - 5, y.GetOriginY(), y.GetOriginX(), y.GetOriginY());
    }));
}

TEST_F(ChartFixture, LegendListsVisibleCurvesByTheirNumber) {
    // Three labelled curves; curve 1 is then hidden and must not appear in the legend.
    for (int i = 0; i < 3; ++i)
        chart.SetData(kTwo, 2, i, 0, 0, false, true, true)->SetLabel("c" + std::to_string(i));
    chart.SetCurveVisible(1, false);
    const auto lines = Record("TextLine");
    std::vector<std::string> legend;
    for (const auto& l : lines)
        if (l.text.size() > 3 && l.text[2] == ' ') legend.push_back(l.text);
    EXPECT_EQ(legend, (std::vector<std::string>{"01 c0", "03 c2"}));
    ASSERT_EQ(chart.GetLegendEntries().size(), 2u);
    // The second entry names curve 2, not position 1: entries keep curve indexes, so the hidden
    // curve leaves a gap.
    EXPECT_EQ(chart.GetLegendEntries()[1].curve, 2);
    // Legend at the right: the plot ends left of its box.
    EXPECT_LT(chart.GetPlotRect().right, chart.GetLegendEntries()[0].rect.left);
}

TEST_F(ChartFixture, LegendEntriesFollowTheirCurvesWhenCurvesComeAndGo) {
    // Maps each legend entry to the label of the curve it names, or to "?" when its index is
    // outside the current curves.
    auto labelsOfEntries = [&] {
        std::vector<std::string> labels;
        for (const TLegendEntry& e : chart.GetLegendEntries()) {
            if (e.curve < 0 || e.curve >= chart.GetCurveCount()) {
                labels.push_back("?");
                continue;
            }
            labels.push_back(chart.GetCurve(e.curve).GetLabel());
        }
        return labels;
    };
    for (int i = 0; i < 2; ++i)
        chart.SetData(kTwo, 2, i, 0, 0, false, true, true)->SetLabel("c" + std::to_string(i));
    Record();
    ASSERT_EQ(labelsOfEntries(), (std::vector<std::string>{"c0", "c1"}));

    // New curves make the curve vector move its elements.
    for (int i = 2; i < 40; ++i)
        chart.SetData(kTwo, 2, i, 0, 0, false, true, true)->SetLabel("c" + std::to_string(i));
    EXPECT_EQ(labelsOfEntries(), (std::vector<std::string>{"c0", "c1"}));

    Record();
    ASSERT_EQ(chart.GetLegendEntries().size(), 40u);
    // No entry may stand for a curve that is gone or for another curve that moved into its place.
    chart.DeleteCurve(39);
    chart.DeleteCurve(0);
    for (const std::string& label : labelsOfEntries()) {
        EXPECT_NE(label, "?");
        EXPECT_NE(label, "c0");
    }
    // After repainting, 38 curves remain and each has an entry; c1 now heads the list at index 0.
    Record();
    ASSERT_EQ(chart.GetLegendEntries().size(), 38u);
    EXPECT_EQ(labelsOfEntries().front(), "c1");
    EXPECT_EQ(chart.GetLegendEntries().front().curve, 0);

    // ResetAll empties the legend along with the curves.
    chart.ResetAll();
    EXPECT_TRUE(chart.GetLegendEntries().empty());
}

TEST_F(ChartFixture, EmptyChartPaintsItsAreasAndKeepsThePicture) {
    // Before the first painting there is no kept picture.
    EXPECT_EQ(chart.GetLastPainting(), nullptr);
    chart.SetBackColor(RGB(10, 20, 30));
    chart.SetOuterColor(RGB(40, 50, 60));
    chart.SetInnerColor(RGB(70, 80, 90));
    const CBitmap picture = Paint();
    EXPECT_EQ(picture.GetPixel(1, 1), RGB(10, 20, 30));
    // The three colours fill distinct areas. x=5 is in the Y axis margin, x=390 beside the legend
    // shows the back colour, and the middle is the plot.
    EXPECT_EQ(picture.GetPixel(5, 150), RGB(40, 50, 60));    // the axis area left of the plot
    EXPECT_EQ(picture.GetPixel(390, 150), RGB(10, 20, 30));  // beside the legend
    EXPECT_EQ(picture.GetPixel(150, 150), RGB(70, 80, 90));
    ASSERT_NE(chart.GetLastPainting(), nullptr);
    EXPECT_EQ(chart.GetLastPainting()->GetPixel(150, 150), RGB(70, 80, 90));
    EXPECT_EQ(chart.GetLastPainting()->GetSize(), CSize(400, 300));

    // Printing does not replace the kept picture of the screen.
    chart.SetInnerColor(RGB(1, 2, 3));
    CImageDC page(400, 300);
    page.SetDeviceCaps(96, -1, true);
    chart.PaintTo(page, CRect(0, 0, 400, 300));
    EXPECT_EQ(page.GetPixel(150, 150), RGB(1, 2, 3));
    EXPECT_EQ(chart.GetLastPainting()->GetPixel(150, 150), RGB(70, 80, 90));
}

// A repaint takes the frames and the Y axes from the picture it kept only while they would be
// drawn as they were: after new points that leave the Y axes as they are, and after a change of a
// Y axis's title, of its grid colour, or of its range, each repaint is pixel for pixel the
// picture of a chart drawn anew in the same state.
TEST_F(ChartFixture, RepaintsShowTheFramesAndYAxesAsADrawingAnewDoes) {
    // Builds n points, x stepping by 0.5 and y cycling 0, 3, ..., 18 with a period of 7. More
    // points therefore widen only the x range.
    const auto points = [](int n) {
        std::vector<TDataPoint> p;
        for (int i = 0; i < n; ++i) p.push_back({i * 0.5, (i % 7) * 3.0});
        return p;
    };
    std::vector<TDataPoint> shown = points(40);
    // Puts a chart into the state under test: one copied, rescaled curve, with the given Y title
    // and grid colour.
    const auto setUp = [&](CChart& c, const std::vector<TDataPoint>& p, std::string_view title,
                           COLORREF grid) {
        c.SetShowLegend(false);
        c.SetData(p.data(), static_cast<long>(p.size()), 0, 0, 0, true, true, true);
        c.GetYAxis(0).SetLabel(title);
        c.GetYAxis(0).SetGridColor(grid);
    };
    // The reference: a chart created and painted once, so it has no kept picture to draw from.
    const auto paintAnew = [&](std::string_view title, COLORREF grid) {
        CChart fresh;
        EXPECT_TRUE(fresh.Create(nullptr, CRect(0, 0, 400, 300), WS_CHILD));
        setUp(fresh, shown, title, grid);
        CImageDC dc(400, 300);
        fresh.PaintTo(dc, CRect(0, 0, 400, 300));
        return dc.GetBitmap().Image();
    };
    setUp(chart, shown, "Torque", RGB(100, 100, 100));
    // The first painting creates the kept picture that the later repaints may reuse.
    Paint();

    // Sixty points stretch x to 29.5, but y still spans 0..18, so the Y axes stay as they were
    // drawn.
    shown = points(60);
    setUp(chart, shown, "Torque", RGB(100, 100, 100));
    const QImage longer = Paint().Image();
    EXPECT_TRUE(longer == paintAnew("Torque", RGB(100, 100, 100)));

    setUp(chart, shown, "Speed", RGB(100, 100, 100));
    const QImage retitled = Paint().Image();
    EXPECT_TRUE(retitled == paintAnew("Speed", RGB(100, 100, 100)));
    EXPECT_FALSE(retitled == longer);

    setUp(chart, shown, "Speed", RGB(200, 0, 0));
    const QImage regridded = Paint().Image();
    EXPECT_TRUE(regridded == paintAnew("Speed", RGB(200, 0, 0)));
    EXPECT_FALSE(regridded == retitled);

    // Multiplying by ten moves the Y range to 0..180, so the axis labels and grid must be redrawn.
    for (TDataPoint& p : shown) p.y *= 10;
    setUp(chart, shown, "Speed", RGB(200, 0, 0));
    const QImage rescaled = Paint().Image();
    EXPECT_TRUE(rescaled == paintAnew("Speed", RGB(200, 0, 0)));
    EXPECT_FALSE(rescaled == regridded);
}

// A measurer that notes every font it is asked about, measuring as the fixed-pitch one does.
class FontLog : public ITextMeasurer {
public:
    // Both measuring calls note the font, then answer as the fixed-pitch measurer does.
    TEXTMETRIC Metrics(const LOGFONT& lf) override {
        Note(lf);
        return fixed.Metrics(lf);
    }
    int TextWidth(const LOGFONT& lf, std::string_view utf8) override {
        Note(lf);
        return fixed.TextWidth(lf, utf8);
    }
    std::set<std::string> fonts;

private:
    // The key is every byte of the LOGFONT, so fonts differing in any field are logged as
    // different fonts.
    void Note(const LOGFONT& lf) { fonts.insert(std::string(reinterpret_cast<const char*>(&lf), sizeof lf)); }
    // The same settings as the fixture's measurer, so layout matches the other tests.
    CFixedPitchTextMeasurer fixed{7, 13, 10};
};

// The fonts a chart looks up ahead are all that a painting of its curves measures and draws with:
// the axes' labels and titles and the curve numbers in their markers, of any marker size.
TEST_F(ChartFixture, PreparedFontsAreAllThatAPaintingOfTheCurvesUses) {
    chart.SetShowLegend(false);
    const std::vector<TDataPoint> points = Line(50, [](double x) { return x * x; });
    // Each curve is put on its own Y axis, giving three Y axes whose marker fonts are needed.
    for (int curve = 0; curve < 3; ++curve)
        chart.SetData(points.data(), 50, curve, 0, curve, true, true, false);
    for (int axis = 0; axis < 3; ++axis) {
        chart.GetYAxis(axis).SetLabel("Torque");
        chart.GetYAxis(axis).SetShowMarker(true);
    }
    // Axis 2's marker size of 14 adds a marker font that differs from the other axes'.
    chart.GetYAxis(2).SetMarkerSize(14);
    chart.GetXAxis(0).SetLabel("Time");
    chart.GetXAxis(0).SetShowMarker(true);
    FontLog prepared, painted;
    {
        // Each scope ends at its closing brace. So prepared logs only PrepareFonts, and painted
        // logs only the painting.
        const CTextMeasurerScope measured(prepared);
        chart.PrepareFonts();
    }
    {
        const CTextMeasurerScope measured(painted);
        Paint();
    }
    // The size-14 marker font must be among those painted. Otherwise the subset check below could
    // pass without that font ever being used.
    const CQuickFont marker("Arial", 14, FW_THIN);
    const LOGFONT& markerFont = marker.LogFont();
    EXPECT_TRUE(
        painted.fonts.count(std::string(reinterpret_cast<const char*>(&markerFont), sizeof markerFont)));
    // Every font the painting used must have been prepared. On failure, the message names the
    // font's face and height.
    for (const std::string& font : painted.fonts)
        EXPECT_TRUE(prepared.fonts.count(font))
            << reinterpret_cast<const LOGFONT*>(font.data())->FaceName() << " "
            << reinterpret_cast<const LOGFONT*>(font.data())->lfHeight;
}

TEST_F(ChartFixture, TheWindowPaintsThroughItsOffScreenPicture) {
    chart.SetInnerColor(RGB(70, 80, 90));
    // The window now measures 320 by 200. grab() paints it through the widget, so the kept picture
    // takes that size.
    chart.MoveWindow(0, 0, 320, 200);
    const QImage shot = chart.GetWidget()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(150, 100), QColor(70, 80, 90));
    ASSERT_NE(chart.GetLastPainting(), nullptr);
    EXPECT_EQ(chart.GetLastPainting()->GetSize(), CSize(320, 200));
}

TEST_F(ChartFixture, PrintingScalesPensAndDrawsMonochromeDevicesInBlack) {
    // The line size of 2 is scaled by 600/96 on the printer, which gives 12.5; the test expects a
    // pen of width 12.
    chart.SetData(kTwo, 2, 0, 0, 0, false, true, true)->SetLineSize(2);
    CRecordingDC printer(2500, 1875, 600, true);
    chart.PaintTo(printer, CRect(0, 0, 400, 300));
    const auto lines = printer.Calls("LineTo");
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const CRecordedCall& c) {
        return c.pen.Width() == 12 && c.pen.Colour() == RGB(0, 0, 255);
    }));
    // With the extra argument, the recording context is one this test treats as monochrome. No
    // stroke may keep the blue, and the first fill must be white.
    CRecordingDC mono(2500, 1875, 600, true, 2);
    chart.PaintTo(mono, CRect(0, 0, 400, 300));
    for (const auto& c : mono.Calls("LineTo")) EXPECT_NE(c.pen.Colour(), RGB(0, 0, 255));
    EXPECT_EQ(mono.Calls("FillSolidRect").at(0).format, RGB(255, 255, 255));
}

TEST_F(ChartFixture, LabelsBelongToTheChart) {
    chart.SetData(kTwo, 2, 0, 0, 0, false, true, true);
    Record();
    // A label given only text is centred on the plot and is 100 pixels wide.
    CChartLabel* label = chart.InsertLabel("hello");
    EXPECT_EQ(label->GetRect().CenterPoint(), chart.GetPlotRect().CenterPoint());
    EXPECT_EQ(label->GetRect().Width(), 100);
    chart.InsertLabel(CRect(1, 2, 3, 4), "b");
    chart.InsertLabel("c");
    // The built-in label always stays first, followed by the three inserted ones. After ResetAll
    // only the built-in label remains, and no curves.
    EXPECT_EQ(chart.GetObjects().size(), 4u);
    EXPECT_EQ(chart.GetObjects()[0], &chart.GetBuiltInLabel());
    chart.ResetAll();
    EXPECT_EQ(chart.GetObjects().size(), 1u);
    EXPECT_EQ(chart.GetCurveCount(), 0);
}

TEST_F(ChartFixture, SelectionAndDecimals) {
    chart.SetData(kTwo, 2, 0, 0, 0, false, true, true);
    chart.SetData(kTwo, 2, 1, 0, 0, false, true, true);
    // Selecting curve 1 clears curve 0's selection. Index -1, and X axis 1 when only one X axis
    // exists, are refused.
    EXPECT_TRUE(chart.SelectCurve(1));
    EXPECT_FALSE(chart.GetCurve(0).GetSelected());
    EXPECT_TRUE(chart.GetCurve(1).GetSelected());
    EXPECT_FALSE(chart.SelectCurve(-1));
    EXPECT_FALSE(chart.SelectXAxis(1));
    // After this call, X axis 0 and Y axis 0 both report the format "%5.1f".
    chart.SetAxisDecimals(0, 1, 2);
    EXPECT_EQ(chart.GetXAxis(0).GetDisplayFmt(), "%5.1f");
    EXPECT_EQ(chart.GetYAxis(0).GetDisplayFmt(), "%5.1f");
    // Pointers to a curve or an axis map back to their indexes.
    EXPECT_EQ(chart.GetCurveIndex(&chart.GetCurve(1)), 1);
    EXPECT_EQ(chart.GetAxisIndex(&chart.GetYAxis(0)), 0);
}

}  // namespace
