// The start-up search dialog: the bar's quarter-circle position and its limits, the progress model
// for one and several ports, the progress mirrored into the port list's state column, and the
// buttons and options driven through the dialog's own controls.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <tuple>

#include "platform/DialogService.h"
#include "platform/gdi/ImageDC.h"
#include "platform/wnd/WindowGrab.h"
#include "sensorlink/ComPort.h"
#include "sensorlink/LinkTimers.h"
#include "setup/DlgSensorConnection.h"
#include "setup/DlgStartUp.h"
#include "tests/sensorlink/ComPortProbe.h"
#include "tests/setup/SetupTestFrame.h"
#include "tests/support/TestSupport.h"

namespace {

using testsupport::PumpUntil;

// Up to 50 the bar follows the percent. Beyond that, the shown value rises to 100 at 100 and falls
// back symmetrically, so 51 and 149 both show 59, and 103 shows 99.
TEST(StartUpProgress, BarPositionOnTheQuarterCircle) {
    for (const auto& [percent, shown] : std::vector<std::pair<long long, int>>{
             {0, 0}, {49, 49}, {50, 50}, {51, 59}, {100, 100}, {103, 99}, {129, 90}, {149, 59}}) {
        EXPECT_EQ(CDlgStartUp::BarPosition(percent, 100), shown) << percent;
    }
    // Beyond the circle the bar stays inside its range.
    for (long long percent : {150LL, 151LL, 187LL, 1000LL, 1LL << 40}) {
        const int shown = CDlgStartUp::BarPosition(percent, 100);
        EXPECT_GE(shown, 0) << percent;
        EXPECT_LE(shown, 100) << percent;
    }
}

// Cell percent grows with the port's steps and caps at 100, and a later row starts a little
// higher: 15 steps give 59 in row 0 but 65 in row 4. At 29 steps, or in row 100, it is 100.
TEST(StartUpProgress, ListCellOfAPort) {
    for (const auto& [steps, row, cell] :
         {std::tuple{0, 0, 0}, std::tuple{14, 0, 48}, std::tuple{15, 0, 59}, std::tuple{15, 4, 65},
          std::tuple{16, 0, 71}, std::tuple{16, 4, 77}, std::tuple{29, 0, 100}, std::tuple{29, 9, 100},
          std::tuple{40, 0, 100}, std::tuple{16, 100, 100}}) {
        EXPECT_EQ(CDlgStartUp::CellPercent(steps, row, 100), cell) << steps << " steps in row " << row;
    }
}

class StartUp : public testing::Test {
protected:
    void SetUp() override {
        // Empty names clear the port table, so the list shows only the rows FillRows adds.
        for (PORTENTRY& entry : In(link).m_aPortEntry) entry.strName.clear();
        frame.page = &page;
        ASSERT_TRUE(page.CreatePage(nullptr, CRect(0, 0, 800, 400)));
        ASSERT_TRUE(dialog.CreateDlg());
    }
    // Names the first n entries COM1, COM2, … in the to-check state and rebuilds the page list, so
    // row i is port entry i.
    void FillRows(int n) {
        for (int i = 0; i < n; ++i) {
            In(link).m_aPortEntry[static_cast<std::size_t>(i)].strName =
                "COM" + std::to_string(i + 1) + "   Port";
            In(link).m_aPortEntry[static_cast<std::size_t>(i)].nState = PORT_STATE_TO_CHECK;
        }
        page.FillPortList(1);
    }
    // Column 6 is the state column the dialog mirrors progress into.
    const EditListCell& StateCell(int row) { return *page.List().GetCell(row, 6); }
    // Clicks the real widget and processes events so the dialog's handler has run before the test
    // continues.
    void Click(CButton& button) {
        static_cast<QAbstractButton*>(button.GetWidget())->click();
        QApplication::processEvents();
    }
    bool Logged(const std::string& entry) const {
        return std::find(frame.log.begin(), frame.log.end(), entry) != frame.log.end();
    }

    // Declared in build order: frame takes link, page and dialog take frame.
    CComPort link;
    CSetupTestFrame frame{link};
    CDlgSensorConnection page{frame};
    CDlgStartUp dialog{frame};
};

TEST_F(StartUp, OnePortRunsPastTheEndAndTheBarRecedes) {
    dialog.InitProgress(1);
    EXPECT_TRUE(dialog.IsBarShown());
    EXPECT_EQ(dialog.ProgressBar().GetPos(), 0);
    dialog.BeginPort(0);
    // A port's percent is (count − index) / count × 100: one port with index 0 gives 100, and each
    // step then adds 3.
    EXPECT_EQ(dialog.GetOverallPercent(), 100);
    EXPECT_EQ(dialog.ProgressBar().GetPos(), 100);
    dialog.StepProgress(0);
    EXPECT_EQ(dialog.GetOverallPercent(), 103);
    EXPECT_EQ(dialog.ProgressBar().GetPos(), 99);
    // All the steps of the port read: the stored percent goes past 150 and the bar stays in range.
    for (int i = 1; i < 29; ++i) dialog.StepProgress(0);
    EXPECT_EQ(dialog.GetOverallPercent(), 100 + 29 * 3);
    EXPECT_GE(dialog.ProgressBar().GetPos(), 0);
    EXPECT_LE(dialog.ProgressBar().GetPos(), 100);
}

TEST_F(StartUp, SeveralPorts) {
    // Four ports: a step is below 1 % and leaves the bar where the port put it.
    dialog.InitProgress(4);
    dialog.BeginPort(3);
    // (4 − 3) / 4 gives 25; with four ports a mode-0 step is worth less than 1 and is dropped, but
    // it is still counted as a step.
    EXPECT_EQ(dialog.GetOverallPercent(), 25);
    dialog.StepProgress(0);
    dialog.StepProgress(0);
    EXPECT_EQ(dialog.GetOverallPercent(), 25);
    EXPECT_EQ(dialog.GetPortSteps(), 2);
    dialog.StepProgress(1);
    // Mode 1 moves on by a whole port's share, 25 of four ports.
    EXPECT_EQ(dialog.GetOverallPercent(), 50);
    dialog.StepProgress(7);
    EXPECT_EQ(dialog.GetOverallPercent(), 50) << "an unknown mode adds nothing";
    dialog.BeginPort(0);
    EXPECT_EQ(dialog.ProgressBar().GetPos(), 100);
    // Starting a port resets its step count and sets the bar to that port's share.
    EXPECT_EQ(dialog.GetPortSteps(), 0);

    // Three ports: each step adds 1.
    dialog.InitProgress(3);
    dialog.BeginPort(2);
    // (3 − 2) / 3 truncates to 33; with three ports a step is worth exactly 1.
    EXPECT_EQ(dialog.GetOverallPercent(), 33);
    dialog.StepProgress(0);
    EXPECT_EQ(dialog.GetOverallPercent(), 34);
}

TEST_F(StartUp, ProgressMirroredIntoThePortList) {
    FillRows(5);
    // Mirroring off: the list is left alone, also by the end.
    dialog.InitProgress(5);
    dialog.BeginPort(4);
    dialog.StepProgress(0);
    EXPECT_FALSE(StateCell(4).progressShown);
    dialog.EndProgress();
    // Without mirroring, even EndProgress leaves the to-check state text in the row.
    EXPECT_EQ(page.List().GetItemText(4, 6), "check interface");

    dialog.EnableListProgress(true);
    dialog.InitProgress(5);
    dialog.BeginPort(4);
    EXPECT_EQ(dialog.GetCurrentRow(), 4);
    EXPECT_TRUE(StateCell(4).progressShown);
    // This plus one step makes 16 steps, which CellPercent turns into 77 in row 4.
    dialog.SetPortStepHalf();
    dialog.StepProgress(0);
    EXPECT_EQ(StateCell(4).progressPercent, 77) << "16 steps in row 4";
    dialog.BeginPort(3);
    // Moving to the next port fills the previous row's cell to 100.
    EXPECT_EQ(StateCell(4).progressPercent, 100) << "the port before is complete";
    EXPECT_TRUE(StateCell(3).progressShown);
    for (int i = 0; i < 15; ++i) dialog.StepProgress(0);
    EXPECT_EQ(StateCell(3).progressPercent, 64) << "15 steps in row 3";

    dialog.EndProgress();
    EXPECT_FALSE(dialog.IsBarShown());
    EXPECT_FALSE(dialog.IsListProgressEnabled());
    // EndProgress hides the bar, turns mirroring off and hides every row's progress.
    for (int row = 0; row < 5; ++row) EXPECT_FALSE(StateCell(row).progressShown) << row;

    // Rows the list does not have are passed over.
    dialog.EnableListProgress(true);
    // Eight ports on a five-row list: rows 7 and 6 do not exist, and mirroring must neither fail
    // nor add rows.
    dialog.InitProgress(8);
    dialog.BeginPort(7);
    dialog.StepProgress(0);
    dialog.BeginPort(6);
    dialog.EndProgress();
    EXPECT_EQ(page.List().GetItemCount(), 5);
}

TEST_F(StartUp, ShowingStartsTheSearchAndNoSensorOffersSearchAgainAndInfo) {
    frame.log.clear();
    dialog.Show(true);
    // Showing makes exactly one frame request, the timer entry listed.
    EXPECT_EQ(frame.log, std::vector<std::string>{"set 31 200"});
    EXPECT_EQ(dialog.MessageLine().GetWindowText(), "Searching for supported sensor...");
    EXPECT_EQ(dialog.ExitButton().GetWindowText(), "Exit");
    EXPECT_TRUE(dialog.ExitButton().IsWindowVisible());
    EXPECT_FALSE(dialog.SearchAgainButton().IsWindowVisible());
    EXPECT_FALSE(dialog.InfoButton().IsWindowVisible());
    EXPECT_FALSE(dialog.ProgressBar().IsWindowVisible());
    EXPECT_TRUE(dialog.UsbLabel().IsWindowVisible());
    EXPECT_FALSE(dialog.UsbLabelWrap().IsWindowVisible());
    // The all-ports option starts checked.
    EXPECT_EQ(dialog.AllPortsBox().GetCheck(), BST_CHECKED);

    dialog.InitProgress(2);
    EXPECT_TRUE(dialog.ProgressBar().IsWindowVisible());
    dialog.ShowNoSensorFound();
    EXPECT_FALSE(dialog.ProgressBar().IsWindowVisible());
    EXPECT_EQ(dialog.MessageLine().GetWindowText(),
              "Could not find a supported sensor.\nPlease connect a supported sensor and search again.");
    EXPECT_EQ(dialog.SearchAgainButton().GetWindowText(), "Search again");
    EXPECT_TRUE(dialog.SearchAgainButton().IsWindowVisible());
    EXPECT_TRUE(dialog.InfoButton().IsWindowVisible());

    testsupport::ScriptedDialogs().Clear();
    Click(dialog.InfoButton());
    // Pumps until the scripted service has recorded a box, since the click's handler runs through
    // the event loop.
    ASSERT_TRUE(PumpUntil([] { return !testsupport::ScriptedDialogs().ShownBoxes().empty(); }));
    const auto& box = testsupport::ScriptedDialogs().ShownBoxes().front();
    EXPECT_EQ(box.type & MB_ICONMASK, MB_ICONINFORMATION);
    // The text starts with the title line, then a blank line and the device list, and ends with a
    // period.
    EXPECT_EQ(box.text.rfind("TRQ-K (Version 1.06)\n", 0), 0u) << box.text;
    EXPECT_NE(box.text.find("\n\nSupported devices:"), std::string::npos) << box.text;
    EXPECT_EQ(box.text.back(), '.');

    Click(dialog.ExitButton());
    // Exit does not close the dialog; it only asks the frame, which logs "close".
    ASSERT_TRUE(PumpUntil([&] { return Logged("close"); }));

    // Hiding ends the progress.
    dialog.InitProgress(1);
    // Hiding with a progress running ends it and hides the bar.
    dialog.Show(false);
    EXPECT_FALSE(dialog.IsBarShown());
}

TEST_F(StartUp, FrenchShowsTheWrappingLabel) {
    CComPort other;
    CSetupTestFrame french(other);
    french.offset = 2000;
    CDlgStartUp dlg(french);
    // Offset 2000 selects the French texts, with the wrapping USB label instead of the single-line
    // one.
    ASSERT_TRUE(dlg.CreateDlg());
    dlg.Show(true);
    EXPECT_EQ(dlg.GetLanguageOffset(), 2000);
    EXPECT_FALSE(dlg.UsbLabel().IsWindowVisible());
    EXPECT_TRUE(dlg.UsbLabelWrap().IsWindowVisible());
    EXPECT_EQ(dlg.UsbLabelWrap().GetWindowText(), "USB uniquement");
    EXPECT_EQ(dlg.ExitButton().GetWindowText(), "Quitter");
}

TEST_F(StartUp, UsbOnlyRestartsOnlyTheSearch) {
    EXPECT_FALSE(dialog.IsUsbOnly());
    dialog.Show(true);
    // No search running: only the flag changes.
    frame.log.clear();
    Click(dialog.UsbOnlyBox());
    ASSERT_TRUE(PumpUntil([&] { return dialog.IsUsbOnly(); }));
    // With no search running, toggling the option changes the flag without any frame request.
    EXPECT_TRUE(frame.log.empty());

    // A search running: its timers are killed and it starts again; nothing else is touched.
    dialog.InitProgress(3);
    Click(dialog.UsbOnlyBox());
    ASSERT_TRUE(PumpUntil([&] { return !dialog.IsUsbOnly(); }));
    std::vector<std::string> killed;
    for (const auto& entry : frame.log)
        if (entry.rfind("kill ", 0) == 0) killed.push_back(entry.substr(5));
    // A running search kills exactly these frame timers, in this order, then re-arms the start
    // timer as the last request; the other ids checked below stay untouched.
    EXPECT_EQ(killed, (std::vector<std::string>{"8", "13", "23", "24", "26", "30", "31"}));
    EXPECT_EQ(frame.log.back(), "set 31 200");
    for (int other : {0, 15, 35, 46, 47, 250}) EXPECT_FALSE(Logged("kill " + std::to_string(other))) << other;
}

TEST_F(StartUp, TheSettingIsReadAndEscapeAndTheCloseBoxBehave) {
    CComPort other;
    CSetupTestFrame withSetting(other);
    // A stored value of 2 under this key turns USB-only on when the dialog is created.
    withSetting.profile["Settings/SearchForOnlyUSBPorts"] = 2;
    CDlgStartUp dlg(withSetting);
    ASSERT_TRUE(dlg.CreateDlg());
    EXPECT_TRUE(dlg.IsUsbOnly());
    EXPECT_EQ(dlg.UsbOnlyBox().GetCheck(), BST_CHECKED);
    // Creation registers the dialog with the frame before anything else is logged.
    EXPECT_EQ(withSetting.log.front(), "register 456 1260");
    EXPECT_EQ(dlg.GetWindowText(), "TRQ-K");

    dlg.Show(true);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(dlg.GetWidget(), &escape);
    QApplication::processEvents();
    // Escape does not close the dialog.
    EXPECT_TRUE(dlg.IsWindowVisible());

    // The close box asks the main window to close; the dialog does not close itself.
    withSetting.log.clear();
    QCloseEvent close;
    close.setAccepted(true);
    QApplication::sendEvent(dlg.GetWidget(), &close);
    dlg.SendMessage(WM_CLOSE);
    // Both the close event and WM_CLOSE lead to a single "close" request, and the dialog stays for
    // the main window to close.
    EXPECT_EQ(withSetting.log, std::vector<std::string>{"close"});
}

}  // namespace
