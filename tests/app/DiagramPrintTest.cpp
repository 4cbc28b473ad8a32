// The diagram's capture and its printed page: the rectangles of the capture modes, the diagram bar
// sized for a capture and put back, and the framed A4 page read back from a PDF (its texts with the
// system's PDF tools, its pictures from the page rendered at 600 dpi).
#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>
#include <QPageLayout>
#include <QPaintEngine>
#include <QPrintEngine>
#include <QPrinter>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <tuple>

#include "app/DiagramPrint.h"
#include "app/MenuCommands.h"
#include "app/WindowPlacement.h"
#include "common/FileHelpers.h"
#include "platform/DialogService.h"
#include "platform/SystemQueries.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/PrintDC.h"
#include "platform/ui/PrintDialog.h"
#include "tests/app/FrameTestSupport.h"
#include "tests/support/FileText.h"

namespace {

using namespace diagramprint;

// The worked example of the print (1920 x 1040 at 0, 0) and the other modes, the upright cases and
// the combined work area of two monitors offset both ways.
TEST(DiagramCapture, RectanglesOfTheModes) {
    const CRect fullHd(0, 0, 1920, 1040);
    const CRect upright(0, 0, 1080, 1880);
    const CRect second(1920, 0, 3200, 1024);
    const struct {
        const char* what;
        int mode;
        CRect workArea, virtualArea, fitArea;
        CRect before, after;
    } cases[] = {
        {"print", kCapturePrint, fullHd, fullHd, fullHd, {0, 0, 1600, 1040}, {0, 0, 1560, 1000}},
        {"normal", kCaptureNormal, fullHd, fullHd, fullHd, fullHd, {0, 0, 1872, 992}},
        {"min", kCaptureMin, fullHd, fullHd, fullHd, {0, 0, 800, 705}, {0, 0, 780, 685}},
        // Taller than wide: the whole-number ratio would be 0; the real one (0.88) takes 19 off.
        {"min upright", kCaptureMin, upright, upright, upright, {0, 0, 705, 800}, {0, 0, 688, 781}},
        {"max upright", kCaptureMax, upright, upright, upright, upright, {0, 0, 1053, 1834}},
        {"print upright", kCapturePrint, upright, upright, upright, {0, 0, 1080, 768}, {0, 0, 1053, 741}},
        {"max over two monitors",
         kCaptureMax,
         fullHd,
         CRect(0, 0, 3200, 1040),
         fullHd,
         {0, 0, 3200, 1040},
         {0, 0, 3120, 1014}},
        {"min on a primary monitor right of another",
         kCaptureMin,
         second,
         second,
         second,
         {1920, 0, 2720, 705},
         {1920, 0, 2700, 685}},
        {"as it is", kCaptureAsIs, fullHd, fullHd, fullHd, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CRect rect = CaptureRect(c.mode, c.workArea, c.virtualArea, c.fitArea);
        EXPECT_EQ(rect, c.before);
        EXPECT_EQ(TakeOffFrame(rect), c.after);
    }
    // Before fitting, the print's rectangle of the worked example is 1920 x 1365.
    CRect unfitted = CaptureRect(kCapturePrint, fullHd, fullHd, CRect(0, 0, 4000, 4000));
    EXPECT_EQ(unfitted, CRect(0, 0, 1600, 1365)) << "fitted to a width of at most 1600";
}

// Two monitors that share neither their top nor their left edge: the combined work area is the
// rectangle around both, not an empty one, so "max" captures across both.
TEST(DiagramCapture, MaxSpansMonitorsOffsetBothWays) {
    plat::SetMonitorsForTest(
        std::vector<plat::MonitorInfo>{{CRect(0, 0, 1920, 1080), CRect(0, 0, 1920, 1040), true},
                                       {CRect(1920, -300, 3200, 724), CRect(1920, -300, 3200, 724), false}});
    CEnvironment environment;
    environment.ReadSystemEnvironment(nullptr);
    const CRect combined = environment.GetVirtualWorkArea();
    plat::SetMonitorsForTest(std::nullopt);
    EXPECT_EQ(combined, CRect(0, -300, 3200, 1040));
    EXPECT_EQ(TakeOffFrame(CaptureRect(kCaptureMax, CRect(0, 0, 1920, 1040), combined, combined)),
              CRect(0, -300, 3120, 1000));
}

TEST(DiagramPage, TextsAndBoxes) {
    EXPECT_EQ(HeadlineText("Prüfstand 7\r\nLinks 012345678901234"), "Prüfstand 7Links 012");
    EXPECT_EQ(JoinedLines("a\r\n\r\nb", kCommentChars), "a b");
    EXPECT_EQ(JoinedLines("\nfirst\n  \nlast\n", kCommentChars), "first    last");
    EXPECT_EQ(JoinedLines(std::string(100, 'x'), kAddressChars).size(), 82u);

    // A4 at 600 dpi with the whole sheet printable: no offset.
    const PageGeometry page = MakePageGeometry(600, 4960, 7016);
    EXPECT_EQ(page.offsetX, 0);
    EXPECT_EQ(page.offsetY, 0);
    EXPECT_EQ(page.At(2.5, 1.7), CPoint(591, 402));
    EXPECT_EQ(DiagramBox(page), CRect(663, 1051, 4463, 6326));
    EXPECT_EQ(DiagramBox(page).Size(), CSize(3800, 5275));
    // A printer that prints 4 mm less on each side: the sheet's points move by that much.
    const PageGeometry margins = MakePageGeometry(300, 2480 - 94, 3508 - 94);
    EXPECT_EQ(margins.offsetX, 47);
    EXPECT_EQ(margins.At(2.5, 1.7).x, 295 - 47);
    const struct {
        PageFont font;
        PageFont expected;
    } fonts[] = {{LargeFont(600), {1700, 700}}, {MediumFont(600), {600, 380}}, {SmallFont(300), {250, 157}}};
    for (const auto& f : fonts) {
        EXPECT_EQ(f.font.tenthsOfPoint, f.expected.tenthsOfPoint);
        EXPECT_EQ(f.font.weight, f.expected.weight);
    }
}

class FakeDocumentation : public IFrameDocumentation {
public:
    std::string GetHeadline() const override { return headline; }
    std::string GetComment() const override { return comment; }
    std::string GetAddress() const override { return address; }
    int GetDiagramSize() const override { return size; }
    std::string headline, comment, address;
    int size = 0;
};

// Runs a poppler tool; false when it is not installed or fails.
bool RunTool(const std::string& command) {
    return std::system((command + " 2>/dev/null").c_str()) == 0;
}

// The bounding box of the pixels of one colour (within a tolerance) in the image.
CRect BoxOf(const QImage& image, QColor colour, int tolerance = 40) {
    CRect box(image.width(), image.height(), -1, -1);
    // A page holds millions of pixels: the colour's parts are read once, not for each of them.
    const int red = colour.red(), green = colour.green(), blue = colour.blue();
    const int width = image.width(), height = image.height();
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb p = line[x];
            if (std::abs(qRed(p) - red) + std::abs(qGreen(p) - green) + std::abs(qBlue(p) - blue) > tolerance)
                continue;
            box.left = std::min(box.left, x);
            box.top = std::min(box.top, y);
            box.right = std::max(box.right, x + 1);
            box.bottom = std::max(box.bottom, y + 1);
        }
    }
    return box;
}

class PrintedPage : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(f.Load());
        ASSERT_TRUE(f.WaitSetUp());
        f.frame->SetDocumentation(&documentation);
        plat::SetDialogService(&dialogs);
    }
    void TearDown() override { plat::SetDialogService(nullptr); }

    apptest::FrameFixture f;
    FakeDocumentation documentation;
    plat::CScriptedDialogs dialogs;
};

// The page read back: the texts where the page puts them, the logo in its cell, and the captured
// chart (wider than high, a green left half) upright in its box with the green at the bottom.
TEST_F(PrintedPage, TheFramedPageReadBackFromItsPdf) {
    if (!RunTool("command -v pdftotext > /dev/null && command -v pdftoppm > /dev/null"))
        GTEST_SKIP() << "the PDF tools (poppler-utils) are not installed";
    documentation.headline = "Prüfstand\r\nLinks 0123456789ABCDEFGH";
    documentation.comment = "Serie 4\r\n\r\nLos 17";
    documentation.address = "Werk Nord\r\nHalle 3";
    CBitmap capture;
    ASSERT_TRUE(capture.CreateBitmap(600, 400));
    capture.Image().fill(QColor(255, 0, 0));
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 300; ++x) capture.Image().setPixelColor(x, y, QColor(0, 160, 0));
    ASSERT_TRUE(SaveBitmapFile(f.frame->GetTempDiagramPath(), capture));
    ASSERT_TRUE(std::filesystem::exists(f.frame->GetLogoPath()))
        << "the logo is written at the frame's start";

    const auto pdf = testsupport::TestHome() / "page.pdf";
    dialogs.AnswerPrint({pdf.string(), 600});
    f.frame->PrintDiagramPage();
    ASSERT_TRUE(std::filesystem::exists(pdf));
    ASSERT_EQ(dialogs.ShownPrintDialogs().size(), 1u);
    const plat::PrintDialogRequest& asked = dialogs.ShownPrintDialogs()[0];
    EXPECT_TRUE(asked.allPages);
    EXPECT_FALSE(asked.selection || asked.pageNumbers);
    EXPECT_EQ(f.frame->GetPrintResolution(), 600);

    const auto text = testsupport::TestHome() / "page.txt";
    ASSERT_TRUE(RunTool("pdftotext -layout '" + pdf.string() + "' '" + text.string() + "'"));
    const std::string words = testsupport::ReadFile(text);
    EXPECT_NE(words.find("PrüfstandLinks 01234"), std::string::npos) << words;
    EXPECT_EQ(words.find("PrüfstandLinks 012345"), std::string::npos) << "cut at 20 characters";
    EXPECT_NE(words.find("Serie 4 Los 17"), std::string::npos) << words;
    EXPECT_NE(words.find("Werk Nord Halle 3"), std::string::npos) << words;
    EXPECT_TRUE(std::regex_search(words, std::regex(R"(\d{1,2}[./] ?\d{1,2}[./]\d{4})")))
        << "the date: " << words;
    EXPECT_TRUE(std::regex_search(words, std::regex(R"(\d\d:\d\d:\d\d)"))) << "the time: " << words;

    const auto png = testsupport::TestHome() / "page";
    ASSERT_TRUE(RunTool("pdftoppm -r 600 -png -singlefile '" + pdf.string() + "' '" + png.string() + "'"));
    // With TRQK_SCREENSHOT_DIR set, the page is kept there to look at.
    if (const char* dir = std::getenv("TRQK_SCREENSHOT_DIR"))
        std::filesystem::copy_file(png.string() + ".png", std::filesystem::path(dir) / "printed-page.png",
                                   std::filesystem::copy_options::overwrite_existing);
    // An A4 page at 600 dpi is larger than the image reader takes by default.
    QImageReader::setAllocationLimit(512);
    const QImage image(QString::fromStdString(png.string() + ".png"));
    ASSERT_NEAR(image.width(), 4960, 2);
    const CRect box = DiagramBox(MakePageGeometry(600, 4960, 7016));
    // The capture was turned upright into a picture with a margin of the background around it: the
    // picture fills the box, and each colour stands in it where it stands in the turned picture.
    const QImage turned(QString::fromStdString(f.frame->GetTempDiagramPath()));
    ASSERT_GT(turned.height(), turned.width());
    const auto onPage = [&](const CRect& r) {
        return CRect(box.left + box.Width() * r.left / turned.width(),
                     box.top + box.Height() * r.top / turned.height(),
                     box.left + box.Width() * r.right / turned.width(),
                     box.top + box.Height() * r.bottom / turned.height());
    };
    const CRect turnedRed = BoxOf(turned, QColor(255, 0, 0)), turnedGreen = BoxOf(turned, QColor(0, 160, 0));
    // The turn leaves out the capture's last column and row.
    EXPECT_EQ(turnedRed.Size(), CSize(399, 299)) << "upright: 399 wide";
    EXPECT_LT(turnedRed.bottom, turnedGreen.bottom) << "the capture's right half on top";
    // The page's picture is scaled (about 9 page pixels to one of the picture) and compressed: the
    // colours' edges blur over two or three of the picture's pixels.
    const int tolerance = box.Width() * 5 / 2 / turned.width();
    for (const auto& [colour, inTurned] :
         {std::pair{QColor(255, 0, 0), turnedRed}, std::pair{QColor(0, 160, 0), turnedGreen}}) {
        const CRect got = BoxOf(image, colour), expected = onPage(inTurned);
        EXPECT_NEAR(got.left, expected.left, tolerance);
        EXPECT_NEAR(got.top, expected.top, tolerance);
        EXPECT_NEAR(got.right, expected.right, tolerance);
        EXPECT_NEAR(got.bottom, expected.bottom, tolerance);
    }
    // The turned picture reaches the box's left and bottom edges, blurred by a page pixel or two.
    EXPECT_GE(BoxOf(image, QColor(255, 0, 0)).left, box.left - 4);
    EXPECT_LE(BoxOf(image, QColor(0, 160, 0)).bottom, box.bottom + 4);
    // The logo in its cell (2.65, 1.85) to (4.85, 4.05) cm, 626 to 1146 and 437 to 957 pixels: its
    // blue square keeps 8 of its 256 pixels to each edge.
    const CRect logo = BoxOf(image, QColor(0x1F, 0x4E, 0x8C));
    EXPECT_NEAR(logo.left, 642, 6);
    EXPECT_NEAR(logo.right, 1128, 6);
    EXPECT_NEAR(logo.top, 453, 6);
    EXPECT_NEAR(logo.bottom, 939, 6);
    // The frame's left edge at 2.5 cm, between the header and the box.
    int darkest = 255;
    for (int x = 588; x <= 594; ++x) darkest = std::min(darkest, image.pixelColor(x, 3000).lightness());
    EXPECT_LT(darkest, 160) << "a line";
    EXPECT_GT(image.pixelColor(620, 3000).lightness(), 250) << "white beside it";
}

TEST_F(PrintedPage, CancelledPrintsNothing) {
    f.frame->PrintDiagramPage();
    EXPECT_EQ(dialogs.ShownPrintDialogs().size(), 1u);
    EXPECT_EQ(f.frame->GetPrintResolution(), 0);
}

// A printer (its driver's engine) that takes a job and, when asked to, fails as the page's pictures
// reach it: what a spooler or a printer that goes away does to a job.
class CFailingPrinter : public QPrinter {
public:
    explicit CFailingPrinter(bool fails) : m_engine(fails) { setEngines(&m_engine, &m_engine); }
    bool Aborted() const { return m_engine.aborted; }
    bool Ended() const { return m_engine.ended; }

private:
    class Engine : public QPaintEngine, public QPrintEngine {
    public:
        explicit Engine(bool fails) : QPaintEngine(AllFeatures), m_fails(fails) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override {
            ended = !aborted;
            return true;
        }
        void updateState(const QPaintEngineState&) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF&, const QTextItem&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { Drawn(); }
        void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {
            Drawn();
        }
        Type type() const override { return User; }
        void setProperty(PrintEnginePropertyKey, const QVariant&) override {}
        QVariant property(PrintEnginePropertyKey key) const override {
            if (key == PPK_QPageLayout)
                return QVariant::fromValue(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, {}));
            return {};
        }
        bool newPage() override { return state != QPrinter::Error; }
        bool abort() override {
            aborted = true;
            state = QPrinter::Aborted;
            return true;
        }
        int metric(QPaintDevice::PaintDeviceMetric metric) const override {
            switch (metric) {
                case QPaintDevice::PdmWidth:
                    return 2480;
                case QPaintDevice::PdmHeight:
                    return 3508;
                case QPaintDevice::PdmWidthMM:
                    return 210;
                case QPaintDevice::PdmHeightMM:
                    return 297;
                case QPaintDevice::PdmDepth:
                    return 32;
                case QPaintDevice::PdmNumColors:
                    return INT_MAX;
                case QPaintDevice::PdmDevicePixelRatio:
                    return 1;
                case QPaintDevice::PdmDevicePixelRatioScaled:
                    return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
                default:
                    return 300;  // the resolutions
            }
        }
        QPrinter::PrinterState printerState() const override { return state; }

        bool aborted = false;
        bool ended = false;
        QPrinter::PrinterState state = QPrinter::Active;

    private:
        void Drawn() {
            if (m_fails) state = QPrinter::Error;
        }
        bool m_fails;
    };
    Engine m_engine;
};

// A page the printer failed to take is dropped from its queue, not sent on as a finished job; a page
// it took ends the job.
TEST_F(PrintedPage, APageThePrinterFailedIsAborted) {
    CBitmap capture;
    ASSERT_TRUE(capture.CreateBitmap(60, 40));
    capture.Image().fill(QColor(255, 0, 0));
    ASSERT_TRUE(SaveBitmapFile(f.frame->GetTempDiagramPath(), capture));
    for (const bool fails : {true, false}) {
        SCOPED_TRACE(fails);
        CFailingPrinter printer(fails);
        // The printer outlives the context that prints on it.
        plat::SetPrinterChooser([&](HWND) { return std::make_unique<CPrintDC>(printer); });
        f.frame->PrintDiagramPage();
        plat::SetPrinterChooser({});
        EXPECT_EQ(printer.Aborted(), fails);
        EXPECT_EQ(printer.Ended(), !fails);
    }
}

// The bar is shown for the capture, floats at the capture's rectangle and comes back docked, hidden
// when it was hidden; a floating bar comes back where it floated, with its size; "as it is" leaves
// the bar in place.
TEST_F(PrintedPage, TheDiagramBarIsSizedForTheCaptureAndPutBack) {
    CViewBarDiagram& bar = f.frame->DiagramBar();
    f.frame->ShowControlBar(bar, false);
    ASSERT_EQ(bar.GetDockBarID(), AFX_IDW_DOCKBAR_BOTTOM);
    const int print = kCapturePrint;
    const CRect rect = f.frame->PrepareDiagramCapture(&print);
    EXPECT_FALSE(rect.IsRectEmpty());
    EXPECT_TRUE(bar.IsWindowVisible());
    EXPECT_TRUE(bar.IsFloatingBar());
    EXPECT_EQ(bar.GetFloatingSize(), rect.Size());
    EXPECT_EQ(f.frame->GetCaptureRect(), rect);
    f.frame->RestoreDiagramBar();
    EXPECT_FALSE(bar.IsFloatingBar());
    EXPECT_EQ(bar.GetDockBarID(), AFX_IDW_DOCKBAR_BOTTOM);
    EXPECT_FALSE(bar.IsWindowVisible()) << "hidden as before";

    // Shown by the user, floating at a place of its own.
    f.frame->ShowControlBar(bar, true);
    ASSERT_TRUE(bar.IsWindowVisible());
    bar.SetFloatingRect(40, 50, 440, 350);
    bar.GetPane()->Float(CRect(40, 50, 440, 350));
    ASSERT_TRUE(testsupport::PumpUntil(
        [&] { return bar.IsFloatingBar() && bar.GetPane()->GetWindowSize() == CSize(400, 300); }));
    documentation.size = kCaptureMin;
    f.frame->PrepareDiagramCapture(nullptr);
    EXPECT_EQ(bar.GetFloatingSize(),
              TakeOffFrame(CaptureRect(kCaptureMin, plat::PrimaryWorkArea(), CRect(), CRect())).Size());
    f.frame->RestoreDiagramBar();
    EXPECT_TRUE(bar.IsWindowVisible());
    EXPECT_TRUE(bar.IsFloatingBar());
    EXPECT_EQ(bar.GetFloatingSize(), CSize(400, 300));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return bar.GetPane()->GetWindowSize() == CSize(400, 300); }));
    EXPECT_EQ(bar.GetPane()->GetWindowRectInSite().TopLeft(), CPoint(40, 50));

    documentation.size = kCaptureAsIs;
    EXPECT_TRUE(f.frame->PrepareDiagramCapture(nullptr).IsRectEmpty());
    EXPECT_TRUE(f.frame->IsCaptureAsIs());
    EXPECT_EQ(bar.GetFloatingSize(), CSize(400, 300));
    f.frame->RestoreDiagramBar();
    EXPECT_TRUE(bar.IsWindowVisible());

    // A bar whose view state is "hidden" is hidden after any capture.
    f.frame->GetTreeStates().checkState[menucmd::ITEM_DIAGRAM] = 0;
    f.frame->PrepareDiagramCapture(&print);
    f.frame->RestoreDiagramBar();
    EXPECT_FALSE(bar.IsWindowVisible());
}

}  // namespace
