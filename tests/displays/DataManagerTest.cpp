#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "displays/DataManager.h"
#include "platform/DialogService.h"
#include "tests/support/TestSupport.h"

namespace {

// Memory that keeps count of its live blocks and refuses requests from a given size on.
struct TrackedMemory {
    std::set<void*> live;
    std::size_t refuseFrom = std::numeric_limits<std::size_t>::max();
    int refusals = 0;

    CDataManager::Allocator Allocator() {
        return {[this](std::size_t bytes) -> void* {
                    if (bytes >= refuseFrom) {
                        ++refusals;
                        return nullptr;
                    }
                    void* p = std::malloc(bytes);
                    live.insert(p);
                    return p;
                },
                [this](void* p) {
                    EXPECT_EQ(live.erase(p), 1u) << "freed twice or never allocated";
                    std::free(p);
                }};
    }
};

// The live chart window: what its chart draws from, checked on every hand-over.
struct ChartOwner : ICurveStoreOwner {
    explicit ChartOwner(TrackedMemory& memory) : memory(memory) {}
    bool IsCurveShown(int curve) const override { return shown[curve] != nullptr; }
    void ShowCurve(int curve, const TDataPoint* points, int count) override {
        // The array the chart drew from so far is still there while it is handed the new one.
        EXPECT_TRUE(memory.live.count(const_cast<TDataPoint*>(shown[curve])));
        EXPECT_TRUE(memory.live.count(const_cast<TDataPoint*>(points)));
        shown[curve] = points;
        counts[curve] = count;
        ++handOvers;
    }
    // The chart's array of the curve is live memory.
    bool Drawable(int curve) const { return memory.live.count(const_cast<TDataPoint*>(shown[curve])) == 1; }

    TrackedMemory& memory;
    const TDataPoint* shown[CDataManager::CURVES] = {};
    int counts[CDataManager::CURVES] = {};
    int handOvers = 0;
};

class DataManager : public testing::Test {
protected:
    DataManager() { store.SetAllocator(memory.Allocator()); }
    void Show(int curve) { owner.shown[curve] = store.Data(curve); }
    std::vector<std::string> Boxes() { return testsupport::ScriptedDialogs().ShownTexts(); }

    TrackedMemory memory;
    ChartOwner owner{memory};
    CDataManager store;
};

TEST_F(DataManager, FreshStore) {
    EXPECT_EQ(store.getAbsoluteXMin(), std::numeric_limits<double>::max());
    EXPECT_EQ(store.getAbsoluteXMax(), std::numeric_limits<double>::lowest());
    EXPECT_EQ(store.addPoint(10, 1, 1, &owner), CDataManager::BAD_CURVE);
    EXPECT_EQ(store.addPoint(-1, 1, 1, &owner), CDataManager::BAD_CURVE);
    EXPECT_FALSE(store.resetCurve(10));
    EXPECT_EQ(store.getCount(-1), 0);
    EXPECT_TRUE(memory.live.empty());
}

TEST_F(DataManager, GrowthDoublesKeepsThePointsAndRePointsTheChartFirst) {
    ASSERT_EQ(store.addPoint(0, 0.0, 0.5, &owner), 1);
    Show(0);
    for (int i = 1; i < 10000; ++i) ASSERT_EQ(store.addPoint(0, i, i + 0.5, &owner), i + 1);
    EXPECT_EQ(store.Allocated(0), 10000);
    EXPECT_EQ(owner.handOvers, 0);

    EXPECT_EQ(store.addPoint(0, 10000, 10000.5, &owner), 10001);
    EXPECT_EQ(store.Allocated(0), 20000);
    EXPECT_EQ(owner.handOvers, 1);
    EXPECT_EQ(owner.shown[0], store.Data(0));
    EXPECT_EQ(owner.counts[0], 10000);
    EXPECT_TRUE(owner.Drawable(0));
    EXPECT_EQ(memory.live.size(), 1u) << "the old array is freed";
    for (int i = 0; i <= 10000; ++i) ASSERT_EQ(store.Data(0)[i].y, i + 0.5) << i;
}

TEST_F(DataManager, RefusedGrowthLosesNothingRecorded) {
    for (int i = 0; i < 10000; ++i) store.addPoint(2, i, -i, &owner);
    Show(2);
    memory.refuseFrom = 20000 * sizeof(TDataPoint);
    EXPECT_EQ(store.addPoint(2, 1e6, 1e6, &owner), CDataManager::OUT_OF_MEMORY);
    EXPECT_EQ(store.getCount(2), 10000);
    EXPECT_EQ(store.Allocated(2), 10000);
    EXPECT_TRUE(owner.Drawable(2));
    for (int i = 0; i < 10000; ++i) ASSERT_EQ(store.Data(2)[i].y, -i);

    memory.refuseFrom = std::numeric_limits<std::size_t>::max();
    EXPECT_EQ(store.addPoint(2, 10000, -10000, &owner), 10001);
    EXPECT_TRUE(owner.Drawable(2));
}

TEST_F(DataManager, ReallocationForARun) {
    for (int c = 0; c < CDataManager::CURVES; ++c) {
        store.addPoint(c, 7, 7, &owner);
        Show(c);
    }
    EXPECT_TRUE(store.ReallocateMemory(5000, 4, &owner));
    for (int c = 0; c < CDataManager::CURVES; ++c) {
        EXPECT_EQ(store.Allocated(c), c < 4 ? 5000 : 2) << c;
        EXPECT_EQ(store.getCount(c), 0) << "a run starts without points";
        EXPECT_EQ(owner.shown[c], store.Data(c));
        EXPECT_EQ(owner.counts[c], 0);
    }
    EXPECT_EQ(memory.live.size(), 10u);
    EXPECT_EQ(store.AllocatedBytes(), (4 * 5000 + 6 * 2) * sizeof(TDataPoint));

    // The same numbers again keep every point.
    store.addPoint(1, 3, 4, &owner);
    EXPECT_TRUE(store.ReallocateMemory(5000, 4, &owner));
    EXPECT_EQ(store.getCount(1), 1);
    EXPECT_EQ(store.Data(1)[0].y, 4.0);

    EXPECT_FALSE(store.ReallocateMemory(5000, 0, &owner));
    EXPECT_EQ(store.getCount(1), 1);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find("wrong parameter"), std::string::npos);
}

// Nothing the store has not written is touched: a run's arrays are not filled before the run, and
// a grown array gets the old points only (filling either held the window for every page of it).
TEST(DataManagerMemory, NoArrayIsFilledBeyondItsPoints) {
    constexpr unsigned char kUntouched = 0xAB;
    CDataManager store;
    store.SetAllocator({[](std::size_t bytes) {
                            void* p = std::malloc(bytes);
                            if (p) std::memset(p, kUntouched, bytes);
                            return p;
                        },
                        [](void* p) { std::free(p); }});
    auto untouchedFrom = [&](int curve, int from) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(store.Data(curve));
        const std::size_t end = static_cast<std::size_t>(store.Allocated(curve)) * sizeof(TDataPoint);
        return std::all_of(bytes + static_cast<std::size_t>(from) * sizeof(TDataPoint), bytes + end,
                           [](unsigned char b) { return b == kUntouched; });
    };
    ASSERT_TRUE(store.ReallocateMemory(1000, 2, nullptr));
    EXPECT_TRUE(untouchedFrom(0, 0));
    EXPECT_TRUE(untouchedFrom(9, 0));
    for (int i = 0; i < 1001; ++i) store.addPoint(1, i, i, nullptr);
    EXPECT_EQ(store.Allocated(1), 2000);
    EXPECT_TRUE(untouchedFrom(1, 1001));
    EXPECT_EQ(store.Data(1)[1000].y, 1000.0);
    store.SetAllocator({});
}

TEST_F(DataManager, RefusedReallocationHalvesTheRequestAndKeepsTheOldArraysMeanwhile) {
    for (int c = 0; c < 4; ++c) {
        for (int i = 0; i < 3; ++i) store.addPoint(c, i, c, &owner);
        Show(c);
    }
    memory.refuseFrom = 20000 * sizeof(TDataPoint);
    EXPECT_TRUE(store.ReallocateMemory(20000, 4, &owner));
    EXPECT_EQ(store.PointsPerCurve(), 10000);
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(store.Allocated(c), 10000);
        EXPECT_TRUE(owner.Drawable(c));
    }
    const std::vector<std::string> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0],
              "The Curve No. 1. Allocation for 320.000 Bytes faled.\n(4 Curves, 20.000 Points on each.)");
    EXPECT_EQ(boxes[1],
              "Due to the lack of memory, the maximum number of measurements is reduced to 10.000.");
}

TEST_F(DataManager, ASmallRefusedRequestGivesUpWithoutEndingTheProgram) {
    for (int i = 0; i < 5; ++i) store.addPoint(0, i, i, &owner);
    Show(0);
    memory.refuseFrom = 1;
    EXPECT_FALSE(store.ReallocateMemory(600, 1, &owner));
    EXPECT_EQ(Boxes().back(), "Out of memory");
    EXPECT_EQ(store.getCount(0), 5) << "the points stay";
    EXPECT_TRUE(owner.Drawable(0));

    // Asked again once memory is back, the request is made.
    memory.refuseFrom = std::numeric_limits<std::size_t>::max();
    EXPECT_TRUE(store.ReallocateMemory(600, 1, &owner));
    EXPECT_EQ(store.Allocated(0), 600);
}

TEST_F(DataManager, CountsAndXRange) {
    store.ReallocateMemory(100, 3, &owner);
    store.addPoint(0, 2.0, 0, &owner);
    store.addPoint(0, 5.0, 0, &owner);
    store.addPoint(1, 1.0, 0, &owner);
    store.addPoint(5, -9.0, 0, &owner);  // beyond the requested curves
    EXPECT_EQ(store.getCount(0), 2);
    store.m_bLastIndexMode = true;
    EXPECT_EQ(store.getCount(0), 1);
    EXPECT_EQ(store.getCount(2), 0);
    store.m_bLastIndexMode = false;
    EXPECT_EQ(store.getAbsoluteXMin(), 1.0);
    EXPECT_EQ(store.getAbsoluteXMax(), 5.0);
    // An emptied curve offers no x.
    store.resetCurve(0);
    EXPECT_EQ(store.getAbsoluteXMax(), 1.0);
    EXPECT_EQ(store.getAbsoluteXMin(), 1.0);
}

// The extent is kept as points come in, so it matches a walk over the stored points: across a
// growth step, and afresh after the curve is emptied (the old extreme must not linger).
TEST_F(DataManager, ExtentFollowsTheStoredPoints) {
    auto scanned = [&](int curve) {
        const TDataPoint* p = store.Data(curve);
        CDataManager::Extent e{p[0].x, p[0].x, p[0].y, p[0].y};
        for (int i = 0; i < store.StoredCount(curve); ++i) {
            e.xMin = std::min(e.xMin, p[i].x), e.xMax = std::max(e.xMax, p[i].x);
            e.yMin = std::min(e.yMin, p[i].y), e.yMax = std::max(e.yMax, p[i].y);
        }
        return e;
    };
    auto expectExtent = [&](int curve, CDataManager::Extent want) {
        CDataManager::Extent got;
        ASSERT_TRUE(store.GetExtent(curve, &got));
        EXPECT_EQ(got.xMin, want.xMin);
        EXPECT_EQ(got.xMax, want.xMax);
        EXPECT_EQ(got.yMin, want.yMin);
        EXPECT_EQ(got.yMax, want.yMax);
    };
    store.ReallocateMemory(4, 2, &owner);
    CDataManager::Extent none;
    EXPECT_FALSE(store.GetExtent(0, &none)) << "an empty curve has no extent";
    const double ys[] = {3.0, -7.5, 12.0, 0.5, -1.0, 40.0, 2.0};  // seven points: the array grows
    for (int i = 0; i < 7; ++i) store.addPoint(0, 10.0 - i, ys[i], &owner);
    EXPECT_GT(store.Allocated(0), 4);
    expectExtent(0, scanned(0));
    expectExtent(0, {4.0, 10.0, -7.5, 40.0});
    store.resetCurve(0);
    EXPECT_FALSE(store.GetExtent(0, &none));
    store.addPoint(0, 100.0, 1.0, &owner);
    store.addPoint(0, 101.0, 2.0, &owner);
    expectExtent(0, {100.0, 101.0, 1.0, 2.0});
    // A new run's arrays start empty too.
    store.ReallocateMemory(8, 2, &owner);
    store.addPoint(0, -3.0, 9.0, &owner);
    expectExtent(0, {-3.0, -3.0, 9.0, 9.0});
}

// Memory shared with the store's release thread: it keeps count of its live bytes, may refuse what
// would pass a budget, and can hold back every release made on another thread than the test's.
struct SharedMemory {
    std::mutex mutex;
    std::condition_variable changed;
    std::map<void*, std::size_t> live;
    std::size_t liveBytes = 0;
    std::size_t budget = std::numeric_limits<std::size_t>::max();
    bool holdReleases = false;
    bool refusalLetsGo = false;  // a refused request lets the held releases go
    int releasedElsewhere = 0;

    CDataManager::Allocator Allocator() {
        return {[this](std::size_t bytes) -> void* {
                    std::lock_guard lock(mutex);
                    if (liveBytes + bytes > budget) {
                        if (refusalLetsGo) holdReleases = false;
                        changed.notify_all();
                        return nullptr;
                    }
                    void* p = std::malloc(bytes);
                    live[p] = bytes;
                    liveBytes += bytes;
                    return p;
                },
                [this, test = std::this_thread::get_id()](void* p) {
                    std::unique_lock lock(mutex);
                    if (std::this_thread::get_id() != test) {
                        changed.wait(lock, [this] { return !holdReleases; });
                        ++releasedElsewhere;
                    }
                    liveBytes -= live.at(p);
                    live.erase(p);
                    std::free(p);
                }};
    }
    void Hold(bool hold) {
        {
            std::lock_guard lock(mutex);
            holdReleases = hold;
        }
        changed.notify_all();
    }
};

// A long run's arrays are given back by the store's own thread: the duration list filled again
// after the run does not wait while every page the run touched is unmapped.
TEST(DataManagerRelease, ALongRunsArraysAreGivenBackWithoutHoldingTheWindow) {
    constexpr int kRunPoints = 200'000;  // 3.2 MB a curve
    SharedMemory memory;
    CDataManager store;
    store.SetAllocator(memory.Allocator());
    ASSERT_TRUE(store.ReallocateMemory(kRunPoints, 4, nullptr));
    for (int i = 0; i < kRunPoints; ++i)
        for (int c = 0; c < 4; ++c) store.addPoint(c, i, c, nullptr);

    memory.Hold(true);
    ASSERT_TRUE(store.ReallocateMemory(1000, 4, nullptr));  // would never return if it waited
    EXPECT_EQ(store.Allocated(0), 1000);
    EXPECT_EQ(store.getCount(0), 0);
    memory.Hold(false);
    store.WaitForReleases();
    std::lock_guard lock(memory.mutex);
    EXPECT_EQ(memory.releasedElsewhere, 4) << "the four run-sized arrays, the small ones here";
    EXPECT_EQ(memory.live.size(), 10u);
}

// A request that only fits once the last run's arrays are back waits for them rather than being
// cut down for lack of memory.
TEST(DataManagerRelease, ARequestWaitsForMemoryOnItsWayBackBeforeItIsCut) {
    constexpr int kRunPoints = 200'000;
    SharedMemory memory;
    CDataManager store;
    store.SetAllocator(memory.Allocator());
    testsupport::ScriptedDialogs().Clear();
    ASSERT_TRUE(store.ReallocateMemory(kRunPoints, 4, nullptr));
    {
        // Room for one more run-sized array; the old ones come back only once a request is refused.
        std::lock_guard lock(memory.mutex);
        memory.budget = memory.liveBytes + (kRunPoints + 1) * sizeof(TDataPoint) + 1024;
        memory.holdReleases = true;
        memory.refusalLetsGo = true;
    }
    ASSERT_TRUE(store.ReallocateMemory(kRunPoints + 1, 4, nullptr));
    EXPECT_EQ(store.PointsPerCurve(), kRunPoints + 1);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(store.Allocated(c), kRunPoints + 1);
    EXPECT_TRUE(testsupport::ScriptedDialogs().ShownTexts().empty());
    store.WaitForReleases();
}

TEST_F(DataManager, ThousandsSeparator) {
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0"},          {999, "999"},           {1000, "1.000"},
        {10000, "10.000"}, {1000000, "1.000.000"}, {123456, "123.456"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(CDataManager::formatThousands(value, '.'), text);
}

}  // namespace
