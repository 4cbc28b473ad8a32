// Regions, check boxes and tables on a printed page, a whole page as a golden call log, and a page
// printed to PDF.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "controls/print/PrintRegion.h"
#include "controls/print/PrintTable.h"
#include "platform/gdi/PrintDC.h"
#include "platform/ui/PrintDialog.h"
#include "tests/controls/PrintTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

// Keeps only the DrawText calls without DT_CALCRECT, so at(0) and back() count painted texts and
// skip the measuring calls around them.
std::vector<CRecordedCall> DrawnTexts(const CRecordingDC& dc) {
    std::vector<CRecordedCall> out;
    for (const auto& c : dc.Calls("DrawText"))
        if (!(c.format & DT_CALCRECT)) out.push_back(c);
    return out;
}

TEST(PrintRegion, DarkRegionClipsItsContentAndDrawsItWhite) {
    PrintFixture f(1000, 1000, 96, MM_TEXT);
    // The arguments run top, left, bottom, right, as the filled CRect(100, 100, 300, 400) shows;
    // the content origins start one unit inside the top-left corner, at 101.
    CPrintRegion* r = f.page.CreateRegion(100, 100, 400, 300, PFF_BLACK);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->m_rowOrigin, 101);
    EXPECT_EQ(r->m_columnOrigin, 101);
    const auto fill = f.dc.Calls("FillRect").at(0);
    EXPECT_EQ(fill.rect, CRect(100, 100, 300, 400));
    EXPECT_EQ(fill.brush.Colour(), 0u);

    // A line from the region's origin to far outside it starts at (101, 101) and is cut at the
    // region's right (300) and bottom (400); it is drawn white on the black fill, while the
    // context's own text colour and background mode are expected back at black and OPAQUE.
    f.page.DrawLineInRegion(r, 0, 0, 500, 500, 1, 0);
    const auto line = f.dc.Calls("Polyline").at(0);
    EXPECT_EQ(line.points, (std::vector<CPoint>{{101, 101}, {300, 400}}));
    EXPECT_EQ(line.pen.Colour(), RGB(255, 255, 255));
    EXPECT_EQ(f.dc.GetTextColor(), 0u);
    EXPECT_EQ(f.dc.GetBkMode(), OPAQUE);

    // The returned row is region-relative: the text's bottom, 101 + 100 for one 100-pixel line,
    // less the row origin 101.
    EXPECT_EQ(f.page.PrintfInRegion(r, 0, 0, PRINT_KEEP_FLAGS, 0, "in"), 101 + 100 - 101);
    const auto text = DrawnTexts(f.dc).back();
    EXPECT_EQ(text.rect, CRect(101, 101, 300, 400));
    EXPECT_EQ(text.textColour, RGB(255, 255, 255));
    EXPECT_EQ(text.bkMode, TRANSPARENT);
}

TEST(PrintRegion, RegionsMustLieOnThePage) {
    PrintFixture f(1000, 1000, 96, MM_TEXT);
    f.page.SetBottomEdge(800);
    // A region reaching past the bottom edge set here (900 against 800) is shortened to it, but
    // one past the page itself (bottom or right 1001) or above it (top -1) is refused with
    // nullptr.
    CPrintRegion* lowered = f.page.CreateRegion(700, 0, 900, 500, 0);
    ASSERT_NE(lowered, nullptr);
    EXPECT_EQ(lowered->m_bottom, 800);
    EXPECT_EQ(f.page.CreateRegion(700, 0, 1001, 500, 0), nullptr);
    EXPECT_EQ(f.page.CreateRegion(-1, 0, 100, 500, 0), nullptr);
    EXPECT_EQ(f.page.CreateRegion(0, 0, 100, 1001, 0), nullptr);
    EXPECT_TRUE(f.dc.Calls("FillRect").empty());  // no shade, nothing filled
}

TEST(PrintRegion, TitleBandIsTwiceThePointSize) {
    PrintFixture f(4800, 6600, 600, MM_TEXT);
    CPrintRegion* r = f.page.CreateRegion(1000, 100, 3000, 4000, 0);
    ASSERT_NE(r, nullptr);
    // At 600 pixels per inch the 9-point title takes a band of 18 points, 18 / 72 x 600 = 150
    // pixels, and content then starts one pixel below it.
    r->DrawTitle("Title", 9, 0, PFF_LIGHTGREY);
    EXPECT_EQ(r->m_rowOrigin, 1000 + 150 + 1);
    const auto title = DrawnTexts(f.dc).back();
    EXPECT_EQ(title.rect, CRect(100, 1000, 4000, 1150));
    EXPECT_EQ(title.format, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    r->DrawBorder();
    EXPECT_EQ(f.dc.Calls("Polygon").back().points,
              (std::vector<CPoint>{{100, 1000}, {4000, 1000}, {4000, 3000}, {100, 3000}}));
}

TEST(PrintCheckBox, BoxLabelAndMark) {
    PrintFixture f(4800, 6600, 600, MM_TEXT);
    // The label is a format string, so %% prints one percent sign; the 10-point box side is
    // trunc(10 / 72 x 600) = 83, and with the sixth argument 0 the box comes first and the label
    // starts 166, two box sides, to its right.
    f.page.DrawCheckBox("Auto 100%%", TRUE, 1000, 500, 10, 0, 1, 0, 0);
    EXPECT_EQ(DrawnTexts(f.dc).at(0).text, "Auto 100%");
    EXPECT_EQ(DrawnTexts(f.dc).at(0).rect.left, 500 + 166);
    EXPECT_EQ(f.dc.Calls("Polygon").at(0).points,
              (std::vector<CPoint>{{500, 1000}, {583, 1000}, {583, 1083}, {500, 1083}}));
    const auto lines = f.dc.Calls("Polyline");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].points, (std::vector<CPoint>{{500, 1000}, {583, 1083}}));
    EXPECT_EQ(lines[1].points, (std::vector<CPoint>{{500, 1083}, {583, 1000}}));

    f.dc.Clear();
    // With the sixth argument 1 the label comes first and the box follows it; an unchecked box
    // gets no diagonals.
    f.page.DrawCheckBox("ab", FALSE, 2000, 500, 10, 1, 1, 0, 0);
    // After the label (500 + 2 x 50) and one widest character (50).
    EXPECT_EQ(f.dc.Calls("Polygon").at(0).points.at(0), CPoint(650, 2000));
    EXPECT_TRUE(f.dc.Calls("Polyline").empty());
}

// Three equal columns from 100 to 900 with five body rows at 10 points and every kind of line; the
// middle column has no title, and the heading drawn for it is "Col 2".
PrintTableLayout ThreeColumns() {
    PrintTableLayout t;
    t.columns = 3;
    t.rows = 5;
    t.equalWidths = 1;
    t.left = 100;
    t.right = 900;
    t.top = 100;
    t.pointSize = 10;
    t.outerBorder = TRUE;
    t.rowLines = TRUE;
    t.columnLines = TRUE;
    t.column[0].title = "Torque";
    t.column[2].title = "Speed";
    return t;
}

TEST(PrintTable, EqualWidthsHeadingsAndGrid) {
    PrintFixture f(1000, 1000, 96, MM_ANISOTROPIC);
    PrintTableLayout t = ThreeColumns();
    // 1000 units on 1000 pixels make a unit one pixel; 800 units over three columns gives
    // trunc(266.67) = 266 each, so columns start at 100, 366 and 632 and the last takes the
    // remainder up to 900. The heading band and each body row are 15 units, so the bottom is 100 +
    // 15 + 75 = 190.
    f.page.PlaceTable(t);
    ASSERT_NE(t.table, nullptr);
    const auto headings = DrawnTexts(f.dc);
    ASSERT_EQ(headings.size(), 3u);
    EXPECT_EQ(headings[0].rect, CRect(100, 100, 366, 115));
    EXPECT_EQ(headings[1].text, "Col 2");
    EXPECT_EQ(headings[1].rect, CRect(366, 100, 632, 115));
    EXPECT_EQ(headings[2].rect, CRect(632, 100, 900, 115));  // the last column ends at the right
    EXPECT_EQ(headings[0].font.lfWeight, FW_BOLD);
    EXPECT_DOUBLE_EQ(t.bottom, 100 + 15 + 5 * 15);

    // Row heights 15 in units; a row line at each body row, two column lines.
    std::vector<int> rowLines;
    // Only horizontal lines have equal y at both ends; there is one at the top of each body row,
    // and the bottom at 190 comes from the outer border instead.
    for (const auto& l : f.dc.Calls("Polyline"))
        if (l.points[0].y == l.points[1].y) rowLines.push_back(l.points[0].y);
    EXPECT_EQ(rowLines, (std::vector<int>{115, 130, 145, 160, 175}));
    EXPECT_EQ(f.dc.Calls("Polyline").size(), 7u);
    EXPECT_EQ(f.dc.Calls("Polygon").size(), 2u + 15u);  // band, border, 15 cell boxes
}

TEST(PrintTable, IntervalLinesLeaveOutTheCellBoxes) {
    PrintFixture f(1000, 1000, 96, MM_ANISOTROPIC);
    PrintTableLayout t = ThreeColumns();
    // With an interval of 2 only every second row boundary gets a line, and two heading lines make
    // the band 20 units high instead of 15, so the body starts at 120.
    t.rowLineInterval = 2;
    t.columnLines = FALSE;
    t.headingLines = 2;
    f.page.PlaceTable(t);
    std::vector<int> ys;
    for (const auto& l : f.dc.Calls("Polyline")) ys.push_back(l.points[0].y);
    EXPECT_EQ(ys, (std::vector<int>{100 + 20 + 15, 100 + 20 + 45}));  // i = 1 and 3
    EXPECT_EQ(f.dc.Calls("Polygon").size(), 2u);
}

TEST(PrintTable, CellsAreLimitedToTheTableAndItsPointSize) {
    PrintFixture f(4800, 6600, 600, MM_TEXT);
    PrintTableLayout t = ThreeColumns();
    t.right = 4000;
    t.column[1].shade = PFF_BLACK;
    f.page.PlaceTable(t);
    f.dc.Clear();
    // The cell asks for 14 points but gets the table's 10, -MulDiv(10, 600, 72) = -83; its text is
    // white because column 1 is shaded black.
    f.page.PrintfTableCell(t, 0, 1, 14, 0, "%.1f", 2.5);
    auto cell = DrawnTexts(f.dc).at(0);
    EXPECT_EQ(cell.font.lfHeight, -MulDiv(10, 600, 72));
    EXPECT_EQ(cell.text, "2.5");
    EXPECT_EQ(cell.textColour, RGB(255, 255, 255));
    EXPECT_EQ(cell.format, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    // One row is trunc(1.5 x 10 / 72 x 600) = 125 pixels, so row 0 lies below a 125-pixel heading
    // band, and the text rectangle is inset 2 pixels from its lines.
    const int r = static_cast<int>(1.5 * 10 / 72.0 * 600);
    EXPECT_EQ(cell.rect.top, 100 + r + 2);
    EXPECT_EQ(cell.rect.bottom, 100 + r + r - 2);
    f.dc.Clear();
    // Rows run 0 to 4 and columns 0 to 2, so row 5 and column 3 draw nothing.
    f.page.PrintfTableCell(t, 5, 0, 0, 0, "beyond");
    f.page.PrintfTableCell(t, 0, 3, 0, 0, "beyond");
    EXPECT_TRUE(f.dc.Calls().empty());

    PrintTableLayout stranger = ThreeColumns();
    f.page.PrintfTableCell(stranger, 0, 0, 0, 0, "no table");
    EXPECT_TRUE(f.dc.Calls().empty());
}

TEST(PrintTable, InchLayoutsPlaceTheSameTableTwice) {
    PrintFixture f(4800, 6600, 600, MM_TEXT);
    PrintTableLayout t;
    t.inches = TRUE;
    t.columns = 2;
    t.rows = 2;
    t.left = 1.0;
    t.right = 5.0;
    t.top = 1.0;
    t.column[0].width = 1.5;
    t.column[1].width = 2.5;
    // With no centring, the 1-inch left edge is 600 pixels and column 1 starts 1.5 inches, 900
    // pixels, after it; placing the layout again gives the same bottom and headings and leaves
    // left in inches.
    f.page.PlaceTable(t);
    const double bottom = t.bottom;
    const auto first = DrawnTexts(f.dc);
    f.dc.Clear();
    f.page.PlaceTable(t);
    EXPECT_DOUBLE_EQ(t.bottom, bottom);
    EXPECT_DOUBLE_EQ(t.left, 1.0);
    EXPECT_EQ(DrawnTexts(f.dc).at(1).rect, first.at(1).rect);
    EXPECT_EQ(first.at(1).rect.left, 600 + 900);

    PrintTableLayout tooMany;
    // Twenty-six columns are refused, and so is a right edge of 5000 on a 4800-pixel page; either
    // leaves table null.
    tooMany.columns = 26;
    tooMany.right = 100;
    f.page.PlaceTable(tooMany);
    EXPECT_EQ(tooMany.table, nullptr);
    PrintTableLayout tooWide = ThreeColumns();
    tooWide.right = 5000;
    f.page.PlaceTable(tooWide);
    EXPECT_EQ(tooWide.table, nullptr);
}

// A page with texts, a region and a table, drawn on a 1000 x 1000 unit page of 2000 x 2000 pixels.
TEST(PrintGolden, PageWithTextsRegionAndTable) {
    // 2000 pixels under MM_ANISOTROPIC make each of the 1000 units two pixels, so row 20, column
    // 100 is logged at x 200, y 40.
    PrintFixture f(2000, 2000, 200, MM_ANISOTROPIC);
    f.page.PrintfAtEx(20, 100, PTF_BOLD | PTF_SINGLELINE, 12, "Report %d", 7);
    // Column -1 continues after "Report 7": 8 characters of 50 pixels from 200 end at 600, where
    // "cont." is logged.
    f.page.PutText("cont.", -1, PRINT_KEEP_FLAGS, 0);
    CPrintRegion* region = f.page.CreateRegion(200, 100, 400, 600, PFF_LIGHTGREY);
    ASSERT_NE(region, nullptr);
    region->DrawTitle("Sensor", 9, PTF_BOLD, 0);
    // Content starts one unit inside the region and below the 9-point band of 18 / 72 x 200 = 50
    // pixels: row origin 200 + 1 + 25 = 226 units, 452 pixels, and column 10 + 101 = 111 units,
    // 222 pixels.
    f.page.PrintfInRegion(region, 0, 10, 0, 10, "Serial %s", "A-17");
    // Region row 100 is 326 units, the y 652 of the dashed Polyline, which is cut at the region's
    // right, 600 units or 1200 pixels.
    f.page.DrawLineInRegion(region, 100, 0, 100, 800, 1, PLF_DASH);
    PrintTableLayout t;
    t.columns = 2;
    t.rows = 2;
    t.equalWidths = 1;
    t.top = 500;
    t.left = 100;
    t.right = 500;
    t.outerBorder = TRUE;
    t.rowLines = TRUE;
    t.columnLines = TRUE;
    t.column[0].title = "Nm";
    t.column[1].title = "rpm";
    t.headingShade = PFF_GREY;
    f.page.PlaceTable(t);
    // Row 1, column 1 covers pixels 600 to 1000 and 1060 to 1090; the text rectangle
    // 604,1064,996,1086 is that cell inset by 2 units, 4 pixels.
    f.page.PrintfTableCell(t, 1, 1, 0, 0, "%d", 1500);

    const char* golden =
        "DrawText 200,40,2000,2000 \"Report 7\" fmt=0x820 pen=0/1/000000 brush=1/FFFFFF font=Times New "
        "Roman/-33/700/0 text=000000 bk=FFFFFF/2\n"
        "TextLine 200,40,600,140 \"Report 7\" pen=0/1/000000 brush=1/FFFFFF font=Times New Roman/-33/700/0 "
        "text=000000 bk=FFFFFF/2\n"
        "DrawText 200,40,2000,2000 \"Report 7\" fmt=0xC20 pen=0/1/000000 brush=1/FFFFFF font=Times New "
        "Roman/-33/700/0 text=000000 bk=FFFFFF/2\n"
        "DrawText 600,40,2000,2000 \"cont.\" fmt=0x820 pen=0/1/000000 brush=1/FFFFFF font=Times New "
        "Roman/-33/700/0 text=000000 bk=FFFFFF/2\n"
        "TextLine 600,40,850,140 \"cont.\" pen=0/1/000000 brush=1/FFFFFF font=Times New Roman/-33/700/0 "
        "text=000000 bk=FFFFFF/2\n"
        "DrawText 600,40,2000,2000 \"cont.\" fmt=0xC20 pen=0/1/000000 brush=1/FFFFFF font=Times New "
        "Roman/-33/700/0 text=000000 bk=FFFFFF/2\n"
        "FillRect 200,400,1200,800 pen=0/1/000000 brush=1/C0C0C0\n"
        "DrawText 200,400,1200,450 \"Sensor\" fmt=0x824 pen=0/1/000000 brush=1/FFFFFF font=Times New "
        "Roman/-25/700/0 text=000000 bk=FFFFFF/2\n"
        "TextLine 200,375,500,475 \"Sensor\" pen=0/1/000000 brush=1/FFFFFF font=Times New Roman/-25/700/0 "
        "text=000000 bk=FFFFFF/2\n"
        "DrawText 200,400,1200,450 \"Sensor\" fmt=0xC24 pen=0/1/000000 brush=1/FFFFFF font=Times New "
        "Roman/-25/700/0 text=000000 bk=FFFFFF/2\n"
        "DrawText 222,452,1200,800 \"Serial A-17\" fmt=0x810 pen=0/1/000000 brush=1/FFFFFF font=Times New "
        "Roman/-28/400/0 text=000000 bk=FFFFFF/1\n"
        "TextLine 222,452,772,552 \"Serial A-17\" pen=0/1/000000 brush=1/FFFFFF font=Times New "
        "Roman/-28/400/0 text=000000 bk=FFFFFF/1\n"
        "DrawText 222,452,1200,800 \"Serial A-17\" fmt=0xC10 pen=0/1/000000 brush=1/FFFFFF font=Times New "
        "Roman/-28/400/0 text=000000 bk=FFFFFF/1\n"
        "Polyline 0,0,0,0 202,652 1200,652 pen=1/2/000000 brush=1/FFFFFF\n"
        "Polygon 0,0,0,0 200,1000 1000,1000 1000,1030 200,1030 pen=0/2/000000 brush=0/000000\n"
        "Rectangle 200,1000,600,1030 pen=0/1/000000 brush=1/808080\n"
        "DrawText 200,1000,600,1030 \"Nm\" fmt=0x815 pen=0/1/000000 brush=1/808080 font=Times New "
        "Roman/-28/700/0 text=000000 bk=FFFFFF/1\n"
        "TextLine 350,1000,450,1100 \"Nm\" pen=0/1/000000 brush=1/808080 font=Times New Roman/-28/700/0 "
        "text=000000 bk=FFFFFF/1\n"
        "DrawText 200,1000,600,1030 \"Nm\" fmt=0xC15 pen=0/1/000000 brush=1/808080 font=Times New "
        "Roman/-28/700/0 text=000000 bk=FFFFFF/1\n"
        "Rectangle 600,1000,1000,1030 pen=0/1/000000 brush=1/808080\n"
        "DrawText 600,1000,1000,1030 \"rpm\" fmt=0x815 pen=0/1/000000 brush=1/808080 font=Times New "
        "Roman/-28/700/0 text=000000 bk=FFFFFF/1\n"
        "TextLine 725,1000,875,1100 \"rpm\" pen=0/1/000000 brush=1/808080 font=Times New Roman/-28/700/0 "
        "text=000000 bk=FFFFFF/1\n"
        "DrawText 600,1000,1000,1030 \"rpm\" fmt=0xC15 pen=0/1/000000 brush=1/808080 font=Times New "
        "Roman/-28/700/0 text=000000 bk=FFFFFF/1\n"
        "Polygon 0,0,0,0 200,1000 1000,1000 1000,1090 200,1090 pen=0/2/000000 brush=0/000000\n"
        "Polyline 0,0,0,0 200,1030 1000,1030 pen=0/2/000000 brush=1/FFFFFF\n"
        "Polyline 0,0,0,0 200,1060 1000,1060 pen=0/2/000000 brush=1/FFFFFF\n"
        "Polyline 0,0,0,0 600,1030 600,1090 pen=0/2/000000 brush=1/FFFFFF\n"
        "Polygon 0,0,0,0 200,1030 600,1030 600,1060 200,1060 pen=0/2/000000 brush=0/000000\n"
        "Polygon 0,0,0,0 200,1060 600,1060 600,1090 200,1090 pen=0/2/000000 brush=0/000000\n"
        "Polygon 0,0,0,0 600,1030 1000,1030 1000,1060 600,1060 pen=0/2/000000 brush=0/000000\n"
        "Polygon 0,0,0,0 600,1060 1000,1060 1000,1090 600,1090 pen=0/2/000000 brush=0/000000\n"
        "DrawText 604,1064,996,1086 \"1500\" fmt=0x824 pen=0/1/000000 brush=1/FFFFFF font=Times New "
        "Roman/-28/400/0 text=000000 bk=FFFFFF/2\n"
        "TextLine 604,1025,804,1125 \"1500\" pen=0/1/000000 brush=1/FFFFFF font=Times New Roman/-28/400/0 "
        "text=000000 bk=FFFFFF/2\n"
        "DrawText 604,1064,996,1086 \"1500\" fmt=0xC24 pen=0/1/000000 brush=1/FFFFFF font=Times New "
        "Roman/-28/400/0 text=000000 bk=FFFFFF/2\n";
    // The whole log must match, so any change in call order, pens, brushes, fonts or colours on
    // this page shows up here.
    EXPECT_EQ(f.dc.Log(), golden);
}

// The texts of a PDF with their positions in points, as the system's PDF tools read them; empty when
// those tools are not installed.
std::string PdfWords(const std::filesystem::path& pdf) {
    // pdftotext -bbox writes each word with its box in points into an HTML file beside the PDF; a
    // nonzero exit status, as when the tool is absent, gives an empty string.
    const auto out = pdf.parent_path() / "words.html";
    const std::string command = "pdftotext -bbox '" + pdf.string() + "' '" + out.string() + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) return {};
    std::ifstream in(out);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(PrintPdf, PageWithTextAndBitmapGoesToPdf) {
    const auto dir = testsupport::TestHome();
    const auto bmp = dir / "chart.bmp";
    {
        // 32 x 16 pixels, 32 bits: blue, green, red and white quarters (rows bottom-up).
        std::vector<std::uint8_t> b = {'B', 'M'};
        // The file size is the 14-byte file header, the 40-byte info header and 32 x 16 pixels of
        // 4 bytes; pixel data starts at offset 54.
        Put32(b, 14 + 40 + 32 * 16 * 4);
        Put32(b, 0);
        Put32(b, 54);
        Put32(b, 40);
        Put32(b, 32);
        Put32(b, 16);
        Put16(b, 1);
        Put16(b, 32);
        for (int i = 0; i < 6; ++i) Put32(b, 0);
        // Each 0x00RRGGBB value is written little-endian, giving the blue, green, red byte order a
        // 32-bit bitmap stores; the first eight rows are the bottom half.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 32; ++x)
                Put32(b, y < 8 ? (x < 16 ? 0x0000FFu : 0x00FF00u) : (x < 16 ? 0xFF0000u : 0xFFFFFFu));
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the page reads it.
        std::ofstream(bmp, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
    }
    const auto pdf = dir / "page.pdf";
    // The printer is chosen as the program chooses it; here the choice is a PDF file.
    plat::SetPrinterChooser([&](HWND) { return std::make_unique<CPrintDC>(pdf.string(), 300); });
    {
        std::unique_ptr<CPrintDC> printer = plat::ChoosePrinter(nullptr);
        plat::SetPrinterChooser({});
        ASSERT_NE(printer, nullptr);
        CPrintDC& dc = *printer;
        EXPECT_EQ(dc.GetOrientation(), 1);
        ASSERT_EQ(dc.StartDoc("Graph"), 1);
        for (int page = 1; page <= 2; ++page) {
            dc.StartPage();
            // Each page spans the device's full resolution under MM_ANISOTROPIC, so positions
            // below are units of a 1000 x 1000 page.
            CPrintPage p(0, 0, dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES), &dc, MM_ANISOTROPIC);
            p.PrintfAtEx(100, 100, PTF_BOLD | PTF_SINGLELINE, 14, "Torque page %d", page);
            EXPECT_TRUE(p.PrintBitmapFile(300, 100, 600, 900, bmp.string()));
            CPrintRegion* region = p.CreateRegion(650, 100, 800, 900, PFF_LIGHTGREY);
            ASSERT_NE(region, nullptr);
            region->DrawTitle("Sensor", 10, PTF_BOLD, 0);
            region->DrawBorder();
            p.PrintfInRegion(region, 5, 10, 0, 10, "Serial number %s", "T-4711");
            p.DrawCheckBoxInRegion(region, "Calibrated", TRUE, 40, 10, 10, 0, 1, 0, 0);
            PrintTableLayout t;
            t.columns = 3;
            t.rows = 3;
            t.equalWidths = 1;
            t.top = 820;
            t.left = 100;
            t.right = 900;
            t.outerBorder = t.rowLines = t.columnLines = TRUE;
            t.column[0].title = "Channel";
            t.column[1].title = "Torque";
            t.column[2].title = "Speed";
            t.headingShade = PFF_LIGHTGREY;
            p.PlaceTable(t);
            for (int row = 0; row < 3; ++row) {
                p.PrintfTableCell(t, row, 0, 0, 0, "%c", 'A' + row);
                p.PrintfTableCell(t, row, 1, 0, 0, "%.2f Nm", 12.5 * (row + 1));
                p.PrintfTableCell(t, row, 2, 0, 0, "%d rpm", 1500 * (row + 1));
            }
            dc.EndPage();
        }
        dc.EndDoc();
    }
    std::ifstream in(pdf, std::ios::binary);
    std::stringstream raw;
    raw << in.rdbuf();
    int pages = 0;
    // The pattern includes the newline so "/Type /Pages" is not counted; one page per loop pass is
    // expected.
    for (std::size_t at = raw.str().find("/Type /Page\n"); at != std::string::npos;
         at = raw.str().find("/Type /Page\n", at + 1))
        ++pages;
    EXPECT_EQ(pages, 2);

    const std::string words = PdfWords(pdf);
    if (words.empty()) GTEST_SKIP() << "pdftotext is not installed";
    // A4 is 595 x 842 points less the writer's margins; row 100 of 1000 is about 84 points down,
    // column 100 about 60 points in.
    const std::size_t at = words.find(">Torque<");
    ASSERT_NE(at, std::string::npos) << words;
    const std::size_t tag = words.rfind("<word", at);
    double xMin = 0, yMin = 0;
    ASSERT_EQ(std::sscanf(words.c_str() + tag, "<word xMin=\"%lf\" yMin=\"%lf\"", &xMin, &yMin), 2);
    EXPECT_NEAR(xMin, 60.0, 12.0);
    EXPECT_NEAR(yMin, 88.0, 12.0);
    // "2" comes from the second page's title and "4500" from 1500 x 3 in the last table row.
    EXPECT_NE(words.find(">2<"), std::string::npos);
    EXPECT_NE(words.find(">T-4711<"), std::string::npos);
    EXPECT_NE(words.find(">4500<"), std::string::npos);
}

}  // namespace
