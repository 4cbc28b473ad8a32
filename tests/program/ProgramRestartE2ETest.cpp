// The whole program across a close and a second start (window place, bars, language and the
// start-up search's USB-only choice kept), and a sensor unplugged and plugged in again while the
// program runs: the port search finds it under its new port and the displays follow its readings
// again.
#include <QAbstractButton>
#include <set>

#include "app/MenuCommands.h"
#include "platform/Profile.h"
#include "platform/SystemQueries.h"
#include "setup/DlgStartUp.h"
#include "tests/program/ProgramFixture.h"
#include "tests/sensorlink/ComPortProbe.h"

namespace {

using programtest::kLongWaitMs;
using testsupport::PumpUntil;

const std::vector<plat::MonitorInfo> kMonitor{{CRect(0, 0, 1920, 1080), CRect(0, 0, 1920, 1040), true}};

class ProgramRestartE2E : public testing::Test {
protected:
    void SetUp() override {
        plat::SetMonitorsForTest(kMonitor);
        sim.AddSensor(*sensorsim::MakeProfile("pair"), {.baud = 115200});
        ASSERT_TRUE(sim.Start());
    }
    void TearDown() override { plat::SetMonitorsForTest(std::nullopt); }

    sensorsim::CSensorSim sim;
};

TEST_F(ProgramRestartE2E, ASecondStartKeepsWhatTheUserSet) {
    const CRect place(150, 100, 1350, 900);
    {
        programtest::ProgramRun program;
        ASSERT_TRUE(program.Start());
        CMainFrame& frame = program.Frame();
        // The user limits the search to the maker's USB interfaces while it runs; the search starts
        // again and still finds the sensor on its USB interface port.
        ASSERT_TRUE(
            PumpUntil([&] { return program.StartUpDialog() && program.StartUpDialog()->IsWindowVisible(); },
                      kLongWaitMs));
        CDlgStartUp* dialog = program.StartUpDialog();
        static_cast<QAbstractButton*>(dialog->UsbOnlyBox().GetWidget())->click();
        ASSERT_TRUE(PumpUntil([&] { return dialog->IsUsbOnly(); }));
        ASSERT_TRUE(PumpUntil([&] { return program.Connected(); }, kLongWaitMs)) << program.Describe();

        frame.SetPlacedWindowRect(place);
        // The navigation bar is hidden.
        ASSERT_TRUE(frame.Bar(CMainFrame::BAR_NAVIGATION).IsWindowVisible());
        frame.ToggleViewOfBar(CMainFrame::BAR_NAVIGATION);
        ASSERT_FALSE(frame.Bar(CMainFrame::BAR_NAVIGATION).IsWindowVisible());
        frame.SendMessage(WM_COMMAND, menucmd::ID_LANGUAGE_FRENCH, 0);
        ASSERT_EQ(frame.GetLanguageOffset(), 2000);
        // Closed as its window is closed.
        frame.SendMessage(WM_CLOSE, 0, 0);
        program.Exit();
    }
    plat::ResetAppProfile();  // what is on disk counts
    EXPECT_EQ(plat::AppProfile().GetInt("Settings", "SearchForOnlyUSBPorts", -1), 1);
    ASSERT_FALSE(sim.Port(0).OpenedByProgram()) << "the port was let go at the close";

    programtest::ProgramRun program;
    ASSERT_TRUE(program.Start());
    CMainFrame& frame = program.Frame();
    ASSERT_TRUE(PumpUntil([&] { return program.StartUpDialog() != nullptr; }, kLongWaitMs));
    CDlgStartUp* dialog = program.StartUpDialog();
    EXPECT_TRUE(dialog->IsUsbOnly());
    EXPECT_EQ(dialog->UsbOnlyBox().GetCheck(), BST_CHECKED);
    ASSERT_TRUE(PumpUntil([&] { return program.Connected(); }, kLongWaitMs)) << program.Describe();
    EXPECT_EQ(frame.GetLanguageOffset(), 2000);
    EXPECT_EQ(frame.GetPlacedWindowRect(), place);
    EXPECT_FALSE(frame.Bar(CMainFrame::BAR_NAVIGATION).IsWindowVisible());
    EXPECT_EQ(program.ActiveRows(), 1) << "in French";
    EXPECT_TRUE(testsupport::ScriptedDialogs().ShownBoxes().empty())
        << testsupport::ScriptedDialogs().ShownBoxes().front().text;
}

TEST_F(ProgramRestartE2E, AnUnpluggedSensorIsFoundAgainAndTheDisplaysResume) {
    programtest::ProgramRun program;
    ASSERT_TRUE(program.Start());
    CMainFrame& frame = program.Frame();
    ASSERT_TRUE(PumpUntil([&] { return program.Connected(); }, kLongWaitMs)) << program.Describe();

    const std::string oldName = sim.Port(0).ComName();
    sim.Port(0).Unplug();
    ASSERT_TRUE(PumpUntil([&] { return !In(frame).m_pPort || In(frame).m_pPort->GetPortState() != PMS_OPEN; },
                          kLongWaitMs));
    ASSERT_TRUE(sim.Port(0).Replug());
    ASSERT_NE(sim.Port(0).ComName(), oldName) << "back under another port name";
    ASSERT_TRUE(PumpUntil(
        [&] { return program.Connected() && In(frame).m_strActivePort.find(sim.Port(0).ComName()) == 0; },
        kLongWaitMs))
        << program.Describe() << " port " << In(frame).m_strActivePort;
    EXPECT_EQ(program.ActiveRows(), 1);

    // A stream from the sensor on its new port moves the displays again.
    ASSERT_TRUE(frame.Link().COM_StartMeasure(-1, true));
    std::set<std::string> seen;
    ASSERT_TRUE(PumpUntil(
        [&] {
            seen.insert(program.Field(1, CAFormChannelX::kValue));
            return seen.size() > 5;
        },
        kLongWaitMs))
        << seen.size();
    EXPECT_TRUE(frame.Link().COM_StopMeasure());
    ASSERT_TRUE(PumpUntil([&] { return !sim.Port(0).Stream().on; }, kLongWaitMs));
}

}  // namespace
