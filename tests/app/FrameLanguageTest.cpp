// The frame's UI language: the setter's rules, the switch at run time and what it re-texts, and
// the panes' texts-pending marks.
#include <gtest/gtest.h>

#include "app/FrameClock.h"
#include "app/MainFrame.h"
#include "app/StatusTexts.h"
#include "common/Helpers.h"
#include "platform/StringTable.h"
#include "tests/app/FrameTestSupport.h"

namespace {

// Logs each retexting step by name, in call order. A step returns false when its name equals
// failing, so one case can make a single step fail.
class CRecordingRetexting : public IFrameRetexting {
public:
    // The result comes from Note, so the frame sees a failure only when failing names this step.
    bool SetChannelFormButtonTexts() override { return Note("buttons"); }
    void SetChartContextMenuTexts() override { Note("chart"); }
    bool Note(const std::string& call) {
        calls.push_back(call);
        return call != failing;
    }
    std::vector<std::string> calls;
    std::string failing;
};

// Records the event numbers passed to UpdateDisplays and the modes passed to InitAveraging. The
// calibration members do nothing, and the ring is always null.
class CRecordingDistribution : public IFrameValueDistribution {
public:
    void UpdateDisplays(int event) override { events.push_back(event); }
    void InitAveraging(int mode) override { modes.push_back(mode); }
    void ResetCalibrationFifos() override {}
    CMovingAverage* CalibrationRing(int) override { return nullptr; }
    std::vector<int> events, modes;
};

// Counts UpdateLanguage calls, so the cases can tell which panes were re-texted at once.
class CRecordingPane : public IPaneLanguage {
public:
    void UpdateLanguage() override { ++updates; }
    int updates = 0;
};

// Each case sets the held offset, then requests another. The result compares the request with the
// held offset, not with what is stored. For example, held 1000 and asked 3000 gives TRUE although
// 1000 stays stored. Any offset other than 0, 1000 or 2000, such as 3000 or -5, is stored as 1000.
// Asking for the held offset gives FALSE, and so does 0 over 0.
TEST(FrameLanguage, TheSetterKeepsOnlyGermanEnglishAndFrench) {
    struct Case {
        int held;
        int requested;
        BOOL result;
        int stored;
    };
    const Case cases[] = {
        {1000, 1000, FALSE, 1000}, {1000, 0, TRUE, 0},     {0, 2000, TRUE, 2000}, {0, 3000, TRUE, 1000},
        {1000, 3000, TRUE, 1000},  {2000, -5, TRUE, 1000}, {0, 0, FALSE, 0},
    };
    CMainFrame frame;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.held) + " asked " + std::to_string(c.requested));
        frame.SetLanguage(c.held);
        // The global is first spoiled with -1, so the next check proves the setter writes it even
        // when it returns FALSE.
        SetGlobalLanguageOffset(-1);
        EXPECT_EQ(frame.SetLanguage(c.requested), c.result);
        EXPECT_EQ(frame.GetLanguageOffset(), c.stored);
        EXPECT_EQ(GetGlobalLanguageOffset(), c.stored) << "the process-wide copy follows, changed or not";
    }
}

// SetUp installs the recording doubles only after the start-up has finished. It then shows the
// frame with only pane kVisible on screen, and starts from offset 1000 with every texts-pending
// mark cleared.
class FrameLanguageSwitch : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(f.Load());
        ASSERT_TRUE(f.WaitSetUp());
        Frame().SetRetexting(&retexting);
        Frame().SetValueDistribution(&distribution);
        for (int pane = 0; pane < CTrqView::PANE_COUNT; ++pane)
            Frame().SetPaneLanguage(pane, &panes[static_cast<std::size_t>(pane)]);
        Frame().ShowWindow(SW_SHOW);
        for (int pane = 0; pane < CTrqView::PANE_COUNT; ++pane)
            Frame().View().GetPane(pane)->ShowWindow(pane == kVisible ? SW_SHOW : SW_HIDE);
        // The setter rather than ChangeLanguage. TheSameLanguageChangesNothing shows the call
        // lists are still empty after it.
        Frame().SetLanguage(1000);
        // The start-up leaves every mode pane marked to read its texts when first shown; the
        // cases here look at the marks of a switch alone.
        for (int pane = 0; pane < CTrqView::PANE_COUNT; ++pane) Frame().ClearPaneTextsPending(pane);
    }
    // The distribution is declared after the fixture, so it is destroyed before the frame. The
    // frame's pointer to it is cleared first.
    void TearDown() override { Frame().SetValueDistribution(nullptr); }
    CMainFrame& Frame() { return *f.frame; }

    // Only this pane is on screen, so only it updates its texts at the switch itself. The others
    // are only marked.
    static constexpr int kVisible = 5;  // the measuring pane's neighbour, pane 137
    apptest::FrameFixture f;
    CRecordingRetexting retexting;
    CRecordingDistribution distribution;
    std::array<CRecordingPane, CTrqView::PANE_COUNT> panes;
};

// The status text set here must survive a request equal to the held offset.
TEST_F(FrameLanguageSwitch, TheSameLanguageChangesNothing) {
    Frame().StatusBar().SetPaneText(0, "kept");
    EXPECT_FALSE(Frame().ChangeLanguage(1000));
    EXPECT_TRUE(retexting.calls.empty());
    EXPECT_TRUE(distribution.events.empty());
    for (int pane = 0; pane < CTrqView::PANE_COUNT; ++pane) EXPECT_FALSE(Frame().IsPaneTextsPending(pane));
    EXPECT_EQ(Frame().StatusBar().GetPaneText(0), "kept");
}

TEST_F(FrameLanguageSwitch, ASwitchRetextsTheWindowInOrderAndMarksThePanes) {
    EXPECT_TRUE(Frame().ChangeLanguage(0));
    EXPECT_EQ(Frame().GetLanguageOffset(), 0);
    // The order is part of the contract: channel form buttons first, then the chart's context
    // menu.
    EXPECT_EQ(retexting.calls, (std::vector<std::string>{"buttons", "chart"}));
    EXPECT_EQ(distribution.events, std::vector<int>{3}) << "the values take the new decimal sign";
    EXPECT_EQ(Frame().Bar(CMainFrame::BAR_DIAGRAM).GetWindowText(), plat::LoadStringOrEmpty(5140));
    EXPECT_EQ(Frame().StatusBar().GetPaneText(0), " ") << "the message pane starts blank";
    EXPECT_EQ(Frame().GetStatusText(), " ") << "and the idle line returns to the blank";
    Frame().SetStatusMessage(0);
    EXPECT_EQ(Frame().StatusBar().GetPaneText(0),
              statustext::MessageText(statustext::MSG_DISCONNECTED, 0, {}))
        << "the last state message is kept, and comes in German";
    EXPECT_TRUE(Frame().StatusClock().IsTimerArmed(CFrameClock::TIMER_LANGUAGE))
        << "the clock's texts follow";

    EXPECT_FALSE(Frame().IsPaneTextsPending(0)) << "the start page keeps its texts";
    for (int pane = 1; pane < CTrqView::PANE_COUNT; ++pane) {
        SCOPED_TRACE(pane);
        EXPECT_TRUE(Frame().IsPaneTextsPending(pane));
        // Hidden panes wait for their mark. The shown pane reads its texts at once, exactly once.
        EXPECT_EQ(panes[static_cast<std::size_t>(pane)].updates, pane == kVisible ? 1 : 0);
    }
    // Clearing works per pane; the other marks stay set.
    Frame().ClearPaneTextsPending(3);
    EXPECT_FALSE(Frame().IsPaneTextsPending(3));
}

TEST_F(FrameLanguageSwitch, SpanishGivesEnglishWithTheWholeSequenceAndAFailedStepIsReported) {
    // Starting from 0 makes the Spanish request differ from the held offset.
    Frame().SetLanguage(0);
    retexting.failing = "buttons";
    EXPECT_FALSE(Frame().ChangeLanguage(3000)) << "a missing text clears the result";
    EXPECT_EQ(Frame().GetLanguageOffset(), 1000);
    EXPECT_EQ(retexting.calls.size(), 2u) << "the steps after it still run";

    retexting.calls.clear();
    retexting.failing.clear();
    EXPECT_TRUE(Frame().ChangeLanguage(3000)) << "English shown: the request still differs";
    EXPECT_EQ(Frame().GetLanguageOffset(), 1000);
    EXPECT_EQ(retexting.calls.size(), 2u);
    EXPECT_EQ(distribution.events, (std::vector<int>{3, 3}));
}

// UpdateDisplays and InitAveraging on the frame only pass their arguments through to the installed
// distribution.
TEST_F(FrameLanguageSwitch, TheFrameForwardsValuesAndAveragingToTheDistribution) {
    Frame().UpdateDisplays(1);
    Frame().InitAveraging(2);
    EXPECT_EQ(distribution.events, std::vector<int>{1});
    EXPECT_EQ(distribution.modes, std::vector<int>{2});
}

}  // namespace
