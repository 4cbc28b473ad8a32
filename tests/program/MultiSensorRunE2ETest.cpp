// A run of the whole program with a multi-sensor interface, driven from the measuring pane's
// buttons through the real port and link code: Start records every sensor's stream, each into its
// own curve, and Stop ends the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "app/TrqApp.h"
#include "chart/Chart.h"
#include "displays/AFormDiagram.h"
#include "measurement/DlgMeasureAdjust.h"
#include "measurement/DlgMeasureDiagram.h"
#include "measurement/RunRecorder.h"
#include "platform/DialogService.h"
#include "program/ProgramComposition.h"
#include "program/ProgramDisplays.h"
#include "program/ProgramRun.h"
#include "program/ProgramSettingsPane.h"
#include "sensorlink/LinkTimers.h"
#include "tests/support/TestSupport.h"
#include "tools/sensor-sim/SensorSim.h"

namespace {

using testsupport::PumpUntil;
constexpr int kLongWaitMs = 60000;

struct CommandLine {
    int argc = 1;
    std::string name = "trqk";
    std::vector<char*> argv{name.data(), nullptr};
};

TEST(MultiSensorRunE2E, StartAndStopFromTheMeasuringPaneRecordEverySensorsStream) {
    using Pane = CDlgMeasureDiagram;
    constexpr int kSensors = 4;
    sensorsim::CSensorSim sim;
    const std::vector<int> ports = sim.AddMultiSensorInterface(kSensors);
    ASSERT_TRUE(sim.Start());
    CommandLine line;
    CTrqApp app{line.argc, line.argv.data()};
    CProgramComposition composition;
    composition.Attach();
    ASSERT_TRUE(app.InitInstance());
    struct Exit {
        CTrqApp& app;
        ~Exit() { app.ExitInstance(); }
    } exit{app};
    CMainFrame& frame = *app.GetMainFrame();
    auto describe = [&] {
        return "state " + std::to_string(frame.COM_GetZMCOMConfgFlow()) + ", active ports " +
               std::to_string(frame.m_nCountActivePorts) + ", in use " +
               std::to_string(frame.m_nSensorsInUse) + ", slaves acknowledged " +
               std::to_string(frame.m_nSlaveAckCount);
    };
    ASSERT_TRUE(PumpUntil(
        [&] {
            return !frame.IsSetUpPending() && frame.m_nSensorsInUse == kSensors &&
                   frame.COM_GetZMCOMConfgFlow() == ZM_STOP_MEASURE &&
                   !frame.IsTimerArmed(linktimer::FRAME_REACTIVATE_4XS);
        },
        kLongWaitMs))
        << describe();
    CProgramRun& run = *composition.Run();
    ASSERT_NE(run.Pane(), nullptr);
    Pane& pane = *run.Pane();
    // Shown, the pane sets the slaves up; Start is offered once they have acknowledged.
    ASSERT_TRUE(PumpUntil(
        [&] {
            frame.ShowPane(Pane::PANE_ID);
            return frame.GetCurrentPaneId() == Pane::PANE_ID && pane.IsDlgItemEnabled(Pane::IDC_START);
        },
        kLongWaitMs))
        << describe();
    EXPECT_EQ(frame.m_nSlaveAckCount, kSensors - 1);
    // The sensor lines name the upper range value of every sensor of the interface, once the
    // refresh after the interface's set-up has run.
    auto rangeLine = [&] { return pane.GetDlgItemText(Pane::IDC_RANGE); };
    EXPECT_TRUE(PumpUntil(
        [&] { return rangeLine().find(std::to_string(kSensors) + ") ") != std::string::npos; }, kLongWaitMs))
        << rangeLine();
    for (int n = 1; n <= kSensors; ++n)
        EXPECT_NE(rangeLine().find(std::to_string(n) + ") 50.0 N"), std::string::npos)
            << n << ": " << rangeLine();
    // The IO/NIO conditions offer every sensor as their measurand.
    const CDlgMeasureAdjust& settingsPane = *composition.SettingsPane()->Pane();
    for (UINT list : CDlgMeasureAdjust::IDC_MEASURAND) {
        std::vector<std::string> measurands;
        for (int i = 0; i < settingsPane.GetCount(list); ++i)
            measurands.push_back(settingsPane.GetLBText(list, i));
        EXPECT_EQ(measurands, (std::vector<std::string>{"Sensor 1", "Sensor 2", "Sensor 3", "Sensor 4"}))
            << list;
    }

    // A fresh start: every sensor is ticked and has its own Y axis over time, and is offered as a
    // trigger source, in the settings that the run and its chart are built from.
    const MeasureAdjustStruct& settings = run.MeasureSettings();
    EXPECT_EQ(settings.sAxis[0].iSource, CAFormDiagram::kTime);
    for (std::size_t k = 1; k <= kSensors; ++k) {
        EXPECT_EQ(settings.sChannel[k - 1].bActive, 1) << k;
        EXPECT_EQ(settings.sAxis[k].bOn, 1) << k;
        EXPECT_EQ(settings.sAxis[k].iSource, static_cast<int>(k + 1)) << k;
        EXPECT_EQ(settings.bTrggrStartOffered[k], 1) << k;
    }

    CAFormDiagram& diagram = *composition.Displays()->DiagramForm();
    CDataManager& store = diagram.Chart().Store();
    pane.ClickDlgItem(Pane::IDC_START);
    EXPECT_TRUE(pane.Run().run.bRunning);
    EXPECT_FALSE(pane.IsDlgItemEnabled(Pane::IDC_START));
    // The live chart: four Y axes, each named after its sensor with the sensor's unit.
    CChart& chart = *diagram.Chart().GetChart();
    for (int c = 0; c < kSensors; ++c) {
        EXPECT_TRUE(diagram.CurveVisible(c)) << c;
        EXPECT_EQ(diagram.CurveSource(c), CAFormDiagram::kChannelA + c) << c;
        const ChannelDisplayRecord& record =
            composition.Displays()->ChannelDisplay(frame.COM_GetSensorIndex(c));
        const std::string unit = record.astrUnitText[static_cast<std::size_t>(record.nSelectedUnit)];
        EXPECT_FALSE(unit.empty()) << c;
        EXPECT_EQ(chart.GetYAxis(c).GetLabel(), "Sens." + std::to_string(c + 1) + "\n[" + unit + "]") << c;
    }
    ASSERT_TRUE(PumpUntil(
        [&] {
            for (int c = 0; c < kSensors; ++c)
                if (store.getCount(c) < 200) return false;
            return true;
        },
        kLongWaitMs))
        << describe() << " points " << store.getCount(0) << " " << store.getCount(1) << " "
        << store.getCount(2) << " " << store.getCount(3);
    EXPECT_TRUE(pane.Run().run.bRunning);
    for (int port : ports) EXPECT_TRUE(sim.Port(port).Stream().on) << port;

    pane.ClickDlgItem(Pane::IDC_STOP);
    ASSERT_TRUE(PumpUntil(
        [&] {
            for (int port : ports)
                if (sim.Port(port).Stream().on) return false;
            return true;
        },
        kLongWaitMs));
    ASSERT_TRUE(PumpUntil(
        [&] { return run.Recorder().m_bRecordAvailable && !pane.m_bRunEndPending && !frame.IsBusy(); },
        kLongWaitMs));
    EXPECT_FALSE(pane.Run().run.bRunning);
    EXPECT_FALSE(run.Recorder().m_bRunEndedByProtocolError);

    // A point of the interface is one reading of every sensor. The Stop reaches the ports one after
    // another, so one sensor may have sent one reading more, whose sample was never complete; every
    // complete sample is a point.
    std::size_t complete = SIZE_MAX;
    for (int port : ports) complete = std::min(complete, sim.Port(port).StreamedReadings().size());
    // Each curve is its own sensor's stream, scaled: one straight line through every pair, and a
    // point for every complete sample.
    for (int c = 0; c < kSensors; ++c) {
        const auto sent = sim.Port(ports[static_cast<std::size_t>(c)]).StreamedReadings();
        const int count = store.getCount(c);
        ASSERT_GE(count, 200) << c;
        ASSERT_EQ(static_cast<std::size_t>(count), complete) << c << ": sent " << sent.size();
        ASSERT_LE(sent.size(), complete + 1) << c;
        const TDataPoint* points = store.Data(c);
        // The chart's points are rounded to the display's decimals: the line is taken through the
        // reading farthest from the first, and each point may lie off it by the roundings of three points.
        std::size_t other = 0;
        for (std::size_t i = 1; i < complete; ++i)
            if (std::abs(sent[i][0] - sent[0][0]) > std::abs(sent[other][0] - sent[0][0])) other = i;
        ASSERT_NE(other, 0u) << "sensor " << c << " never changed";
        const double slope = (points[other].y - points[0].y) / (sent[other][0] - sent[0][0]);
        const int decimals = composition.Displays()->ChannelDisplay(frame.COM_GetSensorIndex(c)).nDecimals;
        const double rounding = 2.01 * std::pow(10.0, -decimals);
        for (std::size_t i = 0; i < complete; ++i) {
            const double fromSensor = points[0].y + slope * (sent[i][0] - sent[0][0]);
            ASSERT_NEAR(points[i].y, fromSensor, rounding) << c << " " << i;
        }
    }
    // The stop set the slaves up again for the next run.
    EXPECT_TRUE(PumpUntil([&] { return pane.IsDlgItemEnabled(Pane::IDC_START); }, kLongWaitMs));
    EXPECT_TRUE(testsupport::ScriptedDialogs().ShownBoxes().empty())
        << testsupport::ScriptedDialogs().ShownBoxes().front().text;
}

}  // namespace
