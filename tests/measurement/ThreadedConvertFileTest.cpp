// The export ticker, stepped period by period: each wait of the ticker thread ends only when the
// test lets it, so the 3000 and 1000 ms periods take no real time.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "measurement/ThreadedConvertFile.h"
#include "platform/MsgWnd.h"
#include "tests/support/TestSupport.h"

namespace {

// Hands out one period at a time; records the length the ticker asked for.
class SteppedWait : public IConvertTickerWait {
public:
    // Records each period asked for, then polls every millisecond until the test grants a period
    // or the stop event is set, since setting the stop event does not notify this condition
    // variable. Returns true when stopped; otherwise it consumes one grant and, if an error was
    // arranged, throws instead of returning.
    bool WaitForStop(CEvent& stop, DWORD periodMs) override {
        std::unique_lock lock(m_mutex);
        m_requested.push_back(periodMs);
        m_changed.notify_all();
        while (m_release == 0 && !stop.IsSet()) m_changed.wait_for(lock, std::chrono::milliseconds(1));
        // A set stop wins over a pending grant, so the grant is left unconsumed.
        if (stop.IsSet()) return true;
        --m_release;
        if (m_throwNext) {
            m_throwNext = false;
            throw std::runtime_error("broken");
        }
        return false;
    }
    // Ends the current period and waits until the ticker is back waiting for the next one.
    void EndPeriod() {
        // Waits until the ticker asks for another period, which proves the ended period was
        // handled. After an arranged error no further request comes, so m_thrown ends the wait;
        // the 5 s bound makes a stuck ticker fail the test instead of hanging it.
        std::unique_lock lock(m_mutex);
        const std::size_t before = m_requested.size();
        ++m_release;
        m_changed.notify_all();
        m_changed.wait_for(lock, std::chrono::seconds(5),
                           [&] { return m_requested.size() > before || m_thrown; });
    }
    // False if fewer than count periods were asked for within 5 s.
    bool WaitUntilWaiting(std::size_t count) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(5), [&] { return m_requested.size() >= count; });
    }
    std::vector<DWORD> Requested() {
        std::lock_guard lock(m_mutex);
        return {m_requested.begin(), m_requested.end()};
    }
    void ThrowAtNextPeriodEnd() {
        // m_thrown stays set, so every later EndPeriod returns without waiting for a request.
        m_throwNext = true;
        m_thrown = true;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<DWORD> m_requested;
    // Periods granted by EndPeriod but not yet consumed by the ticker thread.
    int m_release = 0;
    bool m_throwNext = false;
    bool m_thrown = false;
};

class EventSink : public CMsgWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // Only the ticker's notifications are kept, as their event codes in arrival order.
        if (message == CThreadedConvertFile::NOTIFY_MESSAGE) events.push_back(static_cast<int>(wParam));
        return CMsgWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<int> events;
};

constexpr int S = CThreadedConvertFile::EV_ConvertFileStarted;
constexpr int C = CThreadedConvertFile::EV_Count;
constexpr int F = CThreadedConvertFile::EV_ConvertFileFinished;

}  // namespace

// Seven periods end: the first three were asked for at 3000 ms, the rest at 1000 ms. The two that
// end while busy post nothing, so five counts lie between start and finish, and Abort ends the
// eighth wait through the stop event.
TEST(ThreadedConvertFile, PeriodsCountsAndStop) {
    EventSink sink;
    SteppedWait wait;
    CThreadedConvertFile ticker(sink.GetSafeHwnd(), CThreadedConvertFile::NOTIFY_MESSAGE, &wait);
    ASSERT_EQ(ticker.Start(), 0);
    EXPECT_TRUE(ticker.m_bRunning);
    ASSERT_TRUE(wait.WaitUntilWaiting(1));
    wait.EndPeriod();  // 3000 ms: a run is recorded, the period stays
    wait.EndPeriod();
    // The third 3000 ms period was already asked for before this flag changes, so only the period
    // after it is shorter.
    ticker.m_bFirstInterval = false;
    wait.EndPeriod();  // from here on every 1000 ms
    wait.EndPeriod();
    ticker.m_bBusy = true;  // the frame is writing: counts are skipped, not queued
    wait.EndPeriod();
    wait.EndPeriod();
    ticker.m_bBusy = false;
    wait.EndPeriod();
    ticker.Abort();
    EXPECT_FALSE(ticker.m_bRunning);
    EXPECT_FALSE(ticker.IsThreadRunning());
    EXPECT_EQ(wait.Requested(), (std::vector<DWORD>{3000, 3000, 3000, 1000, 1000, 1000, 1000, 1000}));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return sink.events.size() >= 7; }));
    // Gives late messages time to arrive, so an extra event would break the exact comparison
    // below.
    testsupport::PumpFor(20);
    EXPECT_EQ(sink.events, (std::vector<int>{S, C, C, C, C, C, F}));
}

TEST(ThreadedConvertFile, FirstIntervalOffFromTheStartStillWaitsThreeSecondsFirst) {
    EventSink sink;
    SteppedWait wait;
    CThreadedConvertFile ticker(sink.GetSafeHwnd(), CThreadedConvertFile::NOTIFY_MESSAGE, &wait);
    // The flag is cleared before the thread starts, yet the first period still asks for 3000 ms.
    ticker.m_bFirstInterval = false;
    ASSERT_EQ(ticker.Start(), 0);
    ASSERT_TRUE(wait.WaitUntilWaiting(1));
    wait.EndPeriod();
    wait.EndPeriod();
    ticker.Stop();
    EXPECT_EQ(wait.Requested(), (std::vector<DWORD>{3000, 1000, 1000}));
}

TEST(ThreadedConvertFile, RestartStopsTheRunningThreadFirst) {
    EventSink sink;
    SteppedWait wait;
    CThreadedConvertFile ticker(sink.GetSafeHwnd(), CThreadedConvertFile::NOTIFY_MESSAGE, &wait);
    ASSERT_EQ(ticker.Start(), 0);
    ASSERT_TRUE(wait.WaitUntilWaiting(1));
    // A second Start while running finishes the first thread, whose finish event arrives before
    // the new start.
    ASSERT_EQ(ticker.Start(), 0);
    ASSERT_TRUE(wait.WaitUntilWaiting(2));
    ticker.Abort();
    ASSERT_TRUE(testsupport::PumpUntil([&] { return sink.events.size() >= 4; }));
    EXPECT_EQ(sink.events, (std::vector<int>{S, F, S, F}));
}

TEST(ThreadedConvertFile, IdleStopPostsNothingAndNoWindowPostsNothing) {
    EventSink sink;
    CThreadedConvertFile idle(sink.GetSafeHwnd(), CThreadedConvertFile::NOTIFY_MESSAGE);
    // Stopping a ticker that never started succeeds and posts nothing.
    EXPECT_TRUE(idle.Stop());
    testsupport::PumpFor(20);
    EXPECT_TRUE(sink.events.empty());

    SteppedWait wait;
    CThreadedConvertFile silent(nullptr, CThreadedConvertFile::NOTIFY_MESSAGE, &wait);
    // With no window, posting reports 1, and the ticker still runs and stops normally.
    EXPECT_EQ(silent.PostEvent(CThreadedConvertFile::EV_Count, 0), 1);
    ASSERT_EQ(silent.Start(), 0);
    ASSERT_TRUE(wait.WaitUntilWaiting(1));
    wait.EndPeriod();
    silent.Abort();
    EXPECT_FALSE(silent.IsThreadRunning());
}

TEST(ThreadedConvertFile, AThreadEndedByAnErrorNeverBlocksTheNextStop) {
    EventSink sink;
    SteppedWait wait;
    CThreadedConvertFile ticker(sink.GetSafeHwnd(), CThreadedConvertFile::NOTIFY_MESSAGE, &wait);
    ASSERT_EQ(ticker.Start(), 0);
    ASSERT_TRUE(wait.WaitUntilWaiting(1));
    wait.ThrowAtNextPeriodEnd();
    // The arranged error ends the ticker thread at this period end.
    wait.EndPeriod();
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !ticker.IsThreadRunning(); }));
    // Stop still succeeds once the thread has ended by an error.
    EXPECT_TRUE(ticker.Stop());
    // And it can be started again.
    ASSERT_EQ(ticker.Start(), 0);
    ticker.Abort();
}

TEST(ThreadedConvertFile, RealPeriodsWithoutAStepper) {
    EventSink sink;
    CThreadedConvertFile ticker(sink.GetSafeHwnd(), CThreadedConvertFile::NOTIFY_MESSAGE);
    ASSERT_EQ(ticker.Start(), 0);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !sink.events.empty(); }));
    const auto before = std::chrono::steady_clock::now();
    // Abort interrupts the real 3000 ms wait; no period ended, so no count comes between start and
    // finish.
    ticker.Abort();  // stops well inside the first 3000 ms period
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(1000));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return sink.events.size() >= 2; }));
    EXPECT_EQ(sink.events, (std::vector<int>{S, F}));
}
