// A four-port multi-sensor interface on a crowded computer, where the program's own thread runs late
// and answers come late: an answer that waits is read before a time-out decides, one that comes late
// is asked for again, a sequence that was given up leaves no time-out behind to act on the next one,
// and the interface comes up whole without a message box. The user reads each box that comes up
// while the program goes on behind it, as a modal box lets it.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "displays/AFormDiagram.h"
#include "measurement/DlgMeasureDiagram.h"
#include "platform/Clock.h"
#include "program/ProgramRun.h"
#include "sensorlink/LinkTimers.h"
#include "tests/program/ProgramFixture.h"
#include "tests/support/MeasuredTable.h"

// A namespace of its own: the sources of this folder are compiled in batches.
namespace starvedtest {

using Pane = CDlgMeasureDiagram;
using programtest::kLongWaitMs;
using testsupport::PumpUntil;

constexpr int kSensors = 4;
constexpr int kPointsPerRun = 100;
// How long the user takes to read a message box.
constexpr int kReadingMs = 1500;

// A user who reads each message box before answering it: meanwhile the box's own event loop runs,
// as a modal box's does, so timers fall due and the ports deliver while it is up.
class CReadingUser : public plat::CScriptedDialogs {
public:
    int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) override {
        const int answer = CScriptedDialogs::MessageBox(owner, text, caption, type);
        testsupport::PumpFor(kReadingMs);
        return answer;
    }
};

// The program's thread does not run for a while (a crowded computer gives it no time); the
// simulated sensors and the ports' receive threads go on.
void Starve(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

class InterfaceStarvedE2E : public testing::Test {
protected:
    void SetUp() override { plat::SetDialogService(&dialogs); }
    void TearDown() override {
        if (m_program) m_program->Exit();
        plat::SetDialogService(nullptr);
    }

    // The interface on ports named COM<numbers[0]> (its master) to COM<numbers[3]>.
    void StartInterface(const std::vector<int>& numbers = {}) {
        ports = sim.AddMultiSensorInterface(kSensors);
        for (std::size_t i = 0; i < numbers.size() && i < ports.size(); ++i)
            sim.Port(ports[i]).SetComNumber(numbers[i]);
        ASSERT_TRUE(sim.Start());
        m_program = std::make_unique<programtest::ProgramRun>();
        ASSERT_TRUE(m_program->Start());
    }

    programtest::ProgramRun& program() { return *m_program; }
    CMainFrame& Frame() { return m_program->Frame(); }
    CProgramRun& Run() { return *m_program->composition.Run(); }
    Pane& MeasuringPane() { return *Run().Pane(); }
    sensorsim::CSimPort& Port(int sensor) { return sim.Port(ports[static_cast<std::size_t>(sensor)]); }
    int State() { return Frame().Link().COM_GetZMCOMConfgFlow(); }
    std::string Text(int germanId) {
        return plat::LoadStringOrEmpty(static_cast<UINT>(germanId + Frame().GetLanguageOffset()));
    }

    // Every port of the interface open in the slot of its sensor's position, each slot holding its
    // sensor's record, and the link at rest (or with the slaves set up for the next run).
    bool InterfaceWhole() {
        CMainFrame& frame = Frame();
        const int state = State();
        if (frame.IsSetUpPending() || frame.IsBusy() || In(frame).m_nSensorsInUse != kSensors ||
            In(frame).m_nCountActivePorts != kSensors ||
            (state != ZM_STOP_MEASURE && state != ZM_4xS_SET_234_TO_SLAVE) ||
            frame.IsTimerArmed(linktimer::FRAME_REACTIVATE_4XS))
            return false;
        for (int slot = 0; slot < kSensors; ++slot) {
            const auto s = static_cast<std::size_t>(slot);
            const CPortManGui* port = In(frame).m_pPortOfSensor[s];
            if (!port || port->GetPortState() != PMS_OPEN) return false;
            if (port->GetStatusText().rfind(Port(slot).ComName(), 0) != 0) return false;
            const SENSORRECORD& record = In(frame).m_aSensor[s];
            if (record.sStatorHeader.bySensorIndex != slot + 1 || record.byStatorId == 0) return false;
        }
        return In(frame).m_pPort.get() == In(frame).m_pPortOfSensor[0] && program().ActiveRows() == kSensors;
    }
    std::string Describe() {
        CMainFrame& frame = Frame();
        std::string text = program().Describe() + ", set-up pending " +
                           std::to_string(frame.IsSetUpPending()) + ", busy " +
                           std::to_string(frame.IsBusy()) + "; slots:";
        for (std::size_t s = 0; s < kSensors; ++s) {
            const CPortManGui* port = In(frame).m_pPortOfSensor[s];
            text += " [" + (port ? port->GetStatusText() : std::string("none")) + " type " +
                    std::to_string(In(frame).m_aSensor[s].byStatorId) + " index " +
                    std::to_string(In(frame).m_aSensor[s].sStatorHeader.bySensorIndex) + "]";
        }
        text += "; said:";
        for (const std::string& said : dialogs.ShownTexts()) text += " \"" + said.substr(0, 70) + "\"";
        return text;
    }
    void WaitForTheWholeInterface() {
        ASSERT_TRUE(PumpUntil([&] { return InterfaceWhole(); }, kLongWaitMs)) << Describe();
    }
    void ShowMeasuringPane() {
        ASSERT_TRUE(PumpUntil([&] {
            Frame().ShowPane(Pane::PANE_ID);
            return Frame().GetCurrentPaneId() == Pane::PANE_ID;
        }));
    }
    bool StartOffered() { return MeasuringPane().IsDlgItemEnabled(Pane::IDC_START) && InterfaceWhole(); }
    // Slave set-up frames a sensor has received.
    int SetUpsReceived(int sensor) {
        int count = 0;
        for (const sensorsim::ReceivedFrame& f : Port(sensor).ReceivedFrames())
            if (f.frame.size() > 6 && f.frame[1] == 'Z' && f.frame[4] == 2 && f.frame[5] == 0x04) ++count;
        return count;
    }

    int RecordedPoints(int curve) {
        CAFormDiagram* diagram = m_program->Displays().DiagramForm();
        return diagram ? diagram->Chart().Store().getCount(curve) : 0;
    }
    // A run of the whole interface, saved and read back: the file names the range of every sensor,
    // heads a column for each, has a row for each of the run's points, and each column holds what its
    // own sensor sent.
    void RunSaveAndReadBack(const std::string& name) {
        ASSERT_NO_FATAL_FAILURE(ShowMeasuringPane());
        ASSERT_TRUE(PumpUntil([&] { return StartOffered(); }, kLongWaitMs)) << Describe();
        for (int port : ports) sim.Port(port).ClearLogs();  // what the ports stream from here is the run's
        MeasuringPane().ClickDlgItem(Pane::IDC_START);
        ASSERT_TRUE(PumpUntil(
            [&] {
                for (int c = 0; c < kSensors; ++c)
                    if (RecordedPoints(c) < kPointsPerRun) return false;
                return true;
            },
            kLongWaitMs))
            << Describe();
        MeasuringPane().ClickDlgItem(Pane::IDC_STOP);
        ASSERT_TRUE(PumpUntil(
            [&] {
                return Run().Recorder().m_bRecordAvailable && !MeasuringPane().m_bRunEndPending &&
                       !Frame().IsBusy();
            },
            kLongWaitMs));
        const std::string text = programtest::SaveMeasuredValues(Frame(), Run(), dialogs, name);
        const testsupport::MeasuredTable file = programtest::ReadRunTable(Run(), text);
        ASSERT_FALSE(file.noValues) << text.substr(0, 2000);
        ASSERT_EQ(file.rangeLine.size(), 1u + kSensors) << text.substr(0, 2000);
        for (int n = 1; n <= kSensors; ++n)
            EXPECT_EQ(file.rangeLine[static_cast<std::size_t>(n)], "50.0 N·m") << n;
        ASSERT_EQ(file.headings.size(), static_cast<std::size_t>(kSensors)) << text.substr(0, 2000);
        for (int n = 1; n <= kSensors; ++n)
            EXPECT_EQ(file.headings[static_cast<std::size_t>(n - 1)],
                      "Sensor " + std::to_string(n) + " (N·m)");
        EXPECT_EQ(file.rowsOfOtherWidth, 0);
        EXPECT_EQ(static_cast<int>(file.rows.size()), RecordedPoints(0));
        EXPECT_GE(static_cast<int>(file.rows.size()), kPointsPerRun);
        EXPECT_TRUE(testsupport::ColumnsHoldTheirSensors(file, programtest::SentReadingsA(sim, ports)));
    }

    sensorsim::CSensorSim sim;
    CReadingUser dialogs;
    std::vector<int> ports;

private:
    std::unique_ptr<programtest::ProgramRun> m_program;
};

// The interface's ports connected, as many as are there, and the link at rest.
bool Settled(CMainFrame& frame, int ports) {
    return !frame.IsSetUpPending() && !frame.IsBusy() && In(frame).m_nCountActivePorts == ports &&
           frame.Link().COM_GetZMCOMConfgFlow() == ZM_STOP_MEASURE &&
           !frame.IsTimerArmed(linktimer::FRAME_REACTIVATE_4XS);
}

// The answer to the status request of the chosen port's activation comes only once the search's end has
// closed its port to group the interface's ports: the wait for it is over with the activation, and
// does not end the interface's connection, while its ports are being opened, as unstable.
void HoldTheActivationsAnswer(sensorsim::CSimPort& chosen, CMainFrame& frame) {
    ASSERT_TRUE(PumpUntil(
        [&] {
            return frame.IsTimerArmed(linktimer::FRAME_SEARCH_END_CLOSE) ||
                   frame.IsTimerArmed(linktimer::FRAME_RESELECT_PORT);
        },
        kLongWaitMs));
    chosen.HoldDelivery(true);
    ASSERT_TRUE(PumpUntil([&] { return frame.IsTimerArmed(linktimer::FRAME_REACTIVATE_4XS); }, kLongWaitMs));
    chosen.HoldDelivery(false);
}

// The ports' names sort a slave's first: the search's end activates that port, not the master's it
// had open before, and reads its sensor anew.
TEST_F(InterfaceStarvedE2E, AnUpdateWhoseActivationIsAnsweredLateConnectsTheWholeInterface) {
    ASSERT_NO_FATAL_FAILURE(StartInterface({14, 15, 16, 12}));
    ASSERT_NO_FATAL_FAILURE(WaitForTheWholeInterface());
    ASSERT_TRUE(dialogs.ShownTexts().empty()) << Describe();
    program().composition.Setup()->UpdatePorts();
    ASSERT_NO_FATAL_FAILURE(HoldTheActivationsAnswer(Port(3), Frame()));
    ASSERT_NO_FATAL_FAILURE(WaitForTheWholeInterface());
    testsupport::PumpFor(2000);  // whatever else was to be said has had its time
    EXPECT_TRUE(dialogs.ShownTexts().empty()) << Describe();
    EXPECT_TRUE(InterfaceWhole()) << Describe();
    ASSERT_NO_FATAL_FAILURE(RunSaveAndReadBack("after update.csv"));
    EXPECT_TRUE(dialogs.ShownTexts().empty()) << Describe();
}

// The slaves acknowledge the set-up that follows a reading of every sensor only after the set-up's
// wait has run out: their acknowledgements count within a second wait, and Start is offered with no
// message box; the run that follows records every sensor. The program's timers run in virtual time
// from the reading on, so that the wait runs out only once the test has seen the set-up go out.
TEST_F(InterfaceStarvedE2E, SlavesAcknowledgingTheirSetUpLateStillLetTheRunStart) {
    ASSERT_NO_FATAL_FAILURE(StartInterface());
    ASSERT_NO_FATAL_FAILURE(WaitForTheWholeInterface());
    ASSERT_NO_FATAL_FAILURE(ShowMeasuringPane());
    ASSERT_TRUE(PumpUntil([&] { return StartOffered(); }, kLongWaitMs)) << Describe();
    std::vector<int> before;
    for (int n = 0; n < kSensors; ++n) before.push_back(SetUpsReceived(n));
    const auto setUpsSince = [&](int count) {
        for (int n = 1; n < kSensors; ++n)
            if (SetUpsReceived(n) != before[static_cast<std::size_t>(n)] + count) return false;
        return true;
    };
    {
        plat::CManualClockScope clock;
        for (int n = 1; n < kSensors; ++n) Port(n).HoldDelivery(true);
        MeasuringPane().ClickDlgItem(Pane::IDC_SINGLE);
        EXPECT_FALSE(MeasuringPane().IsDlgItemEnabled(Pane::IDC_START));
        // The set-up follows the reading by a second.
        for (int ms = 0; ms < 10000 && State() != ZM_4xS_SET_234_TO_SLAVE; ms += 10) clock.Advance(10);
        ASSERT_EQ(State(), ZM_4xS_SET_234_TO_SLAVE) << Describe();
        ASSERT_TRUE(PumpUntil([&] { return setUpsSince(1); }, kLongWaitMs));
        clock.Advance(1250);
        EXPECT_TRUE(dialogs.ShownTexts().empty()) << Describe();
        EXPECT_FALSE(MeasuringPane().IsDlgItemEnabled(Pane::IDC_START));
        for (int n = 1; n < kSensors; ++n) Port(n).HoldDelivery(false);
        ASSERT_TRUE(PumpUntil([&] { return StartOffered(); }, kLongWaitMs)) << Describe();
        clock.Advance(5000);
        EXPECT_TRUE(dialogs.ShownTexts().empty()) << Describe();
        EXPECT_TRUE(setUpsSince(1)) << "nobody asked again";
    }
    ASSERT_NO_FATAL_FAILURE(RunSaveAndReadBack("after a late set-up.csv"));
    EXPECT_TRUE(dialogs.ShownTexts().empty()) << Describe();
}

// A port of the interface, the master's or a slave's, pulled out while no run is on and plugged in
// again under a new name: the search that follows ends on a crowded computer, where the program's
// thread stalls as the chosen port's sensor is read and no port answers before its port is closed
// for the grouping. The interface comes back whole, with no message box.
class InterfacePlugIn : public InterfaceStarvedE2E, public testing::WithParamInterface<int> {};

TEST_P(InterfacePlugIn, AfterAStalledSearchTheInterfaceComesBackWhole) {
    const int pulled = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartInterface());
    ASSERT_NO_FATAL_FAILURE(WaitForTheWholeInterface());
    Port(pulled).Unplug();
    ASSERT_TRUE(PumpUntil([&] { return !InterfaceWhole(); }, kLongWaitMs)) << Describe();
    // Without its master the slaves are no interface: the first of them is connected alone.
    const int left = pulled == 0 ? 1 : kSensors - 1;
    ASSERT_TRUE(PumpUntil([&] { return Settled(Frame(), left); }, kLongWaitMs)) << Describe();
    EXPECT_TRUE(dialogs.ShownTexts().empty()) << Describe();

    const std::string before = Port(pulled).ComName();
    ASSERT_TRUE(Port(pulled).Replug());
    ASSERT_NE(Port(pulled).ComName(), before);
    ASSERT_TRUE(PumpUntil(
        [&] {
            return Frame().IsTimerArmed(linktimer::FRAME_SEARCH_END_CLOSE) ||
                   Frame().IsTimerArmed(linktimer::FRAME_RESELECT_PORT);
        },
        kLongWaitMs))
        << Describe();
    for (int n = 0; n < kSensors; ++n) Port(n).HoldDelivery(true);
    ASSERT_TRUE(PumpUntil([&] { return State() == ZM_START_INIT; }, kLongWaitMs)) << Describe();
    Starve(1500);
    ASSERT_TRUE(PumpUntil([&] { return Frame().IsTimerArmed(linktimer::FRAME_REACTIVATE_4XS); }, kLongWaitMs))
        << Describe();
    for (int n = 0; n < kSensors; ++n) Port(n).HoldDelivery(false);
    ASSERT_NO_FATAL_FAILURE(WaitForTheWholeInterface());
    testsupport::PumpFor(2000);  // whatever else was to be said has had its time
    EXPECT_TRUE(dialogs.ShownTexts().empty()) << Describe();
    ASSERT_NO_FATAL_FAILURE(RunSaveAndReadBack("after the plug-in.csv"));
    EXPECT_TRUE(dialogs.ShownTexts().empty()) << Describe();
}

INSTANTIATE_TEST_SUITE_P(MasterAndSlave, InterfacePlugIn, testing::Values(0, 2));

}  // namespace starvedtest
