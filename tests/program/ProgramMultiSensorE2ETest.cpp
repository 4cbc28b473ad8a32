// The whole program with a multi-sensor interface: after the start-up search every port of the
// interface is connected, one sensor slot each, and their readings reach the displays.
#include "measurement/DlgMeasureAdjust.h"
#include "measurement/DlgMeasureDiagram.h"
#include "program/ProgramRun.h"
#include "program/ProgramSettingsPane.h"
#include "tests/program/ProgramFixture.h"
#include "tests/sensorlink/ComPortProbe.h"

namespace {

using programtest::kLongWaitMs;
using testsupport::PumpUntil;

TEST(ProgramMultiSensorE2E, TheSearchConnectsEveryPortOfTheInterface) {
    sensorsim::CSensorSim sim;
    const std::vector<int> ports = sim.AddMultiSensorInterface(2);
    ASSERT_TRUE(sim.Start());
    programtest::ProgramRun program;
    ASSERT_TRUE(program.Start());
    CMainFrame& frame = program.Frame();

    ASSERT_TRUE(PumpUntil(
        [&] {
            return !frame.IsSetUpPending() && In(frame).m_nSensorsInUse == 2 &&
                   In(frame).m_nCountActivePorts == 2 &&
                   frame.Link().COM_GetZMCOMConfgFlow() == ZM_STOP_MEASURE &&
                   !frame.IsTimerArmed(linktimer::FRAME_REACTIVATE_4XS);
        },
        kLongWaitMs))
        << program.Describe();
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
    EXPECT_TRUE(PumpUntil([&] { return rangeLine().find("2) ") != std::string::npos; }, kLongWaitMs)) << rangeLine();
    EXPECT_NE(rangeLine().find("1) "), std::string::npos) << rangeLine();
    const CDlgMeasureAdjust& settingsPane = *program.composition.SettingsPane()->Pane();
    for (UINT list : CDlgMeasureAdjust::IDC_MEASURAND) {
        std::vector<std::string> measurands;
        for (int i = 0; i < settingsPane.GetCount(list); ++i) measurands.push_back(settingsPane.GetLBText(list, i));
        EXPECT_EQ(measurands, (std::vector<std::string>{"Sensor 1", "Sensor 2", "Sensor 3", "Sensor 4"})) << list;
        EXPECT_EQ(settingsPane.GetCurSel(list), -1) << list;
    }

    // A reading of every sensor: each sensor's display shows its own value.
    frame.Link().COM_SingleShotAll(false, -1);
    const bool shown = PumpUntil(
        [&] {
            return !program.Field(0, CAFormChannelX::kValue).empty() && !program.Field(1, CAFormChannelX::kValue).empty();
        },
        kLongWaitMs);
    EXPECT_TRUE(shown) << program.Field(0, CAFormChannelX::kValue) << "|" << program.Field(1, CAFormChannelX::kValue)
                       << "|" << program.Field(2, CAFormChannelX::kValue) << "|"
                       << program.Field(3, CAFormChannelX::kValue);
}

}  // namespace
