// A four-port multi-sensor interface whose ports are not named in the interface's own order, as
// ports come to be named once they were plugged in another order or several interfaces were seen,
// and whose ports are pulled out and plugged in again (each then comes back under a new name). Every
// time the whole interface is measured: its master leads, each sensor has the display channel of
// its position on the interface, and the ".csv" of a run holds one column per sensor, each with what
// its own sensor sent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "chart/Chart.h"
#include "displays/AFormChannelX.h"
#include "displays/AFormDiagram.h"
#include "measurement/DlgMeasureDiagram.h"
#include "program/ProgramRun.h"
#include "sensorlink/LinkTimers.h"
#include "tests/program/ProgramFixture.h"
#include "tests/support/MeasuredTable.h"

namespace {

using Pane = CDlgMeasureDiagram;
using programtest::kLongWaitMs;
using testsupport::PumpUntil;

constexpr int kSensors = 4;
constexpr int kPointsPerRun = 100;

class InterfacePortsE2E : public testing::Test {
protected:
    void SetUp() override { plat::SetDialogService(&dialogs); }
    void TearDown() override {
        if (m_program) m_program->Exit();
        plat::SetDialogService(nullptr);
    }

    // The interface on ports named COM<numbers[0]> (its master) to COM<numbers[3]>; 0 for the lowest
    // number free.
    void StartInterface(const std::vector<int>& numbers) {
        ports = sim.AddMultiSensorInterface(kSensors);
        for (std::size_t i = 0; i < numbers.size() && i < ports.size(); ++i)
            sim.Port(ports[i]).SetComNumber(numbers[i]);
        ASSERT_TRUE(sim.Start());
        ASSERT_NO_FATAL_FAILURE(StartProgram());
    }
    // A program lifetime of its own: the end of the one before, if any, and a new start.
    void StartProgram() {
        if (m_program) m_program->Exit();
        m_program.reset();
        m_program = std::make_unique<programtest::ProgramRun>();
        ASSERT_TRUE(m_program->Start());
    }

    programtest::ProgramRun& program() { return *m_program; }
    CMainFrame& Frame() { return m_program->Frame(); }
    CProgramDisplays& Displays() { return m_program->Displays(); }
    CProgramRun& Run() { return *m_program->composition.Run(); }
    CDlgMeasureDiagram& MeasuringPane() { return *Run().Pane(); }
    int RecordedPoints(int curve) {
        CAFormDiagram* diagram = Displays().DiagramForm();
        return diagram ? diagram->Chart().Store().getCount(curve) : 0;
    }
    std::string Text(int germanId) {
        return plat::LoadStringOrEmpty(static_cast<UINT>(germanId + Frame().GetLanguageOffset()));
    }

    // Every port of the interface is open in the slot of the sensor's position on the interface (the
    // master in slot 0, whom the link speaks to as its port), each sensor on the display channel of
    // its position, and the link rests.
    bool InterfaceWhole() {
        CMainFrame& frame = Frame();
        // At rest, or with its slaves set up for the next run.
        const int state = frame.Link().COM_GetZMCOMConfgFlow();
        if (frame.IsSetUpPending() || frame.IsBusy() || In(frame).m_nSensorsInUse != kSensors ||
            In(frame).m_nCountActivePorts != kSensors ||
            (state != ZM_STOP_MEASURE && state != ZM_4xS_SET_234_TO_SLAVE) ||
            frame.IsTimerArmed(linktimer::FRAME_REACTIVATE_4XS))
            return false;
        for (int slot = 0; slot < kSensors; ++slot) {
            const auto s = static_cast<std::size_t>(slot);
            const CPortManGui* port = In(frame).m_pPortOfSensor[s];
            if (!port || port->GetPortState() != PMS_OPEN) return false;
            if (port->GetStatusText().rfind(sim.Port(ports[s]).ComName(), 0) != 0) return false;
            if (In(frame).m_aSensor[s].sStatorHeader.bySensorIndex != slot + 1) return false;
            if (In(frame).m_anSensorChannel[s] != slot || In(frame).m_anChannelSensor[s] != slot)
                return false;
        }
        return In(frame).m_pPort.get() == In(frame).m_pPortOfSensor[0] && program().ActiveRows() == kSensors;
    }
    std::string DescribeInterface() {
        CMainFrame& frame = Frame();
        std::string text = program().Describe() + ", set-up pending " +
                           std::to_string(frame.IsSetUpPending()) + ", busy " +
                           std::to_string(frame.IsBusy()) + "; slots:";
        for (std::size_t s = 0; s < kSensors; ++s) {
            const CPortManGui* port = In(frame).m_pPortOfSensor[s];
            text += " [" + (port ? port->GetStatusText() : std::string("none")) + " index " +
                    std::to_string(In(frame).m_aSensor[s].sStatorHeader.bySensorIndex) + " channel " +
                    std::to_string(In(frame).m_anSensorChannel[s]) + "]";
        }
        text += "; the interface's ports:";
        for (int port : ports) text += " " + sim.Port(port).ComName();
        text += "; said:";
        for (const std::string& said : dialogs.ShownTexts()) text += " \"" + said.substr(0, 80) + "\"";
        return text;
    }
    void WaitForTheWholeInterface() {
        ASSERT_TRUE(PumpUntil([&] { return InterfaceWhole(); }, kLongWaitMs)) << DescribeInterface();
    }
    void ShowMeasuringPaneReady() {
        ASSERT_TRUE(PumpUntil([&] {
            Frame().ShowPane(Pane::PANE_ID);
            return Frame().GetCurrentPaneId() == Pane::PANE_ID;
        }));
        // Shown, the pane sets the slaves up and offers Start once they have acknowledged.
        ASSERT_TRUE(
            PumpUntil([&] { return MeasuringPane().IsDlgItemEnabled(Pane::IDC_START) && InterfaceWhole(); },
                      kLongWaitMs))
            << DescribeInterface();
    }
    bool EveryCurveHas(int points) {
        for (int c = 0; c < kSensors; ++c)
            if (RecordedPoints(c) < points) return false;
        return true;
    }
    // A run from the measuring pane until every sensor's curve has points.
    void StartRunUntilEverySensorRecorded() {
        ASSERT_NO_FATAL_FAILURE(ShowMeasuringPaneReady());
        for (int port : ports) sim.Port(port).ClearLogs();  // what the ports stream from here is the run's
        MeasuringPane().ClickDlgItem(Pane::IDC_START);
        ASSERT_TRUE(PumpUntil([&] { return EveryCurveHas(kPointsPerRun); }, kLongWaitMs))
            << DescribeInterface() << ", points " << RecordedPoints(0) << " " << RecordedPoints(1) << " "
            << RecordedPoints(2) << " " << RecordedPoints(3);
    }
    void StopRun() {
        MeasuringPane().ClickDlgItem(Pane::IDC_STOP);
        ASSERT_TRUE(PumpUntil(
            [&] {
                return Run().Recorder().m_bRecordAvailable && !MeasuringPane().m_bRunEndPending &&
                       !Frame().IsBusy();
            },
            kLongWaitMs));
    }
    // A file of the whole interface: its header names the range of each of the four sensors, one
    // value column each, every row with a value of every sensor, as many rows as the run recorded,
    // and each column holds what its own sensor sent, value for value: within the sensor's range (no
    // raw converter count), and no other sensor's.
    void ExpectTheWholeInterfaceInTheFile(const std::string& text) {
        const testsupport::MeasuredTable file = programtest::ReadRunTable(Run(), text);
        ASSERT_FALSE(file.noValues) << text;
        ASSERT_EQ(file.rangeLine.size(), 1u + kSensors) << text.substr(0, 3000);
        for (int n = 1; n <= kSensors; ++n)
            EXPECT_EQ(file.rangeLine[static_cast<std::size_t>(n)], "50.0 N·m") << n;
        ASSERT_EQ(file.headings.size(), static_cast<std::size_t>(kSensors)) << text.substr(0, 3000);
        for (int n = 1; n <= kSensors; ++n)
            EXPECT_EQ(file.headings[static_cast<std::size_t>(n - 1)],
                      "Sensor " + std::to_string(n) + " (N·m)");
        EXPECT_EQ(file.rowsOfOtherWidth, 0);
        EXPECT_EQ(static_cast<int>(file.rows.size()), RecordedPoints(0));
        EXPECT_GE(static_cast<int>(file.rows.size()), kPointsPerRun);
        const double range = 50.0;
        int outside = 0;
        for (std::size_t r = 0; r < file.rows.size(); ++r)
            for (int v = 0; v < file.Values(r); ++v)
                outside += std::abs(file.Value(r, static_cast<std::size_t>(v))) > range * 1.2;
        EXPECT_EQ(outside, 0) << "values outside the sensors' range of 50 N·m";
        EXPECT_TRUE(testsupport::ColumnsHoldTheirSensors(file, programtest::SentReadingsA(sim, ports)));
    }
    // A run of the whole interface, saved and read back.
    void RunSaveAndReadBack(const std::string& name) {
        // The measuring pane names the upper range value of every sensor.
        const auto rangeLine = [&] { return MeasuringPane().GetDlgItemText(Pane::IDC_RANGE); };
        EXPECT_TRUE(PumpUntil(
            [&] {
                for (int n = 1; n <= kSensors; ++n)
                    if (rangeLine().find(std::to_string(n) + ") 50.0 N") == std::string::npos) return false;
                return true;
            },
            kLongWaitMs))
            << rangeLine();
        ASSERT_NO_FATAL_FAILURE(StartRunUntilEverySensorRecorded());
        ASSERT_NO_FATAL_FAILURE(StopRun());
        const std::string text = programtest::SaveMeasuredValues(Frame(), Run(), dialogs, name);
        ASSERT_NO_FATAL_FAILURE(ExpectTheWholeInterfaceInTheFile(text));
        // Every sensor's display shows a value within its range, with its unit: no raw converter count.
        for (int channel = 0; channel < kSensors; ++channel) {
            const CAFormChannelX* form = Displays().ChannelForm(channel);
            ASSERT_NE(form, nullptr) << "channel " << channel;
            const std::string shown = form->GetFieldText(CAFormChannelX::kValue);
            std::string number = shown.substr(0, shown.find(' '));
            std::replace(number.begin(), number.end(), ',', '.');
            char* end = nullptr;
            const double value = std::strtod(number.c_str(), &end);
            EXPECT_TRUE(!number.empty() && *end == '\0' && std::abs(value) <= 50.0 * 1.2 &&
                        shown.find(" N·m") != std::string::npos)
                << "channel " << channel << " shows \"" << shown << "\"";
        }
    }

    sensorsim::CSensorSim sim;
    plat::CScriptedDialogs dialogs;
    std::vector<int> ports;

private:
    std::unique_ptr<programtest::ProgramRun> m_program;
};

// --- Names out of the interface's order -------------------------------------------------------

class InterfacePortNames : public InterfacePortsE2E, public testing::WithParamInterface<std::vector<int>> {};

// The ports, master first, come up under these names.
TEST_P(InterfacePortNames, TheWholeInterfaceIsMeasuredWhateverItsPortsAreCalled) {
    ASSERT_NO_FATAL_FAILURE(StartInterface(GetParam()));
    ASSERT_NO_FATAL_FAILURE(WaitForTheWholeInterface());
    ASSERT_NO_FATAL_FAILURE(RunSaveAndReadBack("names.csv"));
    EXPECT_TRUE(dialogs.ShownBoxes().empty()) << DescribeInterface();
    // Connected anew by the user: the same.
    program().composition.Setup()->UpdatePorts();
    ASSERT_TRUE(PumpUntil([&] { return !InterfaceWhole(); }, kLongWaitMs)) << DescribeInterface();
    ASSERT_NO_FATAL_FAILURE(WaitForTheWholeInterface());
    ASSERT_NO_FATAL_FAILURE(RunSaveAndReadBack("after update.csv"));
    EXPECT_TRUE(dialogs.ShownBoxes().empty()) << DescribeInterface();
}

INSTANTIATE_TEST_SUITE_P(Orders, InterfacePortNames,
                         testing::Values(std::vector<int>{14, 15, 16, 12},      // the master's sorts second
                                         std::vector<int>{599, 598, 597, 596},  // the master's last
                                         std::vector<int>{3, 1, 4, 2}, std::vector<int>{2, 10, 1, 3},
                                         std::vector<int>{1, 2, 3, 4}));

// --- A port pulled out and plugged in again ----------------------------------------------------

struct Pulled {
    int port;  // the port's index on the interface: 0 the master
    bool duringRun;
};

void PrintTo(const Pulled& p, std::ostream* out) {
    *out << "port " << p.port + 1 << (p.duringRun ? " during a run" : " while idle");
}

class InterfacePortReplug : public InterfacePortsE2E, public testing::WithParamInterface<Pulled> {};

// A port of the interface (the master's among them) is pulled out, during a run or while none is on,
// and plugged in again: a run's loss is said once, and the interface comes back whole, the port
// under a new name, which the names of the others no longer follow. So it stays after a new start.
TEST_P(InterfacePortReplug, ThePortComesBackAndTheInterfaceIsMeasuredWhole) {
    const auto pulled = static_cast<std::size_t>(GetParam().port);
    const bool duringRun = GetParam().duringRun;
    ASSERT_NO_FATAL_FAILURE(StartInterface({}));
    ASSERT_NO_FATAL_FAILURE(WaitForTheWholeInterface());
    if (duringRun)
        ASSERT_NO_FATAL_FAILURE(StartRunUntilEverySensorRecorded());
    else
        ASSERT_NO_FATAL_FAILURE(ShowMeasuringPaneReady());
    const std::string before = sim.Port(ports[pulled]).ComName();
    sim.Port(ports[pulled]).Unplug();
    ASSERT_TRUE(
        PumpUntil([&] { return !InterfaceWhole() && !MeasuringPane().Run().run.bRunning; }, kLongWaitMs))
        << DescribeInterface();
    testsupport::PumpFor(3000);  // whatever else was to be said has had its time
    // A run's loss is said once: the connection is gone. Without a run the status line says it, as
    // for a sensor of its own.
    const std::vector<std::string> said =
        duringRun ? std::vector<std::string>{Text(5950)} : std::vector<std::string>{};
    EXPECT_EQ(dialogs.ShownTexts(), said);

    ASSERT_TRUE(sim.Port(ports[pulled]).Replug());
    ASSERT_NE(sim.Port(ports[pulled]).ComName(), before);
    ASSERT_NO_FATAL_FAILURE(WaitForTheWholeInterface());
    EXPECT_EQ(dialogs.ShownTexts(), said) << DescribeInterface();
    ASSERT_NO_FATAL_FAILURE(RunSaveAndReadBack("after the plug-in.csv"));
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_NO_FATAL_FAILURE(WaitForTheWholeInterface());
    ASSERT_NO_FATAL_FAILURE(RunSaveAndReadBack("after a new start.csv"));
    EXPECT_EQ(dialogs.ShownTexts(), said) << DescribeInterface();
}

INSTANTIATE_TEST_SUITE_P(EachPort, InterfacePortReplug,
                         testing::Values(Pulled{0, true}, Pulled{1, true}, Pulled{2, true}, Pulled{3, true},
                                         Pulled{0, false}, Pulled{2, false}));

}  // namespace
