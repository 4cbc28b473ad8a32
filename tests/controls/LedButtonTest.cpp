/*
 * Tests CLedButton's drawing, state handling, flash timer, state filter and tool tip. Draw paints
 * a button into an off-screen CImageDC through DrawItem, and Columns finds where a colour landed,
 * so layout is checked by pixel columns. The fixed-pitch measurer makes text widths predictable at
 * 7 pixels per character. CountingLed counts background paints to tell whether SetState caused a
 * redraw, and a manual clock drives the flash timer without waiting.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <QWidget>

#include "controls/LedButton.h"
#include "platform/Clock.h"
#include "platform/gdi/FixedPitchTextMeasurer.h"
#include "platform/gdi/ImageDC.h"
#include "platform/gdi/SysColor.h"
#include "tests/support/TestSupport.h"

namespace {

// Counts each DrawBackground call before delegating, so a test sees whether a paint happened
// without changing what is drawn.
class CountingLed : public CLedButton {
public:
    void DrawBackground(CDC* dc, const CRect* rect) override {
        ++paints;
        CLedButton::DrawBackground(dc, rect);
    }
    int paints = 0;
};

// Builds a one-image list from a square filled with the colour; magenta is the mask colour, so a
// non-magenta fill keeps every pixel of the square.
CImageList SolidIcon(int size, COLORREF colour) {
    CImageDC dc(size, size, colour);
    CImageList icon;
    icon.Create(size, size);
    icon.Add(dc.GetBitmap(), RGB(255, 0, 255));
    return icon;
}

CBitmap Draw(CLedButton& led, int width, int height, UINT state = 0) {
    // The ground starts as RGB(1, 2, 3), so a pixel reading as the face colour afterwards proves
    // DrawItem painted the background there.
    CImageDC dc(width, height, RGB(1, 2, 3));
    DRAWITEMSTRUCT dis;
    dis.CtlType = ODT_BUTTON;
    dis.hDC = dc.GetSafeHdc();
    dis.rcItem = CRect(0, 0, width, height);
    dis.itemState = state;
    led.DrawItem(&dis);
    return dc.GetBitmap();
}

// Leftmost and rightmost columns holding a pixel of the colour.
std::pair<int, int> Columns(const CBitmap& b, COLORREF colour) {
    // Both stay -1 when the colour is absent; columns are scanned left to right, so first is fixed
    // by the first column that holds it.
    int first = -1, last = -1;
    for (int x = 0; x < b.GetWidth(); ++x)
        for (int y = 0; y < b.GetHeight(); ++y)
            if (b.GetPixel(x, y) == colour) {
                if (first < 0) first = x;
                last = x;
            }
    return {first, last};
}

class LedButtonTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(parent.Create(nullptr, CRect(0, 0, 300, 100), 0)); }
    CWnd parent;
};

TEST_F(LedButtonTest, NewButtonHasTwoPlainStatesAndShowsItsTextThreePixelsIn) {
    CFixedPitchTextMeasurer fixed(7, 13, 10);
    CTextMeasurerScope scope(fixed);
    CLedButton led;
    ASSERT_TRUE(led.Create("Run", WS_VISIBLE, CRect(0, 0, 100, 24), &parent, 5));
    EXPECT_EQ(led.GetStateCount(), 2u);
    for (UINT s = 0; s < 2; ++s) {
        EXPECT_EQ(led.GetStateData(s)->textColour, GetSysColor(COLOR_BTNTEXT));
        EXPECT_EQ(led.GetStateData(s)->backColour, GetSysColor(COLOR_BTNFACE));
        EXPECT_FALSE(led.GetStateData(s)->icon.IsCreated());
    }
    const CBitmap picture = Draw(led, 100, 24);
    const auto [first, last] = Columns(picture, GetSysColor(COLOR_BTNTEXT));
    // "Run" at 7 pixels a character is 21 wide; it is expected to start 3 to 5 pixels in and end
    // before 3 + 21 + 2 = 26.
    EXPECT_GE(first, 3);
    EXPECT_LE(first, 5);
    EXPECT_LT(last, 3 + 3 * 7 + 2);
    EXPECT_EQ(picture.GetPixel(99, 0), GetSysColor(COLOR_BTNFACE));
}

TEST_F(LedButtonTest, IconSitsLeftOrRightOfTheTextAndGreysWhenDisabled) {
    CLedButton left, right;
    ASSERT_TRUE(left.Create("", WS_VISIBLE, CRect(0, 0, 100, 20), &parent, 1));
    ASSERT_TRUE(right.Create("", WS_VISIBLE | BS_LEFTTEXT, CRect(0, 0, 100, 20), &parent, 2));
    const COLORREF red = RGB(230, 0, 0);
    EXPECT_TRUE(left.SetStateIconHandle(0, SolidIcon(10, red)));
    EXPECT_TRUE(right.SetStateIconHandle(0, SolidIcon(10, red)));
    // A 10-wide icon in a 100-wide button covers columns 0 to 9, or 90 to 99 when BS_LEFTTEXT
    // moves it to the right edge.
    EXPECT_EQ(Columns(Draw(left, 100, 20), red), std::make_pair(0, 9));
    EXPECT_EQ(Columns(Draw(right, 100, 20), red), std::make_pair(90, 99));
    // Centred vertically: rows 5 to 14 of 20.
    const CBitmap picture = Draw(left, 100, 20);
    EXPECT_EQ(picture.GetPixel(5, 5), red);
    EXPECT_NE(picture.GetPixel(5, 4), red);
    EXPECT_NE(picture.GetPixel(5, 15), red);
    // An icon taller than the button is centred and cut at both edges.
    EXPECT_TRUE(left.SetStateIconHandle(1, SolidIcon(30, red)));
    // State 1 uses the 30-pixel icon: (20 - 30) / 2 = -5, so it starts 5 rows above the top and
    // covers every row from 0 to 19.
    left.SetState(1, FALSE);
    const CBitmap tall = Draw(left, 100, 20);
    EXPECT_EQ(tall.GetPixel(5, 0), red);
    EXPECT_EQ(tall.GetPixel(5, 19), red);
    left.SetState(0, FALSE);
    // Disabled, no red remains: the icon shows in the shadow colour, and the highlight at (10, 15)
    // lies one pixel down and right of the icon's corner at (9, 14).
    const CBitmap disabled = Draw(left, 100, 20, ODS_DISABLED);
    EXPECT_EQ(Columns(disabled, red).first, -1);
    EXPECT_EQ(disabled.GetPixel(5, 5), GetSysColor(COLOR_3DSHADOW));
    EXPECT_EQ(disabled.GetPixel(10, 15), GetSysColor(COLOR_3DHILIGHT));

    // A new button has two states, so index 2 is refused; SetStateIcon accepts an in-range index
    // even when the image cannot be loaded, leaving no icon, and refuses index 5.
    EXPECT_FALSE(left.SetStateIconHandle(2, SolidIcon(10, red)));
    EXPECT_TRUE(left.SetStateIcon(0, 987654, 0, 0));  // the program has no such image
    EXPECT_FALSE(left.GetStateData(0)->icon.IsCreated());
    EXPECT_FALSE(left.SetStateIcon(5, 176, 0, 0));
}

TEST_F(LedButtonTest, CentredTextStandsInTheMiddleOfTheSpaceBesideTheIcon) {
    CFixedPitchTextMeasurer fixed(7, 13, 10);
    CTextMeasurerScope scope(fixed);
    CLedButton led;
    ASSERT_TRUE(led.Create("OK", WS_VISIBLE | BS_CENTER, CRect(0, 0, 113, 20), &parent, 1));
    led.SetStateIconHandle(0, SolidIcon(10, RGB(0, 200, 0)));
    // Space from 13 to 113 (100 wide); "OK" is 14 wide: it starts at 13 + 43.
    const auto [first, last] = Columns(Draw(led, 113, 20), GetSysColor(COLOR_BTNTEXT));
    // 43 = (100 - 14) / 2; the upper bound allows one pixel to the right of the 14-pixel text.
    EXPECT_GE(first, 56);
    EXPECT_LE(last, 56 + 14 + 1);
}

TEST_F(LedButtonTest, StateChangesRedrawOnlyWhenTheStateChanges) {
    CountingLed led, sentinel;
    ASSERT_TRUE(led.Create("A", WS_VISIBLE, CRect(0, 0, 60, 20), nullptr, 1));
    ASSERT_TRUE(sentinel.Create("B", WS_VISIBLE, CRect(0, 0, 60, 20), nullptr, 2));
    // Both buttons must have painted once, so later counts measure only what SetState causes.
    ASSERT_TRUE(testsupport::PumpUntil([&] { return led.paints > 0 && sentinel.paints > 0; }));
    // Invalidates the sentinel and pumps until it repaints; once the loop has run that far, any
    // repaint led had queued would have happened, so an unchanged led count means none was queued.
    auto settled = [&] {
        const int before = sentinel.paints;
        sentinel.Invalidate();
        return testsupport::PumpUntil([&] { return sentinel.paints > before; });
    };
    const int painted = led.paints;
    led.SetState(0, FALSE);
    ASSERT_TRUE(settled());
    EXPECT_EQ(led.paints, painted);
    led.SetState(9, FALSE);  // beyond the count: redrawn, state kept
    ASSERT_TRUE(testsupport::PumpUntil([&] { return led.paints > painted; }));
    EXPECT_EQ(led.GetState(), 0u);

    led.SetStateIconHandle(1, SolidIcon(8, RGB(0, 0, 255)));
    led.SetState(1, FALSE);
    // The count drops to 1 while the state stays 1; drawing then shows no blue, so the icon of a
    // state beyond the count is not used, though GetStateBackColour(1) still answers the face
    // colour.
    led.SetStateCount(1, TRUE);
    EXPECT_EQ(led.GetState(), 1u);  // kept, now beyond the count
    EXPECT_EQ(led.GetStateBackColour(1), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(Columns(Draw(led, 60, 20), RGB(0, 0, 255)).first, -1);
}

TEST_F(LedButtonTest, FlashFallsBackToTheRestStateAfterOnePeriod) {
    // Time moves only through Advance, so the flash period of 150 clock units is crossed exactly:
    // still 1 at 149, back to 0 at 150.
    plat::CManualClockScope clock;
    CLedButton led;
    ASSERT_TRUE(led.Create("", WS_VISIBLE, CRect(0, 0, 60, 20), &parent, 1));
    led.SetStateCount(3, FALSE);
    // With a flash timer id set, a state other than 0 falls back to 0 after one period and the
    // timer is disarmed.
    led.m_flashTimerId = 7;
    led.SetState(1, FALSE);
    EXPECT_EQ(led.GetState(), 1u);
    clock.Advance(149);
    EXPECT_EQ(led.GetState(), 1u);
    clock.Advance(1);
    EXPECT_EQ(led.GetState(), 0u);
    EXPECT_FALSE(led.IsTimerArmed(7));
    // Setting the rest state arms no timer.
    led.SetState(0, FALSE);
    EXPECT_FALSE(led.IsTimerArmed(7));
    // A change during the flash restarts it from that change.
    led.SetState(1, FALSE);
    clock.Advance(100);
    led.SetState(2, FALSE);
    clock.Advance(100);
    EXPECT_EQ(led.GetState(), 2u);
    // The state changed to 2 at 100, so it falls back at 100 + 150 = 250, not at 150 as the first
    // change would have made it.
    clock.Advance(50);
    EXPECT_EQ(led.GetState(), 0u);
}

// Records every call and turns a request for 1 into 2, passing any other request through.
class Shift : public ILedStateFilter {
public:
    UINT FilterState(UINT requested, UINT current, UINT flag) override {
        calls.push_back({requested, current, flag});
        return requested == 1 ? 2 : requested;
    }
    std::vector<std::array<UINT, 3>> calls;
};

TEST_F(LedButtonTest, TheFilterDecidesWhichStateARequestShows) {
    CLedButton led;
    ASSERT_TRUE(led.Create("", WS_VISIBLE, CRect(0, 0, 60, 20), &parent, 1));
    led.SetStateCount(3, FALSE);
    Shift filter;
    led.m_stateFilter = &filter;
    led.SetState(1, TRUE);
    EXPECT_EQ(led.GetState(), 2u);
    ASSERT_EQ(filter.calls.size(), 1u);
    // The filter gets the requested 1, the current 0 and the flag TRUE given to SetState, and its
    // answer 2 becomes the state.
    EXPECT_EQ(filter.calls[0], (std::array<UINT, 3>{1, 0, 1}));
}

// The first mouse message makes the button's tool tip: the button's own, inactive, tips at most 400
// pixels wide. The button registers no tool: resting on it shows no tip.
TEST_F(LedButtonTest, TheFirstMouseMessageMakesAnInactiveToolTip) {
    CLedButton led;
    ASSERT_TRUE(led.Create("Run", WS_VISIBLE, CRect(0, 0, 60, 20), &parent, 1));
    EXPECT_FALSE(led.GetToolTip().IsCreated());
    QMouseEvent move(QEvent::MouseMove, QPointF(10, 10), QPointF(10, 10), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(led.GetWidget(), &move);
    ASSERT_TRUE(led.GetToolTip().IsCreated());
    EXPECT_EQ(led.GetToolTip().GetParent(), &led);
    EXPECT_FALSE(led.GetToolTip().IsActive());
    EXPECT_EQ(led.GetToolTip().GetMaxTipWidth(), 400);
    // A ToolTip help event is how Qt asks for a tip; with no tool registered nothing is shown.
    QHelpEvent help(QEvent::ToolTip, QPoint(10, 10), led.GetWidget()->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(led.GetWidget(), &help);
    EXPECT_FALSE(QToolTip::isVisible());
}

}  // namespace
