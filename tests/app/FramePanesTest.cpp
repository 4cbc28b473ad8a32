// The frame's pane switching, its shortcuts, the copy to the clipboard, the close (also during a
// run) and its window rules, driven through the frame's messages and real key input in virtual time.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDockWidget>
#include <QHoverEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <functional>

#include "app/FrameIds.h"
#include "app/FrameMenu.h"
#include "app/FrameNavigation.h"
#include "app/MainFrame.h"
#include "app/MenuCommands.h"
#include "app/StatusTexts.h"
#include "platform/Clock.h"
#include "platform/DialogService.h"
#include "platform/Profile.h"
#include "platform/StringTable.h"
#include "platform/ui/FrameGeometry.h"
#include "platform/ui/TreeCtrl.h"
#include "platform/wnd/Menu.h"
#include "sensorlink/ZMStates.h"
#include "tests/app/FrameTestSupport.h"
#include "tests/sensorlink/ComPortProbe.h"
#include "tests/sensorlink/LinkTestServices.h"

namespace {

using namespace menucmd;

// The frame reads the two flags to decide on pane switches and closes. Each stop, abort and free
// call appends its label to calls, so a test can compare the whole sequence in order.
class CFakeRunControl : public IFrameRunControl {
public:
    bool IsTriggerArmedWaiting() const override { return triggerWaiting; }
    bool IsMeasureRunning() const override { return running; }
    void StopMeasure() override { calls.push_back("Stop"); }
    void AbortExportTicker() override { calls.push_back("AbortTicker"); }
    void FreeRecord() override { calls.push_back("FreeRecord"); }
    bool triggerWaiting = false;
    bool running = false;
    std::vector<std::string> calls;
};

// Leaving the documentation pane asks this fake. Each call is counted in checks, and the answer is
// accept, which starts out false so the pane refuses.
class CFakeDocumentation : public IFrameDocumentationPane {
public:
    bool CheckTargetSettings() override {
        ++checks;
        return accept;
    }
    bool accept = false;
    int checks = 0;
};

// One object serves both the menu and the storage interfaces. Each action appends a label to
// calls, so a test clears the list and compares it after a single key. IsExportRunning is always
// false here.
class CFakeServices : public IFrameMenuServices, public IFrameStorageServices {
public:
    void PrintDiagram() override { calls.push_back("Print"); }
    void ShowInfo() override { calls.push_back("Info"); }
    // The label carries both numbers, for example offset 1000 and caption 5 give "Advice(1000,5)".
    void ShowAdvice(int offset, int caption) override {
        calls.push_back("Advice(" + std::to_string(offset) + "," + std::to_string(caption) + ")");
    }
    bool IsExportRunning() const override { return false; }
    void SaveMeasuredValues() override { calls.push_back("SaveValues"); }
    void SaveDiagramBitmap() override { calls.push_back("SaveDiagram"); }
    std::vector<std::string> calls;
};

class FramePanes : public testing::Test {
protected:
    // The frame must be loaded and set up before anything touches it. The link's services are
    // read, only the measuring pane slot is replaced and the set is written back, so the other
    // entries stay as loaded. The last 50 ms let the switch guard run out, so a test's first
    // ShowPane is not refused by it.
    void SetUp() override {
        ASSERT_TRUE(f.Load());
        ASSERT_TRUE(f.WaitSetUp());
        Frame().ShowWindow(SW_SHOW);
        CLinkServices s = Frame().Link().COM_GetServices();
        s.pMeasurePane = &pane;
        Frame().Link().COM_SetServices(s);
        Frame().SetMenuServices(&services);
        Frame().SetStorageServices(&services);
        clock.Advance(50);
    }
    CMainFrame& Frame() { return *f.frame; }
    // SendMessage is synchronous, so the handler has run by the time this returns.
    LRESULT Send(UINT message, WPARAM w = 0, LPARAM l = 0) {
        return ::SendMessage(Frame().GetSafeHwnd(), message, w, l);
    }
    // Pane ids are mapped to the view's pane index through IndexOfPane before the pane is looked
    // up.
    bool PaneShown(int paneId) { return Frame().View().GetPane(CTrqView::IndexOfPane(paneId))->IsWindowVisible(); }
    // A switch, then the guard's 50 ms.
    int Switch(UINT paneId) {
        const int result = Frame().ShowPane(paneId);
        clock.Advance(50);
        return result;
    }
    // Tests give edits this widget as parent, so keys start inside a pane. Qt's parent then owns
    // and deletes them.
    QWidget* PaneWidget(int paneId) { return Frame().View().GetPane(CTrqView::IndexOfPane(paneId))->GetWidget(); }
    // The texts of the boxes shown through the scripted dialogs, in the order they came.
    std::vector<std::string> Boxes() { return testsupport::ScriptedDialogs().ShownTexts(); }

    // Members are constructed in declaration order, so the manual clock is in place before the
    // fixture loads the frame, and it is destroyed after the frame.
    plat::CManualClockScope clock;
    apptest::FrameFixture f;
    linktest::CLinkTestServices pane;
    CFakeServices services;
};

// The Ctrl+Tab cycle is 133, 202, 135, 136, 137, 138 and back to 133, and the previous id walks it
// in reverse. Ids outside the cycle (0, 131 and 139) go to 133 both ways, so the first step from
// any of them lands on the same pane.
TEST(PaneOrder, CtrlTabWalksSixPanes) {
    struct Case {
        int current, next, previous;
    };
    const Case cases[] = {{133, 202, 138}, {202, 135, 133}, {135, 136, 202}, {136, 137, 135},
                          {137, 138, 136}, {138, 133, 137}, {0, 133, 133},   {131, 133, 133},
                          {139, 133, 133}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        EXPECT_EQ(CMainFrame::GetNextPaneId(c.current), c.next);
        EXPECT_EQ(CMainFrame::GetPrevPaneId(c.current), c.previous);
    }
}

// With nothing stored, the current id is 138 while its pane stays hidden. ShowPane(0) re-shows the
// current pane and returns 1.
TEST_F(FramePanes, NothingStoredStartsInTheMeasuringModeWithoutAPaneShown) {
    EXPECT_EQ(Frame().GetCurrentPaneId(), 138);
    EXPECT_TRUE(Frame().IsDigitalViewsAvailable());
    EXPECT_FALSE(PaneShown(138));
    EXPECT_EQ(Frame().ShowPane(0), 1) << "the re-show shows the hidden measuring pane";
    EXPECT_TRUE(PaneShown(138));
}

// Switch(0) re-shows the pane and waits out its guard. The switch to 133 then blocks 135 until
// exactly 50 ms later: at 49 ms it is refused, and after one more ms it passes.
TEST_F(FramePanes, ASwitchHidesTheOldPaneShowsTheNewAndBlocksTheNextFor50ms) {
    Switch(0);
    EXPECT_EQ(Frame().ShowPane(133), 1);
    EXPECT_TRUE(PaneShown(133));
    EXPECT_FALSE(PaneShown(138));
    EXPECT_FALSE(Frame().IsModeSwitchAllowed());
    EXPECT_EQ(Frame().ShowPane(135), 0) << "within 50 ms";
    clock.Advance(49);
    EXPECT_EQ(Frame().ShowPane(135), 0) << "after 49 ms";
    clock.Advance(1);
    EXPECT_EQ(Frame().ShowPane(135), 1);
    EXPECT_EQ(Frame().GetCurrentPaneId(), 135);
    clock.Advance(50);
    EXPECT_EQ(Frame().ShowPane(135), 1) << "the shown pane again";
    EXPECT_TRUE(PaneShown(135));
}

// The refusals come in a fixed order. A running measurement refuses before the guard is taken, so
// IsModeSwitchAllowed stays true. A busy configuration write refuses after the guard, which costs
// 50 ms. No refusal leaves the view empty or moves it off 133.
TEST_F(FramePanes, RefusalsLeaveThePaneAsItIs) {
    Switch(133);
    CFakeRunControl run;
    Frame().SetRunControl(&run);

    // A run is checked in two places, through the run control and through the measuring pane's own
    // run state. Each one refuses on its own.
    run.running = true;
    EXPECT_EQ(Frame().ShowPane(135), 0) << "during a run";
    EXPECT_TRUE(Frame().IsModeSwitchAllowed()) << "a run refuses before the guard";
    run.running = false;
    pane.runState.bRunning = true;
    EXPECT_EQ(Frame().ShowPane(135), 0) << "the measuring pane's own run state";
    pane.runState.bRunning = false;

    Frame().BeginWaitCursorOnce();
    EXPECT_EQ(Frame().ShowPane(135), 0) << "while the wait cursor shows";
    Frame().EndWaitCursorOnce();

    In(Frame()).m_bConfigBusy = true;
    EXPECT_EQ(Frame().ShowPane(135), 0) << "during a configuration write";
    EXPECT_FALSE(Frame().IsModeSwitchAllowed()) << "the refused switch used the guard";
    clock.Advance(50);
    // The re-show of the current pane is not refused by the busy flag, yet it still takes the
    // guard.
    Frame().ShowPane(0);
    EXPECT_FALSE(Frame().IsModeSwitchAllowed()) << "the re-show passes";
    clock.Advance(50);
    In(Frame()).m_bConfigBusy = false;

    EXPECT_EQ(Frame().ShowPane(999), 0) << "no such pane";
    EXPECT_EQ(Frame().GetCurrentPaneId(), 133);
    EXPECT_TRUE(PaneShown(133)) << "the view is never left empty";
    clock.Advance(50);

    // Leaving pane 136 calls CheckTargetSettings exactly once. A false answer keeps 136 on show,
    // and a true answer lets the switch to 133 through.
    CFakeDocumentation documentation;
    Frame().SetDocumentationPane(&documentation);
    EXPECT_EQ(Switch(136), 1);
    EXPECT_EQ(Frame().ShowPane(133), 0) << "the documentation pane refuses to be left";
    EXPECT_EQ(documentation.checks, 1);
    EXPECT_TRUE(PaneShown(136));
    documentation.accept = true;
    EXPECT_EQ(Frame().ShowPane(133), 1);
    EXPECT_TRUE(PaneShown(133));
    // run is a local, so the frame must not keep its address after the test ends.
    Frame().SetRunControl(nullptr);
}

// A click on a navigation item whose pane the frame or the pane on show does not let come: the
// status line, which showed the prompt of the item under the pointer, tells of the pane still on
// show, as the tree's mark does, in each language.
TEST_F(FramePanes, ARefusedClickInTheTreeLeavesThePromptOfThePaneOnShow) {
    // Without the installed menu, the tree items' commands would not reach the frame.
    ASSERT_TRUE(Frame().InstallMenu()) << "the items' commands reach the frame";
    CNavigationTree& tree = Frame().Navigation().Tree();
    CMyTreeCtrl& control = tree.Control();
    CFakeRunControl run;
    Frame().SetRunControl(&run);
    CFakeDocumentation documentation;
    Frame().SetDocumentationPane(&documentation);
    // Finds the tree item of a command by searching the slot table, since the slot index is the
    // item index. It returns a null item when no slot matches.
    const auto itemOf = [&](UINT command) {
        const auto& table = CNavigationTree::Slots();
        for (std::size_t slot = 0; slot < table.size(); ++slot)
            if (static_cast<UINT>(table[slot].command) == command) return tree.Item(static_cast<int>(slot));
        return HTREEITEM{};
    };
    // The centre of the item's text rectangle: for example, left 10, right 90, top 20 and bottom
    // 36 give (50, 28).
    const auto pointAt = [&](UINT command) {
        CRect text;
        EXPECT_TRUE(control.GetItemRect(itemOf(command), &text, TRUE));
        return CPoint((text.left + text.right) / 2, (text.top + text.bottom) / 2);
    };
    // The expected prompt comes from the string whose id is the command plus the language offset.
    // PromptLine keeps only the status-line part of it.
    const auto prompt = [&](UINT command) {
        return statustext::PromptLine(
            plat::LoadStringOrEmpty(command + static_cast<UINT>(Frame().GetLanguageOffset())));
    };
    struct Case {
        const char* refusal;
        int language;
        UINT shown;    // the command of the pane on show
        UINT clicked;  // the command of the item clicked
        std::function<void()> refuse;
    };
    // The three cases refuse in three ways. In the first, ShowPane(133) re-shows the pane on show
    // right after Switch, so the click falls inside the guard. In the second, a run is going. In
    // the third, the documentation pane refuses to be left.
    const Case cases[] = {
        {"a switch a moment ago", 0, ID_MODE_SENSOR_CONNECTION, ID_MODE_MEASURE_ADJUST,
         [&] { Frame().ShowPane(133); }},
        {"a run", 1000, ID_MODE_SENSOR_INFORMATION, ID_MODE_MEASURE_DIAGRAM, [&] { run.running = true; }},
        {"the documentation pane", 2000, ID_MODE_DOCUMENTATION, ID_MODE_SENSOR_CONNECTION,
         [&] { documentation.accept = false; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusal);
        // The refusals of the previous case are lifted first, so that Switch itself is not
        // refused.
        run.running = false;
        documentation.accept = true;
        Frame().SetLanguage(c.language);
        Switch(static_cast<UINT>(PaneOfCommand(c.shown)));
        ASSERT_EQ(Frame().GetCurrentPaneId(), PaneOfCommand(c.shown));
        c.refuse();
        const CPoint item = pointAt(c.clicked);
        // The hover comes first so the status line shows the clicked item's prompt. After the
        // refused click it must go back to the prompt of the pane on show.
        control.SimulateMouseMove(item);
        ASSERT_EQ(Frame().StatusBar().GetPaneText(0), prompt(c.clicked))
            << "the prompt of the item pointed at";
        control.SimulateClick(item);
        EXPECT_EQ(Frame().GetCurrentPaneId(), PaneOfCommand(c.shown));
        EXPECT_EQ(control.GetSelectedItem(), itemOf(c.shown));
        EXPECT_EQ(Frame().StatusBar().GetPaneText(0), prompt(c.shown));
        // Still over the item clicked, the pointer leaves the line as it is.
        control.SimulateMouseMove(item + CPoint(1, 0));
        EXPECT_EQ(Frame().StatusBar().GetPaneText(0), prompt(c.shown));
        // The pointer moves off the tree and 50 ms pass, so the next case starts with no hover and
        // no guard.
        control.SimulateMouseMove(CPoint(-50, -50));
        clock.Advance(50);
    }
    // A click the frame takes leaves the prompt of the item clicked, which is the pane now on show.
    run.running = false;
    documentation.accept = true;
    // The accepted click moves the frame to 137, and the status line keeps the prompt of the item
    // clicked.
    const CPoint item = pointAt(ID_MODE_SENSOR_ADJUSTMENT);
    control.SimulateMouseMove(item);
    control.SimulateClick(item);
    EXPECT_EQ(Frame().GetCurrentPaneId(), 137);
    EXPECT_EQ(Frame().StatusBar().GetPaneText(0), prompt(ID_MODE_SENSOR_ADJUSTMENT));
    Frame().SetDocumentationPane(nullptr);
    Frame().SetRunControl(nullptr);
}

// While the pointer moves over the navigation tree, the prompt of the item under it stays: the
// hovers that the main window gets for such a move (it asks for them for its separators) are moves
// in the tree. A move elsewhere in the window brings back the state message.
TEST_F(FramePanes, TheTreesPromptStaysWhileThePointerMovesOverTheTree) {
    QMainWindow* main = Frame().GetWidget();
    CMyTreeCtrl& control = Frame().Navigation().Tree().Control();
    // Builds a HoverMove at a point in the main window's own coordinates and sends it
    // synchronously. The global point is derived with mapToGlobal.
    const auto hoverAt = [&](QPoint at) {
        QHoverEvent hover(QEvent::HoverMove, at, main->mapToGlobal(at), at);
        QApplication::sendEvent(main, &hover);
    };
    // A point inside the view, mapped into the main window's coordinates, which are the ones
    // hoverAt expects.
    const QPoint inView = Frame().View().GetWidget()->mapTo(main, QPoint(10, 10));
    Frame().SetStatusMessage(statustext::MSG_READY);
    const std::string state = Frame().StatusBar().GetPaneText(0);
    hoverAt(inView);
    clock.Advance(1000);  // a move counts again a second after the last one that counted

    constexpr int kMeasureDiagramItem = 12;
    CRect text;
    ASSERT_TRUE(control.GetItemRect(Frame().Navigation().Tree().Item(kMeasureDiagramItem), &text, TRUE));
    const CPoint item((text.left + text.right) / 2, (text.top + text.bottom) / 2);
    control.SimulateMouseMove(item);
    const std::string prompt = Frame().StatusBar().GetPaneText(0);
    ASSERT_NE(prompt, state);
    // The same spot on the tree, sent as a main-window hover, must leave the item's prompt in
    // place.
    hoverAt(control.GetWidget()->mapTo(main, QPoint(item.x, item.y)));
    EXPECT_EQ(Frame().StatusBar().GetPaneText(0), prompt);
    hoverAt(inView);
    EXPECT_EQ(Frame().StatusBar().GetPaneText(0), state);
}

// The first check state and the diagram check state are set to 1, so both bars belong on screen in
// the measuring mode. Switching to 202 hides both bars and disables their menu items. Switching
// back to 138 restores them. The minimum window size follows whichever pane is on show.
TEST_F(FramePanes, TheMeasuringModeOffersTheDiagramAndDigitalViewsOnlyWhileItsPaneShows) {
    Frame().GetTreeStates().checkState[0] = 1;
    Frame().GetTreeStates().checkState[ITEM_DIAGRAM] = 1;
    Switch(0);
    EXPECT_TRUE(Frame().Bar(CMainFrame::BAR_DIAGRAM).IsWindowVisible());
    Switch(202);
    EXPECT_FALSE(Frame().IsDigitalViewsAvailable());
    EXPECT_FALSE(Frame().Bar(CMainFrame::BAR_DIAGRAM).IsWindowVisible());
    EXPECT_FALSE(Frame().Bar(0).IsWindowVisible());
    // A snapshot of the menu state, taken while pane 202 is on show.
    const MenuState left = Frame().GetMenuState();
    EXPECT_FALSE(UpdateState(ID_VIEW_DIAGRAM, left).enabled);
    EXPECT_FALSE(UpdateState(ID_VIEW_DIGITAL_FIRST, left).enabled);

    Switch(138);
    EXPECT_TRUE(Frame().IsDigitalViewsAvailable());
    EXPECT_TRUE(Frame().Bar(CMainFrame::BAR_DIAGRAM).IsWindowVisible());
    EXPECT_TRUE(Frame().Bar(0).IsWindowVisible());
    EXPECT_TRUE(UpdateState(ID_VIEW_DIAGRAM, Frame().GetMenuState()).enabled);
    // The frame's minimum size is whatever MinTrackSize gives for the current pane and the work
    // area.
    EXPECT_EQ(plat::GetFrameMinimumSize(Frame()), CMainFrame::MinTrackSize(138, CFrameWnd::GetWorkArea()));
    Switch(133);
    EXPECT_EQ(plat::GetFrameMinimumSize(Frame()), CMainFrame::MinTrackSize(133, CFrameWnd::GetWorkArea()));
}

// Every mode command and tree click goes the same way, in each language.
TEST_F(FramePanes, ModeCommandsSwitchInEachLanguage) {
    // All seven mode commands, including 139, which lies outside the Ctrl+Tab cycle, go through
    // WM_COMMAND in languages 0, 1000 and 2000. After each one, 50 ms clear the guard for the next
    // command.
    ASSERT_TRUE(Frame().InstallMenu());
    const std::pair<UINT, int> commands[] = {{ID_MODE_SENSOR_CONNECTION, 133}, {ID_MODE_SENSOR_INFORMATION, 202},
                                             {ID_MODE_MEASURE_ADJUST, 135},    {ID_MODE_DOCUMENTATION, 136},
                                             {ID_MODE_SENSOR_ADJUSTMENT, 137}, {ID_MODE_MEASURE_DIAGRAM, 138},
                                             {ID_MODE_DIAGNOSTIC, 139}};
    for (int language : {0, 1000, 2000}) {
        Frame().ChangeLanguage(language);
        for (const auto& [command, paneId] : commands) {
            SCOPED_TRACE(testing::Message() << language << " " << command);
            Send(WM_COMMAND, command);
            clock.Advance(50);
            EXPECT_EQ(Frame().GetCurrentPaneId(), paneId);
            EXPECT_TRUE(PaneShown(paneId));
            EXPECT_EQ(Frame().IsDigitalViewsAvailable(), paneId == 138);
            EXPECT_TRUE(UpdateState(command, Frame().GetMenuState()).checked);
        }
    }
}

// The first frame is destroyed before the stored value 55 is written, and a fresh fixture loads
// with it. Because 55 is no pane, the frame starts on 131, and the view's first pane is visible
// within the view.
TEST_F(FramePanes, AStoredValueThatIsNoPaneShowsTheStartPage) {
    f.frame.reset();
    plat::AppProfile().WriteInt("AllViewState\\Configs", "ActivDisplayMenu", 55);
    apptest::FrameFixture again;
    ASSERT_TRUE(again.Load());
    ASSERT_TRUE(again.WaitSetUp());
    EXPECT_EQ(again.frame->GetCurrentPaneId(), 131);
    EXPECT_TRUE(again.frame->View().GetPane(0)->GetWidget()->isVisibleTo(again.frame->View().GetWidget()));
}

// The shortcuts, as the keyboard gives them to a control in a pane, in each language.
TEST_F(FramePanes, ShortcutsWorkFromAControlInAPane) {
    Switch(133);
    auto* edit = new QLineEdit(PaneWidget(133));
    Frame().GetTreeStates();
    // The cases expect Ctrl+D and Ctrl+M to reach the storage saves while the values are marked as
    // recorded.
    Frame().Navigation().SetValuesRecorded(true);
    struct Case {
        UINT key;
        bool ctrl, shift;
        bool consumed;
        int paneAfter;
        std::vector<std::string> calls;
    };
    // Tracing the Tab cases from 133: Ctrl+Tab gives 202, Ctrl+Shift+Tab gives 133, a second
    // Ctrl+Shift+Tab gives 138, and Ctrl+Tab wraps back to 133, so every language starts on 133.
    // Ctrl+S, Ctrl+L and Esc are consumed without any service call. Ctrl+Q and a plain A are not
    // consumed.
    const Case cases[] = {
        {VK_TAB, true, false, true, 202, {}},       {VK_TAB, true, true, true, 133, {}},
        {VK_TAB, true, true, true, 138, {}},        {VK_TAB, true, false, true, 133, {}},
        {'P', true, false, true, 133, {"Print"}},   {'D', true, false, true, 133, {"SaveDiagram"}},
        {'M', true, false, true, 133, {"SaveValues"}}, {'S', true, false, true, 133, {}},
        {'L', true, false, true, 133, {}},          {VK_ESCAPE, false, false, true, 133, {}},
        {'Q', true, false, false, 133, {}},         {'A', false, false, false, 133, {}},
    };
    for (int language : {0, 1000, 2000}) {
        Frame().ChangeLanguage(language);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << language << " key " << c.key << " ctrl " << c.ctrl << " shift "
                                            << c.shift);
            services.calls.clear();
            plat::InputMessage message{WM_KEYDOWN, c.key, c.ctrl, c.shift, edit};
            // Tab and P go through the real key input. The other keys go straight to
            // HandleShortcut, where the consumed result is checked too.
            if (c.key == VK_TAB || c.key == 'P') {
                // Through the real key input.
                plat::SendKey(edit, WM_KEYDOWN, c.key, c.ctrl, c.shift);
            } else {
                EXPECT_EQ(Frame().HandleShortcut(message), c.consumed);
            }
            // Gives the guard its 50 ms after each key, so the next Tab case is not refused.
            clock.Advance(50);
            EXPECT_EQ(Frame().GetCurrentPaneId(), c.paneAfter);
            EXPECT_EQ(services.calls, c.calls);
        }
    }
    // A plain letter reaches the edit; F5 released on the connection pane updates its ports.
    plat::SendKey(edit, WM_KEYDOWN, 'A', false, false);
    EXPECT_EQ(edit->text().toStdString(), "a");
    f.pages.calls.clear();
    // VK_F1 + 4 is F5, since the function-key codes run in sequence. Its key-up on pane 133
    // updates the ports, while on pane 135 it is not consumed.
    plat::SendKey(edit, WM_KEYUP, VK_F1 + 4, false, false);
    EXPECT_EQ(f.pages.calls, std::vector<std::string>{"UpdatePorts"});
    Switch(135);
    EXPECT_FALSE(Frame().HandleShortcut({WM_KEYUP, VK_F1 + 4, false, false, edit}));
}

// A floating bar is still the frame's; a window of its own over the frame keeps its keys.
TEST_F(FramePanes, ShortcutsReachTheFrameFromAFloatingBarButNotFromAPopup) {
    // The floated view bar stays the frame's, so Ctrl+Tab inside it moves 133 to 202. A Qt::Popup
    // keeps the key, so the pane stays 202. Deleting the popup also deletes its child edit.
    Switch(133);
    CDockingBarCF& viewBar = Frame().Bar(0);
    viewBar.GetPane()->ToggleDocking();
    ASSERT_TRUE(viewBar.GetPane()->IsFloating());
    auto* inBar = new QLineEdit(viewBar.GetWidget());
    plat::SendKey(inBar, WM_KEYDOWN, VK_TAB, true, false);
    clock.Advance(50);
    EXPECT_EQ(Frame().GetCurrentPaneId(), 202);

    auto* popup = new QWidget(Frame().GetWidget(), Qt::Popup);
    auto* inPopup = new QLineEdit(popup);
    plat::SendKey(inPopup, WM_KEYDOWN, VK_TAB, true, false);
    clock.Advance(50);
    EXPECT_EQ(Frame().GetCurrentPaneId(), 202);
    delete popup;
}

// The two Ctrl+Shift+L presses show one box each, first on and then off, so the log ends up off.
// Ctrl+R asks first, and the cancel answer keeps the frame.
TEST_F(FramePanes, CtrlShiftLTogglesTheLogAndCtrlRAsksBeforeAReset) {
    ASSERT_FALSE(Frame().IsSensorLogOn());
    QWidget* target = PaneWidget(138);
    plat::SendKey(target, WM_KEYDOWN, 'L', true, true);
    plat::SendKey(target, WM_KEYDOWN, 'L', true, true);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Log active", "Log inactive"})) << "handled once per key";
    EXPECT_FALSE(Frame().IsSensorLogOn());
    // The answer is scripted before the key, so it is ready when the question shows.
    testsupport::ScriptedDialogs().Answer(IDCANCEL);
    plat::SendKey(target, WM_KEYDOWN, 'R', true, false);
    EXPECT_EQ(Boxes().size(), 3u) << "the reset question";
    EXPECT_TRUE(Frame().IsFrameCreated()) << "cancelled";
}

TEST_F(FramePanes, CtrlCAndCtrlXCopyTheSelectionAndLeaveTheText) {
    // In "Drehmoment 12,5 N·m", index 11 with length 4 is "12,5", and index 16 with length 3 is
    // "N·m". The middle dot counts as one UTF-16 unit. Ctrl+X only copies.
    auto* edit = new QLineEdit(QString::fromUtf8("Drehmoment 12,5 N·m"), PaneWidget(138));
    plat::SetClipboardText("before");
    edit->setSelection(11, 4);
    plat::SendKey(edit, WM_KEYDOWN, 'X', true, false);
    EXPECT_EQ(plat::GetClipboardText(), "12,5");
    EXPECT_EQ(edit->text().toStdString(), "Drehmoment 12,5 N·m") << "nothing is cut";
    edit->setSelection(16, 3);
    plat::SendKey(edit, WM_KEYDOWN, 'C', true, false);
    EXPECT_EQ(plat::GetClipboardText(), "N·m");
    plat::SetClipboardText("before");
    edit->deselect();
    plat::SendKey(edit, WM_KEYDOWN, 'C', true, false);
    EXPECT_EQ(plat::GetClipboardText(), "before") << "an empty selection leaves the clipboard";
    // The pane widget holds no text, so Ctrl+C there leaves the clipboard as it was.
    plat::SendKey(PaneWidget(138), WM_KEYDOWN, 'C', true, false);
    EXPECT_EQ(plat::GetClipboardText(), "before") << "a window without text";
}

TEST_F(FramePanes, TheMenuItemUnderThePointerShowsItsPromptUntilTheMenuCloses) {
    ASSERT_TRUE(Frame().InstallMenu());
    Frame().ChangeLanguage(0);
    Frame().SetStatusText(std::string("Sensor bereit"));
    // WM_MENUSELECT carries the item id in the low word and the menu handle in lParam. The flags
    // 0xFFFF with a null menu mean the menu has closed, which brings back the earlier status text.
    Send(WM_MENUSELECT, MAKEWPARAM(static_cast<WORD>(ID_VIEW_NAVIGATION_BAR), 0),
         reinterpret_cast<LPARAM>(Frame().MainMenu()->Menu().GetSafeHmenu()));
    EXPECT_EQ(Frame().StatusBar().GetPaneText(0), "Navigierleiste ein-/ausblenden.");
    Send(WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    EXPECT_EQ(Frame().StatusBar().GetPaneText(0), "Sensor bereit");

    // The menu itself reports the item under the pointer.
    CMenu* file = Frame().MainMenu()->Menu().GetSubMenu(0);
    // Highlighting an item in the File popup reports it without a WM_MENUSELECT sent by the test.
    // Switching to 2000 gives the French prompt.
    ASSERT_TRUE(plat::HiliteMenuPopupItem(file->GetSafeHmenu(), 2));
    EXPECT_EQ(Frame().StatusBar().GetPaneText(0), "Ausdruck des Diagramms der letzten Messung.");
    Frame().ChangeLanguage(2000);
    ASSERT_TRUE(plat::HiliteMenuPopupItem(file->GetSafeHmenu(), 4));
    EXPECT_EQ(Frame().StatusBar().GetPaneText(0), "Quitte l'application.");
}

// A prompt holds the status line's text and, after a line feed, the short tip of a tool button: the
// status line shows only its first part. The IO/NIO view has no prompt at all.
TEST_F(FramePanes, TheStatusLineShowsAPromptWithoutItsTip) {
    ASSERT_TRUE(Frame().InstallMenu());
    // Each case pairs a language and a command with the status-line part that is expected. An
    // empty line means the command has no prompt, so the status line shows nothing.
    const struct {
        int language;
        UINT command;
        const char* line;
    } cases[] = {
        {1000, ID_FILE_SAVE_VALUES, "Stores the measurement in a .csv file."},
        {1000, ID_MODE_MEASURE_DIAGRAM,
         "Measureing mode: represents the measurement diagram and the keys (Start, Stop, activate "
         "Trigger) as well as the status display."},
        {1000, ID_VIEW_DIGITAL_FIRST + 1, "Show/Hide channel B display."},
        {0, ID_VIEW_STATUS_BAR, "Statusleiste ein-/ausblenden."},
        {2000, ID_VIEW_DIAGRAM, "Afficher/masquer l'affichage du diagramme."},
        {1000, ID_VIEW_DIGITAL_LIGHT, ""},
        {0, ID_VIEW_DIGITAL_LIGHT, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.language << " " << c.command);
        Frame().ChangeLanguage(c.language);
        Frame().SetStatusText(std::string("idle"));
        Send(WM_MENUSELECT, MAKEWPARAM(static_cast<WORD>(c.command), 0),
             reinterpret_cast<LPARAM>(Frame().MainMenu()->Menu().GetSafeHmenu()));
        EXPECT_EQ(Frame().StatusBar().GetPaneText(0), c.line);
        Send(WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
        EXPECT_EQ(Frame().StatusBar().GetPaneText(0), "idle");
    }
    // The tree's own prompt, with nothing under the pointer.
    Frame().ChangeLanguage(1000);
    // WM_SETMESSAGESTRING with PROMPT_TREE shows the tree's general prompt in the current
    // language.
    Send(WM_SETMESSAGESTRING, frameid::PROMPT_TREE, 0);
    EXPECT_EQ(Frame().StatusBar().GetPaneText(0),
              "The navigation bar provides the same functions as the menu bar.");
}

// The first close during a run only stops the run and records the request. running is still true
// at the second close, and it is that recorded request that lets the second close through, after
// aborting the ticker and freeing the record.
TEST_F(FramePanes, TheCloseWaitsForTheEndOfARun) {
    CFakeRunControl run;
    Frame().SetRunControl(&run);
    run.running = true;
    Send(WM_CLOSE);
    EXPECT_TRUE(Frame().IsFrameCreated());
    EXPECT_EQ(run.calls, std::vector<std::string>{"Stop"});
    EXPECT_TRUE(Frame().GetCloseRequests().duringStreamedRun);
    // The end of the run asks again, and the program closes.
    Send(WM_CLOSE);
    EXPECT_FALSE(Frame().IsFrameCreated());
    EXPECT_EQ(run.calls, (std::vector<std::string>{"Stop", "AbortTicker", "FreeRecord"}));
}

// A trigger wait combined with a sensor restart after init refuses the first close without
// recording it. The second request is recorded and closes the frame.
TEST_F(FramePanes, AClosedIsRefusedOnceWhileASensorStartsAndNeverLost) {
    CFakeRunControl run;
    run.triggerWaiting = true;
    Frame().SetRunControl(&run);
    In(Frame()).m_iZMCOMConfgFlow = ZM_RESTART_SENSOR_AFTER_INIT;
    Send(WM_CLOSE);
    EXPECT_TRUE(Frame().IsFrameCreated()) << "a sensor being restarted";
    EXPECT_FALSE(Frame().GetCloseRequests().whileTriggerWaits);
    Send(WM_CLOSE);
    EXPECT_TRUE(Frame().GetCloseRequests().whileTriggerWaits);
    EXPECT_FALSE(Frame().IsFrameCreated()) << "the second request closes";
}

TEST_F(FramePanes, AnIdleCloseClosesAtOnce) {
    Send(WM_CLOSE);
    EXPECT_FALSE(Frame().IsFrameCreated());
}

// Ctrl+E is File > Exit, and takes the same road as any close.
TEST_F(FramePanes, CtrlEExitsThroughTheClose) {
    // The test pumps events until the fake records the stop, so the close need not have run when
    // SendKey returns. Once the run is over, a second Ctrl+E closes the frame.
    CFakeRunControl run;
    run.running = true;
    Frame().SetRunControl(&run);
    plat::SendKey(PaneWidget(138), WM_KEYDOWN, 'E', true, false);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !run.calls.empty(); }));
    EXPECT_EQ(run.calls, std::vector<std::string>{"Stop"});
    run.running = false;
    plat::SendKey(PaneWidget(138), WM_KEYDOWN, 'E', true, false);
    EXPECT_TRUE(testsupport::PumpUntil([&] { return !Frame().IsFrameCreated(); }));
}

TEST(FrameWindowRules, MinimumTrackingSize) {
    struct Case {
        int paneId;
        CRect work;
        CSize expected;
    };
    // The width is 800, capped at the work width. The height depends on the pane, 705 for 133 and
    // 735 for 138, capped at the work height: a 640×480 area gives 640×480, and a 1920×720 area
    // gives 800×720.
    const Case cases[] = {{133, {0, 0, 1024, 768}, {800, 705}},
                          {138, {0, 0, 1024, 768}, {800, 735}},
                          {133, {0, 0, 640, 480}, {640, 480}},
                          {138, {0, 0, 1920, 720}, {800, 720}}};
    for (const Case& c : cases) EXPECT_EQ(CMainFrame::MinTrackSize(c.paneId, c.work), c.expected) << c.paneId;
}

TEST(FrameWindowRules, AMovedWindowStaysOnTheMonitors) {
    const CRect primary{0, 0, 1920, 1080};
    const CRect right{1920, 0, 3200, 1024};
    struct Case {
        const char* what;
        CRect window;
        CRect second;
        CRect expected;
    };
    // The window is shifted back, not resized. At -30 it moves right by 30. A window out at the
    // top by 20 and past 1920 by 80 moves by (-80, +20). Across two monitors it stays, yet below
    // the right monitor's 1024 it moves up by 76. Past 3200 on the second monitor it moves left by
    // 100.
    const Case cases[] = {
        {"30 px out on the left", {-30, 100, 970, 800}, {}, {0, 100, 1000, 800}},
        {"out at the top and right", {1000, -20, 2000, 680}, {}, {920, 0, 1920, 700}},
        {"across two monitors", {1500, 100, 2500, 800}, right, {1500, 100, 2500, 800}},
        {"across, below the lower one", {1500, 500, 2500, 1100}, right, {1500, 424, 2500, 1024}},
        {"on the second only", {2500, 100, 3300, 800}, right, {2400, 100, 3200, 800}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CMainFrame::ClampMovedWindow(c.window, primary, c.second), c.expected) << c.what;
}

}  // namespace

namespace {

// When the search has found the sensor and the window shows: a first start (or another program
// version) opens the measurement settings; a known version keeps the pane of the last session.
TEST(FrameStartPane, AFirstStartOpensTheMeasurementSettings) {
    // Each pass removes the version key, so the first pass is a first start. The known pass stores
    // a version and pane 202. Clock and fixture are local to each pass, and the window is
    // destroyed at the end of it.
    for (bool known : {false, true}) {
        SCOPED_TRACE(known);
        plat::AppProfile().DeleteKey("DespiteReset");
        if (known) {
            plat::AppProfile().WriteString("DespiteReset", "ApplicationVersion", "1.06");
            plat::AppProfile().WriteInt("AllViewState\\Configs", "ActivDisplayMenu", 202);
        }
        plat::CManualClockScope clock;
        apptest::FrameFixture f;
        ASSERT_TRUE(f.Load());
        ASSERT_TRUE(f.WaitSetUp());
        clock.Advance(50);
        // The start pane is chosen here, after 50 ms have cleared the guard. It is 135 on a first
        // start and the stored 202 otherwise.
        f.frame->RestoreWindowAndBarState();
        EXPECT_EQ(f.frame->GetCurrentPaneId(), known ? 202 : 135);
        f.frame->DestroyWindow();
    }
}

}  // namespace
