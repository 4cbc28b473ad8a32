/*
 * Exercises the events and critical section of platform/Sync.h: how each kind of event resets
 * after a wait, timed waits that expire or are woken from another thread, multi-event waits that
 * report an index, and re-entry by the owning thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/Sync.h"

using namespace std::chrono;

TEST(Events, ManualResetStaysSetAutoResetReleasesOneWaiter) {
    CEvent manual(true, false), autoReset(false, false);
    manual.SetEvent();
    EXPECT_TRUE(manual.Wait(0));
    EXPECT_TRUE(manual.Wait(0));
    manual.ResetEvent();
    EXPECT_FALSE(manual.Wait(0));

    autoReset.SetEvent();
    EXPECT_TRUE(autoReset.Wait(0));
    // The first wait consumed the auto-reset signal, so a zero-timeout poll now fails.
    EXPECT_FALSE(autoReset.Wait(0));
}

TEST(Events, WaitTimesOutAndWakesOnSetFromAnotherThread) {
    CEvent e(false, false);
    auto t0 = steady_clock::now();
    EXPECT_FALSE(e.Wait(30));
    // The check allows 25 ms rather than the full 30, leaving some slack in the timing.
    EXPECT_GE(steady_clock::now() - t0, milliseconds(25));
    std::thread setter([&] {
        std::this_thread::sleep_for(milliseconds(20));
        e.SetEvent();
    });
    EXPECT_TRUE(e.Wait(5000));
    setter.join();
}

TEST(Events, WaitForMultipleReportsTheFirstSetEventOrTimeout) {
    CEvent stop(true, false), data(false, false);
    EXPECT_EQ(WaitForMultipleEvents({&stop, &data}, false, 10), WAIT_TIMEOUT);
    data.SetEvent();
    EXPECT_EQ(WaitForMultipleEvents({&stop, &data}, false, 10), WAIT_OBJECT_0 + 1);
    EXPECT_FALSE(data.IsSet());  // auto-reset was consumed
    stop.SetEvent();
    data.SetEvent();
    // With both events set, the wait-any call reports the lower index, which is stop's.
    EXPECT_EQ(WaitForMultipleEvents({&stop, &data}, false, 10), WAIT_OBJECT_0);
    // The wait-all call succeeds and consumes data's auto-reset signal, while stop, a manual-reset
    // event, stays set.
    EXPECT_EQ(WaitForMultipleEvents({&stop, &data}, true, 10), WAIT_OBJECT_0);
    EXPECT_TRUE(stop.IsSet());
    EXPECT_FALSE(data.IsSet());
}

TEST(Locks, CriticalSectionIsRecursiveAndExcludesOtherThreads) {
    CCriticalSection cs;
    cs.Lock();
    cs.Lock();
    std::atomic<bool> got{false};
    std::thread other([&] { got = cs.TryLock(); });
    other.join();
    EXPECT_FALSE(got);
    // Two locks need two unlocks before another thread's TryLock can succeed.
    cs.Unlock();
    cs.Unlock();
    std::thread again([&] {
        got = cs.TryLock();
        if (got) cs.Unlock();
    });
    again.join();
    EXPECT_TRUE(got);
}
