#include <gtest/gtest.h>

#include <vector>

#include "sensorlink/MovingAverage.h"

namespace {

CMovingAverage Filled(std::size_t size, const std::vector<double>& values) {
    CMovingAverage ring(size);
    for (double v : values) ring.AddValue(v);
    return ring;
}

double Mean(const CMovingAverage& ring) {
    double mean = -1.0;
    EXPECT_TRUE(ring.GetAverage(&mean));
    return mean;
}

TEST(MovingAverage, MeanOfTheValuesHeld) {
    EXPECT_EQ(Mean(Filled(1, {3, 9})), 9.0) << "a ring of one gives the last value";
    EXPECT_EQ(Mean(Filled(300, {2, 4})), 3.0);
    EXPECT_EQ(Mean(Filled(3, {1, 2, 3, 4, 5})), 4.0);

    CMovingAverage ring = Filled(4, {1, 2});
    ring.Reset();
    double mean = -1.0;
    EXPECT_FALSE(ring.GetAverage(&mean));
    EXPECT_EQ(mean, 0.0);
    EXPECT_EQ(ring.GetSize(), 4u);
    ring.AddValue(6);
    EXPECT_EQ(Mean(ring), 6.0);
}

TEST(MovingAverage, ResizingKeepsTheNewestValues) {
    // Growing a full ring: the same values, and the next ones fill the new places first.
    CMovingAverage grown = Filled(4, {1, 2, 3, 4});
    grown.SetSize(6);
    EXPECT_EQ(Mean(grown), 2.5);
    grown.AddValue(5);
    grown.AddValue(6);
    EXPECT_EQ(Mean(grown), 3.5);
    EXPECT_EQ(grown.GetCount(), 6u);
    grown.AddValue(13);  // now the oldest (1) goes
    EXPECT_EQ(Mean(grown), 5.5);

    // Shrinking a full ring drops the oldest ones, also after it wrapped around.
    CMovingAverage shrunk = Filled(4, {9, 9, 1, 2, 3, 4});
    shrunk.SetSize(2);
    EXPECT_EQ(Mean(shrunk), 3.5);
    EXPECT_EQ(shrunk.GetCount(), 2u);
    shrunk.AddValue(10);
    EXPECT_EQ(Mean(shrunk), 7.0);

    CMovingAverage few = Filled(8, {1, 2, 3});
    few.SetSize(5);
    EXPECT_EQ(Mean(few), 2.0);
    EXPECT_EQ(few.GetCount(), 3u);

    few.SetSize(0);
    EXPECT_EQ(few.GetSize(), 1u);
    EXPECT_EQ(Mean(few), 3.0);
}

// A value found untrusted after it was added leaves the ring as it was before, full or not, also
// where the ring wraps; and only that one value.
TEST(MovingAverage, TheNewestValueTakenBackLeavesTheRingAsBefore) {
    struct Case {
        std::size_t size;
        std::vector<double> before;
    };
    for (const Case& c :
         std::vector<Case>{{4, {1, 2}}, {4, {1, 2, 3, 4}}, {3, {1, 2, 3, 4, 5}}, {1, {7}}, {2, {}}}) {
        SCOPED_TRACE(testing::PrintToString(c.before));
        CMovingAverage ring = Filled(c.size, c.before);
        const CMovingAverage untouched = ring;
        ring.AddValue(30772);
        ring.TakeBackNewest();
        EXPECT_EQ(ring.GetCount(), untouched.GetCount());
        double mean = -1.0;
        double expected = -1.0;
        EXPECT_EQ(ring.GetAverage(&mean), untouched.GetAverage(&expected));
        EXPECT_EQ(mean, expected);
        ring.TakeBackNewest();
        EXPECT_EQ(ring.GetCount(), untouched.GetCount()) << "once only";
        // It goes on as if the value had never come.
        CMovingAverage same = untouched;
        for (double v : {10.0, 20.0, 30.0}) {
            ring.AddValue(v);
            same.AddValue(v);
        }
        EXPECT_EQ(Mean(ring), Mean(same));
    }
    // Nothing to take back once the ring was emptied or resized.
    CMovingAverage reset = Filled(4, {1, 2});
    reset.Reset();
    reset.TakeBackNewest();
    EXPECT_EQ(reset.GetCount(), 0u);
    CMovingAverage resized = Filled(4, {1, 2, 3});
    resized.SetSize(2);
    resized.TakeBackNewest();
    EXPECT_EQ(Mean(resized), 2.5);
}

}  // namespace
