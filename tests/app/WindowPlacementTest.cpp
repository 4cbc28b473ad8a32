/*
 * Tests the helpers that choose and fit the main window's rectangle, and CEnvironment's restoring
 * and saving of that rectangle over scripted monitor layouts. FakeWindow implements IPlacedWindow
 * on plain fields, so a test reads back the rectangle a restore gave it. Each placement test
 * writes a profile, scripts the monitors with plat::SetMonitorsForTest, reads a fresh CEnvironment
 * and only then restores or saves. After the monitors change, a new CEnvironment is read before
 * the next restore.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Environment.h"
#include "app/WindowPlacement.h"
#include "platform/Profile.h"
#include "platform/SystemQueries.h"
#include "tests/support/TestSupport.h"

namespace {

using plat::MonitorInfo;

// The rectangle starts at 10,10,500,400, so a restore that writes nothing leaves values no
// expectation uses; each SetPlacedWindowRect call also counts one move.
struct FakeWindow : IPlacedWindow {
    CRect rect{10, 10, 500, 400};
    bool maximized = false;
    int moves = 0;
    CRect GetPlacedWindowRect() const override { return rect; }
    bool IsPlacedWindowMaximized() const override { return maximized; }
    void SetPlacedWindowRect(const CRect& r) override {
        rect = r;
        ++moves;
    }
};

// Monitor sets the tests run on; each test scripts its own and the fixture puts the system's back.
const MonitorInfo kFullHd{CRect(0, 0, 1920, 1080), CRect(0, 0, 1920, 1040), true};
// The third field marks the primary monitor: only kFullHd has it. Here the work area equals the
// monitor, while kFullHd's work area stops at 1040.
const MonitorInfo kRightOfIt{CRect(1920, 0, 3200, 1024), CRect(1920, 0, 3200, 1024), false};

class Placement : public testing::Test {
protected:
    void TearDown() override { plat::SetMonitorsForTest(std::nullopt); }
    // Each call opens the same placement.ini under the test home, so the values written in one
    // test are read back by the restores in that test.
    CProfile Store() { return CProfile(testsupport::TestHome() / "placement.ini"); }
    static void Read(CEnvironment& env) { env.ReadSystemEnvironment(nullptr); }
};

}  // namespace

// The expected rows fit one pattern: width 85 % of the area's width and height 0.625 of that
// width, at most 25 above the area's bottom. For example 1920 gives 1632 x 1020, and 3440 gives
// 2924 x 1375, because 1827 would pass 1400.
TEST(WindowPlacement, DefaultPlacementTable) {
    struct Case {
        CRect area;
        bool ok;
        int x, y, w, h;
    };
    const Case cases[] = {
        {CRect(0, 0, 1920, 1040), true, 25, 25, 1632, 1020},
        {CRect(0, 0, 1024, 768), true, 0, 0, 1024, 768},    // below the minimum: used whole
        {CRect(0, 0, 1080, 1900), true, 25, 25, 918, 573},  // portrait: minimum 800 x 1280
        {CRect(1920, 0, 3840, 1040), true, 1945, 25, 1632, 1020},
        {CRect(0, 0, 3440, 1400), true, 25, 25, 2924, 1375},  // very wide: height kept on screen
        {CRect(0, 0, 0, 0), false, 0, 0, 0, 0},
        {CRect(0, 100, 800, 100), false, 0, 100, 800, 0},
    };
    for (const Case& c : cases) {
        // Starting at -1 shows that every output is written, even when the result is false: the
        // zero-height area still yields 0, 100, 800, 0.
        int x = -1, y = -1, w = -1, h = -1;
        EXPECT_EQ(DefaultPlacement(c.area, x, y, w, h), c.ok);
        EXPECT_EQ((std::array{x, y, w, h}), (std::array{c.x, c.y, c.w, c.h}))
            << c.area.left << "," << c.area.right;
    }
}

TEST(WindowPlacement, FitRectIntoAreaKeepsTheRectangleInsideAlsoOnASecondMonitor) {
    struct Case {
        CRect rect, area, expected;
    };
    // Rectangles that start at the area's left edge end up 1600 wide. One that starts inside the
    // area is only cut at the area's edge: 2000..5000 becomes 2000..3840, which is 1840 wide.
    const Case cases[] = {
        {CRect(0, 0, 1920, 1365), CRect(0, 0, 1920, 1040), CRect(0, 0, 1600, 1040)},
        {CRect(-100, -50, 800, 600), CRect(0, 0, 1920, 1040), CRect(0, 0, 800, 600)},
        // On a monitor right of the primary one.
        {CRect(2000, 100, 5000, 1200), CRect(1920, 0, 3840, 1040), CRect(2000, 100, 3840, 1040)},
        {CRect(1920, 0, 3720, 900), CRect(1920, 0, 3840, 1040), CRect(1920, 0, 3520, 900)},
        // Starting behind the area's right edge: brought back whole.
        {CRect(5000, 0, 5800, 500), CRect(0, 0, 1920, 1040), CRect(1120, 0, 1920, 500)},
    };
    for (const Case& c : cases) {
        CRect r = c.rect;
        EXPECT_TRUE(FitRectIntoArea(r, c.area.left, c.area.top, c.area.right, c.area.bottom));
        EXPECT_EQ((std::array{r.left, r.top, r.right, r.bottom}),
                  (std::array{c.expected.left, c.expected.top, c.expected.right, c.expected.bottom}))
            << c.rect.left << "," << c.rect.top;
    }
}

TEST(WindowPlacement, CoveredRectangleOfTwoMonitors) {
    const auto same = [](const CRect& a, const CRect& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    };
    // Side by side with different heights, the result ends at 1024, the shorter monitor's bottom,
    // not at 1080. An empty rectangle on one side gives the other one unchanged.
    EXPECT_TRUE(same(CombineMonitorRects(kFullHd.rect, kRightOfIt.rect), CRect(0, 0, 3200, 1024)));
    EXPECT_TRUE(same(CombineMonitorRects(CRect(0, 0, 1920, 1080), CRect(0, 1080, 1280, 2104)),
                     CRect(0, 0, 1280, 2104)));
    // Offset both ways: the bounding rectangle, never an empty one.
    EXPECT_TRUE(same(CombineMonitorRects(CRect(0, 0, 1920, 1080), CRect(1920, 200, 3200, 1224)),
                     CRect(0, 0, 3200, 1224)));
    EXPECT_TRUE(same(CombineMonitorRects(CRect(), kRightOfIt.rect), kRightOfIt.rect));
    EXPECT_TRUE(same(CombineMonitorRects(CRect(), CRect()), CRect()));
}

TEST(WindowPlacement, MonitorOfARectangleAndTheSlots) {
    const MonitorSlots two{kFullHd.rect, kRightOfIt.rect};
    // Both monitors cover 100 pixels of the rectangle, so the tie goes to index 0 and each share
    // is 50 percent.
    MonitorShare s = MonitorIndexOfRect(CRect(1820, 0, 2020, 100), two);  // half on each
    EXPECT_EQ(s.index, 0);
    EXPECT_DOUBLE_EQ(s.share0, 50.0);
    EXPECT_DOUBLE_EQ(s.share1, 50.0);
    // 20 pixels on the first monitor against 180 on the second picks index 1.
    EXPECT_EQ(MonitorIndexOfRect(CRect(1900, 0, 2100, 100), two).index, 1);
    // A rectangle on no monitor still gives index 0, with a best share of 0.
    s = MonitorIndexOfRect(CRect(5000, 5000, 5100, 5100), two);
    EXPECT_EQ(s.index, 0);
    EXPECT_EQ(s.best, 0.0);
    // A rectangle with zero width is not valid.
    EXPECT_FALSE(MonitorIndexOfRect(CRect(10, 10, 10, 50), two).valid);
    // present is 1 for each slot holding a non-empty monitor rectangle.
    EXPECT_EQ(MonitorIndexOfRect(CRect(0, 0, 10, 10), MonitorSlots{kFullHd.rect, CRect()}).present,
              (std::array<int, 2>{1, 0}));

    // The primary monitor takes slot 0 wherever the system lists it; a fourth one is not looked at.
    const MonitorInfo third{CRect(-1280, 0, 0, 1024), CRect(-1280, 0, 0, 1024), false};
    const MonitorInfo fourth{CRect(0, 1080, 800, 1680), CRect(0, 1080, 800, 1680), false};
    const MonitorSlots slots = MonitorSlotsOf({kRightOfIt, kFullHd, third, fourth});
    EXPECT_EQ(slots[0].right, 1920);
    // Slot 1 holds the monitor at x = -1280, not kRightOfIt, even though the list names kRightOfIt
    // first.
    EXPECT_EQ(slots[1].left, -1280);
}

TEST_F(Placement, StoredPlaceIsUsedOnlyWhileItsMonitorIsThere) {
    CProfile profile = Store();
    // A reset flag of 0 lets the stored X, Y, CX and CY count.
    profile.WriteInt("DespiteReset", "IsRegResetedFromView", 0);
    profile.WriteInt("AllViewState\\Configs\\WindowPos", "X", 2000);
    profile.WriteInt("AllViewState\\Configs\\WindowPos", "Y", 40);
    profile.WriteInt("AllViewState\\Configs\\WindowPos", "CX", 1000);
    profile.WriteInt("AllViewState\\Configs\\WindowPos", "CY", 700);

    plat::SetMonitorsForTest(std::vector{kFullHd, kRightOfIt});
    CEnvironment env;
    Read(env);
    FakeWindow window;
    // The result 1 comes with the stored rectangle taken unchanged, because 2000,40 lies on the
    // second monitor.
    EXPECT_EQ(env.RestoreWindowPlacement(window, profile), 1);
    EXPECT_EQ((std::array{window.rect.left, window.rect.top, window.rect.Width(), window.rect.Height()}),
              (std::array{2000, 40, 1000, 700}));

    // The second monitor unplugged: the default place on the primary one.
    plat::SetMonitorsForTest(std::vector{kFullHd});
    CEnvironment single;
    Read(single);
    single.RestoreWindowPlacement(window, profile);
    // These are the defaults from the table's first row, built from the primary work area 1920 x
    // 1040.
    EXPECT_EQ((std::array{window.rect.left, window.rect.top, window.rect.Width(), window.rect.Height()}),
              (std::array{25, 25, 1632, 1020}));

    // X = 3000 is off the only monitor too; a stored size larger than the screens is cut at their edge.
    profile.WriteInt("AllViewState\\Configs\\WindowPos", "X", 3000);
    single.RestoreWindowPlacement(window, profile);
    // Left 25 is the default place again.
    EXPECT_EQ(window.rect.left, 25);
    profile.WriteInt("AllViewState\\Configs\\WindowPos", "X", 100);
    profile.WriteInt("AllViewState\\Configs\\WindowPos", "CX", 2500);
    single.RestoreWindowPlacement(window, profile);
    // The stored width of 2500 is cut at the monitor's right edge, leaving 1820. Unlike the
    // default, it is not cut to 1600.
    EXPECT_EQ((std::array{window.rect.left, window.rect.right}), (std::array{100, 1920}));
}

TEST_F(Placement, AfterAResetTheWindowOpensOnTheMonitorItWasClosedOn) {
    CProfile profile = Store();
    plat::SetMonitorsForTest(std::vector{kFullHd, kRightOfIt});
    CEnvironment env;
    Read(env);
    FakeWindow window;
    // Nothing stored: a reset start; the stored rectangle defaults to the work area, on monitor 0.
    // Fitted into the covered work area (0, 0, 3200, 1024): at most 1600 wide, ending above 1024.
    env.RestoreWindowPlacement(window, profile);
    EXPECT_EQ((std::array{window.rect.left, window.rect.top, window.rect.Width(), window.rect.Height()}),
              (std::array{25, 25, 1600, 999}));

    profile.WriteInt("DespiteReset", "ClosedScreen", 1);
    // On monitor 1, 1088 is 85 % of its 1280 and 680 is 0.625 of 1088. The left edge 1945 is the
    // monitor's left 1920 plus 25.
    env.RestoreWindowPlacement(window, profile);
    // Default place on monitor 1 (1280 x 1024 reaches the minimum), fitted into the covered work area.
    EXPECT_EQ((std::array{window.rect.left, window.rect.top, window.rect.Width(), window.rect.Height()}),
              (std::array{1945, 25, 1088, 680}));

    // Closed on monitor 1 which is gone now: never an empty or invisible window.
    plat::SetMonitorsForTest(std::vector{kFullHd});
    CEnvironment single;
    Read(single);
    single.RestoreWindowPlacement(window, profile);
    // These are the primary monitor's defaults, so ClosedScreen naming a missing monitor still
    // gives a whole window.
    EXPECT_EQ((std::array{window.rect.left, window.rect.top, window.rect.Width(), window.rect.Height()}),
              (std::array{25, 25, 1632, 1020}));
}

// A start without a stored place (the first one, or the one after "Reset Views") on the monitor
// layouts users have: the window lies on the monitor it opens on, at most 1600 wide, never empty.
TEST_F(Placement, AStartWithoutAStoredPlaceOpensAWholeWindowOnEveryLayout) {
    const MonitorInfo primary = kFullHd;
    const MonitorInfo leftFullHd{CRect(-1920, 0, 0, 1080), CRect(-1920, 0, 0, 1040), false};
    const MonitorInfo rightFullHd{CRect(1920, 0, 3840, 1080), CRect(1920, 0, 3840, 1040), false};
    const MonitorInfo aboveFullHd{CRect(0, -1080, 1920, 0), CRect(0, -1080, 1920, 0), false};
    const MonitorInfo wide{CRect(0, 0, 2560, 1440), CRect(0, 0, 2560, 1400), true};
    const MonitorInfo rightOfWide{CRect(2560, 0, 4480, 1080), CRect(2560, 0, 4480, 1080), false};
    struct Case {
        const char* layout;
        std::vector<MonitorInfo> monitors;
        int closedScreen;  // -1: nothing stored (the first start)
        CRect expected;
    };
    // Defaults that would reach lower are cut at the covered work area's bottom. Two Full-HD
    // monitors give 1045 cut to 1040. With the wide primary, 1400 is cut to 1080, the right
    // monitor's bottom. Widths above 1600 (1632, 2176) become 1600, and the left monitor's case
    // starts at -1920 + 25.
    const Case cases[] = {
        {"one Full-HD monitor, first start", {primary}, -1, CRect(25, 25, 1625, 1040)},
        {"a second monitor left of the primary, first start",
         {primary, leftFullHd},
         -1,
         CRect(25, 25, 1625, 1040)},
        {"closed on the monitor left of the primary", {primary, leftFullHd}, 1, CRect(-1895, 25, -295, 1040)},
        {"Reset Views on the right of two Full-HD monitors",
         {primary, rightFullHd},
         1,
         CRect(1945, 25, 3545, 1040)},
        {"Reset Views on the left of two Full-HD monitors",
         {primary, rightFullHd},
         0,
         CRect(25, 25, 1625, 1040)},
        {"a second monitor above the primary", {primary, aboveFullHd}, -1, CRect(25, 25, 1625, 1040)},
        {"a Full-HD monitor right of a wide primary", {wide, rightOfWide}, 1, CRect(2585, 25, 4185, 1045)},
        {"a wide primary, closed on it", {wide, rightOfWide}, 0, CRect(25, 25, 1625, 1080)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        // Each layout gets its own profile file named after its text, so nothing written for one
        // case is read by the next.
        CProfile profile(testsupport::TestHome() / (std::string(c.layout) + ".ini"));
        if (c.closedScreen >= 0) {
            // The reset flag set to 1 means no stored rectangle is taken, and ClosedScreen picks
            // the monitor whose default place is used.
            profile.WriteInt("DespiteReset", "IsRegResetedFromView", 1);
            profile.WriteInt("DespiteReset", "ClosedScreen", c.closedScreen);
        }
        plat::SetMonitorsForTest(c.monitors);
        CEnvironment env;
        Read(env);
        FakeWindow window;
        env.RestoreWindowPlacement(window, profile);
        EXPECT_EQ((std::array{window.rect.left, window.rect.top, window.rect.right, window.rect.bottom}),
                  (std::array{c.expected.left, c.expected.top, c.expected.right, c.expected.bottom}));
        EXPECT_GT(window.rect.Width(), 0);
        EXPECT_LE(window.rect.Width(), 1600);
    }
}

TEST_F(Placement, SavingWritesScreenStateAndPlacement) {
    CProfile profile = Store();
    plat::SetMonitorsForTest(std::vector{kFullHd, kRightOfIt});
    CEnvironment env;
    Read(env);
    FakeWindow window;
    // The window lies on the second monitor, so ClosedScreen is saved as 1 and the monitor count
    // as 2.
    window.rect = CRect(2000, 50, 3000, 800);
    env.SaveEnvironmentAndScreen(window, profile);
    env.SaveWindowPlacement(window, profile);
    EXPECT_EQ(profile.GetInt("DespiteReset", "ClosedScreen", -1), 1);
    EXPECT_EQ(profile.GetInt("DespiteReset", "IsRegResetedFromView", -1), 0);
    const char* sys = "AllViewState\\Configs\\SystemInfo";
    // 1040 is the work-area height of the primary monitor.
    EXPECT_EQ(profile.GetInt(sys, "Monitor_WorkArea_CY", 0), 1040);
    EXPECT_EQ(profile.GetInt(sys, "Monitor_Anzahl", 0), 2);
    EXPECT_EQ(profile.GetInt(sys, "Monitor_1__X", 0), 1920);
    EXPECT_EQ(profile.GetInt(sys, "Monitor_1_CX", 0), 1280);
    EXPECT_EQ(profile.GetInt(sys, "WinUser_Sprach_App_SUM", -1), env.m_sEnvReg.iLanguageOffsetOfUser);
    const char* pos = "AllViewState\\Configs\\WindowPos";
    // CX and CY hold the width and height, 1000 and 750, taken from the edges 2000..3000 and
    // 50..800.
    EXPECT_EQ(
        (std::array{profile.GetInt(pos, "X", 0), profile.GetInt(pos, "Y", 0), profile.GetInt(pos, "CX", 0),
                    profile.GetInt(pos, "CY", 0), profile.GetInt(pos, "IsMaximized", -1)}),
        (std::array{2000, 50, 1000, 750, 0}));

    // Maximised: only the flag; un-maximising later returns to the older rectangle.
    window.maximized = true;
    window.rect = CRect(1920, 0, 3200, 1024);
    env.SaveWindowPlacement(window, profile);
    EXPECT_EQ(profile.GetInt(pos, "IsMaximized", 0), 1);
    // X and CX keep the values from the earlier save, because a maximised save writes only the
    // flag.
    EXPECT_EQ(profile.GetInt(pos, "X", 0), 2000);
    EXPECT_EQ(profile.GetInt(pos, "CX", 0), 1000);
}
