// The chart in files and on paper: the archive's bytes, loads that must not harm the chart, the
// ".bmp" export and a printed page.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "chart/ChartDataNotation.h"
#include "platform/gdi/PrintDC.h"
#include "platform/ui/PrintDialog.h"
#include "tests/chart/ChartTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::uint32_t Dword(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

std::string Text(const std::vector<std::uint8_t>& b, std::size_t at, std::size_t n) {
    return std::string(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + n));
}

class OutputTest : public ChartFixture {
protected:
    fs::path File(const char* name) { return testsupport::TestHome() / name; }
    const TDataPoint two[2] = {{0, 1}, {10, 3}};
};

TEST_F(OutputTest, PropertiesAloneAreFiftyOneBytes) {
    ASSERT_TRUE(chart.SaveToFile(File("p.chart"), 1));
    const auto b = ReadFile(File("p.chart"));
    ASSERT_EQ(b.size(), 51u);
    EXPECT_EQ(Dword(b, 0), 1u);
    EXPECT_EQ(Dword(b, 4), chart.GetBackColor());
    EXPECT_EQ(Dword(b, 12), chart.GetInnerColor());
    EXPECT_EQ(b[16], 1);                   // double buffer
    EXPECT_EQ(b[17], 1);                   // legend
    EXPECT_EQ(Dword(b, 18), 1u);           // legend on the right
    EXPECT_EQ(b[22], 1);                   // snap
    EXPECT_EQ(Dword(b, 23), 10u);          // snap radius
    EXPECT_EQ(Dword(b, 27), 5u);           // left margin
    EXPECT_EQ(Dword(b, 43), 5u);           // axis gap
    EXPECT_EQ(Dword(b, 47), 0xFFFFFFFFu);  // no selected curve
    EXPECT_FALSE(chart.SaveToFile(File("none.chart"), 0));
}

TEST_F(OutputTest, OneCurveAndTwoAxesGiveTheRecordLayout) {
    chart.SetData(two, 2, 0, 0, 0, false, true, false);
    ASSERT_TRUE(chart.SaveToFile(File("c.chart"), 2));
    const auto b = ReadFile(File("c.chart"));
    ASSERT_EQ(b.size(), 636u);
    EXPECT_EQ(Dword(b, 0), 2u);
    EXPECT_EQ(Dword(b, 4), 1u);
    // The object part: selected, move, resize, sizing, editing, visible, editable; rectangle; colour.
    EXPECT_EQ(std::vector<std::uint8_t>(b.begin() + 8, b.begin() + 15),
              (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 1, 1}));
    EXPECT_EQ(Dword(b, 31), RGB(0, 0, 255));
    EXPECT_EQ(Dword(b, 35), 2u);  // points
    double x1 = 0;
    std::memcpy(&x1, &b[39 + 16], 8);
    EXPECT_EQ(x1, 10);
    // The curve ends with its fill colour, the name " " and the draw kind.
    const std::size_t curveEnd = 8 + 90 + 32;
    EXPECT_EQ(Text(b, curveEnd - 6, 2), std::string("\x01 ", 2));
    EXPECT_EQ(Dword(b, curveEnd), 1u);  // one X axis
    const std::size_t axis = curveEnd + 4;
    EXPECT_EQ(Text(b, axis + 3, 6), "\x05%5.3f");
    EXPECT_EQ(Text(b, axis + 249 - 60 - 60 + 28, 5), "Arial");
    EXPECT_EQ(Dword(b, axis + 249 - 60), 14u);  // title font height
    EXPECT_EQ(Dword(b, axis + 249), 1u);        // one Y axis

    CChart other;
    ASSERT_TRUE(other.LoadFromFile(File("c.chart")));
    ASSERT_TRUE(other.SaveToFile(File("again.chart"), 2));
    EXPECT_EQ(ReadFile(File("again.chart")), b);
}

TEST_F(OutputTest, ObjectsAfterTheReadOutAndMeasurementsGoRoundTrip) {
    ASSERT_TRUE(chart.SaveToFile(File("empty.chart"), 4));
    EXPECT_EQ(ReadFile(File("empty.chart")), (std::vector<std::uint8_t>{4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    std::vector<TDataPoint> borrowed = {{0, 0}, {1, 1}, {2, 4}};
    chart.SetData(borrowed.data(), 3, 0, 0, 0, false, false, true);
    chart.InsertLabel(CRect(10, 10, 60, 40), "first");
    chart.InsertDataNotation(0, 2);
    chart.InsertLabel(CRect(70, 10, 90, 40), "Drehmoment \u00b5 \u20ac");
    ASSERT_TRUE(chart.SaveToFile(File("all.chart"), 7));
    const auto bytes = ReadFile(File("all.chart"));
    // Texts are stored in the Western Windows code page.
    const std::string text = "Drehmoment \xb5 \x80";
    std::vector<std::uint8_t> stored{static_cast<std::uint8_t>(text.size())};
    stored.insert(stored.end(), text.begin(), text.end());
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), stored.begin(), stored.end()), bytes.end());
    // The label class is named once; the second label refers back to it.
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), std::begin("CChartLabel"), std::end("CChartLabel") - 1),
              bytes.end());

    CChart loaded;
    ASSERT_TRUE(loaded.LoadFromFile(File("all.chart")));
    ASSERT_EQ(loaded.GetCurveCount(), 1);
    EXPECT_TRUE(loaded.GetCurve(0).OwnsPoints());
    EXPECT_EQ(loaded.GetCurve(0).GetY(2), 4);
    const auto objects = loaded.GetObjects();
    ASSERT_EQ(objects.size(), 4u);
    EXPECT_EQ(dynamic_cast<CChartLabel*>(objects[1])->GetText(), "first");
    EXPECT_EQ(dynamic_cast<CChartDataNotation*>(objects[2])->m_strText, "[3] : 2.000 ,4.000 ");
    EXPECT_EQ(dynamic_cast<CChartLabel*>(objects[3])->GetRect(), CRect(70, 10, 90, 40));
    EXPECT_EQ(dynamic_cast<CChartLabel*>(objects[3])->GetText(), "Drehmoment \u00b5 \u20ac");
    EXPECT_EQ(objects[1]->GetOwner(), &loaded);
}

TEST_F(OutputTest, BadFilesLeaveTheChartAsItWas) {
    chart.SetData(two, 2, 0, 0, 0, false, true, true);
    chart.GetCurve(0).SetLabel("kept");
    chart.InsertLabel(CRect(10, 10, 60, 40), "note");
    ASSERT_TRUE(chart.SaveToFile(File("good.chart"), 7));
    const auto good = ReadFile(File("good.chart"));
    const auto intact = [this] {
        return chart.GetCurveCount() == 1 && chart.GetCurve(0).GetLabel() == "kept" &&
               chart.GetObjects().size() == 2;
    };

    for (std::size_t n = 0; n < good.size(); ++n) {
        WriteFile(File("short.chart"),
                  std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<long>(n)));
        ASSERT_FALSE(chart.LoadFromFile(File("short.chart"))) << n;
    }
    EXPECT_TRUE(intact());

    const auto corrupt = [&](std::size_t at, std::uint32_t value) {
        auto b = good;
        for (int i = 0; i < 4; ++i)
            b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
        WriteFile(File("bad.chart"), b);
        return chart.LoadFromFile(File("bad.chart"));
    };
    EXPECT_FALSE(corrupt(0, 8));                         // foreign part flags
    EXPECT_FALSE(corrupt(51, 0x7FFFFFFF));               // curve count
    EXPECT_FALSE(corrupt(51 + 4 + 27, 0x10000000));      // point count
    EXPECT_FALSE(corrupt(51 + 4 + 27 + 4 + 32 + 8, 3));  // the curve's X axis
    auto trailing = good;
    trailing.push_back(0);
    WriteFile(File("long.chart"), trailing);
    EXPECT_FALSE(chart.LoadFromFile(File("long.chart")));
    EXPECT_FALSE(chart.LoadFromFile(File("missing.chart")));
    EXPECT_TRUE(intact());
    EXPECT_TRUE(chart.LoadFromFile(File("good.chart")));
}

TEST_F(OutputTest, BitmapFileHoldsTheLastPaintingBottomUp) {
    CChart small;
    ASSERT_TRUE(small.Create(nullptr, CRect(0, 0, 300, 200), WS_CHILD));
    EXPECT_FALSE(small.SaveBitmap(File("none.bmp")));
    small.SetData(two, 2, 0, 0, 0, false, true, true);
    CImageDC screen(300, 200);
    small.PaintTo(screen, CRect(0, 0, 300, 200));
    ASSERT_TRUE(small.SaveBitmap(File("chart.bmp")));
    const auto b = ReadFile(File("chart.bmp"));
    ASSERT_EQ(b.size(), 240058u);
    EXPECT_EQ(Text(b, 0, 2), "BM");
    EXPECT_EQ(Dword(b, 2), 240058u);
    EXPECT_EQ(Dword(b, 6), 0u);
    EXPECT_EQ(Dword(b, 10), 58u);
    EXPECT_EQ(Dword(b, 14), 40u);
    EXPECT_EQ(Dword(b, 18), 300u);
    EXPECT_EQ(Dword(b, 22), 200u);
    EXPECT_EQ(b[26] | (b[27] << 8), 1);
    EXPECT_EQ(b[28] | (b[29] << 8), 32);
    EXPECT_EQ(Dword(b, 30), 0u);
    EXPECT_EQ(Dword(b, 34), 240000u);
    EXPECT_EQ(Dword(b, 54), 0u);  // the one unfilled colour-table entry
    const CBitmap* picture = small.GetLastPainting();
    ASSERT_NE(picture, nullptr);
    for (const CPoint p : {CPoint(0, 0), CPoint(150, 100), CPoint(299, 199)}) {
        const COLORREF c = picture->GetPixel(p.x, p.y);
        const std::size_t at =
            58 + (static_cast<std::size_t>(199 - p.y) * 300 + static_cast<std::size_t>(p.x)) * 4;
        EXPECT_EQ(b[at], GetBValue(c));
        EXPECT_EQ(b[at + 1], GetGValue(c));
        EXPECT_EQ(b[at + 2], GetRValue(c));
        EXPECT_EQ(b[at + 3], 0);
    }
    EXPECT_TRUE(CChart::DDBToDIB(*picture, 3).empty());
    // What the window shows now, without the file header.
    const auto dib = small.GetClientDIB();
    ASSERT_EQ(dib.size(), 240044u);
    EXPECT_EQ(std::vector<std::uint8_t>(dib.begin(), dib.begin() + 44),
              std::vector<std::uint8_t>(b.begin() + 14, b.begin() + 58));

    // Printing leaves the kept picture the screen's.
    CPrintDC pdf((File("page.pdf")).string(), 300);
    ASSERT_TRUE(small.PrintToDC(&pdf));
    EXPECT_FALSE(pdf.IsDocStarted());  // started and ended by the print
    // A document the caller opened stays open for the caller's further pages.
    CPrintDC two((File("two.pdf")).string(), 300);
    ASSERT_EQ(two.StartDoc("Report"), 1);
    ASSERT_TRUE(small.PrintToDC(&two, CRect(0, 0, 1200, 800)));
    EXPECT_TRUE(two.IsDocStarted());
    two.EndDoc();
    ASSERT_TRUE(small.SaveBitmap(File("after.bmp")));
    EXPECT_EQ(ReadFile(File("after.bmp")), b);
}

// What the user selected on screen (a curve in its inverse colour, an axis in its focus frame) is
// no part of the ".bmp" file nor of a picture painted for a page; the screen keeps the selection.
TEST_F(OutputTest, ASelectionIsNoPartOfAFileOrAPage) {
    const TDataPoint line[] = {{0, 0}, {10, 10}};
    chart.SetData(line, 2, 0, 0, 0, false, true, true);
    chart.GetCurve(0).SetLineSize(3);
    ASSERT_EQ(chart.GetCurve(0).GetColor(), RGB(0, 0, 255));
    const auto count = [](const QImage& image) {
        int yellow = 0, blue = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                yellow += c.red() > 200 && c.green() > 200 && c.blue() < 90;
                blue += c.blue() > 200 && c.red() < 90 && c.green() < 90;
            }
        return std::pair{yellow, blue};
    };
    chart.SelectCurve(0);
    CImageDC screen(400, 300);
    chart.PaintTo(screen, CRect(0, 0, 400, 300));
    ASSERT_GT(count(chart.GetLastPainting()->Image()).first, 100) << "inverse on screen";

    ASSERT_TRUE(chart.SaveBitmap(File("selected.bmp")));
    const auto [yellow, blue] = count(QImage(QString::fromStdString(File("selected.bmp").string())));
    EXPECT_EQ(yellow, 0);
    EXPECT_GT(blue, 100);
    const auto [rendered, renderedBlue] = count(chart.RenderBitmap(CSize(300, 200)).Image());
    EXPECT_EQ(rendered, 0);
    EXPECT_GT(renderedBlue, 100);
    EXPECT_TRUE(chart.GetCurve(0).GetSelected());

    // A page: the curve in its own colour, the axis without its frame.
    chart.SelectYAxis(0);
    CRecordingDC page(400, 300, 96, true);
    chart.PaintTo(page, CRect(0, 0, 400, 300));
    const auto lines = page.Calls("LineTo");
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const CRecordedCall& c) { return c.pen.Colour() == RGB(0, 0, 255); }));
    for (const CRecordedCall& c : lines) EXPECT_NE(c.pen.Colour(), RGB(255, 255, 0));
    EXPECT_TRUE(page.Calls("DrawFocusRect").empty());
    EXPECT_TRUE(chart.GetYAxis(0).GetSelected());
}

TEST_F(OutputTest, APrintedPageHoldsTheCurveWhereTheChartPutsIt) {
    if (std::system("command -v pdftoppm > /dev/null 2>&1") != 0) GTEST_SKIP() << "pdftoppm is not installed";
    const TDataPoint line[] = {{0, 0}, {10, 10}};
    chart.SetData(line, 2, 0, 0, 0, false, true, true);
    chart.GetCurve(0).SetLineSize(3);
    const fs::path pdf = File("print.pdf");
    plat::SetPrinterChooser([&](HWND) { return std::make_unique<CPrintDC>(pdf.string(), 600); });
    chart.SendMessage(WM_COMMAND, CChart::kCmdPrint);
    plat::SetPrinterChooser({});
    ASSERT_TRUE(fs::exists(pdf));
    // The page's layout is what the print left in the chart: points map to page pixels at 96 dpi.
    const TDataPoint mid{5, 5};
    const CPoint at(chart.GetXAxis(0).ValueToPoint(&mid).x, chart.GetYAxis(0).ValueToPoint(&mid).y);
    // A 600-dpi page laid out in screen pixels: its width divided by 6.25.
    const int pageWidth =
        static_cast<int>(CPrintDC(pdf.string() + ".probe", 600).GetDeviceCaps(HORZRES) / 6.25);
    EXPECT_GT(chart.GetPlotRect().Width(), 600);
    EXPECT_LE(chart.GetPlotRect().right, pageWidth);
    const std::string command = "pdftoppm -r 96 -png -singlefile '" + pdf.string() + "' '" +
                                (testsupport::TestHome() / "page").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    QImage page(QString::fromStdString((testsupport::TestHome() / "page.png").string()));
    ASSERT_FALSE(page.isNull());
    // The printable area starts at the page's margins: the chart's background begins there.
    const auto white = [&page](int x, int y) { return page.pixelColor(x, y) == QColor(Qt::white); };
    int left = 0, top = 0;
    while (left < page.width() / 2 && white(left, page.height() / 2)) ++left;
    while (top < page.height() / 2 && white(page.width() / 2, top)) ++top;
    int blue = 0;
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx) {
            const QColor c = page.pixelColor(left + at.x + dx, top + at.y + dy);
            blue += c.blue() > 180 && c.red() < 100 && c.green() < 100;
        }
    EXPECT_GT(blue, 3);
    // Away from the curve the plot is empty.
    const QColor empty = page.pixelColor(left + at.x + 100, top + at.y + 100);
    EXPECT_FALSE(empty.blue() > 180 && empty.red() < 100);
}

}  // namespace
