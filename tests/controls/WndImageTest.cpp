// The image window: where each fit mode and alignment puts the picture, the background bands, tiles,
// the click message, and what the window shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>
#include <cstdlib>

#include "controls/WndImage.h"
#include "platform/gdi/BitmapBits.h"
#include "platform/gdi/RecordingDC.h"
#include "platform/gdi/SysColor.h"
#include "tests/support/TestSupport.h"

namespace {

// Probe makes the protected OnPaint public, so a test can paint straight into a recording DC
// without a real paint event.
class Probe : public CWndImage {
public:
    using CWndImage::OnPaint;
};

class Parent : public CWnd {
public:
    std::vector<std::tuple<UINT, WPARAM, LPARAM>> messages;
    // Only WM_WNDIMAGE_CLICK is recorded. Every message, recorded or not, still goes on to
    // CWnd::WindowProc, so the parent window keeps working normally.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_WNDIMAGE_CLICK) messages.emplace_back(message, wParam, lParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Returns a new bitmap of width × height pixels, all in one colour. The tests pass it to SetBitmap
// along with TRUE.
CBitmap* Solid(int width, int height, std::uint32_t colour) {
    auto* bitmap = new CBitmap;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width * height), colour);
    EXPECT_TRUE(plat::SetBitmapBits(*bitmap, width, height, pixels));
    return bitmap;
}

TEST(WndImage, FitModesAndAlignments) {
    struct Case {
        int mode;
        int align;
        CRect picture;
        double zoom;
    };
    // The window is 400×400 and the picture 200×100. FIT_INSIDE zooms by 2 (400/200), giving
    // 400×200; alignment 3 centres that vertically, (400−200)/2 = 100. FIT_HEIGHT and FIT_FILL
    // zoom by 4 (400/100), giving 800×400. FIT_NATURAL with alignment 3 gives (100, 150); with
    // alignment 4 it gives (200, 300), against the far edges. Modes 0 and 9 show the picture at
    // 1:1 in the corner.
    const Case cases[] = {
        {CWndImage::FIT_INSIDE, 2, {0, 0, 400, 200}, 2.0},
        {CWndImage::FIT_INSIDE, 3, {0, 100, 400, 300}, 2.0},
        {CWndImage::FIT_FILL, 2, {0, 0, 800, 400}, 4.0},
        {CWndImage::FIT_WIDTH, 2, {0, 0, 400, 200}, 2.0},
        {CWndImage::FIT_HEIGHT, 2, {0, 0, 800, 400}, 4.0},
        {CWndImage::FIT_NATURAL, 3, {100, 150, 300, 250}, 1.0},
        {CWndImage::FIT_NATURAL, 4, {200, 300, 400, 400}, 1.0},
        {CWndImage::FIT_STRETCH, 2, {0, 0, 400, 400}, 1.0},
        {CWndImage::FIT_TILE, 3, {0, 0, 400, 400}, 1.0},
        {0, 2, {0, 0, 200, 100}, 1.0},
        {9, 2, {0, 0, 200, 100}, 1.0},
    };
    for (const Case& c : cases) {
        CWndImage wnd;
        ASSERT_TRUE(wnd.Create(nullptr, CRect(0, 0, 400, 400)));
        wnd.SetBitmap(Solid(200, 100, 0xFF0000), TRUE);
        wnd.m_horzAlign = wnd.m_vertAlign = c.align;
        wnd.SetFitMode(c.mode);
        wnd.UpdateLayout(TRUE);
        EXPECT_EQ(wnd.GetPictureRect(), c.picture) << c.mode << "/" << c.align;
        EXPECT_DOUBLE_EQ(wnd.GetZoomX(), c.zoom) << c.mode;
        // Modes 1 to 8 are reported back as set; any other mode reads back as 2.
        EXPECT_EQ(wnd.GetFitMode(), c.mode >= 1 && c.mode <= 8 ? c.mode : 2);
    }
}

TEST(WndImage, ZoomOffsetsAndTheirReset) {
    CWndImage wnd;
    ASSERT_TRUE(wnd.Create(nullptr, CRect(0, 0, 400, 400)));
    wnd.SetBitmap(Solid(200, 100, 0), TRUE);
    // Setting a zoom switches to FIT_ZOOM and scales each axis on its own: 200 × 1.5 = 300 wide,
    // 100 × 0.5 = 50 high.
    wnd.SetZoom(1.5, 0.5);
    EXPECT_EQ(wnd.GetFitMode(), CWndImage::FIT_ZOOM);
    EXPECT_EQ(wnd.GetPictureRect(), CRect(0, 0, 300, 50));
    // An offset moves the picture rectangle and sets both alignments to ALIGN_OFFSET. Going back
    // to ALIGN_START and laying out again drops the offset to (0, 0).
    wnd.SetOffset(-10, 5);
    EXPECT_EQ(wnd.GetPictureRect(), CRect(-10, 5, 290, 55));
    EXPECT_EQ(wnd.m_horzAlign, CWndImage::ALIGN_OFFSET);
    EXPECT_EQ(wnd.m_vertAlign, CWndImage::ALIGN_OFFSET);
    wnd.m_horzAlign = wnd.m_vertAlign = CWndImage::ALIGN_START;
    wnd.UpdateLayout(FALSE);
    EXPECT_EQ(wnd.GetOffset(), CPoint(0, 0));

    wnd.SetBitmap(nullptr, FALSE);
    EXPECT_TRUE(wnd.GetPictureRect().IsRectEmpty());
    wnd.SetBitmap(nullptr, FALSE);  // nothing shown, nothing changes
    CWndImage unborn;
    // Without a created window the rectangle stays null, all zero, and not merely empty.
    unborn.SetFitMode(6);  // no window: the layout waits
    EXPECT_TRUE(unborn.GetPictureRect().IsRectNull());
}

TEST(WndImage, BackgroundBandsAndTiles) {
    Probe wnd;
    ASSERT_TRUE(wnd.Create(nullptr, CRect(0, 0, 400, 400)));
    wnd.SetBitmap(Solid(200, 100, 0xFF0000), TRUE);
    // The 200×100 picture is centred at 1:1 in the 400×400 window, so it is blitted at (100,
    // 150)–(300, 250).
    wnd.m_horzAlign = wnd.m_vertAlign = CWndImage::ALIGN_CENTER;
    wnd.SetBackgroundBrush(CBrush(RGB(0, 128, 0)));
    wnd.UpdateLayout(FALSE);
    CRecordingDC dc(400, 400);
    wnd.OnPaint(dc);
    EXPECT_EQ(dc.Calls("Blit").at(0).rect, CRect(100, 150, 300, 250));
    std::vector<CRect> bands;
    for (const auto& call : dc.Calls("FillRect")) {
        bands.push_back(call.rect);
        EXPECT_EQ(call.brush.Colour(), RGB(0, 128, 0));
    }
    // The four bands cover the rest of the window in this order: a full-height left strip, the
    // part above the picture, a full-height right strip, and the part below. All are painted with
    // the background brush.
    EXPECT_EQ(bands, (std::vector<CRect>{
                         {0, 0, 100, 400}, {100, 0, 300, 150}, {300, 0, 400, 400}, {100, 250, 300, 400}}));

    Probe tiles;
    // Tiles of 3×2 in a 7×5 window start at x 0, 3 and 6 and at y 0, 2 and 4. They are emitted
    // column by column, and the last column and row are clipped. Because the tiles cover the whole
    // window, no band is filled.
    ASSERT_TRUE(tiles.Create(nullptr, CRect(0, 0, 7, 5)));
    tiles.SetBitmap(Solid(3, 2, 0), TRUE);
    tiles.SetFitMode(CWndImage::FIT_TILE);
    CRecordingDC tileDc(7, 5);
    tiles.OnPaint(tileDc);
    std::vector<CPoint> corners;
    for (const auto& call : tileDc.Calls("Blit")) corners.push_back(call.rect.TopLeft());
    EXPECT_EQ(corners,
              (std::vector<CPoint>{{0, 0}, {0, 2}, {0, 4}, {3, 0}, {3, 2}, {3, 4}, {6, 0}, {6, 2}, {6, 4}}));
    EXPECT_TRUE(tileDc.Calls("FillRect").empty());

    Probe empty;
    // With no bitmap, one FillRect covers the whole client area.
    ASSERT_TRUE(empty.Create(nullptr, CRect(0, 0, 50, 40)));
    CRecordingDC emptyDc(50, 40);
    empty.OnPaint(emptyDc);
    ASSERT_EQ(emptyDc.Calls("FillRect").size(), 1u);
    EXPECT_EQ(emptyDc.Calls("FillRect")[0].rect, CRect(0, 0, 50, 40));
}

TEST(WndImage, ClicksArePostedToTheParent) {
    Parent parent;
    ASSERT_TRUE(parent.Create(nullptr, CRect(0, 0, 200, 200)));
    CWndImage wnd;
    // The child's control id, 1491, is the value expected back in wParam.
    ASSERT_TRUE(wnd.Create(&parent, CRect(10, 10, 110, 110), WS_CHILD | WS_VISIBLE, 1491));
    QWidget* w = wnd.GetWidget();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 3), QPointF(w->mapToGlobal(QPoint(2, 3))),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 3), QPointF(w->mapToGlobal(QPoint(2, 3))),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
    // The click reaches the parent as a posted message, so the queue is pumped until it arrives.
    // After the release, no window holds the mouse capture.
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !parent.messages.empty(); }));
    EXPECT_EQ(parent.messages[0], std::make_tuple(WM_WNDIMAGE_CLICK, WPARAM{1491}, LPARAM{131073}));
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

TEST(WndImage, TakesThePlaceOfAPlaceholder) {
    CWnd parent;
    ASSERT_TRUE(parent.Create(nullptr, CRect(0, 0, 300, 200)));
    CWnd placeholder;
    ASSERT_TRUE(placeholder.Create(&parent, CRect(20, 30, 220, 130), WS_CHILD | WS_VISIBLE, 1492));
    placeholder.SetWindowText("logo");
    CWndImage wnd;
    // A null placeholder fails. A real one is destroyed, and its id, text, parent and size
    // (200×100) pass to the image window.
    EXPECT_FALSE(wnd.CreateFromStatic(nullptr));
    ASSERT_TRUE(wnd.CreateFromStatic(&placeholder));
    EXPECT_FALSE(placeholder.IsCreated());
    EXPECT_EQ(wnd.GetDlgCtrlID(), 1492u);
    EXPECT_EQ(wnd.GetWindowText(), "logo");
    EXPECT_EQ(wnd.GetClientRect(), CRect(0, 0, 200, 100));
    EXPECT_EQ(wnd.GetParent(), &parent);
    // An unknown resource id returns FALSE and leaves nothing shown.
    EXPECT_FALSE(wnd.LoadBitmap(99999));  // no such picture: nothing shown
    EXPECT_TRUE(wnd.GetPictureRect().IsRectEmpty());
}

TEST(WndImage, ShowsThePictureOnItsBackground) {
    CWndImage wnd;
    ASSERT_TRUE(wnd.Create(nullptr, CRect(0, 0, 400, 300)));
    CBitmap* picture = Solid(200, 100, 0xFF0000);
    // Sets row 50 to opaque blue in ARGB, drawing a line across the picture.
    for (int x = 0; x < 200; ++x) picture->Image().setPixel(x, 50, 0xFF0000FFu);  // a blue line across
    wnd.SetBitmap(picture, TRUE);
    wnd.m_horzAlign = wnd.m_vertAlign = CWndImage::ALIGN_CENTER;
    wnd.SetFitMode(CWndImage::FIT_INSIDE);
    // When TRQK_SHOT_DIR is set, the rendered widget is also saved there as a PNG.
    const QImage shot = wnd.GetWidget()->grab().toImage();
    if (const char* dir = std::getenv("TRQK_SHOT_DIR")) shot.save(QString(dir) + "/wndimage.png");
    // FIT_INSIDE zooms by 2, giving 400×200, centred in a height of 300 at y 50. Picture row 50
    // therefore lands at 50 + 50 × 2 = 150.
    EXPECT_EQ(wnd.GetPictureRect(), CRect(0, 50, 400, 250));
    EXPECT_EQ(shot.pixelColor(200, 100), QColor(255, 0, 0));
    // The line, doubled in height and smoothed, is still blue.
    EXPECT_GT(shot.pixelColor(200, 150).blue(), 128);
    EXPECT_LT(shot.pixelColor(200, 150).red(), 128);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // Above and below the picture, the window shows the COLOR_BTNFACE system colour.
    EXPECT_EQ(shot.pixelColor(200, 20), QColor(GetRValue(face), GetGValue(face), GetBValue(face)));
    EXPECT_EQ(shot.pixelColor(200, 280), QColor(GetRValue(face), GetGValue(face), GetBValue(face)));
}

}  // namespace
