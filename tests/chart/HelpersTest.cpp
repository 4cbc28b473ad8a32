// Drawing helpers: print scaling, selectors, marker symbols, the off-screen context, arrows, curve
// marker boxes, labels and call-outs.
#include <gtest/gtest.h>

#include "chart/ChartDataNotation.h"
#include "chart/ChartDrawing.h"
#include "chart/FontSelector.h"
#include "chart/MemDC_Talvik.h"
#include "chart/PenSelector.h"
#include "chart/QuickFont.h"
#include "platform/wnd/PopupMenu.h"
#include "tests/chart/ChartTestSupport.h"

namespace {

TEST(Helpers, PrintScalingFactorsPensAndFonts) {
    CRecordingDC printer(4000, 4000, 600, true);
    CDCEx dc(printer.GetSafeHdc());
    dc.SetScaling(true);
    {
        CPenSelector solid(RGB(1, 2, 3), 2, &dc);
        // 600 dpi against the 96 the drawing assumes gives 600 / 96 = 6.25, and the 2-pixel solid
        // pen becomes 2 × 6.25 = 12.5, kept as 12.
        EXPECT_FLOAT_EQ(dc.GetXFactor(), 6.25f);
        EXPECT_EQ(dc.GetCurrentPen().Width(), 12);
    }
    {
        // Only solid pens are scaled: a dashed pen keeps the width it was given.
        CPenSelector dashed(RGB(1, 2, 3), 2, &dc, PS_DASH);
        EXPECT_EQ(dc.GetCurrentPen().Width(), 2);
    }
    {
        CQuickFont font("Arial", 14, FW_NORMAL);
        CFontSelector drawing(font, &dc, true);
        EXPECT_EQ(dc.GetCurrentFont().LogFont().lfHeight, 81);
    }
    {
        CQuickFont font("Arial", 14, FW_NORMAL);
        // With the last flag false the font is selected for measuring, so its height stays
        // unscaled at 14.
        CFontSelector measuring(font, &dc, false);
        EXPECT_EQ(dc.GetCurrentFont().LogFont().lfHeight, 14);
    }
    dc.MoveTo(10, 10);
    dc.LineTo(20, 10);
    // Coordinates are scaled and truncated: 10 × 6.25 = 62.5 gives 62, and 20 × 6.25 gives 125.
    EXPECT_EQ(printer.Calls("LineTo").at(0).rect, CRect(62, 62, 125, 62));
    EXPECT_FALSE(dc.IsBlackWhite());

    // The fifth argument makes this device report itself as black and white, which IsBlackWhite
    // then shows.
    CRecordingDC coarse(100, 100, 72, true, 2);
    CDCEx c(coarse.GetSafeHdc());
    // ComputeScale reads the factor from the device itself; at 72 dpi the expected factor is 96 /
    // 72.
    c.ComputeScale(coarse.GetSafeHdc());
    EXPECT_FLOAT_EQ(c.GetXFactor(), 96.0f / 72.0f);
    EXPECT_TRUE(c.IsBlackWhite());

    // On screen with the scaling flag clear every wrapper draws what it is given.
    CRecordingDC screen;
    CDCEx s(screen.GetSafeHdc());
    s.Rectangle(1, 2, 3, 4);
    s.FillSolidRect(5, 6, 7, 8, 0);
    EXPECT_EQ(screen.Calls("Rectangle").at(0).rect, CRect(1, 2, 3, 4));
    // FillSolidRect takes a width and height, recorded as right and bottom: 5 + 7 = 12 and 6 + 8 =
    // 14.
    EXPECT_EQ(screen.Calls("FillSolidRect").at(0).rect, CRect(5, 6, 12, 14));
}

TEST(Helpers, MarkerSymbolsFillTheirSquare) {
    CRecordingDC rec;
    CDCEx dc(rec.GetSafeHdc());
    // Each marker fills the square from (x, y) with side 10; the fifth argument is the outline
    // colour.
    DrawMarkerDiamond(0, 0, 10, RGB(255, 0, 0), 0, &dc);
    DrawMarkerTriangleLeft(0, 0, 10, RGB(255, 0, 0), 0, &dc);
    DrawMarkerTriangleDown(0, 0, 10, RGB(255, 0, 0), 0, &dc);
    const auto polys = rec.Calls("Polygon");
    ASSERT_EQ(polys.size(), 3u);
    EXPECT_EQ(polys[0].points, (std::vector<CPoint>{{5, 0}, {10, 5}, {5, 10}, {0, 5}}));
    // The left-pointing triangle puts its tip at x = 0 and its base at x = 9, one short of the
    // side.
    EXPECT_EQ(polys[1].points, (std::vector<CPoint>{{9, 0}, {0, 5}, {9, 10}}));
    EXPECT_EQ(polys[2].points, (std::vector<CPoint>{{0, 0}, {10, 0}, {5, 10}}));
    EXPECT_EQ(polys[0].brush, CBrush(RGB(255, 0, 0)));
    // Polygons are filled with the marker colour and outlined by a 1-pixel solid pen in the
    // outline colour.
    EXPECT_EQ(polys[0].pen, CPen(PS_SOLID, 1, 0));
    DrawMarkerCross(0, 0, 10, RGB(0, 255, 0), 0, &dc);
    // The cross has no fill, so it is drawn with a 2-pixel pen in the marker colour.
    EXPECT_EQ(rec.Calls("LineTo").at(0).pen, CPen(PS_SOLID, 2, RGB(0, 255, 0)));
    dc.SetBlackWhite(true);
    DrawMarkerSquare(0, 0, 10, RGB(255, 0, 0), 0, &dc);
    // In black-and-white mode the fill colour is replaced by black.
    EXPECT_EQ(rec.Calls("Rectangle").at(0).brush, CBrush(RGB(0, 0, 0)));
}

TEST(Helpers, OffScreenContextCopiesItsRectangleOrClip) {
    CImageDC target(50, 50, RGB(0, 0, 255));
    target.SetBkColor(RGB(255, 255, 255));
    {
        // With an empty clip rectangle the whole given rectangle is copied to the target when the
        // context is destroyed.
        CMemDC_Talvik mem(&target, CRect(), CRect(10, 10, 40, 40));
        mem.FillSolidRect(20, 20, 5, 5, RGB(255, 0, 0));
        EXPECT_EQ(target.GetPixel(22, 22), RGB(0, 0, 255));  // nothing shows before the end
    }
    EXPECT_EQ(target.GetPixel(22, 22), RGB(255, 0, 0));
    // Inside the copied rectangle, pixels nobody drew take the target's background colour, not its
    // old contents.
    EXPECT_EQ(target.GetPixel(11, 11), RGB(255, 255, 255));
    EXPECT_EQ(target.GetPixel(5, 5), RGB(0, 0, 255));
    {
        // With a non-empty clip only that part goes back: the green fill shows at (35, 35) but not
        // at (22, 22).
        CMemDC_Talvik mem(&target, CRect(30, 30, 40, 40), CRect(0, 0, 50, 50));
        mem.FillSolidRect(0, 0, 50, 50, RGB(0, 255, 0));
    }
    EXPECT_EQ(target.GetPixel(35, 35), RGB(0, 255, 0));
    EXPECT_EQ(target.GetPixel(22, 22), RGB(255, 0, 0));
}

TEST(Helpers, MultiLineExtents) {
    CFixedPitchTextMeasurer fixed(7, 13, 10);
    CTextMeasurerScope scope(fixed);
    CRecordingDC rec;
    CDCEx dc(rec.GetSafeHdc());
    // A fixed pitch of 7 by 13: three characters give a width of 3 × 7 = 21 and one line's height
    // of 13.
    EXPECT_EQ(GetMultiLineTextExtent(&dc, "abc"), CSize(21, 13));
    // The width is that of the widest line ("bcd", 21), and the height grows by 13 per line: 2 ×
    // 13 = 26.
    EXPECT_EQ(GetMultiLineTextExtent(&dc, "a\nbcd"), CSize(21, 26));
}

TEST_F(ChartFixture, ArrowHeadsAreFilledRowByRow) {
    CImageDC image(40, 40);
    CDCEx dc(image.GetSafeHdc());
    CChartAxis axis;
    // The tip is at (20, 10) and the head is 5 rows deep; row 10 + k runs from x = 20 − k up to x
    // = 20 + k − 1.
    axis.DrawArrow(&dc, 20, 10, 1, 5);                      // tip up at row 10
    EXPECT_EQ(image.GetPixel(20, 10), RGB(255, 255, 255));  // a zero-length first line draws nothing
    EXPECT_EQ(image.GetPixel(19, 11), RGB(0, 0, 0));
    EXPECT_EQ(image.GetPixel(20, 11), RGB(0, 0, 0));
    EXPECT_EQ(image.GetPixel(21, 11), RGB(255, 255, 255));
    // Row 14 (k = 4) spans 16 to 23, so 24 stays white, and row 15 lies below the 5 rows.
    EXPECT_EQ(image.GetPixel(16, 14), RGB(0, 0, 0));
    EXPECT_EQ(image.GetPixel(23, 14), RGB(0, 0, 0));
    EXPECT_EQ(image.GetPixel(24, 14), RGB(255, 255, 255));
    EXPECT_EQ(image.GetPixel(20, 15), RGB(255, 255, 255));
}

TEST_F(ChartFixture, CurveMarkerBoxesNumberTheirCurves) {
    const TDataPoint pts[] = {{0, 0}, {1, 1}};
    // The fourth argument of SetData is the x axis; every curve here sits on x axis 0 and y axis
    // 0.
    for (int i = 0; i < 4; ++i) chart.SetData(pts, 2, i, 0, 0, false, true, true);
    CRecordingDC rec;
    CDCEx dc(rec.GetSafeHdc());
    // With the drawing flag false the markers are only measured: the width comes back, but nothing
    // is recorded.
    EXPECT_EQ(chart.GetYAxis(0).DrawCurveMarkers(&dc, false), 20);  // a row of 3 and one more box
    EXPECT_TRUE(rec.Calls().empty());
    chart.SetData(pts, 2, 4, 1, 0, false, true, true);
    chart.SetData(pts, 2, 5, 1, 0, false, true, true);
    chart.SetData(pts, 2, 6, 1, 0, false, true, true);
    EXPECT_EQ(chart.GetXAxis(1).DrawCurveMarkers(&dc, false), 30);

    const struct {
        COLORREF colour, text;
    } cases[] = {{RGB(255, 0, 0), RGB(0, 0, 0)},
                 {RGB(0, 0, 255), RGB(255, 255, 255)},
                 {RGB(129, 129, 129), RGB(0, 0, 0)},
                 {RGB(128, 128, 128), RGB(255, 255, 255)}};
    for (const auto& c : cases) {
        rec.Clear();
        // The box for curve index 2 is labelled with that index plus one, "3".
        chart.GetYAxis(0).DrawCurveMarker(&dc, 0, 0, 2, 10, c.colour, false);
        const auto text = rec.Calls("DrawText").at(0);
        EXPECT_EQ(text.text, "3");
        // Text is black on light colours and white on dark ones; for grey the switch lies between
        // 128 and 129.
        EXPECT_EQ(text.textColour, c.text) << c.colour;
    }
}

TEST_F(ChartFixture, LabelsAndCallOutsDrawTheirParts) {
    std::vector<TDataPoint> pts(9);
    for (int i = 0; i < 9; ++i) pts[static_cast<std::size_t>(i)] = {double(i), double(i)};
    chart.SetData(pts.data(), 9, 0, 0, 0, false, true, true);
    Record();
    CChartLabel* label = chart.InsertLabel(CRect(20, 20, 120, 60), "note");
    label->SetTransparent(true);
    label->SetBorder(false);
    CRecordingDC rec(400, 300, 96, true);
    CDCEx dc(rec.GetSafeHdc());
    // A transparent label without a border draws only its text: no frame and no fill.
    label->Draw(&dc);
    EXPECT_TRUE(rec.Calls("Rectangle").empty());
    EXPECT_TRUE(rec.Calls("FillSolidRect").empty());
    EXPECT_EQ(rec.Calls("TextLine").at(0).text, "note");

    rec.Clear();
    label->SetCurve(0);
    label->Draw(&dc);
    // The connector runs from the curve's middle point (index 4 of 9) to the centre of the label.
    const auto connector = rec.Calls("LineTo").at(0);
    TDataPoint middle = pts[4];
    EXPECT_EQ(connector.rect.left, chart.GetXAxis(0).ValueToPoint(&middle).x);
    EXPECT_EQ(connector.rect.top, chart.GetYAxis(0).ValueToPoint(&middle).y);
    EXPECT_EQ(connector.rect.BottomRight(), label->GetRect().CenterPoint());
    // A label tied to a curve index with no data draws no connector.
    label->SetCurve(5);  // no such curve: no connector
    rec.Clear();
    label->Draw(&dc);
    EXPECT_TRUE(rec.Calls("LineTo").empty());

    CChartDataNotation note(pts[2].x, pts[2].y, 0, 2, "a\nb");
    note.SetOwner(&chart);
    rec.Clear();
    note.Draw(&dc);
    TDataPoint p = pts[2];
    const CPoint px(chart.GetXAxis(0).ValueToPoint(&p).x, chart.GetYAxis(0).ValueToPoint(&p).y);
    // The call-out frame starts at the point's pixel position and sits 20 pixels above it.
    EXPECT_EQ(note.GetRect().TopLeft(), CPoint(px.x, px.y - 20));
    EXPECT_EQ(note.GetRect().Height(), 26);
    // Each line lies inside the frame with room to spare on both sides.
    ASSERT_EQ(rec.Calls("TextLine").size(), 2u);
    for (const CRecordedCall& line : rec.Calls("TextLine")) {
        EXPECT_GE(line.rect.left, note.GetRect().left + 2) << line.text;
        EXPECT_LE(line.rect.right, note.GetRect().right - 2) << line.text;
    }
}

TEST(Helpers, LabelEditingInPlace) {
    CFixedPitchTextMeasurer fixed;
    CTextMeasurerScope scope(fixed);
    CChart chart;
    ASSERT_TRUE(chart.Create(nullptr, CRect(0, 0, 300, 200), WS_CHILD | WS_VISIBLE));
    CChartLabel* label = chart.InsertLabel(CRect(10, 10, 110, 50), "old");
    label->BeginEdit();
    EXPECT_TRUE(label->IsEditing());
    label->EndEdit();
    EXPECT_EQ(label->GetText(), "old");
    EXPECT_FALSE(label->IsEditing());
    chart.GetBuiltInLabel().BeginEdit();
    // BeginEdit is ignored on the built-in label, which is not editable.
    EXPECT_FALSE(chart.GetBuiltInLabel().IsEditing());  // not editable

    int opened = 0;
    CChartLabel::SetPropertiesDialog([&](CChartLabel&) { ++opened; });
    // The scripted menu picks the first item, which opens the properties dialog once; the next
    // script returns 0, which chooses nothing.
    CPopupMenu::SetScript([](const std::vector<CPopupMenuItem>& items) { return items.at(0).id; });
    label->Edit();
    CPopupMenu::SetScript([](const std::vector<CPopupMenuItem>&) { return 0u; });
    label->Edit();
    // Both hooks are static, so they are cleared here to keep them from reaching later tests.
    CPopupMenu::SetScript(nullptr);
    CChartLabel::SetPropertiesDialog(nullptr);
    EXPECT_EQ(opened, 1);
}

}  // namespace
