#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "platform/MessageLoop.h"
#include "platform/MsgWnd.h"
#include "platform/Sync.h"
#include "tests/support/TestSupport.h"

using testsupport::PumpUntil;

namespace {

class Recorder : public CMsgWnd {
public:
    LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
        seen.push_back({msg, w, l});
        if (onMessage) onMessage(msg, w, l);
        return static_cast<LRESULT>(w * 2);
    }
    struct Msg {
        UINT msg;
        WPARAM w;
        LPARAM l;
    };
    std::vector<Msg> seen;
    std::function<void(UINT, WPARAM, LPARAM)> onMessage;
};

}  // namespace

TEST(Messages, PostedMessagesArriveInOrderOnTheUiThread) {
    Recorder wnd;
    std::thread worker([&] {
        for (WPARAM i = 0; i < 100; ++i) ASSERT_TRUE(::PostMessage(wnd.GetSafeHwnd(), WM_USER + 1, i, 0));
    });
    worker.join();
    ASSERT_TRUE(PumpUntil([&] { return wnd.seen.size() == 100; }));
    for (WPARAM i = 0; i < 100; ++i) EXPECT_EQ(wnd.seen[i].w, i);
}

TEST(Messages, PostToAVanishedTargetFailsAndNothingIsDelivered) {
    HWND stale;
    {
        Recorder wnd;
        stale = wnd.GetSafeHwnd();
        EXPECT_TRUE(IsWindow(stale));
        // Posted but not yet delivered when the target goes away.
        wnd.PostMessage(WM_USER + 5);
    }
    EXPECT_FALSE(IsWindow(stale));
    EXPECT_FALSE(::PostMessage(stale, WM_USER, 0, 0));
    EXPECT_EQ(::SendMessage(stale, WM_USER, 1, 0), 0);
    testsupport::PumpFor(20);  // the stale posted message must not crash
}

TEST(Messages, SendFromAnotherThreadBlocksUntilHandledAndReturnsTheResult) {
    Recorder wnd;
    std::atomic<bool> handledOnUi{false};
    wnd.onMessage = [&](UINT, WPARAM, LPARAM) { handledOnUi = plat::IsUiThread(); };
    std::atomic<LRESULT> result{-1};
    std::thread worker([&] { result = ::SendMessage(wnd.GetSafeHwnd(), 2000, 21, 0); });
    ASSERT_TRUE(PumpUntil([&] { return result != -1; }));
    worker.join();
    EXPECT_EQ(result, 42);
    EXPECT_TRUE(handledOnUi);
}

TEST(Messages, SendOnTheUiThreadRunsTheHandlerAtOnce) {
    Recorder wnd;
    EXPECT_EQ(wnd.SendMessage(WM_USER + 2, 5), 10);
    ASSERT_EQ(wnd.seen.size(), 1u);
}

TEST(Messages, UiWaitForAWorkerServesItsSendsButNothingElse) {
    // The port's receive thread may be inside a send to the UI thread exactly when the UI thread
    // stops it and waits for it to end: the wait must serve the send, or both hang.
    Recorder wnd;
    wnd.PostMessage(WM_USER + 9);  // must stay queued during the wait
    wnd.SetTimer(1, 1);            // must not fire during the wait
    std::atomic<bool> stop{false}, ended{false};
    std::atomic<int> sends{0};
    std::thread receiver([&] {
        while (!stop) {
            ::SendMessage(wnd.GetSafeHwnd(), 2000, 1, 0);
            ++sends;
        }
        ended = true;
    });
    ASSERT_TRUE(plat::WaitServicingSends([&] { return sends > 3; }, 5000));
    stop = true;
    ASSERT_TRUE(plat::WaitServicingSends([&] { return ended.load(); }, 5000));
    receiver.join();
    for (const auto& m : wnd.seen) {
        EXPECT_EQ(m.msg, 2000u);
    }
    wnd.KillTimer(1);
    ASSERT_TRUE(PumpUntil([&] { return wnd.seen.back().msg == WM_USER + 9; }));
}

TEST(Messages, SendsReturnZeroOnceTheUiHasShutDown) {
    Recorder wnd;
    plat::ShutdownUi();
    std::atomic<LRESULT> result{-1};
    std::thread worker([&] { result = ::SendMessage(wnd.GetSafeHwnd(), 2000, 4, 0); });
    worker.join();
    EXPECT_EQ(result, 0);
    plat::InitUiThread();
    EXPECT_TRUE(wnd.seen.empty());
}

TEST(Messages, RegisteredMessagesAreStablePerName) {
    UINT a = RegisterWindowMessage("Query_test");
    UINT b = RegisterWindowMessage("Reply_test");
    EXPECT_GE(a, 0xC000u);
    EXPECT_GE(b, 0xC000u);
    EXPECT_NE(a, b);
    EXPECT_EQ(RegisterWindowMessage("Query_test"), a);
}

namespace {

// A sink that counts its drains and notes what else the UI thread did in between.
class CountingSink : public plat::IHandOverSink {
public:
    CountingSink() { plat::RegisterHandOver(this); }
    ~CountingSink() override { plat::UnregisterHandOver(this); }
    CountingSink(const CountingSink&) = delete;
    CountingSink& operator=(const CountingSink&) = delete;
    void DrainHandOver() override {
        ++drains;
        if (log) log->push_back("drain");
    }
    std::atomic<int> drains{0};
    std::vector<std::string>* log = nullptr;
};

}  // namespace

TEST(HandOver, SignalsFromWorkersAreCoalescedIntoOneWakeUpAndPacedWhileTheyGoOn) {
    CountingSink sink;
    PumpUntil([] { return false; }, 10);  // nothing pending from earlier
    sink.drains = 0;
    // The UI thread is busy while a worker signals ten thousand times: one drain follows.
    std::thread worker([] {
        for (int i = 0; i < 10000; ++i) plat::SignalHandOver();
    });
    worker.join();
    ASSERT_TRUE(PumpUntil([&] { return sink.drains > 0; }));
    testsupport::PumpFor(30);
    EXPECT_EQ(sink.drains, 1);

    // A worker that signals all the time is drained at most once per interval.
    sink.drains = 0;
    std::atomic<bool> stop{false};
    std::thread busy([&] {
        while (!stop) plat::SignalHandOver();
    });
    const auto start = std::chrono::steady_clock::now();
    testsupport::PumpFor(200);
    stop = true;
    busy.join();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GT(sink.drains, 0);
    EXPECT_LE(sink.drains, ms / plat::kHandOverIntervalMs + 2);
}

// Whatever was handed over before a message was posted or a timer fell due reaches the UI thread
// first, even within the interval that paces the drains.
TEST(HandOver, IsDrainedBeforeAPostedMessageOrATimerThatCameAfterIt) {
    std::vector<std::string> log;
    CountingSink sink;
    sink.log = &log;
    Recorder wnd;
    wnd.onMessage = [&](UINT msg, WPARAM, LPARAM) { log.push_back(msg == WM_TIMER ? "timer" : "posted"); };
    plat::SignalHandOver();
    ASSERT_TRUE(PumpUntil([&] { return !log.empty(); }));
    log.clear();
    // Right after a drain: the next one would wait for the interval.
    plat::SignalHandOver();
    wnd.PostMessage(WM_USER + 3);
    ASSERT_TRUE(PumpUntil([&] { return log.size() >= 2; }));
    EXPECT_EQ(log, (std::vector<std::string>{"drain", "posted"}));

    plat::CManualClockScope virtualTime;
    log.clear();
    wnd.SetTimer(7, 10);
    plat::SignalHandOver();
    virtualTime.Advance(10);
    wnd.KillTimer(7);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "drain");
    EXPECT_EQ(log.back(), "timer");
}
