#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/MsgWnd.h"
#include "tests/support/TestSupport.h"

namespace {

struct Fired {
    std::string who;
    UINT_PTR id;
    std::int64_t at;
};

class TimerWnd : public CMsgWnd {
public:
    TimerWnd(std::string name, std::vector<Fired>& log) : m_name(std::move(name)), m_log(log) {}
    void OnTimer(UINT_PTR id) override {
        m_log.push_back({m_name, id, plat::NowMs()});
        if (onTimer) onTimer(id);
    }
    std::function<void(UINT_PTR)> onTimer;

private:
    std::string m_name;
    std::vector<Fired>& m_log;
};

}  // namespace

TEST(Timers, PeriodicUntilKilledAndKillOfAnUnarmedIdIsHarmless) {
    plat::CManualClockScope clock;
    std::vector<Fired> log;
    TimerWnd w("w", log);
    const auto t0 = plat::NowMs();
    w.SetTimer(0, 250);
    clock.Advance(1000);
    ASSERT_EQ(log.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(log[i].at, t0 + 250 * (i + 1));
    EXPECT_TRUE(w.KillTimer(0));
    EXPECT_FALSE(w.KillTimer(0));
    EXPECT_FALSE(w.KillTimer(77));
    clock.Advance(1000);
    EXPECT_EQ(log.size(), 4u);
}

TEST(Timers, RearmingRestartsTheInterval) {
    plat::CManualClockScope clock;
    std::vector<Fired> log;
    TimerWnd w("w", log);
    const auto t0 = plat::NowMs();
    w.SetTimer(5, 800);
    clock.Advance(500);
    w.SetTimer(5, 800);  // a watchdog re-armed by every record never fires while records come
    clock.Advance(500);
    EXPECT_TRUE(log.empty());
    clock.Advance(300);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].at, t0 + 1300);
}

TEST(Timers, IdsArePerWindowAndAKilledTimerNeverFiresEvenIfDue) {
    plat::CManualClockScope clock;
    std::vector<Fired> log;
    TimerWnd frame("frame", log), pane("pane", log);
    frame.SetTimer(8, 100);
    pane.SetTimer(8, 100);
    // Both are due at the same instant; the first handler kills the other one.
    frame.onTimer = [&](UINT_PTR id) {
        frame.KillTimer(id);
        pane.KillTimer(8);
    };
    clock.Advance(100);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].who, "frame");
    clock.Advance(1000);
    EXPECT_EQ(log.size(), 1u);
}

TEST(Timers, OneShotChainRunsInVirtualTime) {
    // Kill-first one-shot steps: 200 ms probes, then an 80 s pause before the chain starts over.
    plat::CManualClockScope clock;
    std::vector<Fired> log;
    TimerWnd frame("frame", log);
    int probes = 0;
    frame.onTimer = [&](UINT_PTR id) {
        frame.KillTimer(id);
        if (id == 31 && ++probes < 5)
            frame.SetTimer(31, 200);
        else if (id == 31)
            frame.SetTimer(13, 80000);
    };
    const auto t0 = plat::NowMs();
    frame.SetTimer(31, 200);
    clock.Advance(81000);
    ASSERT_EQ(log.size(), 6u);
    EXPECT_EQ(log[4].at, t0 + 1000);
    EXPECT_EQ(log[5].id, 13u);
    EXPECT_EQ(log[5].at, t0 + 81000);
}

TEST(Timers, DestroyedWindowsTimersAreGone) {
    plat::CManualClockScope clock;
    std::vector<Fired> log;
    {
        TimerWnd w("w", log);
        w.SetTimer(1, 10);
    }
    clock.Advance(100);
    EXPECT_TRUE(log.empty());
}

// A timer keeps the time it has left when a manual clock takes over and when the real clock comes
// back, however far apart the two clocks' readings lie (the real one counts from the machine's
// boot): armed before, it neither fires at once nor stands still; armed under the manual clock, it
// does not fire at once when the real clock returns.
TEST(Timers, AChangeOfClockLeavesEachTimerTheTimeItHadLeft) {
    std::vector<Fired> log;
    TimerWnd before("before", log), under("under", log);
    before.SetTimer(1, 600000);
    {
        plat::CManualClockScope clock;
        // Half of its ten minutes pass in virtual time: it has not fired (only a machine that
        // stood still for five minutes before the change could make it due), and within the
        // other half it does.
        clock.Advance(300000);
        EXPECT_TRUE(log.empty());
        clock.Advance(300000);
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].who, "before");
        before.KillTimer(1);
        under.SetTimer(2, 60000);
        clock.Advance(30000);
    }
    testsupport::PumpFor(50);
    EXPECT_EQ(log.size(), 1u) << "the timer armed under the manual clock had 30 s left";
    EXPECT_TRUE(under.KillTimer(2));
}

TEST(Timers, RealClockTimerFiresOnTheEventLoop) {
    std::vector<Fired> log;
    TimerWnd w("w", log);
    const auto t0 = plat::NowMs();
    w.SetTimer(3, 20);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return log.size() >= 2; }, 60000));
    w.KillTimer(3);
    // Never before its time (however late a loaded machine lets it come): each period counts from
    // the firing before.
    EXPECT_GE(log[0].at - t0, 20);
    EXPECT_GE(log[1].at - t0, 40);
}
