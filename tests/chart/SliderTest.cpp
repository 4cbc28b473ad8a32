// The two-thumb range slider and the slider whose thumb jumps to the click.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

#include "chart/NiceSliderCtrl.h"
#include "chart/RangeSlider.h"
#include "platform/gdi/SysColor.h"
#include "platform/wnd/WindowGrab.h"
#include "tests/support/TestSupport.h"

namespace {

// Posted to the parent behind whatever the sliders have posted. A window's posted messages arrive
// in order, so once this one is seen, every earlier report has been handled.
constexpr UINT kDone = WM_APP + 78;

// A parent window that keeps the messages it receives.
class Parent : public CWnd {
public:
    // Records only range reports and horizontal scroll notifications, each with its wParam, and
    // raises the flag for the end marker. Every message still goes on to the default handling.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == kDone)
            done = true;
        else if (message == CRangeSlider::RANGE_CHANGED || message == WM_HSCROLL)
            got.push_back({message, wParam});
        return CWnd::WindowProc(message, wParam, lParam);
    }
    // Returns every report received so far and empties the list. The flag is cleared before the
    // marker is posted, so an earlier marker cannot end the pump early. If the pump gives up, the
    // test fails but the partial list is still returned.
    std::vector<std::pair<UINT, WPARAM>> Take() {
        done = false;
        PostMessage(kDone);
        EXPECT_TRUE(testsupport::PumpUntil([this] { return done; }));
        std::vector<std::pair<UINT, WPARAM>> r;
        r.swap(got);
        return r;
    }
    std::vector<std::pair<UINT, WPARAM>> got;
    bool done = false;
};

// The button that changes is always the left one. held is the button state after the event, so a
// release passes NoButton. The local and scene positions are the same point.
void Mouse(QWidget* w, QEvent::Type type, CPoint p, Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(p.x, p.y), QPointF(p.x, p.y), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void Key(QWidget* w, int key) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

class RangeSliderTest : public testing::Test {
protected:
    void SetUp() override {
        // The parent is created hidden, with no parent of its own; the slider gets id 7.
        ASSERT_TRUE(parent.Create(nullptr, CRect(0, 0, 300, 100), WS_CHILD));
        // 200 x 20: thumbs 15 pixels long, a track of 170 pixels.
        ASSERT_TRUE(slider.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 210, 30), &parent, 7));
    }
    // Every report must be a range change. In these tests the codes are 0 when the left thumb
    // moves, 1 when the right one moves and 2 when both move.
    std::vector<WPARAM> Changes() {
        std::vector<WPARAM> r;
        for (const auto& [m, w] : parent.Take()) {
            EXPECT_EQ(m, CRangeSlider::RANGE_CHANGED);
            r.push_back(w);
        }
        return r;
    }
    std::pair<double, double> Range() {
        double l, r;
        slider.GetRange(&l, &r);
        return {l, r};
    }
    Parent parent;
    CRangeSlider slider;
};

TEST_F(RangeSliderTest, SettersOrderAndClampTheValuesAndReportEachChange) {
    EXPECT_EQ(CRangeSlider::RANGE_CHANGED, RegisterWindowMessage(CRangeSlider::kMessageName));
    // Bounds given high first are stored in order, as 1 to 5.
    slider.SetMinMax(5, 1);
    double min, max;
    slider.GetMinMax(&min, &max);
    EXPECT_EQ(std::make_pair(min, max), std::make_pair(1.0, 5.0));
    parent.Take();
    // 0 to 10 is clamped to 1 to 5. Both ends move, so there are two reports: 0, then 1.
    slider.SetRange(0, 10);
    EXPECT_EQ(Range(), std::make_pair(1.0, 5.0));
    EXPECT_EQ(Changes(), (std::vector<WPARAM>{0, 1}));

    // Inverting leaves the stored range and bounds exactly as given, both while it is on and after
    // it is turned off.
    slider.SetInverted(1);
    slider.SetRange(2, 3);
    EXPECT_EQ(Range(), std::make_pair(2.0, 3.0));
    slider.GetMinMax(&min, &max);
    EXPECT_EQ(std::make_pair(min, max), std::make_pair(1.0, 5.0));
    slider.SetInverted(0);
    EXPECT_EQ(Range(), std::make_pair(2.0, 3.0));
}

TEST_F(RangeSliderTest, DraggingTheMiddleAgainstTheEndKeepsTheWidth) {
    slider.SetMinMax(0, 100);
    slider.SetRange(20, 40);
    parent.Take();
    QWidget* w = slider.GetWidget();
    // Thumbs at 34 and 68 + 15; the middle runs from 50 to 82.
    Mouse(w, QEvent::MouseButtonPress, CPoint(66, 10), Qt::LeftButton);
    EXPECT_TRUE(slider.IsDragging());
    // Dragged past the right end, the whole band stops at the maximum and keeps its width of 20,
    // giving 80 to 100. The drag yields a single report with code 2.
    Mouse(w, QEvent::MouseMove, CPoint(300, 10), Qt::LeftButton);
    Mouse(w, QEvent::MouseButtonRelease, CPoint(300, 10), Qt::NoButton);
    EXPECT_EQ(Range(), std::make_pair(80.0, 100.0));
    EXPECT_EQ(Changes(), std::vector<WPARAM>{2});

    // The left thumb stops at the right one.
    Mouse(w, QEvent::MouseButtonPress, CPoint(142, 10), Qt::LeftButton);
    // With the range at 80 to 100, the left thumb covers x 136 to 151, so the press at 142 takes
    // it. Dragged right, it stops at the right thumb's value of 100, and the report has code 0.
    Mouse(w, QEvent::MouseMove, CPoint(199, 10), Qt::LeftButton);
    Mouse(w, QEvent::MouseButtonRelease, CPoint(199, 10), Qt::NoButton);
    EXPECT_EQ(Range(), std::make_pair(100.0, 100.0));
    EXPECT_EQ(Changes(), std::vector<WPARAM>{0});
}

TEST_F(RangeSliderTest, ArrowKeysStepOnePixelAndNothingWithoutARange) {
    // A span of 0 to 170 over a 170-pixel track makes one pixel one unit, so each arrow step moves
    // the band by 1.
    slider.SetMinMax(0, 170);
    slider.SetRange(0, 40);
    parent.Take();
    QWidget* w = slider.GetWidget();
    Key(w, Qt::Key_Left);  // the left thumb is at the minimum already
    EXPECT_EQ(Range(), std::make_pair(0.0, 40.0));
    // The arrow moves both thumbs, so code 2 is reported even when the band cannot move.
    EXPECT_EQ(Changes(), std::vector<WPARAM>{2});
    Key(w, Qt::Key_Right);
    EXPECT_EQ(Range(), std::make_pair(1.0, 41.0));
    EXPECT_EQ(Changes(), std::vector<WPARAM>{2});
    Key(w, Qt::Key_Up);  // not an arrow of a horizontal bar
    EXPECT_TRUE(Changes().empty());

    // With an empty span, keys and drags change nothing and report nothing, and the range is held
    // at 5.
    slider.SetMinMax(5, 5);
    parent.Take();
    Key(w, Qt::Key_Right);
    Mouse(w, QEvent::MouseButtonPress, CPoint(5, 10), Qt::LeftButton);
    Mouse(w, QEvent::MouseMove, CPoint(100, 10), Qt::LeftButton);
    Mouse(w, QEvent::MouseButtonRelease, CPoint(100, 10), Qt::NoButton);
    EXPECT_TRUE(Changes().empty());
    EXPECT_EQ(Range(), std::make_pair(5.0, 5.0));
}

TEST_F(RangeSliderTest, PaintsThumbsMiddleAndTheVisibleRange) {
    // One unit per pixel, with the track starting after the left thumb's 15 pixels, so a value v
    // is painted at x = 15 + v. The visible range 60 to 80 centres on x 85, and the band is
    // sampled at x 55.
    slider.SetMinMax(0, 170);
    slider.SetRange(20, 120);
    slider.SetVisibleRange(60, 80);
    slider.SetShowVisibleRange(1);
    const CBitmap picture = GrabClientArea(slider);
    ASSERT_EQ(picture.GetSize(), CSize(200, 20));
    EXPECT_EQ(picture.GetPixel(15 + 70, 10), COLORREF(0x96FFFF));        // the visible range
    EXPECT_EQ(picture.GetPixel(15 + 40, 10), RGB(255, 255, 255));        // the middle
    // The left thumb sits at value 20, so it spans x 20 to 35 and x 27 falls inside it.
    EXPECT_EQ(picture.GetPixel(20 + 7, 3), GetSysColor(COLOR_BTNFACE));  // the left thumb
    EXPECT_EQ(picture.GetPixel(5, 10), RGB(128, 128, 128));              // the bar outside the thumbs
}

TEST(NiceSliderTest, TheThumbJumpsToTheClickAndReportsTrackThenPosition) {
    Parent parent;
    ASSERT_TRUE(parent.Create(nullptr, CRect(0, 0, 300, 100), WS_CHILD));
    CNiceSliderCtrl slider;
    ASSERT_TRUE(slider.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 220, 30), &parent, 9));
    slider.SetRange(0, 100);
    QWidget* w = slider.GetWidget();
    CRect channel;
    slider.GetChannelRect(&channel);
    ASSERT_GT(channel.Width(), 0);
    // A point three quarters of the way along the channel; integer division may leave f slightly
    // off 0.75.
    const int x = channel.left + channel.Width() * 3 / 4;
    Mouse(w, QEvent::MouseButtonPress, CPoint(x, 15), Qt::LeftButton);
    const double f = static_cast<double>(x - channel.left) / channel.Width();
    // 101 * f + 0.5 - f equals 100 * f + 0.5, truncated, so the fraction is rounded to the nearest
    // step. For f = 0.75 this gives 75.5, which truncates to 75.
    const int expected = static_cast<int>(0 + 101 * f + (0.5 - f));
    EXPECT_EQ(slider.GetPos(), expected);
    Mouse(w, QEvent::MouseButtonRelease, CPoint(x, 15), Qt::NoButton);
    // The press and release together post two notifications: first a track notification carrying
    // the new position in the high word, then the final position notification.
    auto got = parent.Take();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].first, WM_HSCROLL);
    EXPECT_EQ(LOWORD(got[0].second), TB_THUMBTRACK);
    EXPECT_EQ(HIWORD(got[0].second), expected);
    EXPECT_EQ(LOWORD(got[1].second), TB_THUMBPOSITION);

    // A press where the thumb already is posts nothing on the way down.
    Mouse(w, QEvent::MouseButtonPress, CPoint(x, 15), Qt::LeftButton);
    EXPECT_TRUE(parent.Take().empty());
    Mouse(w, QEvent::MouseButtonRelease, CPoint(x, 15), Qt::NoButton);
    EXPECT_TRUE(parent.Take().empty());
}

// The keys and the wheel move the thumb as the slider's own moves do: the parent hears each with
// its code and the new position, the thumb already there. A position set by a call is not told.
TEST(NiceSliderTest, KeysAndTheWheelAreToldToTheParent) {
    Parent parent;
    ASSERT_TRUE(parent.Create(nullptr, CRect(0, 0, 300, 100), WS_CHILD));
    CNiceSliderCtrl slider;
    ASSERT_TRUE(slider.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 220, 30), &parent, 9));
    slider.SetRange(0, 100);
    // A position set by a call posts nothing.
    slider.SetPos(50);
    EXPECT_TRUE(parent.Take().empty());
    QWidget* w = slider.GetWidget();

    const struct {
        int key;
        UINT code;
    } keys[] = {{Qt::Key_Right, TB_LINEDOWN},
                {Qt::Key_Left, TB_LINEUP},
                {Qt::Key_Home, TB_TOP},
                {Qt::Key_End, TB_BOTTOM}};
    // The cases run in order from 50: right moves to 51, left back to 50, home to 0, end to 100.
    // So every key really moves the thumb.
    for (const auto& k : keys) {
        const int before = slider.GetPos();
        Key(w, k.key);
        ASSERT_NE(slider.GetPos(), before) << k.key;
        const auto got = parent.Take();
        ASSERT_EQ(got.size(), 1u) << k.key;
        EXPECT_EQ(got[0].first, WM_HSCROLL);
        EXPECT_EQ(LOWORD(got[0].second), k.code) << k.key;
        EXPECT_EQ(HIWORD(got[0].second), slider.GetPos()) << k.key;
    }

    slider.SetPos(50);
    EXPECT_TRUE(parent.Take().empty());
    const int before = slider.GetPos();
    const QPointF at(110, 15);
    // One notch of 120 on the vertical axis, delivered over the middle of the slider.
    QWheelEvent wheel(at, at, QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(w, &wheel);
    ASSERT_NE(slider.GetPos(), before);
    const auto got = parent.Take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(HIWORD(got[0].second), slider.GetPos());

    // At its end a key moves nothing and tells nothing; the next call that moves it is not told.
    Key(w, Qt::Key_End);
    // Drains whatever the end key reported.
    parent.Take();
    Key(w, Qt::Key_Right);
    // At the maximum, the right key posts nothing, and this call posts nothing either.
    slider.SetPos(10);
    EXPECT_TRUE(parent.Take().empty());
}

}  // namespace
