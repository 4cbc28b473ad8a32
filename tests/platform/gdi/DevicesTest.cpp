// The devices behind the contexts: printing to PDF, the recording log, measuring-only contexts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/gdi/FixedPitchTextMeasurer.h"
#include "platform/gdi/PrintDC.h"
#include "platform/gdi/RecordingDC.h"
#include "platform/gdi/ScreenDC.h"
#include "platform/gdi/SysColor.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(Devices, PrintingToPdfWritesPagesAtThePrinterResolution) {
    const auto path = testsupport::TestHome() / "page.pdf";
    {
        // A4 is about 8.27 inches wide, which at 600 dpi gives about 4960 pixels, hence the width
        // check above 4000.
        CPrintDC dc(path.string(), 600);
        EXPECT_TRUE(dc.IsPrinting());
        EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSX), 600);
        EXPECT_GT(dc.GetDeviceCaps(HORZRES), 4000);  // A4 at 600 dpi
        // NUMCOLORS is -1 for a colour device and 2 once the context is set to monochrome.
        EXPECT_EQ(dc.GetDeviceCaps(NUMCOLORS), -1);
        // StartDoc and EndDoc report success as 1; the second page is left empty on purpose.
        ASSERT_EQ(dc.StartDoc("Graph"), 1);
        dc.StartPage();
        dc.Rectangle(100, 100, 1000, 800);
        dc.SetROP2(R2_NOTXORPEN);
        dc.SelectObject(CBrush(RGB(255, 0, 0)));
        dc.Rectangle(200, 200, 600, 600);
        dc.TextOut(120, 120, "Chart");
        dc.EndPage();
        dc.StartPage();
        dc.EndPage();
        EXPECT_EQ(dc.EndDoc(), 1);
        dc.SetMonochrome(true);
        EXPECT_EQ(dc.GetDeviceCaps(NUMCOLORS), 2);
    }
    // The context is destroyed at the end of the block before the file is read, and the check
    // expects a complete file by then.
    std::ifstream in(path, std::ios::binary);
    std::string head(5, '\0');
    in.read(head.data(), 5);
    EXPECT_EQ(head, "%PDF-");
    EXPECT_GT(std::filesystem::file_size(path), 500u);
}

TEST(Devices, RecordingLogsDeviceCoordinatesAndState) {
    CFixedPitchTextMeasurer fixed;
    CTextMeasurerScope scope(fixed);
    CRecordingDC dc(300, 200);
    dc.SetWindowOrg(10, 0);
    dc.SelectObject(CPen(PS_DOT, 1, RGB(1, 2, 3)));
    dc.MoveTo(10, 5);
    dc.LineTo(50, 5);
    dc.TextOut(20, 30, "ab");
    ASSERT_EQ(dc.Calls().size(), 3u);
    const CRecordedCall line = dc.Calls("LineTo").at(0);
    // With the window origin at (10,0), logical x 10 becomes device x 0, so the line from (10,5)
    // to (50,5) is logged as 0,5,40,5.
    EXPECT_EQ(line.rect, CRect(0, 5, 40, 5));
    EXPECT_EQ(line.pen, CPen(PS_DOT, 1, RGB(1, 2, 3)));
    // At 7 by 13 per character, "ab" placed at logical (20,30) covers device x 10 to 24 and y 30
    // to 43.
    EXPECT_EQ(dc.Calls("TextOut").at(0).rect, CRect(10, 30, 24, 43));
    EXPECT_NE(dc.Log().find("LineTo 0,5,40,5"), std::string::npos);
}

TEST(Devices, ScreenContextMeasuresWithoutDrawing) {
    CScreenDC dc;
    EXPECT_FALSE(dc.IsPrinting());
    EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSY), 96);
    EXPECT_GT(dc.GetTextExtent("text").cx, 0);
    // The screen context measures text without drawing, so LineTo only moves the current position.
    dc.LineTo(10, 10);
    EXPECT_EQ(dc.GetCurrentPosition(), CPoint(10, 10));
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
    // A system colour index the code does not know gives 0.
    EXPECT_EQ(GetSysColor(99), 0u);
}

}  // namespace
