// The whole program with a multi-sensor interface: after the start-up search every port of the
// interface is connected, one sensor slot each, their readings reach the displays, and a run's file
// holds each sensor's values in its own column.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/MenuCommands.h"
#include "chart/Chart.h"
#include "displays/AFormDiagram.h"
#include "measurement/DlgMeasureAdjust.h"
#include "measurement/DlgMeasureDiagram.h"
#include "platform/Clock.h"
#include "program/ProgramRun.h"
#include "program/ProgramSettingsPane.h"
#include "tests/program/ProgramFixture.h"

namespace {

using programtest::kLongWaitMs;
using testsupport::PumpUntil;

// Every port of a two-port interface is connected and the link rests, or has its slave set up for
// the next run (after a run on the measuring pane).
bool InterfaceConnected(CMainFrame& frame) {
    const int state = frame.Link().COM_GetZMCOMConfgFlow();
    return !frame.IsSetUpPending() && !frame.IsBusy() && In(frame).m_nSensorsInUse == 2 &&
           In(frame).m_nCountActivePorts == 2 &&
           (state == ZM_STOP_MEASURE || state == ZM_4xS_SET_234_TO_SLAVE) &&
           !frame.IsTimerArmed(linktimer::FRAME_REACTIVATE_4XS);
}

// A run of the interface from the measuring pane, stopped once every sensor has recorded 100
// points, its values saved by hand and read back: a row for every point, each value column holding
// what its own sensor sent.
void ExpectARunOfEverySensorSaved(programtest::ProgramRun& program, sensorsim::CSensorSim& sim,
                                  const std::vector<int>& ports, const std::string& name) {
    CMainFrame& frame = program.Frame();
    CProgramRun& run = *program.composition.Run();
    CDlgMeasureDiagram& pane = *run.Pane();
    ASSERT_TRUE(PumpUntil(
        [&] {
            frame.ShowPane(CDlgMeasureDiagram::PANE_ID);
            return frame.GetCurrentPaneId() == CDlgMeasureDiagram::PANE_ID && !frame.IsBusy() &&
                   pane.IsDlgItemEnabled(CDlgMeasureDiagram::IDC_START);
        },
        kLongWaitMs))
        << program.Describe();
    for (int port : ports) sim.Port(port).ClearLogs();  // what the ports stream from here is the run's
    pane.ClickDlgItem(CDlgMeasureDiagram::IDC_START);
    CDataManager& store = program.Displays().DiagramForm()->Chart().Store();
    ASSERT_TRUE(PumpUntil(
        [&] {
            for (std::size_t c = 0; c < ports.size(); ++c)
                if (store.getCount(static_cast<int>(c)) < 100) return false;
            return true;
        },
        kLongWaitMs))
        << program.Describe();
    pane.ClickDlgItem(CDlgMeasureDiagram::IDC_STOP);
    ASSERT_TRUE(PumpUntil(
        [&] { return run.Recorder().m_bRecordAvailable && !pane.m_bRunEndPending && !frame.IsBusy(); },
        kLongWaitMs));
    programtest::ExpectTheRunSaved(frame, run, testsupport::ScriptedDialogs(), name, store.getCount(0),
                                   programtest::SentReadingsA(sim, ports));
}

TEST(ProgramMultiSensorE2E, TheSearchConnectsEveryPortOfTheInterface) {
    sensorsim::CSensorSim sim;
    const std::vector<int> ports = sim.AddMultiSensorInterface(2);
    ASSERT_TRUE(sim.Start());
    programtest::ProgramRun program;
    ASSERT_TRUE(program.Start());
    CMainFrame& frame = program.Frame();

    ASSERT_TRUE(PumpUntil([&] { return InterfaceConnected(frame); }, kLongWaitMs)) << program.Describe();
    EXPECT_EQ(program.ActiveRows(), 2) << program.Describe();
    for (int slot = 0; slot < 2; ++slot) {
        ASSERT_NE(In(frame).m_pPortOfSensor[static_cast<std::size_t>(slot)], nullptr) << slot;
        EXPECT_EQ(In(frame).m_pPortOfSensor[static_cast<std::size_t>(slot)]->GetPortState(), PMS_OPEN)
            << slot;
        EXPECT_EQ(In(frame).m_aSensor[static_cast<std::size_t>(slot)].sStatorHeader.nSerialNumber, 777001u)
            << slot;
    }
    for (int port : ports) EXPECT_TRUE(sim.Port(port).OpenedByProgram()) << port;
    EXPECT_TRUE(testsupport::ScriptedDialogs().ShownBoxes().empty())
        << testsupport::ScriptedDialogs().ShownBoxes().front().text;

    // The measuring pane, not on show, names both sensors in its upper range value line once the
    // interface is set up; the IO/NIO conditions offer the four sensor places of an interface.
    const CDlgMeasureDiagram& pane = *program.composition.Run()->Pane();
    EXPECT_NE(frame.GetCurrentPaneId(), CDlgMeasureDiagram::PANE_ID);
    auto rangeLine = [&] { return pane.GetDlgItemText(CDlgMeasureDiagram::IDC_RANGE); };
    EXPECT_TRUE(PumpUntil([&] { return rangeLine().find("2) ") != std::string::npos; }, kLongWaitMs))
        << rangeLine();
    EXPECT_NE(rangeLine().find("1) "), std::string::npos) << rangeLine();
    const CDlgMeasureAdjust& settingsPane = *program.composition.SettingsPane()->Pane();
    for (UINT list : CDlgMeasureAdjust::IDC_MEASURAND) {
        std::vector<std::string> measurands;
        for (int i = 0; i < settingsPane.GetCount(list); ++i)
            measurands.push_back(settingsPane.GetLBText(list, i));
        EXPECT_EQ(measurands, (std::vector<std::string>{"Sensor 1", "Sensor 2", "Sensor 3", "Sensor 4"}))
            << list;
        EXPECT_EQ(settingsPane.GetCurSel(list), -1) << list;
    }

    // A reading of every sensor: each sensor's display shows its own value.
    frame.Link().COM_SingleShotAll(false, -1);
    const bool shown = PumpUntil(
        [&] {
            return !program.Field(0, CAFormChannelX::kValue).empty() &&
                   !program.Field(1, CAFormChannelX::kValue).empty();
        },
        kLongWaitMs);
    EXPECT_TRUE(shown) << program.Field(0, CAFormChannelX::kValue) << "|"
                       << program.Field(1, CAFormChannelX::kValue) << "|"
                       << program.Field(2, CAFormChannelX::kValue) << "|"
                       << program.Field(3, CAFormChannelX::kValue);
    ASSERT_NO_FATAL_FAILURE(ExpectARunOfEverySensorSaved(program, sim, ports, "run.csv"));
}

}  // namespace

namespace {

// A search of the ports after the start-up connects every port of the interface again, not only the
// one the search chose: an Update (F5 on the connection page, or a device change), and the
// connection page coming up, which lists each sensor of the interface on its own port: it lets go
// of the interface's ports and searches them again one by one. A user who comes to the page presses
// Update at once, while the page's own search is still opening the interface's ports one a second:
// that Update takes over, and the interface is connected whole, not one sensor of it.
TEST(ProgramMultiSensorE2E, AnUpdateOrTheConnectionPageConnectsEveryPortOfTheInterfaceAgain) {
    sensorsim::CSensorSim sim;
    const std::vector<int> ports = sim.AddMultiSensorInterface(2);
    ASSERT_TRUE(sim.Start());
    programtest::ProgramRun program;
    ASSERT_TRUE(program.Start());
    CMainFrame& frame = program.Frame();
    const auto interfaceConnected = [&] { return InterfaceConnected(frame); };
    const auto showPage = [&](UINT command, int pane) {
        ASSERT_TRUE(PumpUntil([&] {
            frame.SendMessage(WM_COMMAND, command, 0);
            return frame.GetCurrentPaneId() == pane;
        }));
    };
    const std::vector<std::pair<const char*, std::function<void()>>> searches{
        {"Update", [&] { program.composition.Setup()->UpdatePorts(); }},
        {"the connection page shown",
         [&] { showPage(menucmd::ID_MODE_SENSOR_CONNECTION, CProgramSetup::kConnectionPaneId); }},
        {"Update pressed while the page opens the interface's ports",
         [&] {
             showPage(menucmd::ID_MODE_MEASURE_DIAGRAM, CDlgMeasureDiagram::PANE_ID);
             showPage(menucmd::ID_MODE_SENSOR_CONNECTION, CProgramSetup::kConnectionPaneId);
             ASSERT_TRUE(PumpUntil([&] { return In(frame).m_nCountActivePorts == 1; }, kLongWaitMs))
                 << program.Describe();
             program.ConnectionPage().SendMessage(WM_COMMAND,
                                                  static_cast<WPARAM>(CDlgSensorConnection::IDC_UPDATE) |
                                                      (static_cast<WPARAM>(BN_CLICKED) << 16),
                                                  0);
         }},
        // The measuring page sets the slave up for the next run; the user goes on to the connection
        // page before its acknowledgement is in (a busy machine reads it late): the interface is
        // let go and connected anew, with no word about sensors not prepared. The program's clock
        // stands still from the set-up to the switch: a slow machine must not let the set-up's wait
        // run out before the user has left the page.
        {"the connection page shown while the slave's set-up awaits its acknowledgement",
         [&] {
             CDlgMeasureDiagram& pane = *program.composition.Run()->Pane();
             sensorsim::CSimPort& slave = sim.Port(ports[1]);
             slave.HoldDelivery(true);
             plat::CManualClock clock(plat::NowMs());
             plat::SetClock(&clock);
             struct RealClock {
                 ~RealClock() { plat::SetClock(nullptr); }
             } realClock;
             showPage(menucmd::ID_MODE_MEASURE_DIAGRAM, CDlgMeasureDiagram::PANE_ID);
             // A set-up awaits its acknowledgement: the page's own, or the lamp's when the slave
             // was set up already (after the run before).
             if (!frame.IsTimerArmed(linktimer::FRAME_SLAVES_NOT_READY))
                 pane.SendMessage(WM_COMMAND,
                                  CDlgMeasureDiagram::IDC_LED_SLAVE | (static_cast<WPARAM>(BN_CLICKED) << 16),
                                  0);
             EXPECT_EQ(frame.Link().COM_GetZMCOMConfgFlow(), ZM_4xS_SET_234_TO_SLAVE);
             EXPECT_TRUE(frame.IsTimerArmed(linktimer::FRAME_SLAVES_NOT_READY));
             clock.Advance(100);  // the frame takes the next page switch 50 ms after the last
             showPage(menucmd::ID_MODE_SENSOR_CONNECTION, CProgramSetup::kConnectionPaneId);
             slave.HoldDelivery(false);
         }},
        // The master's cable pulled while the page searches, plugged in again, and Update pressed
        // at once, before the search the plug-in starts has ended: the interface is connected
        // whole, with no word, and its slave is set up for the next run.
        {"Update pressed just after the master's port was plugged in again",
         [&] {
             showPage(menucmd::ID_MODE_SENSOR_CONNECTION, CProgramSetup::kConnectionPaneId);
             sensorsim::CSimPort& master = sim.Port(ports[0]);
             master.Unplug();
             testsupport::PumpFor(1000);
             ASSERT_TRUE(master.Replug());
             testsupport::PumpFor(300);
             program.ConnectionPage().SendMessage(WM_COMMAND,
                                                  static_cast<WPARAM>(CDlgSensorConnection::IDC_UPDATE) |
                                                      (static_cast<WPARAM>(BN_CLICKED) << 16),
                                                  0);
         }},
    };
    for (const auto& [name, search] : searches) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(PumpUntil(interfaceConnected, kLongWaitMs)) << program.Describe();
        for (int port : ports) sim.Port(port).ClearLogs();
        search();
        // The ports are closed first, then searched and opened anew.
        ASSERT_TRUE(PumpUntil([&] { return !interfaceConnected(); }, kLongWaitMs)) << program.Describe();
        ASSERT_TRUE(PumpUntil(interfaceConnected, kLongWaitMs)) << program.Describe();
        EXPECT_EQ(program.ActiveRows(), 2) << program.Describe();
        for (int slot = 0; slot < 2; ++slot) {
            const CPortManGui* port = In(frame).m_pPortOfSensor[static_cast<std::size_t>(slot)];
            ASSERT_NE(port, nullptr) << slot;
            EXPECT_EQ(port->GetPortState(), PMS_OPEN) << slot;
        }
        for (int port : ports) {
            EXPECT_TRUE(sim.Port(port).OpenedByProgram()) << port;
            EXPECT_FALSE(sim.Port(port).ReceivedFrames().empty()) << "searched again: " << port;
        }
        EXPECT_TRUE(testsupport::ScriptedDialogs().ShownBoxes().empty())
            << testsupport::ScriptedDialogs().ShownBoxes().front().text;
        // Connected anew, each sensor on its own place: a run records each in its own column.
        ASSERT_NO_FATAL_FAILURE(
            ExpectARunOfEverySensorSaved(program, sim, ports, std::string(name) + ".csv"));
    }
}

}  // namespace
