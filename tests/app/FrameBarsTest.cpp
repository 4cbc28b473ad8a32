// The frame's bars: the view commands of the digital displays (bar, tick, tree and the display
// record), equal heights for the display bars that share the right column, and the bars' visibility
// and sizes coming back at the next start.
#include <gtest/gtest.h>

#include <QWidget>
#include <map>

#include "app/FrameNavigation.h"
#include "app/MenuCommands.h"
#include "platform/Profile.h"
#include "tests/app/FrameTestSupport.h"

namespace {

using namespace menucmd;
using testsupport::PumpUntil;

class CRecordingDisplayRecords : public IFrameDisplayRecords {
public:
    void SetDigitalDisplaySwitch(int channel, int state) override { switches[channel] = state; }
    void PrepareSoftwareConfigBlock(int sensor) override { prepared.push_back(sensor); }
    std::map<int, int> switches;
    std::vector<int> prepared;
};

// A frame set up and in the measuring mode, where the display bars follow their commands.
struct MeasuringFrame : apptest::FrameFixture {
    bool Start() {
        if (!Load() || !WaitSetUp() || !frame->InstallMenu()) return false;
        frame->SetDisplayRecords(&records);
        frame->SendMessage(WM_COMMAND, ID_MODE_MEASURE_DIAGRAM, 0);
        return frame->GetPaneId() == 138;
    }
    int TreeImage(int view) {
        CNavigationTree& tree = frame->Navigation().Tree();
        for (int slot = 0; slot < CNavigationTree::SLOT_COUNT; ++slot)
            if (CNavigationTree::Slots()[static_cast<std::size_t>(slot)].view == view)
                return tree.Control().GetItemImage(tree.Item(slot));
        return -1;
    }
    CRecordingDisplayRecords records;
};

TEST(FrameBars, TheDigitalViewCommandsMoveBarTickTreeAndRecord) {
    struct Case {
        const char* what;
        int item;
        int before;
        int after;
        bool shown;
        int image;
    };
    const Case cases[] = {
        {"a shown channel goes", 0, 1, 0, false, CNavigationTree::IMG_VIEW_HIDDEN},
        {"a hidden channel comes", 1, 0, 1, true, CNavigationTree::IMG_VIEW_SHOWN},
        {"an unavailable channel only hides", 2, 2, 2, false, CNavigationTree::IMG_VIEW_UNAVAILABLE},
        {"a position without a channel only hides", 3, 3, 3, false, CNavigationTree::IMG_VIEW_NO_PORT},
        {"the shown light goes", 4, 1, 0, false, CNavigationTree::IMG_VIEW_HIDDEN},
        {"the hidden light comes", 4, 0, 1, true, CNavigationTree::IMG_VIEW_SHOWN},
    };
    MeasuringFrame f;
    ASSERT_TRUE(f.Start());
    CMainFrame& frame = *f.frame;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto item = static_cast<std::size_t>(c.item);
        frame.GetTreeStates().checkState[item] = c.before;
        frame.Navigation().Tree().SyncNavTree();
        frame.ShowControlBar(frame.Bar(c.item), !c.shown);
        f.records.switches.clear();
        const UINT command = *DigitalViewCommand(c.item);

        frame.SendMessage(WM_COMMAND, command, 0);
        EXPECT_EQ(frame.GetTreeStates().checkState[item], c.after);
        EXPECT_EQ(frame.Bar(c.item).IsWindowVisible() != FALSE, c.shown);
        EXPECT_EQ(UpdateState(command, frame.GetMenuState()).checked, c.shown) << "the menu's tick";
        EXPECT_EQ(f.TreeImage(c.item), c.image);
        if (c.item < 4)
            EXPECT_EQ(f.records.switches, (std::map<int, int>{{c.item, c.after}})) << "the channel's record";
        else
            EXPECT_TRUE(f.records.switches.empty()) << "the light has no record";
    }
    EXPECT_TRUE(f.records.prepared.empty()) << "without a sensor nothing is written";
}

TEST(FrameBars, DisplayBarsSharingTheColumnGetEqualHeights) {
    MeasuringFrame f;
    ASSERT_TRUE(f.Start());
    CMainFrame& frame = *f.frame;
    frame.ShowWindow(SW_SHOW);
    ASSERT_TRUE(
        PumpUntil([&] { return frame.IsWindowVisible() && frame.ViewBar(0).GetWidget()->isVisible(); }));
    auto height = [&](int bar) { return frame.ViewBar(bar).GetPane()->GetWindowRectInSite().Height(); };

    // The light and channel D go: A, B and C share the column; then C goes as well.
    for (const int hidden : {4, 3, 2}) {
        SCOPED_TRACE(hidden);
        frame.SendMessage(WM_COMMAND, *DigitalViewCommand(hidden), 0);
        if (hidden == 4) continue;
        const int shown = hidden;  // bars 0 .. hidden - 1 stay
        // Uneven heights first, then the arranging the view command runs.
        frame.ViewBar(0).SetBarSize(2, frame.ViewBar(0).m_szVert.cx, 120);
        ASSERT_NE(height(0), height(1));
        EXPECT_EQ(frame.ArrangeViewBars(), 0) << "bar 0 starts the group";
        double mean = 0.0;
        for (int bar = 0; bar < shown; ++bar) mean += height(bar) / static_cast<double>(shown);
        for (int bar = 0; bar < shown; ++bar) EXPECT_NEAR(height(bar), mean, 1.0) << bar;
    }
}

TEST(FrameBars, VisibilityAndSizesComeBackAtTheNextStart) {
    {
        MeasuringFrame f;
        ASSERT_TRUE(f.Start());
        f.frame->RestoreWindowAndBarState();
        f.frame->SendMessage(WM_COMMAND, *DigitalViewCommand(1), 0);
        f.frame->SendMessage(WM_COMMAND, ID_VIEW_NAVIGATION_BAR, 0);
        f.frame->DiagramBar().m_szHorz.cy = 260;
        f.frame->DestroyWindow();
    }
    plat::ResetAppProfile();
    MeasuringFrame f;
    ASSERT_TRUE(f.Start());
    f.frame->RestoreWindowAndBarState();
    CMainFrame& frame = *f.frame;
    EXPECT_EQ(frame.GetTreeStates().checkState[1], 0);
    EXPECT_FALSE(frame.Bar(1).IsWindowVisible());
    EXPECT_FALSE(frame.Bar(CMainFrame::BAR_NAVIGATION).IsWindowVisible());
    for (int bar : {0, 2, 3, 4, CMainFrame::BAR_DIAGRAM})
        EXPECT_TRUE(frame.Bar(bar).IsWindowVisible()) << bar;
    EXPECT_EQ(frame.DiagramBar().m_szHorz.cy, 260);

    // Outside the measuring mode the display bars and the diagram go; the tree states stay.
    // Pane switches follow each other no faster than the frame's short guard allows.
    ASSERT_TRUE(PumpUntil([&] {
        frame.SendMessage(WM_COMMAND, ID_MODE_SENSOR_CONNECTION, 0);
        return frame.GetCurrentPaneId() == CMainFrame::kPaneSensorConnection;
    }));
    for (int bar = 0; bar <= CMainFrame::BAR_DIAGRAM; ++bar)
        EXPECT_FALSE(frame.Bar(bar).IsWindowVisible()) << bar;
    EXPECT_EQ(frame.GetTreeStates().checkState[0], 1);
}

}  // namespace
