// The whole program across a close and a second start (window place, bars, language and the
// start-up search's USB-only choice kept), and a sensor unplugged and plugged in again while the
// program runs: the port search finds it under its new port and the displays follow its readings
// again.
#include <QAbstractButton>
#include <QMainWindow>
#include <memory>
#include <set>

#include "app/MenuCommands.h"
#include "displays/AFormDiagram.h"
#include "displays/AFormLight.h"
#include "measurement/DlgMeasureAdjust.h"
#include "measurement/DlgMeasureDiagram.h"
#include "platform/Profile.h"
#include "platform/SystemQueries.h"
#include "program/ProgramRun.h"
#include "program/ProgramSettingsPane.h"
#include "sensorlink/LinkTimers.h"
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

// The user drags the window partly off the monitor. While the diagram bar takes the mouse (as the
// program lets it on every system) the window stays where it was dragged; without, it is put back
// onto the monitor once it rests. A place the program gives the window itself is left as it is.
TEST_F(ProgramRestartE2E, AWindowMovedOffTheMonitorComesBackOntoItUnlessTheDiagramBarTakesTheMouse) {
    programtest::ProgramRun program;
    ASSERT_TRUE(program.Start());
    CMainFrame& frame = program.Frame();
    ASSERT_TRUE(PumpUntil([&] { return program.Connected() && frame.IsWindowVisible(); }, kLongWaitMs))
        << program.Describe();
    QWidget* window = frame.GetWidget();
    const QSize size = window->size();
    ASSERT_TRUE(frame.DiagramBar().GetInteraction());
    window->move(-100, 40);
    testsupport::PumpFor(600);
    EXPECT_LT(frame.GetWindowRect().left, 0);

    frame.DiagramBar().SetInteraction(false);
    window->move(-200, 40);
    ASSERT_TRUE(PumpUntil([&] { return frame.GetWindowRect().left == 0; })) << frame.GetWindowRect().left;
    EXPECT_EQ(frame.GetWindowRect().top, 40);
    EXPECT_EQ(window->size(), size) << "moved, not resized";
    testsupport::PumpFor(400);
    window->move(100, 1080 - window->frameGeometry().height() + 70);
    ASSERT_TRUE(PumpUntil([&] { return frame.GetWindowRect().bottom == 1080; }))
        << frame.GetWindowRect().bottom;
    EXPECT_EQ(frame.GetWindowRect().left, 100);

    // The program's own place for the window: the placement rules have decided on it already.
    frame.MoveWindow(-30, 40, size.width(), size.height());
    testsupport::PumpFor(600);
    EXPECT_LT(frame.GetWindowRect().left, 0);
    frame.DiagramBar().SetInteraction(true);
}

// Chooses the item of a settings list whose data is `data`, as the user would.
bool Choose(CDlgMeasureAdjust& pane, UINT list, int data) {
    for (int i = 0; i < pane.GetCount(list); ++i) {
        if (pane.ItemData(list, i) != data) continue;
        pane.ChooseItem(list, i);
        return true;
    }
    return false;
}

// Shows a pane as the menu does, asking again while the frame's short guard against a second switch
// holds.
bool ShowPane(CMainFrame& frame, UINT command, CWnd& pane) {
    return PumpUntil([&] {
        frame.SendMessage(WM_COMMAND, command, 0);
        return pane.IsWindowVisible() != FALSE;
    });
}

// The trigger's start and stop sources: kept when the program starts again on the same sensor, back
// to none when it starts on another one.
TEST_F(ProgramRestartE2E, TriggerSourcesAreKeptForTheSameSensorAndResetForAnother) {
    constexpr int kChannelA = 1, kChannelB = 2;
    // The sources once the settings have followed the connected sensor (the pane's refresh after the
    // connection has run; the lists it shows from the start are those of the stored settings): its
    // channels are offered.
    const auto sources = [](programtest::ProgramRun& program) {
        CDlgMeasureAdjust& pane = *program.composition.SettingsPane()->Pane();
        EXPECT_TRUE(PumpUntil(
            [&] {
                return !pane.IsTimerArmed(linktimer::SETTINGS_REFRESH) &&
                       pane.GetCount(CDlgMeasureAdjust::IDC_START_SOURCE) >= 4;
            },
            kLongWaitMs));
        const MeasureAdjustStruct& s = pane.Settings();
        return std::pair{s.iTrggrStartSource, s.iTrggrStopSource};
    };
    {
        programtest::ProgramRun program;
        ASSERT_TRUE(program.Start());
        ASSERT_TRUE(PumpUntil([&] { return program.Connected(); }, kLongWaitMs)) << program.Describe();
        CDlgMeasureAdjust& pane = *program.composition.SettingsPane()->Pane();
        ASSERT_TRUE(ShowPane(program.Frame(), menucmd::ID_MODE_MEASURE_ADJUST, pane));
        ASSERT_EQ(sources(program), std::pair(0, 0));
        ASSERT_TRUE(Choose(pane, CDlgMeasureAdjust::IDC_START_SOURCE, kChannelA));
        ASSERT_TRUE(Choose(pane, CDlgMeasureAdjust::IDC_STOP_SOURCE, kChannelB));
        ASSERT_EQ(sources(program), std::pair(kChannelA, kChannelB));
        program.Frame().SendMessage(WM_CLOSE, 0, 0);
        program.Exit();
    }
    {
        programtest::ProgramRun program;
        ASSERT_TRUE(program.Start());
        ASSERT_TRUE(PumpUntil([&] { return program.Connected(); }, kLongWaitMs)) << program.Describe();
        EXPECT_EQ(sources(program), std::pair(kChannelA, kChannelB)) << "the same sensor";
        CDlgMeasureAdjust& pane = *program.composition.SettingsPane()->Pane();
        ASSERT_TRUE(ShowPane(program.Frame(), menucmd::ID_MODE_MEASURE_ADJUST, pane));
        const auto shown = [&](UINT list) { return pane.ItemData(list, pane.GetCurSel(list)); };
        EXPECT_EQ(shown(CDlgMeasureAdjust::IDC_START_SOURCE), kChannelA);
        EXPECT_EQ(shown(CDlgMeasureAdjust::IDC_STOP_SOURCE), kChannelB);
        program.Frame().SendMessage(WM_CLOSE, 0, 0);
        program.Exit();
    }
    // Another sensor, of another serial number, in place of the first.
    sim.Stop();
    sensorsim::CSensorSim other;
    sensorsim::SensorProfile profile = *sensorsim::MakeProfile("pair");
    profile.SetSerialNumber(424242);
    other.AddSensor(profile, {.baud = 115200});
    ASSERT_TRUE(other.Start());
    programtest::ProgramRun program;
    ASSERT_TRUE(program.Start());
    ASSERT_TRUE(PumpUntil([&] { return program.Connected(); }, kLongWaitMs)) << program.Describe();
    EXPECT_EQ(In(program.Frame()).m_aSensor[0].sStatorHeader.nSerialNumber, 424242u);
    EXPECT_EQ(sources(program), std::pair(0, 0)) << "another sensor";
}

// The measuring rate lives in the sensor: chosen on the settings pane and written there, the next
// start shows it in the rate list again, and the measuring pane and the run take the same rate.
TEST_F(ProgramRestartE2E, TheRateChosenBeforeARestartIsShownAndMeasuredWithAfterIt) {
    constexpr int k100PerSecond = 8;
    const auto chosenRate = [](CDlgMeasureAdjust& pane) {
        return pane.ItemData(CDlgMeasureAdjust::IDC_RATE, pane.GetCurSel(CDlgMeasureAdjust::IDC_RATE));
    };
    {
        programtest::ProgramRun program;
        ASSERT_TRUE(program.Start());
        ASSERT_TRUE(PumpUntil([&] { return program.Connected(); }, kLongWaitMs)) << program.Describe();
        CDlgMeasureAdjust& pane = *program.composition.SettingsPane()->Pane();
        ASSERT_TRUE(ShowPane(program.Frame(), menucmd::ID_MODE_MEASURE_ADJUST, pane));
        ASSERT_TRUE(PumpUntil([&] { return pane.GetCount(CDlgMeasureAdjust::IDC_RATE) > 0; }, kLongWaitMs));
        ASSERT_TRUE(Choose(pane, CDlgMeasureAdjust::IDC_RATE, k100PerSecond));
        ASSERT_TRUE(PumpUntil(
            [&] {
                return !sim.Port(0).WrittenBlocks().empty() &&
                       !program.Frame().Link().COM_HasPendingConfigWrite();
            },
            kLongWaitMs));
        ASSERT_TRUE(sim.Port(0).WrittenBlocks().back().accepted);
        program.Frame().SendMessage(WM_CLOSE, 0, 0);
        program.Exit();
    }
    programtest::ProgramRun program;
    ASSERT_TRUE(program.Start());
    CMainFrame& frame = program.Frame();
    ASSERT_TRUE(PumpUntil([&] { return program.Connected(); }, kLongWaitMs)) << program.Describe();
    EXPECT_EQ(frame.Link().Sensor(0).sStatorSoftwareConfig.nRateIndex, static_cast<unsigned>(k100PerSecond))
        << "the sensor kept the rate";
    CDlgMeasureAdjust& pane = *program.composition.SettingsPane()->Pane();
    // The list follows the sensor once its configuration is read.
    PumpUntil([&] { return chosenRate(pane) == k100PerSecond; }, kLongWaitMs);
    ASSERT_TRUE(ShowPane(frame, menucmd::ID_MODE_MEASURE_ADJUST, pane));
    EXPECT_EQ(pane.GetLBText(CDlgMeasureAdjust::IDC_RATE, pane.GetCurSel(CDlgMeasureAdjust::IDC_RATE)),
              "100/sec");
    EXPECT_EQ(frame.GetMeasureRateIndex(), k100PerSecond) << "the rate a run is started with";
    auto& measuring = dynamic_cast<CDlgMeasureDiagram&>(*frame.View().GetPane(CTrqView::IndexOfPane(138)));
    ASSERT_TRUE(ShowPane(frame, menucmd::ID_MODE_MEASURE_DIAGRAM, measuring));
    EXPECT_TRUE(PumpUntil(
        [&] { return measuring.GetDlgItemText(CDlgMeasureDiagram::IDC_RATE) == "Sampling rate: 100/sec"; },
        kLongWaitMs))
        << measuring.GetDlgItemText(CDlgMeasureDiagram::IDC_RATE);
}

// A start on which no sensor is found ends at the start-up dialog: the next start with the sensor
// still has the user's bar layout (a floating channel display), and the IO/NIO condition set before
// with its display, which stands in the measuring mode and nowhere else.
TEST_F(ProgramRestartE2E, TheBarLayoutAndTheIoNioDisplaySurviveAStartWithoutASensor) {
    constexpr int kLight = CMainFrame::VIEW_BARS - 1;
    constexpr int kChannelB = 1;
    const CRect floating(300, 300, 640, 440);
    const auto measuringPane = [](CMainFrame& frame) -> CWnd& {
        return *frame.View().GetPane(CTrqView::IndexOfPane(138));
    };
    {
        programtest::ProgramRun program;
        ASSERT_TRUE(program.Start());
        CMainFrame& frame = program.Frame();
        ASSERT_TRUE(PumpUntil([&] { return program.Connected(); }, kLongWaitMs)) << program.Describe();
        ASSERT_TRUE(ShowPane(frame, menucmd::ID_MODE_MEASURE_DIAGRAM, measuringPane(frame)));
        frame.Bar(0).GetPane()->Float(floating);
        ASSERT_TRUE(PumpUntil([&] { return frame.Bar(0).IsFloatingBar() != FALSE; }));
        EXPECT_FALSE(frame.Bar(kLight).IsWindowVisible()) << "no IO/NIO condition yet";
        // The condition is set, and the program closed, in the measurement settings.
        CDlgMeasureAdjust& pane = *program.composition.SettingsPane()->Pane();
        ASSERT_TRUE(ShowPane(frame, menucmd::ID_MODE_MEASURE_ADJUST, pane));
        ASSERT_TRUE(Choose(pane, CDlgMeasureAdjust::IDC_MEASURAND[0], kChannelB));
        EXPECT_FALSE(frame.Bar(kLight).IsWindowVisible()) << "no digital views beside the settings";
        frame.SendMessage(WM_CLOSE, 0, 0);
        program.Exit();
    }
    sim.Port(0).Unplug();
    {
        programtest::ProgramRun program;
        ASSERT_TRUE(program.Start());
        ASSERT_TRUE(PumpUntil(
            [&] {
                return program.StartUpDialog() &&
                       program.StartUpDialog()->SearchAgainButton().IsWindowVisible();
            },
            kLongWaitMs))
            << program.Describe();
        EXPECT_FALSE(program.Frame().IsWindowVisible());
        // The user gives up at the start-up dialog.
        static_cast<QAbstractButton*>(program.StartUpDialog()->ExitButton().GetWidget())->click();
        ASSERT_TRUE(PumpUntil([&] { return program.Frame().GetSafeHwnd() == nullptr; }, kLongWaitMs));
        program.Exit();
    }
    ASSERT_TRUE(sim.Port(0).Replug());
    programtest::ProgramRun program;
    ASSERT_TRUE(program.Start());
    CMainFrame& frame = program.Frame();
    ASSERT_TRUE(PumpUntil([&] { return program.Connected(); }, kLongWaitMs)) << program.Describe();
    ASSERT_TRUE(PumpUntil([&] { return frame.IsWindowVisible() != FALSE; }, kLongWaitMs));
    EXPECT_TRUE(frame.Bar(0).IsFloatingBar()) << "the channel display floats as the user left it";
    CDlgMeasureAdjust& pane = *program.composition.SettingsPane()->Pane();
    ASSERT_TRUE(
        PumpUntil([&] { return pane.GetCount(CDlgMeasureAdjust::IDC_MEASURAND[0]) > 0; }, kLongWaitMs));
    EXPECT_EQ(pane.ItemData(CDlgMeasureAdjust::IDC_MEASURAND[0],
                            pane.GetCurSel(CDlgMeasureAdjust::IDC_MEASURAND[0])),
              kChannelB)
        << "the condition is still on";
    EXPECT_FALSE(frame.Bar(kLight).IsWindowVisible());
    ASSERT_TRUE(ShowPane(frame, menucmd::ID_MODE_MEASURE_DIAGRAM, measuringPane(frame)));
    EXPECT_TRUE(frame.Bar(kLight).IsWindowVisible()) << "its display in the measuring mode";
}

// A condition whose measurand is not stored beside its limits ("n.a.", or the value missing) is
// on channel A: the settings show it there, and the run is judged on channel A's values. The
// limits were set for channel B, which passes them; channel A, whose torque stays far below the
// lower limit, does not.
TEST_F(ProgramRestartE2E, AConditionWithoutAStoredMeasurandIsJudgedOnChannelA) {
    constexpr int kChannelA = 0, kChannelB = 1;
    {
        programtest::ProgramRun program;
        ASSERT_TRUE(program.Start());
        ASSERT_TRUE(PumpUntil([&] { return program.Connected(); }, kLongWaitMs)) << program.Describe();
        CDlgMeasureAdjust& pane = *program.composition.SettingsPane()->Pane();
        ASSERT_TRUE(ShowPane(program.Frame(), menucmd::ID_MODE_MEASURE_ADJUST, pane));
        ASSERT_TRUE(
            PumpUntil([&] { return pane.GetCount(CDlgMeasureAdjust::IDC_MEASURAND[0]) > 0; }, kLongWaitMs));
        ASSERT_TRUE(Choose(pane, CDlgMeasureAdjust::IDC_MEASURAND[0], kChannelB));
        for (const auto& [field, text] : {std::pair{CDlgMeasureAdjust::IDC_LIMIT[0], "500"},
                                          std::pair{CDlgMeasureAdjust::IDC_LIMIT[1], "100000"}}) {
            CEdit& edit = pane.Field(field);
            edit.SetSel(0, -1);
            for (const char* c = text; *c; ++c) edit.ReplaceSel(std::string(1, *c));
        }
        program.Frame().SendMessage(WM_CLOSE, 0, 0);
        program.Exit();
    }
    plat::ResetAppProfile();
    ASSERT_EQ(plat::AppProfile().GetString("DespiteReset", "IndexOfLimitedMeasurand_1"), "1");
    ASSERT_EQ(plat::AppProfile().GetString("DespiteReset", "IOLowerLimitOfMeasurand_1"), "500");

    for (const bool missing : {false, true}) {
        SCOPED_TRACE(missing ? "the value missing" : "\"n.a.\"");
        if (missing)
            ASSERT_TRUE(plat::AppProfile().DeleteValue("DespiteReset", "IndexOfLimitedMeasurand_1"));
        else
            plat::AppProfile().WriteString("DespiteReset", "IndexOfLimitedMeasurand_1", "n.a.");
        programtest::ProgramRun program;
        ASSERT_TRUE(program.Start());
        CMainFrame& frame = program.Frame();
        ASSERT_TRUE(PumpUntil([&] { return program.Connected(); }, kLongWaitMs)) << program.Describe();
        CDlgMeasureAdjust& pane = *program.composition.SettingsPane()->Pane();
        ASSERT_TRUE(ShowPane(frame, menucmd::ID_MODE_MEASURE_ADJUST, pane));
        const UINT list = CDlgMeasureAdjust::IDC_MEASURAND[0];
        ASSERT_TRUE(PumpUntil([&] { return pane.GetCount(list) > 0; }, kLongWaitMs));
        EXPECT_EQ(pane.ItemData(list, pane.GetCurSel(list)), kChannelA);
        EXPECT_EQ(pane.GetLBText(list, pane.GetCurSel(list)), "Channel A");
        EXPECT_EQ(pane.IsDlgButtonChecked(CDlgMeasureAdjust::IDC_CONDITION_ON[0]), BST_CHECKED);
        EXPECT_EQ(pane.Field(CDlgMeasureAdjust::IDC_LIMIT[0]).GetWindowText(), "500");

        CDlgMeasureDiagram& measuring = *program.composition.Run()->Pane();
        ASSERT_TRUE(ShowPane(frame, menucmd::ID_MODE_MEASURE_DIAGRAM, measuring));
        ASSERT_TRUE(PumpUntil(
            [&] {
                return measuring.IsDlgItemEnabled(CDlgMeasureDiagram::IDC_START) &&
                       !frame.Link().COM_HasPendingConfigWrite();
            },
            kLongWaitMs));
        measuring.ClickDlgItem(CDlgMeasureDiagram::IDC_START);
        ASSERT_TRUE(
            PumpUntil([&] { return program.Displays().DiagramForm()->Chart().Store().getCount(0) >= 50; },
                      kLongWaitMs));
        measuring.ClickDlgItem(CDlgMeasureDiagram::IDC_STOP);
        CProgramRun& run = *program.composition.Run();
        ASSERT_TRUE(PumpUntil([&] { return programtest::RunEndedAndWritten(frame, run); }, kLongWaitMs));
        EXPECT_EQ(program.Displays().LightForm()->GetLightState(), 2) << "NIO";
        const IoNioCondition judged = run.IoNioConditions()[0];
        EXPECT_FALSE(judged.pass);
        // The highest torque of channel A (20 N*m with a ripple of 4), not channel B's speed.
        EXPECT_GT(judged.value, 15.0);
        EXPECT_LT(judged.value, 25.0);
        frame.SendMessage(WM_CLOSE, 0, 0);
        program.Exit();
    }
}

// Settings of this version with no pane stored (the program chooses the measuring mode without
// showing its pane): the view stays empty until the user asks for the measuring mode, which then
// shows its pane.
TEST_F(ProgramRestartE2E, WithNoStoredPaneTheMeasuringModeComesUpWhenAskedFor) {
    {
        programtest::ProgramRun program;
        ASSERT_TRUE(program.Start());
        ASSERT_TRUE(PumpUntil([&] { return program.Connected(); }, kLongWaitMs)) << program.Describe();
        program.Frame().SendMessage(WM_CLOSE, 0, 0);
        program.Exit();
    }
    ASSERT_TRUE(plat::AppProfile().DeleteValue("AllViewState\\Configs", "ActivDisplayMenu"));
    programtest::ProgramRun program;
    ASSERT_TRUE(program.Start());
    CMainFrame& frame = program.Frame();
    ASSERT_TRUE(PumpUntil([&] { return program.Connected() && frame.IsWindowVisible(); }, kLongWaitMs))
        << program.Describe();
    CWnd& measuring = *frame.View().GetPane(CTrqView::IndexOfPane(138));
    ASSERT_EQ(frame.GetCurrentPaneId(), 138);
    EXPECT_FALSE(measuring.IsWindowVisible());
    EXPECT_TRUE(ShowPane(frame, menucmd::ID_MODE_MEASURE_DIAGRAM, measuring));
    EXPECT_TRUE(frame.Bar(CMainFrame::BAR_DIAGRAM).IsWindowVisible());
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

namespace {

// Sensors on ports of their own, several at once: which of them the program connects when the port
// it remembers is not there.
class IndependentSensorsE2E : public testing::Test {
protected:
    void SetUp() override { plat::SetMonitorsForTest(kMonitor); }
    void TearDown() override { plat::SetMonitorsForTest(std::nullopt); }
    // Sensors of their own serial numbers, as the simulator the program is run with makes them.
    static void AddSensors(sensorsim::CSensorSim& sim, int count) {
        sim.AddSensors(*sensorsim::MakeProfile("pair"), count, {.baud = 115200});
    }
    static std::string Text(programtest::ProgramRun& program, int germanId) {
        return plat::LoadStringOrEmpty(static_cast<UINT>(germanId + program.Frame().GetLanguageOffset()));
    }
    // One sensor connected and ready, the others listed as available.
    static bool OneOfThreeConnected(programtest::ProgramRun& program) {
        return program.Connected() && program.ActiveRows() == 1 &&
               program.Frame().GetStatusText() == Text(program, 5270);
    }
};

// The program remembers a port that is not there at its next start: the port of a multi-sensor
// interface that has gone, or none at all (the interface was unplugged before the close). One of
// the three sensors plugged in now is connected all the same, as on a first start.
TEST_F(IndependentSensorsE2E, AStartWhereTheRememberedPortIsGoneConnectsOneOfTheSensors) {
    for (const bool unpluggedBeforeTheClose : {false, true}) {
        SCOPED_TRACE(unpluggedBeforeTheClose ? "interface unplugged before the close"
                                             : "interface gone since");
        plat::ResetAppProfile();
        auto interface = std::make_unique<sensorsim::CSensorSim>();
        const std::vector<int> ports = interface->AddMultiSensorInterface(2);
        ASSERT_TRUE(interface->Start());
        {
            programtest::ProgramRun program;
            ASSERT_TRUE(program.Start());
            ASSERT_TRUE(PumpUntil(
                [&] { return program.Connected() && In(program.Frame()).m_nSensorsInUse == 2; }, kLongWaitMs))
                << program.Describe();
            if (unpluggedBeforeTheClose) {
                for (int port : ports) interface->Port(port).Unplug();
                ASSERT_TRUE(PumpUntil([&] { return program.Frame().GetStatusText() == Text(program, 5271); },
                                      kLongWaitMs));
            }
            program.Frame().SendMessage(WM_CLOSE, 0, 0);
            program.Exit();
        }
        plat::ResetAppProfile();
        const std::string remembered = plat::AppProfile().GetString("DespiteReset", "LastUsedComPort", "");
        // Three sensors of their own plugged in, on ports the interface never had.
        sensorsim::CSensorSim sim;
        AddSensors(sim, 3);
        ASSERT_TRUE(sim.Start());
        interface.reset();
        // A pseudo-terminal freed by the interface may be taken again by one of them: that one
        // is plugged in again under a name of its own, so that the remembered port is truly gone.
        const auto remembers = [&](int n) {
            return remembered.find("(" + sim.Port(n).SlavePath() + ")") != std::string::npos;
        };
        for (int n = 0; n < 3; ++n) {
            if (!remembers(n)) continue;
            sim.Port(n).Unplug();
            ASSERT_TRUE(sim.Port(n).Replug());
        }
        for (int n = 0; n < 3; ++n) ASSERT_FALSE(remembers(n)) << remembered;

        programtest::ProgramRun program;
        ASSERT_TRUE(program.Start());
        ASSERT_TRUE(PumpUntil([&] { return OneOfThreeConnected(program); }, kLongWaitMs))
            << program.Describe() << ", remembered \"" << remembered << "\", status "
            << program.Frame().GetStatusText();
        program.Frame().SendMessage(WM_CLOSE, 0, 0);
        program.Exit();
    }
}

// All three sensors pulled out during a run on a second start (the program remembers the port of
// the first), then plugged in again, each under a new port name: the sensor that ran is connected
// again on its new port, ready for the next run.
TEST_F(IndependentSensorsE2E, ThreeSensorsPluggedInAgainAfterARunConnectTheOneThatRan) {
    sensorsim::CSensorSim sim;
    AddSensors(sim, 3);
    ASSERT_TRUE(sim.Start());
    {
        programtest::ProgramRun program;
        ASSERT_TRUE(program.Start());
        ASSERT_TRUE(PumpUntil([&] { return OneOfThreeConnected(program); }, kLongWaitMs))
            << program.Describe();
        program.Frame().SendMessage(WM_CLOSE, 0, 0);
        program.Exit();
    }
    programtest::ProgramRun program;
    ASSERT_TRUE(program.Start());
    CMainFrame& frame = program.Frame();
    ASSERT_TRUE(PumpUntil([&] { return OneOfThreeConnected(program); }, kLongWaitMs)) << program.Describe();
    const std::uint32_t serial = frame.Link().Sensor(0).sStatorHeader.nSerialNumber;
    CDlgMeasureDiagram& pane = *program.composition.Run()->Pane();
    ASSERT_TRUE(ShowPane(frame, menucmd::ID_MODE_MEASURE_DIAGRAM, pane));
    ASSERT_TRUE(PumpUntil([&] { return pane.IsDlgItemEnabled(CDlgMeasureDiagram::IDC_START); }, kLongWaitMs));
    pane.ClickDlgItem(CDlgMeasureDiagram::IDC_START);
    ASSERT_TRUE(PumpUntil([&] { return pane.Run().run.bRunning; }, kLongWaitMs));

    for (int n = 0; n < 3; ++n) sim.Port(n).Unplug();
    ASSERT_TRUE(
        PumpUntil([&] { return !pane.Run().run.bRunning && frame.GetStatusText() == Text(program, 5271); },
                  kLongWaitMs));
    for (int n = 0; n < 3; ++n) ASSERT_TRUE(sim.Port(n).Replug());
    ASSERT_TRUE(PumpUntil(
        [&] { return OneOfThreeConnected(program) && pane.IsDlgItemEnabled(CDlgMeasureDiagram::IDC_START); },
        kLongWaitMs))
        << program.Describe() << ", status " << frame.GetStatusText();
    EXPECT_EQ(frame.Link().Sensor(0).sStatorHeader.nSerialNumber, serial);
}

}  // namespace
