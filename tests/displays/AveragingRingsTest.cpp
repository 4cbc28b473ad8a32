/*
 * Checks CAveragingRings in three areas. The first is ring sizes, which follow the averaging index
 * as a power of two. The second is rate reduction by ReduceByAveraging, which averages groups of
 * values once a run records. The third is the reset of the calibration rings.
 */
#include <gtest/gtest.h>

#include <vector>

#include "displays/AveragingRings.h"

namespace {

// What ReduceByAveraging yields for a series of values.
std::vector<double> Reduced(CAveragingRings& rings, int index, const std::vector<double>& values,
                            bool record) {
    std::vector<double> out;
    for (double v : values) {
        // A -1 result is only a starting value. Results are collected only when the call reports
        // that one is ready.
        double result = -1.0;
        if (rings.ReduceByAveraging(index, v, record, &result)) out.push_back(result);
    }
    return out;
}

TEST(AveragingRings, SizesFromTheAveragingIndex) {
    // Indexes 0 to 9 give 2^index, so 9 gives 512. Indexes out of that range, such as 10 and -1,
    // give a ring of 1.
    const std::pair<int, int> cases[] = {{0, 1}, {1, 2}, {2, 4}, {9, 512}, {10, 1}, {-1, 1}};
    for (const auto& [index, size] : cases) EXPECT_EQ(CAveragingRings::AveragingSize(index), size) << index;

    CAveragingRings rings;
    EXPECT_EQ(rings.DisplayAverageRing(0).GetSize(), 1u);
    EXPECT_EQ(rings.CalibrationRing(7).GetSize(), 300u);

    // Each index in the list sets one channel's ring: 2 gives 4 and 3 gives 8. Rings the call does
    // not size stay at 1.
    rings.InitAveraging(0, 1, {2, 3, 4, 5}, 1);  // one port: channels A and B
    EXPECT_EQ(rings.DisplayAverageRing(0).GetSize(), 4u);
    EXPECT_EQ(rings.DisplayAverageRing(1).GetSize(), 8u);
    EXPECT_EQ(rings.DisplayAverageRing(2).GetSize(), 1u);

    rings.DisplayAverageRing(0).AddValue(5);
    rings.InitAveraging(1, 1, {2, 3, 4, 5}, 1);  // no smoothing until the next start
    EXPECT_EQ(rings.DisplayAverageRing(0).GetSize(), 1u);
    EXPECT_EQ(rings.DisplayAverageRing(0).GetCount(), 0u);

    rings.InitAveraging(2, 3, {2, 3, 4, 5}, 1);
    EXPECT_EQ(rings.DisplayAverageRing(2).GetSize(), 16u);
    EXPECT_EQ(rings.DisplayAverageRing(3).GetSize(), 1u);
}

TEST(AveragingRings, RateReduction) {
    CAveragingRings rings;
    // N = 1 passes every value, record or not.
    EXPECT_EQ(Reduced(rings, 1, {1, 2, 3}, false), (std::vector<double>{1, 2, 3}));

    rings.InitAveraging(0, 2, {}, 3);
    EXPECT_TRUE(Reduced(rings, 1, {1, 2, 3, 4, 5, 6}, false).empty()) << "nothing before the run's record";
    // With a factor of 3, the values 1–3 average to 2 and 4–6 average to 5. The 7 waits for its
    // group to fill.
    EXPECT_EQ(Reduced(rings, 1, {1, 2, 3, 4, 5, 6, 7}, true), (std::vector<double>{2, 5}));
    EXPECT_EQ(Reduced(rings, 0, {10, 20, 30}, true), (std::vector<double>{20}));

    // Two active ports reduce the x value and channels A and B only; mode 2 leaves the reduction.
    EXPECT_EQ(Reduced(rings, 3, {1, 2}, true), (std::vector<double>{1, 2}));
    rings.InitAveraging(2, 2, {}, 1);
    EXPECT_EQ(Reduced(rings, 1, {1, 2, 3}, true).size(), 1u);
    // An index beyond the reduced channels yields nothing, even when the result pointer is null.
    EXPECT_FALSE(rings.ReduceByAveraging(5, 1.0, true, nullptr));
}

TEST(AveragingRings, CalibrationRingsStartEmptyAt300) {
    CAveragingRings rings;
    rings.CalibrationRing(2).SetSize(4);
    rings.CalibrationRing(2).AddValue(1);
    // Resetting restores the size to 300 and drops the stored values, whatever size was set
    // before.
    rings.ResetCalibrationFifos();
    EXPECT_EQ(rings.CalibrationRing(2).GetSize(), 300u);
    EXPECT_EQ(rings.CalibrationRing(2).GetCount(), 0u);
}

}  // namespace
