// The printed page: units, centring, texts at rows and columns, the drawing state and its stack, and
// the printer primitives under it, checked on a recording context.
#include <gtest/gtest.h>

#include "controls/print/PrintPage.h"
#include "tests/controls/PrintTestSupport.h"

namespace {

// The text calls that draw (not the ones that only measure).
std::vector<CRecordedCall> DrawnTexts(const CRecordingDC& dc) {
    std::vector<CRecordedCall> out;
    for (const auto& c : dc.Calls("DrawText"))
        if (!(c.format & DT_CALCRECT)) out.push_back(c);
    return out;
}

TEST(PrintPage, UnitsFollowTheMapMode) {
    PrintFixture aniso(4800, 6600, 600, MM_ANISOTROPIC);  // 8 x 11 inches
    // 4800 pixels at 600 pixels per inch is 8 inches spread over 1000 units, 125 per inch; under
    // MM_TEXT a unit is a pixel, so half an inch down is 300, and negative inches give 0.
    EXPECT_EQ(aniso.page.InchesToUnits(1.0, PRINT_HORZ), 125);
    EXPECT_DOUBLE_EQ(aniso.page.UnitsToInches(125, PRINT_HORZ), 1.0);
    EXPECT_EQ(aniso.page.m_state.pageWidth, 1000);
    EXPECT_EQ(aniso.page.m_state.right, 1000);

    PrintFixture text(4800, 6600, 600, MM_TEXT);
    EXPECT_EQ(text.page.InchesToUnits(0.5, PRINT_VERT), 300);
    EXPECT_EQ(text.page.InchesToUnits(0.0, PRINT_VERT), 0);
    EXPECT_EQ(text.page.InchesToUnits(-1.0, PRINT_HORZ), 0);
    EXPECT_DOUBLE_EQ(text.page.UnitsToInches(0, PRINT_HORZ), 0.0);
    EXPECT_DOUBLE_EQ(text.page.UnitsToInches(300, PRINT_VERT), 0.5);

    PrintFixture other(4800, 6600, 600, 5);  // any other mode is device pixels
    EXPECT_EQ(other.page.InchesToUnits(1.0, PRINT_HORZ), 600);
    // The right edge is then the device width, 4800, rather than 1000.
    EXPECT_EQ(other.page.m_state.right, 4800);
}

TEST(PrintPage, AnisotropicPageMapsItsThousandUnitsOntoTheRectangle) {
    PrintFixture f(2000, 3000, 200, MM_ANISOTROPIC);
    // Row 100 of 1000 on a 3000-pixel height is y 300, and the line runs across the 2000-pixel
    // width.
    f.page.DrawLine(100, 0, 100, 1000, 1, 0);
    const auto line = f.dc.Calls("Polyline").at(0);
    EXPECT_EQ(line.points, (std::vector<CPoint>{{0, 300}, {2000, 300}}));
    EXPECT_EQ(line.pen.Width(), 2);  // one unit of 1000 across 2000 pixels
}

TEST(PrintPage, WidePagesAreCentred) {
    struct Case {
        int orientation;
        double widthInches;
        double excess;
    };
    const Case cases[] = {{1, 8.5, 0.5},  {1, 8.0, 0.0},  {0, 8.5, 0.5},
                          {2, 10.9, 0.0}, {2, 11.0, 0.5}, {2, 10.0, 0.0}};
    // Orientations 0 and 1 give 0.5 for 8.5 inches and none for 8.0; orientation 2 gives 0.5 only
    // in the 11.0 case here.
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(CPrintPage::CenteringExcessInches(c.orientation, c.widthInches), c.excess)
            << c.orientation << " " << c.widthInches;

    CRecordingDC letterDc(5100, 6600, 600, true);
    CPrintPage letter(0, 0, 5100, 6600, &letterDc, MM_TEXT);  // 8.5 inches, portrait
    // 5100 pixels is 8.5 inches; the 0.5-inch excess is halved to 0.25 inch, 150 pixels, which
    // PrintFixture would have reset to 0.
    EXPECT_EQ(letter.m_state.horzOffset, 150);
    CRecordingDC narrowDc(4800, 6600, 600, true);
    CPrintPage narrow(0, 0, 4800, 6600, &narrowDc, MM_TEXT);
    EXPECT_EQ(narrow.m_state.horzOffset, 0);

    // Texts move by the offset; a continued text still follows the one before it.
    CFixedPitchTextMeasurer fixed(50, 100, 80);
    // The scope gives these two pages, built without PrintFixture, the same 50 x 100 character
    // cells.
    CTextMeasurerScope scope(fixed);
    letter.PrintfAt(100, 200, "ab");
    EXPECT_EQ(letter.PutText("cd", -1, PRINT_KEEP_FLAGS, 0), 200);
    std::vector<int> lefts;
    for (const auto& c : letterDc.Calls("DrawText"))
        if (!(c.format & DT_CALCRECT)) lefts.push_back(c.rect.left);
    // "ab" at 200 + 150 = 350 ends at 450, where "cd" is drawn, but lastRight, 400, stays without
    // the offset.
    EXPECT_EQ(lefts, (std::vector<int>{350, 450}));
    EXPECT_EQ(letter.m_state.lastRight, 400);
}

TEST(PrintPage, TextsKeepTheirSettingsForTheNextText) {
    PrintFixture f(4800, 6600, 600, MM_TEXT);
    // The next row is the row plus one 100-pixel line; PrintfAt then keeps bold and 12 points.
    EXPECT_EQ(f.page.PrintfAtEx(100, 200, PTF_BOLD, 12, "%s", "ab"), 200);
    EXPECT_EQ(f.page.PrintfAt(300, 200, "%d", 42), 400);
    const auto texts = DrawnTexts(f.dc);
    ASSERT_EQ(texts.size(), 2u);
    for (const auto& t : texts) {
        EXPECT_EQ(t.font.lfWeight, FW_BOLD);
        EXPECT_EQ(t.font.lfHeight, -100);  // 12 points at 600 pixels per inch
        EXPECT_EQ(t.font.FaceName(), "Times New Roman");
    }
    EXPECT_EQ(texts[1].text, "42");
    // A plain text's rectangle runs from its column and row to the page's right and bottom, with
    // word breaks.
    EXPECT_EQ(texts[1].rect, CRect(200, 300, 4800, 6600));
    EXPECT_EQ(texts[1].format, DT_NOPREFIX | DT_WORDBREAK);
    EXPECT_EQ(f.page.m_state.top, 300);
}

TEST(PrintPage, PutTextContinuesAtTheLastRightEndOrRefusesBeyondTheEdges) {
    PrintFixture f(4800, 6600, 600, MM_TEXT);
    f.page.PrintfAt(100, 200, "ab");
    // "ab" at column 200 ends at 200 + 2 x 50 = 300, the next column; after "cd" it ends at 400.
    EXPECT_DOUBLE_EQ(f.page.GetNextColumn(FALSE, FALSE), 300.0);
    EXPECT_EQ(f.page.PutText("cd", -1, PRINT_KEEP_FLAGS, 0), 200);
    EXPECT_EQ(DrawnTexts(f.dc).back().rect.left, 300);
    EXPECT_EQ(f.page.GetNextColumn(FALSE, TRUE), 450.0);  // plus one widest character

    EXPECT_EQ(f.page.SetRightEdge(1000), 4800);
    f.dc.Clear();
    // Column 1001 lies beyond the new right edge 1000, so nothing is drawn, the row 700 comes back
    // unchanged, and bold 14 points are not kept.
    EXPECT_EQ(f.page.PrintfAtEx(700, 1001, PTF_BOLD, 14, "x"), 700);
    EXPECT_TRUE(f.dc.Calls().empty());
    EXPECT_EQ(f.page.m_state.pointSize, 10);
    EXPECT_EQ(f.page.m_state.text, "cd");
    EXPECT_EQ(f.page.m_state.textFlags, PTF_DEFAULT);

    // Zero and negative edges answer the current edge and change nothing; m_state.right keeps the
    // page width all along.
    EXPECT_EQ(f.page.SetRightEdge(0), 1000);
    EXPECT_EQ(f.page.SetRightEdge(-1), 1000);
    EXPECT_EQ(f.page.SetBottomEdge(-1), 6600);
    EXPECT_EQ(f.page.m_state.right, 4800);
}

TEST(PrintPage, LineSpacingAddsToTheNextRow) {
    PrintFixture f(4800, 6600, 600, MM_TEXT);
    EXPECT_DOUBLE_EQ(f.page.SetLineSpacing(1.5), 1.0);
    EXPECT_DOUBLE_EQ(f.page.SetLineSpacing(0.0), 1.5);
    // Zero is refused, so 1.5 stays in force: the next row is 100 + 100 plus half of a 10-point
    // line, which is 83 pixels.
    EXPECT_EQ(f.page.PrintfAt(100, 0, "a"), 200 + 41);  // trunc(83 x 0.5)
    EXPECT_EQ(f.page.SetFontSize(0), 10);
    // A point size of 0 is accepted and returned as the old size by the next call.
    EXPECT_EQ(f.page.SetFontSize(10), 0);
}

TEST(PrintPage, AnEmptyFirstTextAnswersThePageTop) {
    PrintFixture f(4800, 6600, 600, MM_TEXT);
    // An empty text draws nothing and returns 0 instead of the next row.
    EXPECT_EQ(f.page.PrintfAt(500, 0, "%s", ""), 0);
    EXPECT_TRUE(f.dc.Calls().empty());
}

TEST(PrintPage, ProvidersAndFaceNames) {
    PrintFixture f(4800, 6600, 600, MM_TEXT);
    // Without a provider nothing is drawn and 0 comes back; with one, the provided string prints
    // like any text.
    EXPECT_EQ(f.page.ProvideAt(100, 0, 7), 0);
    EXPECT_TRUE(f.dc.Calls().empty());
    f.page.SetTextProvider([](int v) { return v == 7 ? "seven" : nullptr; });
    EXPECT_EQ(f.page.ProvideAt(100, 0, 7), 200);
    EXPECT_EQ(DrawnTexts(f.dc).back().text, "seven");

    // A null name leaves the face unchanged; a 40-character one is cut to 31 characters.
    EXPECT_EQ(f.page.ExchangeFaceName(nullptr), "Times New Roman");
    EXPECT_EQ(f.page.ExchangeFaceName(std::string(40, 'F').c_str()), "Times New Roman");
    EXPECT_EQ(f.page.m_state.faceName.size(), 31u);
}

TEST(PrintPage, LongFormattedTextsAreNotCut) {
    PrintFixture f(4800, 6600, 600, MM_TEXT);
    const std::string longText(8000, 'x');
    f.page.PrintfAt(0, 0, "%s!", longText.c_str());
    EXPECT_EQ(DrawnTexts(f.dc).back().text.size(), 8001u);
}

TEST(PrintPage, RectangleAndBitmapOperationsLeaveTheStateAsItWas) {
    PrintFixture f(4800, 6600, 600, MM_TEXT);
    f.page.PrintfAtEx(100, 50, PTF_ITALIC, 11, "a");
    const PrintState before = f.page.m_state;
    // Top, left, bottom, right of 1000, 100, 1200, 900 give CRect(100, 1000, 900, 1200).
    f.page.TextInRect(1000, 100, 1200, 900, PTF_BOLD, 20, "boxed");
    EXPECT_EQ(DrawnTexts(f.dc).back().rect, CRect(100, 1000, 900, 1200));
    f.page.PrintBitmapFile(0, 0, 100, 100, "/nonexistent.bmp");
    EXPECT_EQ(f.page.m_state.text, before.text);
    EXPECT_EQ(f.page.m_state.pointSize, 11);
    EXPECT_EQ(f.page.m_state.textFlags, PTF_ITALIC);
    EXPECT_EQ(f.page.m_state.top, before.top);
    EXPECT_EQ(f.page.m_state.right, before.right);
}

TEST(PrintPage, TheSaveStackHoldsTenStates) {
    PrintFixture f(4800, 6600, 600, MM_TEXT);
    for (int i = 0; i < 10; ++i) {
        f.page.SetFontSize(i);
        EXPECT_TRUE(f.page.SaveState()) << i;
    }
    f.page.SetFontSize(10);
    EXPECT_FALSE(f.page.SaveState());
    f.page.SetFontSize(11);
    f.page.RestoreState();  // the refused save's restore changes nothing
    EXPECT_EQ(f.page.m_state.pointSize, 11);
    // The ten saved sizes come back newest first, 9 down to 0.
    for (int i = 9; i >= 0; --i) {
        f.page.RestoreState();
        EXPECT_EQ(f.page.m_state.pointSize, i);
    }
    f.page.RestoreState();  // empty: nothing
    EXPECT_EQ(f.page.m_state.pointSize, 0);
}

TEST(Printer, BoxedTextTakesItsContrastFromTheFill) {
    struct Case {
        UINT fill;
        COLORREF brush;
        int bkMode;
        COLORREF text;
    };
    const Case cases[] = {{PFF_GREY, RGB(128, 128, 128), OPAQUE, 0},
                          {PFF_LIGHTGREY, RGB(192, 192, 192), TRANSPARENT, 0},
                          {PFF_DARKGREY, RGB(64, 64, 64), TRANSPARENT, RGB(255, 255, 255)},
                          {PFF_BLACK, 0, TRANSPARENT, RGB(255, 255, 255)},
                          {PFF_GREY | PFF_BLACK, RGB(128, 128, 128), TRANSPARENT, RGB(255, 255, 255)}};
    // Grey alone keeps an opaque background with black text; light grey is transparent and black;
    // dark grey, black, and grey with black give white transparent text; the context ends as
    // OPAQUE with black text each time.
    for (const Case& c : cases) {
        PrintFixture f(1000, 1000, 96, MM_TEXT);
        f.page.m_state.fillFlags = c.fill;
        f.page.TextInRect(10, 10, 200, 500, PTF_BOXED, 0, "t");
        const auto box = f.dc.Calls("Rectangle").at(0);
        EXPECT_EQ(box.rect, CRect(10, 10, 500, 200));
        EXPECT_EQ(box.brush.Colour(), c.brush) << c.fill;
        const auto text = DrawnTexts(f.dc).at(0);
        EXPECT_EQ(text.bkMode, c.bkMode) << c.fill;
        EXPECT_EQ(text.textColour, c.text) << c.fill;
        EXPECT_EQ(f.dc.GetBkMode(), OPAQUE);
        EXPECT_EQ(f.dc.GetTextColor(), 0u);
    }
}

TEST(Printer, FormatsOffsetsAndPenStyles) {
    PrintFixture f(1000, 1000, 96, MM_TEXT);
    // PTF_CENTER and PTF_RIGHT together give only DT_CENTER, and DT_NOPREFIX is added.
    f.page.TextInRect(0, 0, 100, 500, PTF_CENTER | PTF_RIGHT | PTF_SINGLELINE | PTF_VCENTER, 0, "c");
    EXPECT_EQ(DrawnTexts(f.dc).back().format, DT_CENTER | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);

    f.page.m_state.horzOffset = 50;
    // The offset moves the left from 100 to 150.
    f.page.TextInRect(0, 100, 100, 980, 0, 0, "o");
    EXPECT_EQ(DrawnTexts(f.dc).back().rect, CRect(150, 0, 950, 100));

    struct Case {
        bool box;
        UINT flags;
        int style;
    };
    // Dash wins over dot for lines; boxes keep dots but draw dash-dot solid.
    const Case cases[] = {{false, PLF_DASH | PLF_DOT, PS_DASH},
                          {false, PLF_DOT, PS_DOT},
                          {false, PLF_DASHDOT, PS_DASHDOT},
                          {false, PLF_DASHDOTDOT, PS_DASHDOTDOT},
                          {false, 0, PS_SOLID},
                          {true, PLF_DASHDOT, PS_SOLID},
                          {true, PLF_DOT, PS_DOT}};
    for (const Case& c : cases) {
        f.dc.Clear();
        if (c.box) {
            f.page.DrawBox(0, 0, 10, 10, 1, 0, c.flags);
            EXPECT_EQ(f.dc.Calls("Polygon").at(0).pen.Style(), c.style) << c.flags;
        } else {
            f.page.DrawLine(0, 0, 10, 10, 1, c.flags);
            EXPECT_EQ(f.dc.Calls("Polyline").at(0).pen.Style(), c.style) << c.flags;
        }
    }
}

TEST(Printer, AnEmptyTextDrawsNothingAndKeepsTheLastExtent) {
    PrintFixture f(1000, 1000, 96, MM_TEXT);
    f.page.PrintfAt(10, 20, "abc");
    const CRect last = f.page.m_state.lastRect;
    // "abc" at row 10, column 20 covers 3 x 50 by 100 pixels.
    EXPECT_EQ(last, CRect(20, 10, 170, 110));
    f.dc.Clear();
    // The empty text returns the last text's bottom, 110.
    EXPECT_EQ(f.page.PrintfAt(500, 20, "%s", ""), 110);
    EXPECT_TRUE(f.dc.Calls().empty());
    EXPECT_EQ(f.page.m_state.lastRect, last);
}

}  // namespace
