// Windows for drawn controls: Qt's events arrive at the handlers with the flags, keys and points the
// controls expect, and notifications reach the parent posted or sent.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/MessageLoop.h"
#include "platform/wnd/Wnd.h"
#include "tests/support/TestSupport.h"

namespace {

// Records each handler call, and the flags, points, keys and characters it receives, so the tests
// can check how Qt's events were translated.
class Probe : public CWnd {
public:
    std::vector<std::string> log;
    UINT lastFlags = 0;
    CPoint lastPoint;
    std::vector<UINT> keys;
    std::vector<UINT> chars;
    std::vector<std::pair<UINT, WPARAM>> messages;
    // Starts at a non-null value that no window has, so a null passed to OnCaptureChanged can be
    // told apart from no call at all.
    CWnd* captureTakenBy = reinterpret_cast<CWnd*>(1);
    int timers = 0;

    // Messages from WM_USER up are logged and answered with twice their wParam, so a sent
    // notification's result proves the handler ran (21 gives 42); lower messages go on to the base
    // so the usual handlers still run.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message >= WM_USER) {
            messages.emplace_back(message, wParam);
            return static_cast<LRESULT>(wParam) * 2;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }

protected:
    // Red over the client area and a blue 5x5 square at the top left; the paint test reads blue at
    // (2,2) and red at (30,20).
    void OnPaint(CDC& dc) override {
        log.push_back("paint");
        dc.FillSolidRect(GetClientRect(), RGB(255, 0, 0));
        dc.FillSolidRect(0, 0, 5, 5, RGB(0, 0, 255));
    }
    void OnSize(UINT, int cx, int cy) override {
        log.push_back("size " + std::to_string(cx) + "x" + std::to_string(cy));
    }
    // Every mouse handler funnels here, so the log's last entry and the last flags and point
    // always belong to the latest mouse event.
    void Mouse(const char* what, UINT flags, CPoint p) {
        log.push_back(what);
        lastFlags = flags;
        lastPoint = p;
    }
    void OnLButtonDown(UINT f, CPoint p) override { Mouse("ldown", f, p); }
    void OnLButtonUp(UINT f, CPoint p) override { Mouse("lup", f, p); }
    void OnLButtonDblClk(UINT f, CPoint p) override { Mouse("ldbl", f, p); }
    void OnRButtonUp(UINT f, CPoint p) override { Mouse("rup", f, p); }
    void OnMouseMove(UINT f, CPoint p) override { Mouse("move", f, p); }
    // The delta is part of the log entry, so the wheel test can check that -240 arrived unchanged.
    BOOL OnMouseWheel(UINT f, short delta, CPoint p) override {
        Mouse(("wheel " + std::to_string(delta)).c_str(), f, p);
        return TRUE;
    }
    void OnKeyDown(UINT key, UINT, UINT) override { keys.push_back(key); }
    // Key-ups are tagged with 0x1000, so one list keeps presses and releases in order and tells
    // them apart.
    void OnKeyUp(UINT key, UINT, UINT) override { keys.push_back(0x1000 | key); }
    void OnChar(UINT c, UINT, UINT) override { chars.push_back(c); }
    void OnCaptureChanged(CWnd* w) override { captureTakenBy = w; }
    // A tip only left of x 10; the empty text elsewhere is what the tooltip test expects to leave
    // the event unaccepted.
    std::string OnToolTipText(CPoint p) override { return p.x < 10 ? "tip" : ""; }
    void OnTimer(UINT_PTR) override { ++timers; }
};

// The global position is derived from the widget's own mapping, so the local and screen points
// agree; sendEvent delivers at once, so the handler has run when this returns.
void SendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons, mods);
    QApplication::sendEvent(w, &e);
}

TEST(Wnd, PaintsThroughADrawingContextAndReportsItsSize) {
    Probe wnd;
    ASSERT_TRUE(wnd.Create(nullptr, CRect(0, 0, 60, 40)));
    EXPECT_EQ(wnd.GetClientRect(), CRect(0, 0, 60, 40));
    // Grabbing renders the widget, which runs OnPaint and shows its fills in the image.
    const QImage shot = wnd.GetWidget()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(2, 2), QColor(0, 0, 255));
    EXPECT_EQ(shot.pixelColor(30, 20), QColor(255, 0, 0));
    // The size entry is searched for anywhere in the log, since a paint may be logged after it.
    wnd.MoveWindow(0, 0, 80, 30);
    EXPECT_NE(std::find(wnd.log.begin(), wnd.log.end(), "size 80x30"), wnd.log.end());
}

TEST(Wnd, MouseEventsCarryFlagsAndClientPoints) {
    Probe wnd;
    ASSERT_TRUE(wnd.Create(nullptr, CRect(0, 0, 100, 100)));
    QWidget* w = wnd.GetWidget();
    SendMouse(w, QEvent::MouseButtonPress, {10, 20}, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(wnd.log.back(), "ldown");
    EXPECT_EQ(wnd.lastFlags, MK_LBUTTON | MK_SHIFT);
    EXPECT_EQ(wnd.lastPoint, CPoint(10, 20));
    // No button changes on a move, yet the held left button must still show in the flags, taken
    // from the buttons argument.
    SendMouse(w, QEvent::MouseMove, {12, 22}, Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(wnd.log.back(), "move");
    EXPECT_EQ(wnd.lastFlags, MK_LBUTTON | MK_CONTROL);
    SendMouse(w, QEvent::MouseButtonRelease, {12, 22}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(wnd.log.back(), "lup");
    EXPECT_EQ(wnd.lastFlags, 0u);  // the released button is no longer down
    SendMouse(w, QEvent::MouseButtonDblClick, {12, 22}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(wnd.log.back(), "ldbl");
    SendMouse(w, QEvent::MouseButtonRelease, {5, 6}, Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(wnd.log.back(), "rup");

    // Unlike the button events, the wheel's point is expected in screen coordinates, so it is
    // compared with the global position.
    const QPoint global = w->mapToGlobal(QPoint(30, 40));
    QWheelEvent wheel(QPointF(30, 40), QPointF(global), QPoint(), QPoint(0, -240), Qt::NoButton,
                      Qt::ShiftModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &wheel);
    EXPECT_EQ(wnd.log.back(), "wheel -240");
    EXPECT_EQ(wnd.lastFlags, MK_SHIFT);
    EXPECT_EQ(wnd.lastPoint, CPoint(global.x(), global.y()));
}

TEST(Wnd, KeysBecomeVirtualKeysAndCharacters) {
    Probe wnd;
    ASSERT_TRUE(wnd.Create(nullptr, CRect(0, 0, 50, 50)));
    QWidget* w = wnd.GetWidget();
    // Key, modifiers, text and expected virtual key: the keypad modifier turns plus and minus into
    // VK_ADD and VK_SUBTRACT, and the letter key gives the upper-case 'A'.
    const struct {
        int key;
        Qt::KeyboardModifiers mods;
        QString text;
        UINT vk;
    } cases[] = {
        {Qt::Key_Delete, Qt::NoModifier, "", VK_DELETE},
        {Qt::Key_Plus, Qt::KeypadModifier, "+", VK_ADD},
        {Qt::Key_Minus, Qt::KeypadModifier, "-", VK_SUBTRACT},
        {Qt::Key_Home, Qt::NoModifier, "", VK_HOME},
        {Qt::Key_Left, Qt::NoModifier, "", VK_LEFT},
        {Qt::Key_A, Qt::NoModifier, "a", 'A'},
        {Qt::Key_5, Qt::NoModifier, "5", '5'},
        {Qt::Key_Return, Qt::NoModifier, "\r", VK_RETURN},
    };
    for (const auto& c : cases) {
        // Keys are cleared for each case, while chars collects over all of them.
        wnd.keys.clear();
        QKeyEvent press(QEvent::KeyPress, c.key, c.mods, c.text);
        QKeyEvent release(QEvent::KeyRelease, c.key, c.mods, c.text);
        QApplication::sendEvent(w, &press);
        QApplication::sendEvent(w, &release);
        ASSERT_EQ(wnd.keys.size(), 2u) << c.key;
        EXPECT_EQ(wnd.keys[0], c.vk) << c.key;
        EXPECT_EQ(wnd.keys[1], 0x1000 | c.vk) << c.key;
    }
    // Only cases with text yield a character: Delete, Home and Left give none, so five characters
    // in case order.
    EXPECT_EQ(wnd.chars, (std::vector<UINT>{'+', '-', 'a', '5', '\r'}));
}

TEST(Wnd, NotificationsArePostedOrSentToTheParent) {
    Probe parent;
    ASSERT_TRUE(parent.Create(nullptr, CRect(0, 0, 200, 200)));
    Probe child;
    ASSERT_TRUE(child.Create(&parent, CRect(10, 10, 50, 50), WS_CHILD | WS_VISIBLE, 77));
    EXPECT_EQ(child.GetParent(), &parent);
    EXPECT_EQ(child.GetDlgCtrlID(), 77u);

    // Posting queues the message; it reaches the parent only when the loop runs, after the sent
    // one.
    EXPECT_TRUE(child.PostNotify(WM_USER + 1, 5, 0));
    EXPECT_TRUE(parent.messages.empty());  // posted: not yet
    EXPECT_EQ(child.SendNotify(WM_USER + 2, 21, 0), 42);
    ASSERT_EQ(parent.messages.size(), 1u);  // sent: handled at once
    EXPECT_TRUE(testsupport::PumpUntil([&] { return parent.messages.size() == 2; }));
    EXPECT_EQ(parent.messages[1], std::make_pair(WM_USER + 1, WPARAM{5}));

    // An owner takes the parent's place.
    Probe owner;
    // With an owner set, the child's notification goes to the owner instead of the parent.
    child.SetOwner(&owner);
    child.SendNotify(WM_USER + 3, 1, 0);
    EXPECT_EQ(owner.messages.size(), 1u);
}

TEST(Wnd, TimersCaptureTooltipsAndDestruction) {
    Probe a, b;
    ASSERT_TRUE(a.Create(nullptr, CRect(0, 0, 50, 50)));
    ASSERT_TRUE(b.Create(nullptr, CRect(0, 0, 50, 50)));
    // A 10 ms timer must fire at least twice, showing it repeats until killed.
    a.SetTimer(1, 10);
    EXPECT_TRUE(testsupport::PumpUntil([&] { return a.timers >= 2; }));
    a.KillTimer(1);

    a.SetCapture();
    EXPECT_EQ(CWnd::GetCapture(), &a);
    // Taking the capture tells the window that lost it which window took it; releasing tells the
    // holder with a null window.
    b.SetCapture();
    EXPECT_EQ(a.captureTakenBy, &b);
    CWnd::ReleaseCapture();
    EXPECT_EQ(b.captureTakenBy, nullptr);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);

    // (3,3) is left of x 10, so OnToolTipText gives "tip" and the event is accepted; at (30,3) the
    // text is empty and it is not.
    QHelpEvent tip(QEvent::ToolTip, QPoint(3, 3), a.GetWidget()->mapToGlobal(QPoint(3, 3)));
    QApplication::sendEvent(a.GetWidget(), &tip);
    EXPECT_TRUE(tip.isAccepted());
    QHelpEvent none(QEvent::ToolTip, QPoint(30, 3), a.GetWidget()->mapToGlobal(QPoint(30, 3)));
    QApplication::sendEvent(a.GetWidget(), &none);
    EXPECT_FALSE(none.isAccepted());

    // A parent destroyed first takes its child's widget with it; the child stays usable.
    auto parent = std::make_unique<Probe>();
    Probe child;
    ASSERT_TRUE(parent->Create(nullptr, CRect(0, 0, 50, 50)));
    ASSERT_TRUE(child.Create(parent.get(), CRect(0, 0, 10, 10)));
    // Destroying the parent takes the child's widget too; the child object stays, but posting
    // fails and its client rectangle is empty.
    parent.reset();
    EXPECT_FALSE(child.IsCreated());
    EXPECT_EQ(child.GetParent(), nullptr);
    EXPECT_FALSE(child.PostNotify(WM_USER, 0, 0));
    child.Invalidate();
    EXPECT_EQ(child.GetClientRect(), CRect());
}

// A window that is gone hears nothing more: neither its timers nor what was posted to it before, also
// when it went with its parent. Created again, it gets its messages afresh.
TEST(Wnd, NoTimerOrPostedMessageReachesAWindowThatIsGone) {
    // Time moves only through Advance, so timers fire only when the test says.
    plat::CManualClockScope clock;
    Probe alone;
    auto parent = std::make_unique<Probe>();
    Probe child;
    ASSERT_TRUE(alone.Create(nullptr, CRect(0, 0, 50, 50)));
    ASSERT_TRUE(parent->Create(nullptr, CRect(0, 0, 50, 50)));
    ASSERT_TRUE(child.Create(parent.get(), CRect(0, 0, 10, 10)));
    // Each window gets a pending timer and a posted message before it goes: one destroyed
    // directly, the other with its parent.
    for (Probe* w : {&alone, &child}) {
        w->SetTimer(1, 10);
        EXPECT_TRUE(w->PostMessage(WM_USER + 1, 7, 0));
    }
    // Kept to show afterwards that the handle no longer names any window.
    const HWND old = alone.GetSafeHwnd();

    alone.DestroyWindow();
    parent.reset();
    // 100 ms spans ten periods of the 10 ms timers, yet none of them may tick.
    clock.Advance(100);
    plat::ProcessEvents();
    for (Probe* w : {&alone, &child}) {
        EXPECT_EQ(w->timers, 0);
        EXPECT_TRUE(w->messages.empty());
        EXPECT_FALSE(w->IsTimerArmed(1));
    }
    EXPECT_FALSE(::PostMessage(old, WM_USER + 2, 0, 0)) << "the old handle names no window";

    // Created again, the window gets a new timer and message, and after one period exactly one
    // tick.
    ASSERT_TRUE(alone.Create(nullptr, CRect(0, 0, 50, 50)));
    alone.SetTimer(1, 10);
    EXPECT_TRUE(alone.PostMessage(WM_USER + 3, 1, 0));
    clock.Advance(10);
    plat::ProcessEvents();
    EXPECT_EQ(alone.timers, 1);
    ASSERT_EQ(alone.messages.size(), 1u);
    EXPECT_EQ(alone.messages[0].first, static_cast<UINT>(WM_USER + 3));
}

}  // namespace
