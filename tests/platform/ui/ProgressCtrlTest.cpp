#include <gtest/gtest.h>

#include <QEvent>
#include <QWidget>

#include "platform/ui/ProgressCtrl.h"
#include "platform/wnd/Wnd.h"
#include "tests/support/TestSupport.h"

namespace {

struct PaintCounter : QObject {
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
    int paints = 0;
};

// A new position is drawn with the window's next paint, not inside the caller's handler: an
// immediate repaint would paint everything else of the window that waits for its paint there too.
TEST(ProgressCtrl, ANewPositionIsPaintedWithTheNextPaintNotAtOnce) {
    CWnd parent;
    parent.Create(nullptr, CRect(0, 0, 300, 80), WS_VISIBLE);
    CProgressCtrl bar;
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 290, 30), &parent, 1));
    bar.SetRange32(0, 1000);
    PaintCounter counter;
    bar.GetWidget()->installEventFilter(&counter);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return counter.paints > 0; })) << "shown and painted";

    counter.paints = 0;
    EXPECT_EQ(bar.SetPos(500), 0);
    EXPECT_EQ(counter.paints, 0) << "no paint inside SetPos";
    EXPECT_EQ(bar.GetPos(), 500);
    EXPECT_TRUE(testsupport::PumpUntil([&] { return counter.paints > 0; })) << "painted with the next paint";
    EXPECT_EQ(bar.SetPos(5000), 500);
    EXPECT_EQ(bar.GetPos(), 1000) << "held at the end of the range";
}

}  // namespace
