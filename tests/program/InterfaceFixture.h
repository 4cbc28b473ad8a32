// A four-port multi-sensor interface simulated on pseudo-terminals, and the whole program that finds
// and measures it: the interface whole (every port open in the slot of its sensor's position), a
// description of what the program holds when a wait ends, and a run of the whole interface saved and
// read back column by column against what each sensor sent.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "chart/Chart.h"
#include "displays/AFormChannelX.h"
#include "displays/AFormDiagram.h"
#include "measurement/DlgMeasureDiagram.h"
#include "platform/DialogService.h"
#include "program/ProgramRun.h"
#include "sensorlink/LinkTimers.h"
#include "tests/program/ProgramFixture.h"
#include "tests/support/MeasuredTable.h"
#include "tests/support/TestSupport.h"
#include "tools/sensor-sim/SensorSim.h"

namespace interfacetest {

constexpr int kSensors = 4;
// Points every sensor's curve has before a run of the tests is stopped.
constexpr int kPointsPerRun = 100;
// Each simulated sensor's range, as the file and the displays name it.
constexpr double kRange = 50.0;

// Dialogs answers the program's boxes: a scripted user, or one of its kind that acts otherwise.
template <class Dialogs = plat::CScriptedDialogs>
class InterfaceE2E : public testing::Test {
protected:
    using Pane = CDlgMeasureDiagram;

    void SetUp() override { plat::SetDialogService(&dialogs); }
    void TearDown() override {
        if (m_program) m_program->Exit();
        plat::SetDialogService(nullptr);
    }

    // The interface on ports named COM<numbers[0]> (its master) to COM<numbers[3]>; none or 0 for
    // the lowest number free.
    void StartInterface(const std::vector<int>& numbers = {}) {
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
    Pane& MeasuringPane() { return *Run().Pane(); }
    // The simulated port of the sensor at this position on the interface (0 the master).
    sensorsim::CSimPort& Port(int sensor) { return sim.Port(ports[static_cast<std::size_t>(sensor)]); }
    int State() { return Frame().Link().COM_GetZMCOMConfgFlow(); }
    std::string Text(int germanId) {
        return plat::LoadStringOrEmpty(static_cast<UINT>(germanId + Frame().GetLanguageOffset()));
    }
    int RecordedPoints(int curve = 0) {
        CAFormDiagram* diagram = Displays().DiagramForm();
        return diagram ? diagram->Chart().Store().getCount(curve) : 0;
    }

    // So many sensors in use, each on a port of its own, and the link at rest, or with the slaves set
    // up for the next run.
    bool LinkAtRest(int sensors) {
        CMainFrame& frame = Frame();
        const int state = State();
        return !frame.IsSetUpPending() && !frame.IsBusy() && In(frame).m_nSensorsInUse == sensors &&
               In(frame).m_nCountActivePorts == sensors &&
               (state == ZM_STOP_MEASURE || state == ZM_4xS_SET_234_TO_SLAVE) &&
               !frame.IsTimerArmed(linktimer::FRAME_REACTIVATE_4XS);
    }
    // Every port of the interface is open in the slot of its sensor's position (the master in slot
    // 0, whom the link speaks to as its port), each slot holding its sensor's record, each sensor on
    // the display channel of its position, and the link at rest (or with the slaves set up for the
    // next run).
    bool InterfaceWhole() {
        CMainFrame& frame = Frame();
        if (!LinkAtRest(kSensors)) return false;
        for (int slot = 0; slot < kSensors; ++slot) {
            const auto s = static_cast<std::size_t>(slot);
            const CPortManGui* port = In(frame).m_pPortOfSensor[s];
            if (!port || port->GetPortState() != PMS_OPEN) return false;
            if (port->GetStatusText().rfind(Port(slot).ComName(), 0) != 0) return false;
            const SENSORRECORD& record = In(frame).m_aSensor[s];
            if (record.sStatorHeader.bySensorIndex != slot + 1 || record.byStatorId == 0) return false;
            if (In(frame).m_anSensorChannel[s] != slot || In(frame).m_anChannelSensor[s] != slot)
                return false;
        }
        return In(frame).m_pPort.get() == In(frame).m_pPortOfSensor[0] && program().ActiveRows() == kSensors;
    }
    // What the program holds and what it said, for a wait that ended without what it waited for.
    std::string Describe() {
        CMainFrame& frame = Frame();
        std::string text =
            program().Describe() + ", set-up pending " + std::to_string(frame.IsSetUpPending()) + ", busy " +
            std::to_string(frame.IsBusy()) + ", pane " + std::to_string(frame.GetCurrentPaneId()) +
            ", Start " + std::to_string(MeasuringPane().IsDlgItemEnabled(Pane::IDC_START)) + "; slots:";
        for (std::size_t s = 0; s < kSensors; ++s) {
            const CPortManGui* port = In(frame).m_pPortOfSensor[s];
            text += " [" + (port ? port->GetStatusText() : std::string("none")) + " type " +
                    std::to_string(In(frame).m_aSensor[s].byStatorId) + " index " +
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
        ASSERT_TRUE(testsupport::PumpUntil([&] { return InterfaceWhole(); }, programtest::kLongWaitMs))
            << Describe();
    }
    void ShowMeasuringPane() {
        ASSERT_TRUE(testsupport::PumpUntil([&] {
            Frame().ShowPane(Pane::PANE_ID);
            return Frame().GetCurrentPaneId() == Pane::PANE_ID;
        }));
    }
    bool StartOffered() { return MeasuringPane().IsDlgItemEnabled(Pane::IDC_START) && InterfaceWhole(); }
    // Shown, the pane sets the slaves up and offers Start once they have acknowledged.
    void ShowMeasuringPaneReady() {
        ASSERT_NO_FATAL_FAILURE(ShowMeasuringPane());
        ASSERT_TRUE(testsupport::PumpUntil([&] { return StartOffered(); }, programtest::kLongWaitMs))
            << Describe();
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
        ASSERT_TRUE(
            testsupport::PumpUntil([&] { return EveryCurveHas(kPointsPerRun); }, programtest::kLongWaitMs))
            << Describe() << ", points " << RecordedPoints(0) << " " << RecordedPoints(1) << " "
            << RecordedPoints(2) << " " << RecordedPoints(3);
    }
    void StopRun() {
        MeasuringPane().ClickDlgItem(Pane::IDC_STOP);
        ASSERT_TRUE(testsupport::PumpUntil(
            [&] {
                return Run().Recorder().m_bRecordAvailable && !MeasuringPane().m_bRunEndPending &&
                       !Frame().IsBusy();
            },
            programtest::kLongWaitMs));
    }
    // A file of the whole interface: its header names the range of each of the four sensors, one
    // value column each, every row with a value of every sensor, as many rows as the run recorded,
    // and each column holds what its own sensor sent, value for value: within the sensor's range (no
    // raw converter count), and no other sensor's.
    void ExpectTheWholeInterfaceInTheFile(const std::string& text) {
        const testsupport::MeasuredTable file = programtest::ReadRunTable(Run(), text);
        ASSERT_FALSE(file.noValues) << text.substr(0, 3000);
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
        int outside = 0;
        for (std::size_t r = 0; r < file.rows.size(); ++r)
            for (int v = 0; v < file.Values(r); ++v)
                outside += std::abs(file.Value(r, static_cast<std::size_t>(v))) > kRange * 1.2;
        EXPECT_EQ(outside, 0) << "values outside the sensors' range of 50 N·m";
        EXPECT_TRUE(testsupport::ColumnsHoldTheirSensors(file, programtest::SentReadingsA(sim, ports)));
    }
    // A run of the whole interface, saved and read back; the measuring pane names the range of every
    // sensor before, and every sensor's display shows a value within it, with its unit, after.
    void RunSaveAndReadBack(const std::string& name) {
        const auto rangeLine = [&] { return MeasuringPane().GetDlgItemText(Pane::IDC_RANGE); };
        EXPECT_TRUE(testsupport::PumpUntil(
            [&] {
                for (int n = 1; n <= kSensors; ++n)
                    if (rangeLine().find(std::to_string(n) + ") 50.0 N") == std::string::npos) return false;
                return true;
            },
            programtest::kLongWaitMs))
            << rangeLine();
        ASSERT_NO_FATAL_FAILURE(StartRunUntilEverySensorRecorded());
        ASSERT_NO_FATAL_FAILURE(StopRun());
        const std::string text = programtest::SaveMeasuredValues(Frame(), Run(), dialogs, name);
        ASSERT_NO_FATAL_FAILURE(ExpectTheWholeInterfaceInTheFile(text));
        // No raw converter count on a display.
        for (int channel = 0; channel < kSensors; ++channel) {
            const CAFormChannelX* form = Displays().ChannelForm(channel);
            ASSERT_NE(form, nullptr) << "channel " << channel;
            const std::string shown = form->GetFieldText(CAFormChannelX::kValue);
            std::string number = shown.substr(0, shown.find(' '));
            std::replace(number.begin(), number.end(), ',', '.');
            char* end = nullptr;
            const double value = std::strtod(number.c_str(), &end);
            EXPECT_TRUE(!number.empty() && *end == '\0' && std::abs(value) <= kRange * 1.2 &&
                        shown.find(" N·m") != std::string::npos)
                << "channel " << channel << " shows \"" << shown << "\"";
        }
    }

    sensorsim::CSensorSim sim;
    Dialogs dialogs;
    std::vector<int> ports;

private:
    std::unique_ptr<programtest::ProgramRun> m_program;
};

}  // namespace interfacetest
