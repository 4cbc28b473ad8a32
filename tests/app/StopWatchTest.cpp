// The frame's stopwatch: laps from the counter's low 32 bits, which wrap.
#include <gtest/gtest.h>

#include "app/StopWatch.h"

namespace {

TEST(StopWatch, LapsUseTheLowThirtyTwoBitsOfTheCounter) {
    std::int64_t counter = 0;
    bool available = true;
    CStopWatch watch({[&](std::int64_t* ticks) {
                          *ticks = counter;
                          return available;
                      },
                      1'000'000});
    counter = 5'000'000;
    EXPECT_EQ(watch.Lap(), 0.0);  // the first lap starts the watch
    EXPECT_TRUE(watch.IsRunning());
    counter += 2'500'000;
    EXPECT_DOUBLE_EQ(watch.Lap(), 2.5);
    // Across the 2^32 boundary of the counter: still the plain difference.
    counter = (std::int64_t{1} << 32) + 250'000;
    const double across = watch.Lap();
    EXPECT_DOUBLE_EQ(across, static_cast<double>((std::int64_t{1} << 32) + 250'000 - 7'500'000) / 1e6);
    // A lap longer than 2^32 ticks wraps.
    counter += (std::int64_t{1} << 32) + 1'000'000;
    EXPECT_DOUBLE_EQ(watch.Lap(), 1.0);
    // Without a counter the watch stops.
    available = false;
    EXPECT_EQ(watch.Lap(), 0.0);
    EXPECT_FALSE(watch.IsRunning());
}

}  // namespace
