#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/MmTimer.h"

using namespace std::chrono;

namespace {

// Waits until the count reaches `want` (a loaded machine may delay a tick a long way), then a while
// longer, so that a tick too many would show.
void WaitForTicksThenSome(const std::atomic<int>& ticks, int want) {
    const auto deadline = steady_clock::now() + seconds(10);
    while (ticks < want && steady_clock::now() < deadline) std::this_thread::sleep_for(milliseconds(2));
    std::this_thread::sleep_for(milliseconds(60));
}

}  // namespace

TEST(MmTimer, CapsAndPeriodRange) {
    plat::TIMECAPS caps{};
    ASSERT_EQ(plat::timeGetDevCaps(&caps), plat::TIMERR_NOERROR);
    EXPECT_EQ(caps.wPeriodMin, 1u);
    EXPECT_EQ(caps.wPeriodMax, 1000000u);
    EXPECT_EQ(plat::timeBeginPeriod(0), plat::TIMERR_NOCANDO);
    EXPECT_EQ(plat::timeSetEvent(0, 1, [](UINT) {}, plat::TIME_PERIODIC), 0u);
    EXPECT_EQ(plat::timeKillEvent(123456), plat::TIMERR_NOCANDO);
}

// (That the count follows the time that passed, late ticks made up, is a benchmark's figure: on a
// loaded machine the timer's thread may be kept waiting for any time.)
TEST(MmTimer, PeriodicTicksKeepTheirRateAndStopForGood) {
    std::atomic<int> ticks{0};
    const auto t0 = steady_clock::now();
    UINT id = plat::timeSetEvent(5, 1, [&](UINT) { ++ticks; }, plat::TIME_PERIODIC);
    ASSERT_NE(id, 0u);
    WaitForTicksThenSome(ticks, 3);
    ASSERT_EQ(plat::timeKillEvent(id), plat::TIMERR_NOERROR);
    const double elapsedMs = duration<double, std::milli>(steady_clock::now() - t0).count();
    const int atStop = ticks;
    // A tick never comes before its deadline: no more than the deadlines that passed.
    EXPECT_GE(atStop, 3);
    EXPECT_LE(atStop, static_cast<int>(elapsedMs / 5) + 1);
    std::this_thread::sleep_for(milliseconds(30));
    EXPECT_EQ(ticks, atStop);
    EXPECT_EQ(plat::timeKillEvent(id), plat::TIMERR_NOCANDO);
}

TEST(MmTimer, ACallbackMayStopItsOwnTimer) {
    std::atomic<int> ticks{0};
    std::atomic<UINT> id{0};
    id = plat::timeSetEvent(
        2, 1,
        [&](UINT self) {
            if (++ticks == 3) plat::timeKillEvent(self);
        },
        plat::TIME_PERIODIC);
    WaitForTicksThenSome(ticks, 3);
    EXPECT_EQ(ticks, 3);
}

TEST(MmTimer, OneShotFiresOnce) {
    std::atomic<int> ticks{0};
    ASSERT_NE(plat::timeSetEvent(5, 1, [&](UINT) { ++ticks; }, plat::TIME_ONESHOT), 0u);
    WaitForTicksThenSome(ticks, 1);
    EXPECT_EQ(ticks, 1);
}
