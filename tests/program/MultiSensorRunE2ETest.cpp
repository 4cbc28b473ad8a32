// A run of the whole program with a multi-sensor interface, driven from the measuring pane's
// buttons through the real port and link code: Start records every sensor's stream, each into its
// own curve, and Stop ends the run with every complete sample recorded, also when one sensor's
// port is read late.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/TrqApp.h"
#include "chart/Chart.h"
#include "displays/AFormDiagram.h"
#include "measurement/DlgMeasureAdjust.h"
#include "measurement/DlgMeasureDiagram.h"
#include "measurement/RunRecorder.h"
#include "platform/Clock.h"
#include "platform/DialogService.h"
#include "platform/Profile.h"
#include "program/ProgramComposition.h"
#include "program/ProgramDisplays.h"
#include "program/ProgramRun.h"
#include "program/ProgramSettingsPane.h"
#include "sensorlink/LinkTimers.h"
#include "tests/program/ProgramFixture.h"
#include "tests/sensorlink/ComPortProbe.h"
#include "tests/support/FileText.h"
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

class MultiSensorRunE2E : public testing::Test {
protected:
    using Pane = CDlgMeasureDiagram;
    static constexpr int kSensors = 4;
    // Every sensor of the interface is in use and the link rests, with no reactivation pending.
    static bool InterfaceSetUp(CMainFrame& frame) {
        return !frame.IsSetUpPending() && In(frame).m_nSensorsInUse == kSensors &&
               frame.Link().COM_GetZMCOMConfgFlow() == ZM_STOP_MEASURE &&
               !frame.IsTimerArmed(linktimer::FRAME_REACTIVATE_4XS);
    }

    // The program finds the interface at start; shown, the measuring pane sets the slaves up and
    // offers Start once they have acknowledged.
    void SetUp() override {
        ports = sim.AddMultiSensorInterface(kSensors);
        ASSERT_TRUE(sim.Start());
        composition.Attach();
        ASSERT_TRUE(app.InitInstance());
        m_bStarted = true;
        CMainFrame& frame = Frame();
        ASSERT_TRUE(PumpUntil([&] { return InterfaceSetUp(frame); }, kLongWaitMs)) << Describe();
        ASSERT_NE(composition.Run()->Pane(), nullptr);
        ASSERT_TRUE(PumpUntil(
            [&] {
                frame.ShowPane(Pane::PANE_ID);
                return frame.GetCurrentPaneId() == Pane::PANE_ID &&
                       MeasuringPane().IsDlgItemEnabled(Pane::IDC_START);
            },
            kLongWaitMs))
            << Describe();
    }
    void TearDown() override {
        if (m_bStarted) app.ExitInstance();
    }

    CMainFrame& Frame() { return *app.GetMainFrame(); }
    CProgramRun& Run() { return *composition.Run(); }
    Pane& MeasuringPane() { return *Run().Pane(); }
    CAFormDiagram& Diagram() { return *composition.Displays()->DiagramForm(); }
    CDataManager& Store() { return Diagram().Chart().Store(); }
    std::string Describe() {
        CMainFrame& frame = Frame();
        return "state " + std::to_string(frame.Link().COM_GetZMCOMConfgFlow()) + ", active ports " +
               std::to_string(In(frame).m_nCountActivePorts) + ", in use " +
               std::to_string(In(frame).m_nSensorsInUse) + ", slaves acknowledged " +
               std::to_string(In(frame).m_nSlaveAckCount);
    }
    bool EveryCurveHasPoints(int count) {
        for (int c = 0; c < kSensors; ++c)
            if (Store().getCount(c) < count) return false;
        return true;
    }
    bool StreamsOff() {
        for (int port : ports)
            if (sim.Port(port).Stream().on) return false;
        return true;
    }
    bool RunEnded() {
        return Run().Recorder().m_bRecordAvailable && !MeasuringPane().m_bRunEndPending && !Frame().IsBusy();
    }
    // The run's values saved by hand: a row for every point, each column its own sensor's.
    void ExpectTheRunSaved(const std::string& name) {
        programtest::ExpectTheRunSaved(Frame(), Run(), testsupport::ScriptedDialogs(), name,
                                       Store().getCount(0), programtest::SentReadingsA(sim, ports));
    }
    // The readings a sensor streamed, in order.
    std::vector<std::array<std::int16_t, 2>> Sent(int sensor) {
        return sim.Port(ports[static_cast<std::size_t>(sensor)]).StreamedReadings();
    }
    // A point of the interface is one reading of every sensor: the samples that every sensor
    // completed.
    std::size_t CompleteSamples() {
        std::size_t complete = SIZE_MAX;
        for (int c = 0; c < kSensors; ++c) complete = std::min(complete, Sent(c).size());
        return complete;
    }

    sensorsim::CSensorSim sim;
    std::vector<int> ports;
    CommandLine line;
    CTrqApp app{line.argc, line.argv.data()};
    CProgramComposition composition;
    bool m_bStarted = false;
};

TEST_F(MultiSensorRunE2E, StartAndStopFromTheMeasuringPaneRecordEverySensorsStream) {
    CMainFrame& frame = Frame();
    Pane& pane = MeasuringPane();
    CProgramRun& run = Run();
    EXPECT_EQ(In(frame).m_nSlaveAckCount, kSensors - 1);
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

    CAFormDiagram& diagram = Diagram();
    CDataManager& store = Store();
    pane.ClickDlgItem(Pane::IDC_START);
    EXPECT_TRUE(pane.Run().run.bRunning);
    EXPECT_FALSE(pane.IsDlgItemEnabled(Pane::IDC_START));
    // The live chart: four Y axes, each named after its sensor with the sensor's unit.
    CChart& chart = *diagram.Chart().GetChart();
    for (int c = 0; c < kSensors; ++c) {
        EXPECT_TRUE(diagram.CurveVisible(c)) << c;
        EXPECT_EQ(diagram.CurveSource(c), CAFormDiagram::kChannelA + c) << c;
        const ChannelDisplayRecord& record =
            composition.Displays()->ChannelDisplay(frame.Link().COM_GetSensorIndex(c));
        const std::string unit = record.astrUnitText[static_cast<std::size_t>(record.nSelectedUnit)];
        EXPECT_FALSE(unit.empty()) << c;
        EXPECT_EQ(chart.GetYAxis(c).GetLabel(), "Sens." + std::to_string(c + 1) + "\n[" + unit + "]") << c;
    }
    ASSERT_TRUE(PumpUntil([&] { return EveryCurveHasPoints(200); }, kLongWaitMs))
        << Describe() << " points " << store.getCount(0) << " " << store.getCount(1) << " "
        << store.getCount(2) << " " << store.getCount(3);
    EXPECT_TRUE(pane.Run().run.bRunning);
    for (int port : ports) EXPECT_TRUE(sim.Port(port).Stream().on) << port;

    pane.ClickDlgItem(Pane::IDC_STOP);
    ASSERT_TRUE(PumpUntil([&] { return StreamsOff(); }, kLongWaitMs));
    ASSERT_TRUE(PumpUntil([&] { return RunEnded(); }, kLongWaitMs));
    EXPECT_FALSE(pane.Run().run.bRunning);
    EXPECT_FALSE(run.Recorder().m_bRunEndedByProtocolError);

    // Each curve is its own sensor's stream, scaled: one straight line through every pair, and a
    // point for every complete sample. The Stop reaches the ports one after another, so one sensor
    // may have sent one reading more, whose sample was never complete.
    const std::size_t complete = CompleteSamples();
    for (int c = 0; c < kSensors; ++c) {
        const auto sent = Sent(c);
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
        const int decimals =
            composition.Displays()->ChannelDisplay(frame.Link().COM_GetSensorIndex(c)).nDecimals;
        const double rounding = 2.01 * std::pow(10.0, -decimals);
        for (std::size_t i = 0; i < complete; ++i) {
            const double fromSensor = points[0].y + slope * (sent[i][0] - sent[0][0]);
            ASSERT_NEAR(points[i].y, fromSensor, rounding) << c << " " << i;
        }
    }
    ASSERT_NO_FATAL_FAILURE(ExpectTheRunSaved("run.csv"));
    // The stop set the slaves up again for the next run.
    EXPECT_TRUE(PumpUntil([&] { return pane.IsDlgItemEnabled(Pane::IDC_START); }, kLongWaitMs));
    EXPECT_TRUE(testsupport::ScriptedDialogs().ShownBoxes().empty())
        << testsupport::ScriptedDialogs().ShownBoxes().front().text;
}

// Boxes answered as the scripted ones are, with the abort lamp's caption at the moment each is
// shown: the run's end later gives the lamp a caption of its own.
class CaptionAtBoxDialogs : public plat::CScriptedDialogs {
public:
    explicit CaptionAtBoxDialogs(CLedButton& lamp) : m_lamp(lamp) { plat::SetDialogService(this); }
    ~CaptionAtBoxDialogs() override { plat::SetDialogService(&testsupport::ScriptedDialogs()); }
    int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) override {
        lampCaptions.push_back(m_lamp.GetWindowText());
        return CScriptedDialogs::MessageBox(owner, text, caption, type);
    }
    std::vector<std::string> lampCaptions;

private:
    CLedButton& m_lamp;
};

// A slave that answers the master's start with an acknowledgement of its own, read before the
// master's, while no set-up of it waits for an answer: the run has no start it can trust. The user
// is told, the abort lamp says the master's signal came from a slave, and the run ends as a
// protocol error, its streams stopped.
TEST_F(MultiSensorRunE2E, ASlaveAcknowledgingTheStartAheadOfTheMasterIsAProtocolError) {
    Pane& pane = MeasuringPane();
    sensorsim::CSimPort& master = sim.Port(ports[0]);
    sim.Port(ports[2]).AckGroupStart(true);
    CaptionAtBoxDialogs dialogs(pane.AbortLamp());
    // The master's answer waits on the program's side until the slave's has been read.
    master.HoldDelivery(true);
    pane.ClickDlgItem(Pane::IDC_START);
    ASSERT_TRUE(PumpUntil([&] { return !dialogs.ShownTexts().empty(); }, kLongWaitMs)) << Describe();
    master.HoldDelivery(false);
    EXPECT_EQ(dialogs.ShownTexts(),
              std::vector<std::string>{"Protocol error: can't find a source for the beginn of Measure"});
    EXPECT_EQ(dialogs.lampCaptions, std::vector<std::string>{"master signal from the slave"});
    ASSERT_TRUE(
        PumpUntil([&] { return !pane.Run().run.bRunning && StreamsOff() && !Frame().IsBusy(); }, kLongWaitMs))
        << Describe();
    EXPECT_TRUE(Run().Recorder().m_bRunEndedByProtocolError);
    EXPECT_EQ(dialogs.ShownTexts().size(), 1u) << dialogs.ShownTexts().back();
}

// The control signal switched during a run on an interface whose master answers inside its stream
// and streams on: the answer switches the lamp, and the run goes on with every sensor. The saved
// file holds a row for every complete sample, each column its own sensor's readings.
TEST_F(MultiSensorRunE2E, TheControlAnswerInsideTheStreamLeavesTheRunGoing) {
    Pane& pane = MeasuringPane();
    sim.Port(ports[0]).AnswerControlInStream(true);
    pane.ClickDlgItem(Pane::IDC_START);
    ASSERT_TRUE(PumpUntil([&] { return EveryCurveHasPoints(100); }, kLongWaitMs)) << Describe();
    ASSERT_EQ(pane.Run().run.nControlSignal, 0);
    // The button is off while the sensors stream; its command reaches the pane all the same.
    pane.SendMessage(WM_COMMAND, Pane::IDC_CONTROL | (WPARAM{BN_CLICKED} << 16), 0);
    ASSERT_TRUE(PumpUntil([&] { return pane.Run().run.nControlSignal == 1; }, kLongWaitMs)) << Describe();
    EXPECT_TRUE(sim.Port(ports[0]).ControlOn());
    EXPECT_EQ(pane.ControlLamp().GetState(), 1u);
    const int before = Store().getCount(0);
    ASSERT_TRUE(PumpUntil([&] { return EveryCurveHasPoints(before + 200); }, kLongWaitMs)) << Describe();
    EXPECT_TRUE(pane.Run().run.bRunning);
    for (int port : ports) EXPECT_TRUE(sim.Port(port).Stream().on) << port;

    pane.ClickDlgItem(Pane::IDC_STOP);
    ASSERT_TRUE(PumpUntil([&] { return StreamsOff() && RunEnded(); }, kLongWaitMs));
    EXPECT_FALSE(Run().Recorder().m_bRunEndedByProtocolError);
    EXPECT_TRUE(testsupport::ScriptedDialogs().ShownTexts().empty())
        << testsupport::ScriptedDialogs().ShownTexts().front();

    // Saved and read back: a row for every point, each column its own sensor's.
    ASSERT_NO_FATAL_FAILURE(ExpectTheRunSaved("control during the run.csv"));
}

// A reading of every sensor undoes the slaves' set-up. When it follows a set-up already
// acknowledged (the refresh after the connection, once the pane was shown), the pane sends the
// set-up again after it, and Start follows the slaves' acknowledgement.
TEST_F(MultiSensorRunE2E, AReadingAfterTheSlavesSetUpIsFollowedByTheSetUpAndStart) {
    Pane& pane = MeasuringPane();
    CMainFrame& frame = Frame();
    sensorsim::CSimPort& slave = sim.Port(ports[1]);
    auto setUps = [&] {
        int count = 0;
        for (const sensorsim::ReceivedFrame& f : slave.ReceivedFrames())
            if (f.frame.size() > 6 && f.frame[1] == 'Z' && f.frame[4] == 2 && f.frame[5] == 0x04) ++count;
        return count;
    };
    // The refresh after the connection has run: its reading may have followed the set-up.
    auto rangeLine = [&] { return pane.GetDlgItemText(Pane::IDC_RANGE); };
    ASSERT_TRUE(PumpUntil(
        [&] { return rangeLine().find(std::to_string(kSensors) + ") ") != std::string::npos; }, kLongWaitMs))
        << rangeLine();
    ASSERT_TRUE(PumpUntil([&] { return pane.IsDlgItemEnabled(Pane::IDC_START); }, kLongWaitMs)) << Describe();

    // A reading asked for now (the Single button's).
    const int before = setUps();
    pane.OnBtnSingleShot();
    EXPECT_FALSE(pane.IsDlgItemEnabled(Pane::IDC_START)) << "the set-up is undone";
    ASSERT_TRUE(PumpUntil([&] { return pane.IsDlgItemEnabled(Pane::IDC_START); }, kLongWaitMs)) << Describe();
    EXPECT_GT(setUps(), before);
    EXPECT_EQ(In(frame).m_nSlaveAckCount, kSensors - 1);
}

// A slave whose acknowledgement of its set-up does not come in time: the message names the way out,
// and the way out works. Single Measurement leaves Start waiting; the red lamp beside Control Signal
// sends the set-up again and offers Start, and the run streams from every sensor.
TEST_F(MultiSensorRunE2E, TheWayOutTheNotPreparedMessageNamesSetsTheSlavesUp) {
    Pane& pane = MeasuringPane();
    sensorsim::CSimPort& slave = sim.Port(ports[2]);
    auto& dialogs = testsupport::ScriptedDialogs();
    dialogs.Clear();
    slave.HoldDelivery(true);
    pane.ClickDlgItem(Pane::IDC_SINGLE);
    ASSERT_TRUE(PumpUntil([&] { return !dialogs.ShownTexts().empty(); }, kLongWaitMs)) << Describe();
    const std::string text = dialogs.ShownTexts().front();
    for (const char* control : {"'Single Measurement'", "red lamp", "'Control Signal'"})
        EXPECT_NE(text.find(control), std::string::npos) << control << " in: " << text;
    EXPECT_FALSE(pane.IsDlgItemEnabled(Pane::IDC_START));
    EXPECT_TRUE(pane.SlaveLamp().IsWindowVisible()) << "the lamp the message names";
    EXPECT_EQ(pane.GetDlgItemText(Pane::IDC_CONTROL), "Control Signal");
    EXPECT_EQ(pane.GetDlgItemText(Pane::IDC_SINGLE), "Single Measurement");

    // The user follows the message once the slave answers again: the reading, then the set-up that
    // follows it, offer Start; so does the lamp.
    slave.HoldDelivery(false);
    ASSERT_TRUE(PumpUntil([&] { return !Frame().IsBusy(); }, kLongWaitMs));
    pane.ClickDlgItem(Pane::IDC_SINGLE);
    EXPECT_FALSE(pane.IsDlgItemEnabled(Pane::IDC_START));
    EXPECT_TRUE(PumpUntil([&] { return pane.IsDlgItemEnabled(Pane::IDC_START); }, kLongWaitMs)) << Describe();
    pane.SendMessage(WM_COMMAND, Pane::IDC_LED_SLAVE | (WPARAM{BN_CLICKED} << 16), 0);
    EXPECT_TRUE(pane.IsDlgItemEnabled(Pane::IDC_START));
    EXPECT_FALSE(pane.SlaveLamp().IsWindowVisible());
    ASSERT_TRUE(PumpUntil([&] { return In(Frame()).m_nSlaveAckCount == kSensors - 1; }, kLongWaitMs));
    for (int port : ports) sim.Port(port).ClearLogs();  // what the ports stream from here is the run's
    ASSERT_TRUE(PumpUntil(
        [&] {
            if (!Frame().IsBusy() && pane.IsDlgItemEnabled(Pane::IDC_START))
                pane.ClickDlgItem(Pane::IDC_START);
            return pane.Run().run.bRunning;
        },
        kLongWaitMs))
        << Describe();
    EXPECT_TRUE(PumpUntil([&] { return EveryCurveHasPoints(100); }, kLongWaitMs)) << Describe();
    pane.ClickDlgItem(Pane::IDC_STOP);
    ASSERT_TRUE(PumpUntil([&] { return StreamsOff() && RunEnded(); }, kLongWaitMs));
    ASSERT_NO_FATAL_FAILURE(ExpectTheRunSaved("run.csv"));
    EXPECT_EQ(dialogs.ShownTexts().size(), 1u) << dialogs.ShownTexts().back();
}

// A trigger run of the interface that the system time starts and its count stops: the run's file
// holds the count's rows, each column its own sensor's first readings. The run's end sets the slaves
// up for the next run, without a word to the user, and a run started then records every sensor.
TEST_F(MultiSensorRunE2E, ATriggerRunEndedByItsCountLeavesTheSlavesSetUpForTheNextRun) {
    Pane& pane = MeasuringPane();
    auto& dialogs = testsupport::ScriptedDialogs();
    dialogs.Clear();
    constexpr int kCount = 300;
    MeasureAdjustStruct& settings = Run().MeasureSettings();
    settings.iTrggrStartSource = 5;
    settings.tStartTime = std::time(nullptr) - 1;  // the start time has come
    settings.iTrggrStopSource = 6;
    settings.dMeasureCount = kCount;
    for (int port : ports) sim.Port(port).ClearLogs();
    pane.ClickDlgItem(Pane::IDC_TRIGGER);
    ASSERT_TRUE(pane.Run().run.bTriggerArmed) << Describe();
    ASSERT_TRUE(PumpUntil([&] { return Run().TriggerStarted() || pane.Run().run.bTrggrWasActivLastTime; },
                          kLongWaitMs))
        << Describe();
    ASSERT_TRUE(PumpUntil([&] { return StreamsOff() && RunEnded(); }, kLongWaitMs)) << Describe();
    EXPECT_FALSE(Run().Recorder().m_bRunEndedByProtocolError);
    EXPECT_EQ(Store().getCount(0), kCount);
    ASSERT_NO_FATAL_FAILURE(ExpectTheRunSaved("trigger run.csv"));

    // The slaves acknowledge their set-up after the run, and Start is offered again.
    ASSERT_TRUE(PumpUntil(
        [&] {
            return pane.IsDlgItemEnabled(Pane::IDC_START) && !Frame().IsBusy() &&
                   In(Frame()).m_nSlaveAckCount == kSensors - 1;
        },
        kLongWaitMs))
        << Describe();
    EXPECT_FALSE(pane.SlaveLamp().IsWindowVisible());
    EXPECT_TRUE(dialogs.ShownTexts().empty()) << dialogs.ShownTexts().front();

    settings.iTrggrStartSource = 0;
    settings.iTrggrStopSource = 0;
    for (int port : ports) sim.Port(port).ClearLogs();
    pane.ClickDlgItem(Pane::IDC_START);
    ASSERT_TRUE(pane.Run().run.bRunning) << Describe();
    ASSERT_TRUE(PumpUntil([&] { return EveryCurveHasPoints(200); }, kLongWaitMs)) << Describe();
    pane.ClickDlgItem(Pane::IDC_STOP);
    ASSERT_TRUE(PumpUntil([&] { return StreamsOff() && RunEnded(); }, kLongWaitMs)) << Describe();
    ASSERT_NO_FATAL_FAILURE(ExpectTheRunSaved("run after the trigger run.csv"));
    EXPECT_TRUE(dialogs.ShownTexts().empty()) << dialogs.ShownTexts().front();
}

// One sensor's port is read late as the run stops, as a host may read one of several USB devices
// behind the others: the other sensors have delivered all they streamed, the late one's readings
// come in two receptions. The first completes the samples up to its last reading; the other
// sensors deliver nothing more, and the last reading still completes the last sample. Every
// complete sample is a point of the run.
TEST_F(MultiSensorRunE2E, ASensorReadLateAsTheRunStopsLosesNoCompleteSample) {
    constexpr std::size_t kRecord = CMultiStreamDecoder::RECORD_LENGTH;
    Pane& pane = MeasuringPane();
    pane.ClickDlgItem(Pane::IDC_START);
    ASSERT_TRUE(PumpUntil([&] { return EveryCurveHasPoints(20); }, kLongWaitMs)) << Describe();

    // The watchdog that ends a run without complete samples runs in virtual time from here on: the
    // streams flow in real time, and a loaded machine cannot make the late port's wait end the run.
    plat::CManualClock clock(plat::NowMs());
    plat::SetClock(&clock);
    struct RealClock {
        ~RealClock() { plat::SetClock(nullptr); }
    } realClock;

    sensorsim::CSimPort& late = sim.Port(ports.back());
    late.HoldDelivery(true);
    ASSERT_TRUE(PumpUntil([&] { return late.HeldBytes() >= 3 * kRecord; }, kLongWaitMs));
    pane.ClickDlgItem(Pane::IDC_STOP);
    ASSERT_TRUE(PumpUntil([&] { return StreamsOff(); }, kLongWaitMs));

    // Once all the others sent is decoded, each port's queue holds what it delivered beyond the
    // port that delivered least: the late one, by what it holds. The sensors need not have sent
    // the same count (the master may send one record more after its stop). The hold may have begun
    // inside a record: then what it holds first ends the record begun, and the records it holds
    // are one more than its whole ones.
    const CMultiStreamDecoder& decoder = In(Frame()).Link().COM_GetMultiStream();
    const auto queued = [&](int slot) { return decoder.GetPort(slot).anQueue.size(); };
    const auto queuesWithHeld = [&](std::size_t held) {
        std::vector<std::size_t> delivered;
        for (int slot = 0; slot < kSensors; ++slot) delivered.push_back(Sent(slot).size());
        delivered.back() -= held;
        const std::size_t samples = *std::min_element(delivered.begin(), delivered.end());
        for (std::size_t& queue : delivered) queue -= samples;
        return delivered;
    };
    const auto queues = [&] {
        std::vector<std::size_t> now;
        for (int slot = 0; slot < kSensors; ++slot) now.push_back(queued(slot));
        return now;
    };
    const auto describe = [&](std::size_t held) {
        std::string text = "queues";
        for (std::size_t queue : queues()) text += " " + std::to_string(queue);
        text += ", expected";
        for (std::size_t queue : queuesWithHeld(held)) text += " " + std::to_string(queue);
        return text;
    };
    const std::size_t held = (late.HeldBytes() + kRecord - 1) / kRecord;
    ASSERT_TRUE(PumpUntil([&] { return queues() == queuesWithHeld(held); }, kLongWaitMs)) << describe(held);
    ASSERT_EQ(queued(kSensors - 1), 0u) << describe(held);
    // All but the last record.
    late.ReleaseHeldBytes(late.HeldBytes() - kRecord);
    ASSERT_TRUE(PumpUntil([&] { return queues() == queuesWithHeld(1); }, kLongWaitMs)) << describe(1);
    // The last reading: no complete sample waits, only what a sensor sent beyond the one that sent
    // least.
    late.HoldDelivery(false);
    ASSERT_TRUE(PumpUntil([&] { return queues() == queuesWithHeld(0); }, kLongWaitMs)) << describe(0);

    // No sensor delivers any more: the watchdog ends the run.
    clock.Advance(2 * linktimer::STREAM_START_WATCHDOG_MS);
    plat::SetClock(nullptr);
    ASSERT_TRUE(PumpUntil([&] { return RunEnded(); }, kLongWaitMs));
    EXPECT_FALSE(Run().Recorder().m_bRunEndedByProtocolError);
    const std::size_t complete = CompleteSamples();
    for (int c = 0; c < kSensors; ++c)
        EXPECT_EQ(static_cast<std::size_t>(Store().getCount(c)), complete)
            << c << ": sent " << Sent(c).size();
    ASSERT_NO_FATAL_FAILURE(ExpectTheRunSaved("run.csv"));
}

// A developer (known by the user name) sees the receive statistics and the value simulation. With
// the simulation on, every sensor streams its count of records in place of readings; one gap cut
// into the third sensor's stream from value 50 on loses one record there, which the decoder
// bridges and the statistics count as one missing value of that sensor alone. The run goes on.
class ValueSimulationE2E : public MultiSensorRunE2E {
protected:
    void SetUp() override {
        if (const char* user = std::getenv("USER")) m_user = user;
        setenv("USER", "k.nox", 1);
        MultiSensorRunE2E::SetUp();
    }
    void TearDown() override {
        MultiSensorRunE2E::TearDown();
        setenv("USER", m_user.c_str(), 1);
    }

private:
    std::string m_user;
};

TEST_F(ValueSimulationE2E, AGapCutIntoOneSensorsStreamIsCountedAsItsMissingValue) {
    Pane& pane = MeasuringPane();
    ASSERT_TRUE(pane.m_bDeveloperMode);
    for (UINT id : Pane::IDC_SIMULATION) EXPECT_TRUE(pane.IsDlgItemVisible(id)) << id;
    // Nothing but the switch itself takes input until the simulation is on.
    for (UINT id : Pane::IDC_SIMULATION)
        if (id != Pane::IDC_SIMULATE && id != Pane::IDC_SIM_SENSOR_LABEL && id != Pane::IDC_SIM_BYTES_LABEL &&
            id != Pane::IDC_SIM_FROM_LABEL) {
            EXPECT_FALSE(pane.IsDlgItemEnabled(id)) << id;
        }
    pane.ClickDlgItem(Pane::IDC_SIMULATE);
    EXPECT_TRUE(Frame().Link().COM_IsValueSimulation());
    EXPECT_TRUE(pane.IsDlgItemEnabled(Pane::IDC_ONE_GAP));
    EXPECT_TRUE(pane.IsDlgItemEnabled(Pane::IDC_TWO_GAPS));
    EXPECT_FALSE(pane.IsDlgItemEnabled(Pane::IDC_FROM_VALUE));
    pane.ClickDlgItem(Pane::IDC_ONE_GAP);
    EXPECT_TRUE(pane.IsDlgItemEnabled(Pane::IDC_GAP_SENSOR));
    EXPECT_TRUE(pane.IsDlgItemEnabled(Pane::IDC_GAP_BYTES));
    EXPECT_FALSE(pane.IsDlgItemEnabled(Pane::IDC_GAP1_SENSOR));
    EXPECT_TRUE(pane.IsDlgItemEnabled(Pane::IDC_FROM_VALUE));
    pane.SetDlgItemText(Pane::IDC_GAP_SENSOR, "3");
    pane.SetDlgItemText(Pane::IDC_GAP_BYTES, "3");
    pane.SetDlgItemText(Pane::IDC_FROM_VALUE, "50");

    pane.ClickDlgItem(Pane::IDC_START);
    ASSERT_TRUE(PumpUntil([&] { return EveryCurveHasPoints(100); }, kLongWaitMs)) << Describe();
    // What the sensors still send after the Stop carries their readings again.
    int counted = Store().getCount(0);
    for (int c = 1; c < kSensors; ++c) counted = std::min(counted, Store().getCount(c));
    pane.ClickDlgItem(Pane::IDC_STOP);
    ASSERT_TRUE(PumpUntil([&] { return RunEnded(); }, kLongWaitMs));
    EXPECT_FALSE(Run().Recorder().m_bRunEndedByProtocolError);

    const CReceiveStatistics& statistics = pane.Statistics();
    for (int slot = 0; slot < kSensors; ++slot) {
        EXPECT_EQ(statistics.Value(ReceiveStat::MissingValues, slot), slot == 2 ? 1 : 0) << slot;
        EXPECT_EQ(pane.GetDlgItemText(Pane::IDC_STAT_FIRST[0] + static_cast<UINT>(slot)),
                  slot == 2 ? "1" : "0")
            << slot;
    }
    // Every sensor counted its records in place of readings while the run was on, and the lost
    // record was bridged with the mean of its neighbours, which is its own count: up to the Stop
    // the four curves are one and the same rising line.
    const int bridged = 0;  // any curve: they are all the same
    const int decimals =
        composition.Displays()->ChannelDisplay(Frame().Link().COM_GetSensorIndex(bridged)).nDecimals;
    const double rounding = 1.01 * std::pow(10.0, -decimals);
    EXPECT_GT(Store().Data(bridged)[counted - 1].y, Store().Data(bridged)[0].y + rounding);
    for (int c = 0; c < kSensors; ++c) {
        for (int i = 0; i < counted; ++i)
            ASSERT_NEAR(Store().Data(c)[i].y, Store().Data(bridged)[i].y, rounding) << c << " " << i;
    }

    // Two gaps take the place of one: each choice clears the other and opens its own fields.
    pane.ClickDlgItem(Pane::IDC_TWO_GAPS);
    EXPECT_FALSE(pane.IsDlgButtonChecked(Pane::IDC_ONE_GAP));
    for (UINT id : {Pane::IDC_GAP_SENSOR, Pane::IDC_GAP_BYTES}) EXPECT_FALSE(pane.IsDlgItemEnabled(id)) << id;
    for (UINT id : {Pane::IDC_GAP1_SENSOR, Pane::IDC_GAP1_BYTES, Pane::IDC_GAP2_SENSOR, Pane::IDC_GAP2_BYTES,
                    Pane::IDC_FROM_VALUE})
        EXPECT_TRUE(pane.IsDlgItemEnabled(id)) << id;
    pane.ClickDlgItem(Pane::IDC_ONE_GAP);
    EXPECT_FALSE(pane.IsDlgButtonChecked(Pane::IDC_TWO_GAPS));
    EXPECT_TRUE(pane.IsDlgItemEnabled(Pane::IDC_GAP_SENSOR));
    EXPECT_FALSE(pane.IsDlgItemEnabled(Pane::IDC_GAP2_BYTES));
    pane.ClickDlgItem(Pane::IDC_ONE_GAP);
    for (UINT id : {Pane::IDC_GAP_SENSOR, Pane::IDC_GAP_BYTES, Pane::IDC_GAP1_SENSOR, Pane::IDC_FROM_VALUE})
        EXPECT_FALSE(pane.IsDlgItemEnabled(id)) << id;
    pane.ClickDlgItem(Pane::IDC_TWO_GAPS);

    // Off again: the gaps go with it.
    pane.ClickDlgItem(Pane::IDC_SIMULATE);
    EXPECT_FALSE(Frame().Link().COM_IsValueSimulation());
    EXPECT_FALSE(pane.IsDlgButtonChecked(Pane::IDC_ONE_GAP));
    for (UINT id : {Pane::IDC_ONE_GAP, Pane::IDC_TWO_GAPS, Pane::IDC_GAP_SENSOR, Pane::IDC_GAP_BYTES,
                    Pane::IDC_FROM_VALUE})
        EXPECT_FALSE(pane.IsDlgItemEnabled(id)) << id;
}

// A second start on the settings of the first opens on the measuring pane, where the first was
// closed, before the interface's sensors come in. Start, pressed as soon as it is offered and again
// when it waits, starts a run once the slaves are set up, and every sensor streams into it.
TEST_F(MultiSensorRunE2E, ASecondStartOnTheSameSettingsStreamsEverySensor) {
    auto runStreams = [&](CMainFrame& frame, CProgramComposition& program, const std::string& file) {
        Pane& pane = *program.Run()->Pane();
        for (int port : ports) sim.Port(port).ClearLogs();
        EXPECT_TRUE(PumpUntil(
            [&] {
                frame.ShowPane(Pane::PANE_ID);
                if (frame.GetCurrentPaneId() == Pane::PANE_ID && !frame.IsBusy() &&
                    pane.IsDlgItemEnabled(Pane::IDC_START))
                    pane.ClickDlgItem(Pane::IDC_START);
                return pane.Run().run.bRunning;
            },
            kLongWaitMs));
        CDataManager& store = program.Displays()->DiagramForm()->Chart().Store();
        const bool streamed = PumpUntil(
            [&] {
                for (int c = 0; c < kSensors; ++c)
                    if (store.getCount(c) < 200) return false;
                return true;
            },
            kLongWaitMs);
        pane.ClickDlgItem(Pane::IDC_STOP);
        EXPECT_TRUE(PumpUntil([&] { return StreamsOff(); }, kLongWaitMs));
        CProgramRun& run = *program.Run();
        EXPECT_TRUE(PumpUntil([&] { return run.Recorder().m_bRecordAvailable && !pane.m_bRunEndPending; },
                              kLongWaitMs));
        programtest::ExpectTheRunSaved(frame, run, testsupport::ScriptedDialogs(), file, store.getCount(0),
                                       programtest::SentReadingsA(sim, ports));
        return streamed;
    };
    ASSERT_TRUE(runStreams(Frame(), composition, "first.csv")) << Describe();
    Frame().SendMessage(WM_CLOSE, 0, 0);
    app.ExitInstance();
    m_bStarted = false;
    plat::ResetAppProfile();  // what is on disk counts

    programtest::ProgramRun second;
    ASSERT_TRUE(second.Start());
    CMainFrame& frame = second.Frame();
    ASSERT_TRUE(PumpUntil([&] { return InterfaceSetUp(frame); }, kLongWaitMs)) << second.Describe();
    EXPECT_EQ(frame.GetCurrentPaneId(), Pane::PANE_ID);
    EXPECT_TRUE(runStreams(frame, second.composition, "second.csv")) << second.Describe();
}

}  // namespace
