// A sensor pulled out during a run, as the user meets it in the whole program: the run ends with
// what came before, the program says the sensor is gone and offers what needs no sensor, what was
// recorded stays on the chart and can be saved, and the sensor plugged in again runs once more.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/FrameIds.h"
#include "chart/Chart.h"
#include "displays/AFormChannelX.h"
#include "displays/AFormDiagram.h"
#include "measurement/DlgMeasureDiagram.h"
#include "platform/Clock.h"
#include "program/ProgramDocumentationPane.h"
#include "program/ProgramRun.h"
#include "sensorlink/LinkTimers.h"
#include "sensorlink/SensorLog.h"
#include "sensorlink/ZMStates.h"
#include "tests/program/ProgramFixture.h"
#include "tests/support/FileText.h"
#include "tests/support/MeasuredTable.h"

namespace {

using Pane = CDlgMeasureDiagram;
using programtest::kLongWaitMs;
using testsupport::PumpUntil;
using testsupport::ReadFile;

class SensorUnplugE2E : public programtest::ProgramE2E {
protected:
    void SetUp() override { plat::SetDialogService(&dialogs); }
    void TearDown() override {
        program.Exit();
        plat::SetDialogService(nullptr);
    }
    void StartConnected() {
        sim.AddSensor(*sensorsim::MakeProfile("pair"), {.baud = 115200});
        Start();
        ASSERT_TRUE(PumpUntil([&] { return Connected(); }, kLongWaitMs)) << program.Describe();
        ASSERT_TRUE(PumpUntil([&] { return !Frame().Link().COM_HasPendingConfigWrite(); }, kLongWaitMs));
        ASSERT_TRUE(PumpUntil([&] {
            Frame().ShowPane(Pane::PANE_ID);
            return Frame().GetCurrentPaneId() == Pane::PANE_ID;
        }));
        ASSERT_TRUE(PumpUntil([&] { return Pane().IsDlgItemEnabled(Pane::IDC_START); }, kLongWaitMs));
    }
    // A multi-sensor interface of `sensors` ports, connected whole, its measuring pane shown and
    // ready to start.
    void StartInterfaceOnTheMeasuringPane(int sensors, std::vector<int>& ports) {
        ports = sim.AddMultiSensorInterface(sensors);
        Start();
        ASSERT_TRUE(PumpUntil(
            [&] {
                return !Frame().IsSetUpPending() && !Frame().IsBusy() &&
                       In(Frame()).m_nSensorsInUse == sensors &&
                       Frame().Link().COM_GetZMCOMConfgFlow() == ZM_STOP_MEASURE &&
                       !Frame().IsTimerArmed(linktimer::FRAME_REACTIVATE_4XS);
            },
            kLongWaitMs))
            << program.Describe();
        ASSERT_TRUE(PumpUntil(
            [&] {
                Frame().ShowPane(Pane::PANE_ID);
                return Frame().GetCurrentPaneId() == Pane::PANE_ID &&
                       Pane().IsDlgItemEnabled(Pane::IDC_START);
            },
            kLongWaitMs))
            << program.Describe();
    }
    CProgramRun& Run() { return *program.composition.Run(); }
    CDlgMeasureDiagram& Pane() { return *Run().Pane(); }
    int RecordedPoints() {
        CAFormDiagram* diagram = Displays().DiagramForm();
        return diagram ? diagram->Chart().Store().getCount(0) : 0;
    }
    std::string Text(int germanId) {
        return plat::LoadStringOrEmpty(static_cast<UINT>(germanId + Frame().GetLanguageOffset()));
    }
    // The value rows of a measured-values file the run wrote.
    int ValueRows(const std::string& file) {
        return static_cast<int>(programtest::ReadRunTable(Run(), file).rows.size());
    }
    static std::string HeaderLine(const std::string& file, const std::string& head) {
        for (const std::string& line : testsupport::Lines(file))
            if (line.rfind(head, 0) == 0) return line;
        return "(no line " + head + ")";
    }
    // Start, Stop, Trigger, Single Measurement, Control Signal: 1 for an enabled button.
    std::string Buttons() {
        std::string s;
        for (UINT id :
             {Pane::IDC_START, Pane::IDC_STOP, Pane::IDC_TRIGGER, Pane::IDC_SINGLE, Pane::IDC_CONTROL})
            s += Pane().IsDlgItemEnabled(id) ? '1' : '0';
        return s;
    }

    plat::CScriptedDialogs dialogs;
};

// The sensor's cable is pulled during a run, then plugged in again.
TEST_F(SensorUnplugE2E, TheUserSeesTheSensorGoneKeepsTheRunAndRunsAgainOncePluggedIn) {
    StartConnected();
    // Each run's values also go into a file of their own, written as the run ends.
    const auto folder = testsupport::TestHome() / "runs";
    std::filesystem::create_directories(folder);
    CDocumentationRecord& documentation = Run().Documentation();
    documentation.m_strMWTargetDirectory = folder.string();
    documentation.m_strMWPrefix = "TAB";
    documentation.m_s.sAutoStorageMW.iSelected = 2;
    ASSERT_TRUE(program.composition.DocumentationPane()->Store());
    Pane().ClickDlgItem(Pane::IDC_START);
    ASSERT_TRUE(PumpUntil([&] { return RecordedPoints() >= 100; }, kLongWaitMs));
    // Pulled while the stream pauses, once the program has read all the sensor sent: what a pulled
    // cable cuts off in flight no program can read.
    sim.Port(0).SetStalled(true);
    const auto sent = static_cast<int>(sim.Port(0).StreamedReadings().size());
    ASSERT_TRUE(PumpUntil([&] { return RecordedPoints() >= sent; }, kLongWaitMs));
    ASSERT_TRUE(Pane().Run().run.bRunning);
    sim.Port(0).Unplug();
    sim.Port(0).SetStalled(false);

    // The run ends, and the program says the sensor is gone: the status, a message, and the
    // buttons as for no sensor.
    const std::string disconnected = Text(5271);
    ASSERT_TRUE(PumpUntil(
        [&] {
            return !Pane().Run().run.bRunning && Frame().GetStatusText() == disconnected &&
                   !dialogs.ShownBoxes().empty();
        },
        kLongWaitMs))
        << "status '" << Frame().GetStatusText() << "', buttons " << Buttons();
    EXPECT_EQ(dialogs.ShownTexts(), std::vector<std::string>{Text(5950)});
    EXPECT_EQ(Buttons(), "00000");
    EXPECT_TRUE(Frame().IsSensorRemoved());

    // What was recorded stays on the chart, on a time axis that shows it, and is saved on request:
    // all but the last vector, which a broken stream leaves untrusted.
    EXPECT_EQ(RecordedPoints(), sent - 1);
    double xMin = 0.0, xMax = 0.0, step = 0.0;
    Displays().DiagramForm()->Chart().GetChart()->GetXAxis(0).GetRange(&xMin, &xMax, &step);
    EXPECT_TRUE(xMin >= 0.0 && xMax > xMin && xMax < 1e6) << xMin << " .. " << xMax;
    ASSERT_TRUE(Run().Recorder().m_bRecordAvailable);
    const std::string file = programtest::SaveMeasuredValues(Frame(), Run(), dialogs, "pulled.csv");
    EXPECT_EQ(file.find("No values registered"), std::string::npos);
    EXPECT_EQ(ValueRows(file), sent - 1);
    // The headers of the run's own file and of the save describe the sensor that made the values,
    // gone as it is.
    const std::string separator = Run().Recorder().Snapshot().columnSeparator;
    std::vector<std::filesystem::path> written;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) written.push_back(entry.path());
    ASSERT_EQ(written.size(), 1u);
    const std::string own = ReadFile(written.front());
    EXPECT_EQ(HeaderLine(own, "Upper range value:"),
              "Upper range value:" + separator + "50.0 N·m" + separator + "10000 UKN");
    EXPECT_EQ(HeaderLine(own, "Sensortype:"), "Sensortype:" + separator + "3000");
    EXPECT_EQ(HeaderLine(file, "Upper range value:"),
              "Upper range value:" + separator + "50.0 N·m" + separator + "10000 UKN");
    EXPECT_EQ(HeaderLine(file, "Accuracy class:"),
              "Accuracy class:" + separator + "0.5 %" + separator + "0.5 %");
    EXPECT_EQ(HeaderLine(file, "Sensortype:"), "Sensortype:" + separator + "3000");
    EXPECT_NE(HeaderLine(file, "#").find("Channel B (ADU)"), std::string::npos) << HeaderLine(file, "#");
    // The rows, saved after the sensor's records were reset, are those of the run's own file: the
    // same numbers in the run's decimals and units.
    const auto rows = [&](const std::string& text) {
        std::vector<std::string> values;
        std::istringstream in(text.substr(text.find("\n#" + separator) + 1));
        for (std::string line; std::getline(in, line) && line.rfind("Stop", 0) != 0;)
            if (line.find(separator) != std::string::npos)
                values.push_back(line.substr(line.find(separator)));
        return values;
    };
    EXPECT_EQ(rows(file), rows(own));

    // Plugged in again (under a new port name): found, connected and ready for a run.
    ASSERT_TRUE(sim.Port(0).Replug());
    ASSERT_TRUE(PumpUntil(
        [&] {
            return Connected() && In(Frame()).m_strActivePort.rfind(sim.Port(0).ComName(), 0) == 0 &&
                   Pane().IsDlgItemEnabled(Pane::IDC_START);
        },
        kLongWaitMs))
        << program.Describe() << ", port " << In(Frame()).m_strActivePort;
    EXPECT_EQ(Buttons(), "10111");
    EXPECT_EQ(dialogs.ShownBoxes().size(), 1u) << dialogs.ShownTexts().back();
    sim.Port(0).ClearLogs();
    Pane().ClickDlgItem(Pane::IDC_START);
    EXPECT_FALSE(Frame().IsSensorRemoved()) << "a new run";
    ASSERT_TRUE(PumpUntil([&] { return RecordedPoints() >= 50; }, kLongWaitMs));
    Pane().ClickDlgItem(Pane::IDC_STOP);
    ASSERT_TRUE(PumpUntil([&] { return programtest::RunEndedAndWritten(Frame(), Run()); }, kLongWaitMs));
    EXPECT_EQ(RecordedPoints(), static_cast<int>(sim.Port(0).StreamedReadings().size()));
    EXPECT_EQ(Frame().GetStatusText(), Text(5270));
}

// The cable of a multi-sensor interface is pulled during a run: its sensors are gone together, and
// the user is told so rather than asked to prepare them once more.
TEST_F(SensorUnplugE2E, AnInterfacePulledOutDuringARunSaysTheConnectionIsGone) {
    std::vector<int> ports;
    ASSERT_NO_FATAL_FAILURE(StartInterfaceOnTheMeasuringPane(2, ports));
    Pane().ClickDlgItem(Pane::IDC_START);
    ASSERT_TRUE(PumpUntil([&] { return RecordedPoints() >= 100; }, kLongWaitMs));
    for (int port : ports) sim.Port(port).Unplug();

    ASSERT_TRUE(PumpUntil(
        [&] {
            return !Pane().Run().run.bRunning && Frame().GetStatusText() == Text(5271) &&
                   !dialogs.ShownBoxes().empty();
        },
        kLongWaitMs))
        << "status '" << Frame().GetStatusText() << "', buttons " << Buttons();
    EXPECT_EQ(dialogs.ShownTexts(), std::vector<std::string>{Text(5950)});
    EXPECT_EQ(Buttons(), "00000");
    EXPECT_TRUE(Run().Recorder().m_bRecordAvailable);
    EXPECT_GE(RecordedPoints(), 99) << "all but the untrusted last vector";
    ASSERT_NO_FATAL_FAILURE(programtest::ExpectTheRunSaved(
        Frame(), Run(), dialogs, "pulled.csv", RecordedPoints(), programtest::SentReadingsA(sim, ports)));
}

// One port of a four-sensor interface is pulled during a run and plugged in again: one message says
// the connection is gone (not a second one about a silent sensor, which would let go of the sensors
// found again meanwhile), and the interface comes back whole with the buttons it had before the run.
TEST_F(SensorUnplugE2E, OnePortOfAnInterfacePulledOutDuringARunIsReportedOnceAndComesBackWhole) {
    constexpr int kSensors = 4;
    std::vector<int> ports;
    ASSERT_NO_FATAL_FAILURE(StartInterfaceOnTheMeasuringPane(kSensors, ports));
    const std::string before = Buttons();
    Pane().ClickDlgItem(Pane::IDC_START);
    ASSERT_TRUE(PumpUntil([&] { return RecordedPoints() >= 100; }, kLongWaitMs));
    sim.Port(ports.back()).Unplug();

    ASSERT_TRUE(
        PumpUntil([&] { return !Pane().Run().run.bRunning && !dialogs.ShownBoxes().empty(); }, kLongWaitMs))
        << "status '" << Frame().GetStatusText() << "', buttons " << Buttons();
    // Whatever else was to say why the run ended has had its time.
    testsupport::PumpFor(3000);
    EXPECT_EQ(dialogs.ShownTexts(), std::vector<std::string>{Text(5950)});
    EXPECT_TRUE(Run().Recorder().m_bRecordAvailable);
    ASSERT_NO_FATAL_FAILURE(programtest::ExpectTheRunSaved(
        Frame(), Run(), dialogs, "pulled.csv", RecordedPoints(), programtest::SentReadingsA(sim, ports)));

    ASSERT_TRUE(sim.Port(ports.back()).Replug());
    // Whole again, its slaves set up for the next run.
    ASSERT_TRUE(PumpUntil(
        [&] {
            return !Frame().IsSetUpPending() && !Frame().IsBusy() &&
                   In(Frame()).m_nSensorsInUse == kSensors &&
                   !Frame().IsTimerArmed(linktimer::FRAME_REACTIVATE_4XS) && Buttons() == before;
        },
        kLongWaitMs))
        << program.Describe() << ", set-up pending " << Frame().IsSetUpPending() << ", busy "
        << Frame().IsBusy() << ", reactivation armed "
        << Frame().IsTimerArmed(linktimer::FRAME_REACTIVATE_4XS) << ", buttons " << Buttons()
        << " (before the run " << before << ")";
    EXPECT_EQ(dialogs.ShownTexts(), std::vector<std::string>{Text(5950)});
}

// A sensor of a four-sensor interface is lost during a run, one port after the other: its port pulled
// out, or the sensor fallen silent with its port still open. The run ends with what every sensor sent
// before, and each file of the run holds those values, a column for each sensor: the run's own file,
// and a save by hand before and after the program has taken its ports anew.
struct InterfaceLoss {
    int port;  // slot in the interface's order: 0 the master
    bool silent;
};

std::string LossName(const testing::TestParamInfo<InterfaceLoss>& info) {
    return std::string(info.param.silent ? "Silent" : "Unplugged") + "Port" +
           std::to_string(info.param.port + 1);
}

class InterfaceLossE2E : public SensorUnplugE2E, public testing::WithParamInterface<InterfaceLoss> {
protected:
    // Boxes a user reads before closing them: the window goes on meanwhile, and the status line is
    // read as the box comes up and until it goes.
    class ReadBoxes : public plat::CScriptedDialogs {
    public:
        explicit ReadBoxes(InterfaceLossE2E& test) : m_test(test) {}
        int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) override {
            Seen seen{text, {m_test.Frame().GetStatusText()}};
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReadMs);
            while (std::chrono::steady_clock::now() < until) {
                testsupport::PumpFor(20);
                if (m_test.Frame().GetStatusText() != seen.statuses.back())
                    seen.statuses.push_back(m_test.Frame().GetStatusText());
            }
            m_seen.push_back(seen);
            return plat::CScriptedDialogs::MessageBox(owner, text, caption, type);
        }
        struct Seen {
            std::string text;
            std::vector<std::string> statuses;  // as the box came, then each change while it stood
        };
        std::vector<Seen> m_seen;
        static constexpr int kReadMs = 4000;

    private:
        InterfaceLossE2E& m_test;
    };
    void SetUp() override { plat::SetDialogService(&boxes); }
    ReadBoxes boxes{*this};

    // The file a save by hand writes now.
    std::string SaveByHand(const std::string& name) {
        return programtest::SaveMeasuredValues(Frame(), Run(), boxes, name);
    }
    // Rows against the values every sensor sent before the loss, a column for each sensor holding
    // what its own sensor sent.
    void ExpectTheRun(const std::string& file, int sentBefore, int recorded,
                      const std::vector<std::vector<double>>& sentReadings) {
        const testsupport::MeasuredTable table = programtest::ReadRunTable(Run(), file);
        EXPECT_FALSE(table.noValues);
        EXPECT_EQ(table.headings.size(), 4u);
        // A broken stream's last vector is not trusted: all but it.
        EXPECT_GE(static_cast<int>(table.rows.size()), sentBefore - 1);
        EXPECT_EQ(static_cast<int>(table.rows.size()), recorded);
        for (std::size_t r = 0; r < table.rows.size(); ++r)
            if (table.Values(r) != 4) {
                ADD_FAILURE() << "row " << r + 1 << " holds " << table.Values(r) << " values";
                break;
            }
        EXPECT_TRUE(testsupport::ColumnsHoldTheirSensors(table, sentReadings));
    }
};

TEST_P(InterfaceLossE2E, EveryValueRecordedBeforeTheLossIsInEveryFileOfTheRun) {
    const InterfaceLoss loss = GetParam();
    std::vector<int> ports;
    ASSERT_NO_FATAL_FAILURE(StartInterfaceOnTheMeasuringPane(4, ports));
    const auto folder = testsupport::TestHome() / "runs";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    CDocumentationRecord& documentation = Run().Documentation();
    documentation.m_strMWTargetDirectory = folder.string();
    documentation.m_strMWPrefix = "TAB";
    documentation.m_s.sAutoStorageMW.iSelected = 2;
    ASSERT_TRUE(program.composition.DocumentationPane()->Store());

    Pane().ClickDlgItem(Pane::IDC_START);
    ASSERT_TRUE(PumpUntil([&] { return RecordedPoints() >= 100; }, kLongWaitMs));
    // The streams pause, and the program reads all they sent, before the sensor is lost: what a
    // pulled cable cuts off in flight no program can read.
    for (int port : ports) sim.Port(port).SetStalled(true);
    int sent = INT_MAX;
    for (int port : ports) sent = std::min(sent, static_cast<int>(sim.Port(port).StreamedReadings().size()));
    ASSERT_TRUE(PumpUntil([&] { return RecordedPoints() >= sent; }, kLongWaitMs));
    sensorsim::CSimPort& lost = sim.Port(ports[static_cast<std::size_t>(loss.port)]);
    if (loss.silent)
        lost.Vanish();
    else
        lost.Unplug();
    for (int port : ports) sim.Port(port).SetStalled(false);

    ASSERT_TRUE(PumpUntil(
        [&] {
            return !Pane().Run().run.bRunning && !Pane().m_bRunEndPending && !boxes.ShownBoxes().empty() &&
                   !Run().Recorder().IsWritingValues();
        },
        kLongWaitMs))
        << "status '" << Frame().GetStatusText() << "', buttons " << Buttons();
    ASSERT_TRUE(Run().Recorder().m_bRecordAvailable);
    // One box says why the run ended; while it stands, the status line says the same, whatever the
    // program finds meanwhile.
    ASSERT_EQ(boxes.m_seen.size(), 1u) << testing::PrintToString(boxes.ShownTexts());
    EXPECT_EQ(boxes.m_seen.front().text, Text(loss.silent ? 5376 : 5950));
    EXPECT_EQ(boxes.m_seen.front().statuses, std::vector<std::string>{Text(5271)});
    const int recorded = RecordedPoints();
    const std::vector<std::vector<double>> sentReadings = programtest::SentReadingsA(sim, ports);
    {
        SCOPED_TRACE("the run's own file");
        std::vector<std::filesystem::path> written;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) written.push_back(entry.path());
        ASSERT_EQ(written.size(), 1u);
        ExpectTheRun(ReadFile(written.front()), sent, recorded, sentReadings);
    }
    {
        SCOPED_TRACE("saved by hand as the run ended");
        ExpectTheRun(SaveByHand("at the loss.csv"), sent, recorded, sentReadings);
    }
    // The program takes its ports anew: with the sensor plugged in again, or without the silent one.
    if (!loss.silent) {
        ASSERT_TRUE(lost.Replug());
    }
    ASSERT_TRUE(PumpUntil(
        [&] {
            return !Frame().IsSetUpPending() && !Frame().IsBusy() &&
                   Frame().Link().COM_GetZMCOMConfgFlow() == ZM_STOP_MEASURE &&
                   !Frame().IsTimerArmed(linktimer::FRAME_REACTIVATE_4XS) &&
                   (loss.silent || In(Frame()).m_nSensorsInUse >= 3);
        },
        kLongWaitMs))
        << program.Describe();
    // What it found is shown once the box is closed.
    EXPECT_EQ(Frame().GetStatusText(), Text(In(Frame()).m_nSensorsInUse > 0 ? 5270 : 5271));
    testsupport::PumpFor(3000);
    // The loss was said; taking the ports anew (the slaves set up again, without the silent one)
    // adds no second box.
    EXPECT_EQ(boxes.ShownTexts(), std::vector<std::string>{Text(loss.silent ? 5376 : 5950)});
    {
        SCOPED_TRACE("saved by hand once the ports were taken anew");
        EXPECT_EQ(RecordedPoints(), recorded) << "the chart keeps the run";
        ExpectTheRun(SaveByHand("later.csv"), sent, recorded, sentReadings);
    }
    if (!loss.silent || loss.port == 0) return;
    // A slave fell silent: the three sensors left are measured as the interface, each on a display
    // of its own with its range and unit, in the order of their positions on the interface.
    SCOPED_TRACE("a run of the three sensors left");
    boxes.Clear();
    ASSERT_TRUE(PumpUntil(
        [&] {
            Frame().ShowPane(Pane::PANE_ID);
            return Pane().IsDlgItemEnabled(Pane::IDC_START) && !Frame().IsBusy();
        },
        kLongWaitMs))
        << program.Describe();
    EXPECT_NE(Pane().GetDlgItemText(Pane::IDC_RANGE).find("1) 50.0 N·m; 2) 50.0 N·m; 3) 50.0 N·m"),
              std::string::npos)
        << Pane().GetDlgItemText(Pane::IDC_RANGE);
    for (int port : ports) sim.Port(port).ClearLogs();
    Pane().ClickDlgItem(Pane::IDC_START);
    ASSERT_TRUE(PumpUntil([&] { return RecordedPoints() >= 50; }, kLongWaitMs)) << program.Describe();
    Pane().ClickDlgItem(Pane::IDC_STOP);
    // The run's own file is written first (a save waits for it).
    ASSERT_TRUE(PumpUntil(
        [&] {
            return !Pane().Run().run.bRunning && !Pane().m_bRunEndPending &&
                   Run().Recorder().m_bRecordAvailable && !Run().Recorder().IsWritingValues() &&
                   !Frame().IsBusy();
        },
        kLongWaitMs));
    const testsupport::MeasuredTable table = programtest::ReadRunTable(Run(), SaveByHand("three left.csv"));
    EXPECT_FALSE(table.noValues);
    EXPECT_EQ(table.headings.size(), 3u);
    EXPECT_GE(static_cast<int>(table.rows.size()), 50);
    EXPECT_EQ(table.rowsOfOtherWidth, 0) << "a value of each sensor in every row";
    std::vector<int> left;
    for (int slot = 0; slot < 4; ++slot)
        if (slot != loss.port) left.push_back(slot);
    EXPECT_TRUE(testsupport::ColumnsHoldTheirSensors(table, programtest::SentReadingsA(sim, ports), left));
    for (int channel = 0; channel < 3; ++channel) {
        const std::string shown = Displays().ChannelForm(channel)->GetFieldText(CAFormChannelX::kValue);
        const double value = std::strtod(shown.c_str(), nullptr);
        EXPECT_TRUE(std::abs(value) <= 60.0 && shown.find(" N·m") != std::string::npos)
            << "display " << channel + 1 << " shows " << shown;
    }
    EXPECT_TRUE(boxes.ShownBoxes().empty());
}

INSTANTIATE_TEST_SUITE_P(EachPort, InterfaceLossE2E,
                         testing::Values(InterfaceLoss{0, false}, InterfaceLoss{1, false},
                                         InterfaceLoss{2, false}, InterfaceLoss{3, false},
                                         InterfaceLoss{0, true}, InterfaceLoss{1, true},
                                         InterfaceLoss{2, true}, InterfaceLoss{3, true}),
                         LossName);

// Pulled out while no run is on: the same state without a message, and back when plugged in.
TEST_F(SensorUnplugE2E, AnIdleSensorPulledOutLeavesTheButtonsOfNoSensor) {
    StartConnected();
    sim.Port(0).Unplug();
    ASSERT_TRUE(
        PumpUntil([&] { return Frame().GetStatusText() == Text(5271) && Buttons() == "00000"; }, kLongWaitMs))
        << "status '" << Frame().GetStatusText() << "', buttons " << Buttons();
    EXPECT_FALSE(Frame().IsSensorRemoved());
    ASSERT_TRUE(sim.Port(0).Replug());
    ASSERT_TRUE(
        PumpUntil([&] { return Connected() && Pane().IsDlgItemEnabled(Pane::IDC_START); }, kLongWaitMs))
        << program.Describe();
    EXPECT_EQ(Buttons(), "10111");
    EXPECT_TRUE(dialogs.ShownBoxes().empty()) << dialogs.ShownTexts().front();
}

// Another port is pulled out while no run is on, and the sensor's port is the only one left: the
// search that the removal starts probes it first. The measuring pane still had a reading of the
// sensor to ask for: the user had just opened the pane, or the pane was on show as the connection
// ended and its refresh after the connection was still to come. That reading is not asked for beside
// the probe (where the probe would meet its answer first), but once the sensor is connected again:
// the displays show its values. So it is when the reading had gone out and the search closed the
// port before its answer. The sensor is found again, Start is offered, no box comes, and a
// run records, its file saved and read back. The other port a device that is no sensor, named
// before or after the sensor's, or a second sensor.
enum class StillToCome { ReadingOfThePaneShown, RefreshAfterTheConnection, AnswerOfTheReading };

struct OtherPort {
    const char* name;
    bool sensor;       // a second sensor (its port named after the first's), else a silent device
    int sensorNumber;  // the ports' names: COM<sensorNumber>, COM<otherNumber>
    int otherNumber;
    StillToCome still;
};

class OtherPortPulledOut : public SensorUnplugE2E, public testing::WithParamInterface<OtherPort> {};

TEST_P(OtherPortPulledOut, TheSensorLeftAloneStaysConnectedAndRecords) {
    const OtherPort c = GetParam();
    const auto pair = sensorsim::MakeProfile("pair");
    int sensor = -1, other = -1;
    if (c.sensor) {
        const std::vector<int> both = sim.AddSensors(*pair, 2, {.baud = 115200});
        sensor = both[0];
        other = both[1];
    } else {
        sensor = sim.AddSensor(*pair, {.baud = 115200});
        other = sim.AddDevice({.kind = sensorsim::PortKind::Silent});
    }
    sim.Port(sensor).SetComNumber(c.sensorNumber);
    sim.Port(other).SetComNumber(c.otherNumber);
    const auto onTheSensor = [&] {
        return Connected() &&
               In(Frame()).m_pPort->GetStatusText().rfind(sim.Port(sensor).ComName() + " ", 0) == 0;
    };
    // The program's clock is held from the moment the pane's reading is to come until the search has
    // sent its probe: the reading falls due with the probe, as on a busy computer.
    std::optional<plat::CManualClockScope> clock;
    if (c.still == StillToCome::RefreshAfterTheConnection) {
        // The user opens the measuring pane as soon as the search lets the window be used, before
        // the sensor is connected. The clock no faster than the real one, until the connection has
        // ended.
        clock.emplace(plat::NowMs());
        Start();
        for (int ms = 0; ms < kLongWaitMs && !onTheSensor(); ms += 10) {
            clock->Advance(10);
            testsupport::PumpFor(10);
            if (Frame().GetCurrentPaneId() != static_cast<int>(Pane::PANE_ID))
                Frame().ShowPane(Pane::PANE_ID);
        }
        ASSERT_TRUE(onTheSensor()) << program.Describe();
        ASSERT_EQ(Frame().GetCurrentPaneId(), static_cast<int>(Pane::PANE_ID));
        ASSERT_TRUE(Pane().IsTimerArmed(Pane::TIMER_REFRESH)) << "the pane's refresh to come";
    } else {
        Start();
        // Connected, at rest, and the pane switch free again; the measuring pane not yet shown.
        ASSERT_TRUE(PumpUntil(
            [&] {
                return onTheSensor() && !Frame().Link().COM_HasPendingConfigWrite() &&
                       !Frame().IsTimerArmed(frameid::TIMER_PANE_SWITCH_GUARD);
            },
            kLongWaitMs))
            << program.Describe();
        ASSERT_NE(Frame().GetCurrentPaneId(), static_cast<int>(Pane::PANE_ID));
        clock.emplace(plat::NowMs());
        Frame().ShowPane(Pane::PANE_ID);
        ASSERT_EQ(Frame().GetCurrentPaneId(), static_cast<int>(Pane::PANE_ID));
        ASSERT_TRUE(Pane().IsTimerArmed(Pane::TIMER_SINGLE_SHOT)) << "the displays' reading to come";
        if (c.still == StillToCome::AnswerOfTheReading) {
            // The reading goes out, and nothing of the pane's is still to come; its answer is still
            // on the line as the port goes.
            sim.Port(sensor).HoldDelivery(true);
            for (int ms = 0; ms < 1000 && (Pane().IsTimerArmed(Pane::TIMER_SINGLE_SHOT) ||
                                           Pane().IsTimerArmed(Pane::TIMER_REFRESH));
                 ++ms)
                clock->Advance(1);
            ASSERT_FALSE(Pane().IsTimerArmed(Pane::TIMER_SINGLE_SHOT) ||
                         Pane().IsTimerArmed(Pane::TIMER_REFRESH));
            ASSERT_EQ(Frame().Link().COM_GetZMCOMConfgFlow(), ZM_SINGLE_SHOT);
        }
    }
    sim.Port(other).Unplug();
    ASSERT_TRUE(
        PumpUntil([&] { return Frame().IsTimerArmed(linktimer::FRAME_SEARCH_PROBE_OPEN); }, kLongWaitMs))
        << program.Describe();
    sim.Port(sensor).HoldDelivery(false);
    // Until the probe has gone out, and the reading, if it is still to come.
    for (int ms = 0; ms < 1000; ++ms) {
        if (!Frame().IsTimerArmed(linktimer::FRAME_SEARCH_PROBE_OPEN) &&
            !Pane().IsTimerArmed(Pane::TIMER_REFRESH) && !Pane().IsTimerArmed(Pane::TIMER_SINGLE_SHOT))
            break;
        clock->Advance(1);
    }
    clock.reset();
    ASSERT_TRUE(
        PumpUntil([&] { return onTheSensor() && Pane().IsDlgItemEnabled(Pane::IDC_START); }, kLongWaitMs))
        << program.Describe() << ", the sensor's row in state " << In(Frame()).m_aPortEntry[0].nState;
    EXPECT_EQ(Buttons(), "10111");
    EXPECT_TRUE(dialogs.ShownBoxes().empty()) << dialogs.ShownTexts().front();
    const auto shown = [&] { return Displays().ChannelForm(0)->GetFieldText(CAFormChannelX::kValue); };
    ASSERT_TRUE(PumpUntil([&] { return shown().find(" N·m") != std::string::npos; }, kLongWaitMs))
        << "the display shows " << shown();
    EXPECT_LE(std::abs(std::strtod(shown().c_str(), nullptr)), 60.0) << shown();

    sim.Port(sensor).ClearLogs();
    Pane().ClickDlgItem(Pane::IDC_START);
    ASSERT_TRUE(PumpUntil([&] { return RecordedPoints() >= 50; }, kLongWaitMs));
    Pane().ClickDlgItem(Pane::IDC_STOP);
    ASSERT_TRUE(PumpUntil([&] { return programtest::RunEndedAndWritten(Frame(), Run()); }, kLongWaitMs));
    const int sent = static_cast<int>(sim.Port(sensor).StreamedReadings().size());
    EXPECT_EQ(RecordedPoints(), sent);
    // The file: a row for every record the sensor sent, its channel A what the sensor sent (its
    // channel B beside it).
    ASSERT_TRUE(PumpUntil([&] { return !Run().Recorder().IsWritingValues(); }, kLongWaitMs));
    testsupport::MeasuredTable table = programtest::ReadRunTable(
        Run(), programtest::SaveMeasuredValues(Frame(), Run(), dialogs, "alone.csv"));
    EXPECT_FALSE(table.noValues);
    EXPECT_EQ(table.rowsOfOtherWidth, 0);
    EXPECT_EQ(static_cast<int>(table.rows.size()), sent);
    ASSERT_EQ(table.columns.size(), 2u);
    table.columns.resize(1);
    EXPECT_TRUE(testsupport::ColumnsHoldTheirSensors(table, programtest::SentReadingsA(sim, {sensor})));
}

INSTANTIATE_TEST_SUITE_P(
    Each, OtherPortPulledOut,
    testing::Values(OtherPort{"SilentNamedAfter", false, 1, 2, StillToCome::ReadingOfThePaneShown},
                    OtherPort{"SilentNamedBefore", false, 5, 3, StillToCome::ReadingOfThePaneShown},
                    OtherPort{"SecondSensor", true, 1, 2, StillToCome::ReadingOfThePaneShown},
                    OtherPort{"SilentNamedAfterRefresh", false, 1, 2, StillToCome::RefreshAfterTheConnection},
                    OtherPort{"SecondSensorRefresh", true, 1, 2, StillToCome::RefreshAfterTheConnection},
                    OtherPort{"SilentNamedAfterAnswer", false, 1, 2, StillToCome::AnswerOfTheReading}),
    [](const testing::TestParamInfo<OtherPort>& info) { return std::string(info.param.name); });

// The sensor is pulled out during a run (as when the simulator's process ends: its port hangs up
// and leaves the device map), and the user then switches the language: the displays show the same
// state in the new language. The channels stay without a value, the kept curves keep their units
// and decimals, and the rate line still says there is no sensor.
TEST_F(SensorUnplugE2E, ALanguageSwitchWithoutTheSensorShowsTheSameStateInTheNewLanguage) {
    StartConnected();
    Frame().ChangeLanguage(1000);
    Pane().ClickDlgItem(Pane::IDC_START);
    CGraphicDisplayWnd& chart = Displays().DiagramForm()->Chart();
    ASSERT_TRUE(PumpUntil([&] { return RecordedPoints() >= 50; }, kLongWaitMs));
    const std::string unitsA = chart.GetYAxisLabel(0), unitsB = chart.GetYAxisLabel(1);
    const std::string formatA = chart.GetYAxisDisplayFmt(0), formatB = chart.GetYAxisDisplayFmt(1);
    ASSERT_NE(unitsA.find("[N"), std::string::npos) << unitsA;
    ASSERT_NE(unitsB.find("[ADU]"), std::string::npos) << unitsB;

    sim.Port(0).Unplug();
    ASSERT_TRUE(PumpUntil([&] { return !Pane().Run().run.bRunning && Frame().GetStatusText() == Text(5271); },
                          kLongWaitMs))
        << "status '" << Frame().GetStatusText() << "', running " << Pane().Run().run.bRunning << ", "
        << program.Describe();
    ASSERT_EQ(Field(0, CAFormChannelX::kValue), "---");
    EXPECT_EQ(Pane().GetDlgItemText(Pane::IDC_RATE), Text(5151) + ": n.a.");

    // The forms write a field at most every 100 ms and keep a text offered meanwhile for then: the
    // switch comes after the detach's "---" is out, and its own texts are out before they are read.
    const auto settled = [&] {
        for (int channel : {0, 1})
            for (auto field :
                 {CAFormChannelX::kValue, CAFormChannelX::kTara, CAFormChannelX::kMin, CAFormChannelX::kMax})
                if (!Displays().ChannelForm(channel)->MayUpdate(field)) return false;
        return true;
    };
    ASSERT_TRUE(PumpUntil(settled, kLongWaitMs));
    Frame().ChangeLanguage(0);
    ASSERT_TRUE(PumpUntil(settled, kLongWaitMs));
    // The message pane starts the new language blank; the state it keeps comes back in the new
    // language with the next state message (as the pointer's next move outside the tree asks).
    EXPECT_EQ(Frame().GetStatusText(), " ");
    Frame().SetStatusMessage(0);
    EXPECT_EQ(Frame().GetStatusText(), Text(5271));
    for (int channel : {0, 1})
        for (auto field :
             {CAFormChannelX::kValue, CAFormChannelX::kTara, CAFormChannelX::kMin, CAFormChannelX::kMax})
            EXPECT_EQ(Field(channel, field), "---") << "channel " << channel << ", field " << field;
    // The curves the chart keeps are named in the new language, with the units and decimals they
    // were measured in.
    EXPECT_EQ(chart.GetYAxisLabel(0), "Kanal A" + unitsA.substr(unitsA.find('\n')));
    EXPECT_EQ(chart.GetYAxisLabel(1), "Kanal B" + unitsB.substr(unitsB.find('\n')));
    EXPECT_EQ(chart.GetYAxisDisplayFmt(0), formatA);
    EXPECT_EQ(chart.GetYAxisDisplayFmt(1), formatB);
    EXPECT_EQ(Pane().GetDlgItemText(Pane::IDC_RATE), Text(5151) + ": n.a.");
}

}  // namespace

namespace {

// A Start that cannot reach the sensor (nothing the program writes leaves the port) is refused: the
// last run's record, its chart and what a save writes stay as they were.
TEST_F(SensorUnplugE2E, AStartRefusedForWantOfTheSensorKeepsTheLastRun) {
    StartConnected();
    Pane().ClickDlgItem(Pane::IDC_START);
    ASSERT_TRUE(PumpUntil([&] { return RecordedPoints() >= 100; }, kLongWaitMs));
    Pane().ClickDlgItem(Pane::IDC_STOP);
    ASSERT_TRUE(PumpUntil([&] { return programtest::RunEndedAndWritten(Frame(), Run()); }, kLongWaitMs));
    const int points = RecordedPoints();
    double xMin = 0.0, xMax = 0.0, step = 0.0;
    CChart& chart = *Displays().DiagramForm()->Chart().GetChart();
    chart.GetXAxis(0).GetRange(&xMin, &xMax, &step);

    sim.Port(0).HoldProgramOutput(true);
    Pane().ClickDlgItem(Pane::IDC_START);
    ASSERT_TRUE(PumpUntil([&] { return !dialogs.ShownBoxes().empty(); }, kLongWaitMs));
    EXPECT_EQ(dialogs.ShownTexts(), std::vector<std::string>{Text(5951)});
    sim.Port(0).HoldProgramOutput(false);
    EXPECT_FALSE(Pane().Run().run.bRunning);
    EXPECT_EQ(Buttons(), "10111") << "ready for another try";
    EXPECT_EQ(RecordedPoints(), points);
    double xMinAfter = 0.0, xMaxAfter = 0.0;
    chart.GetXAxis(0).GetRange(&xMinAfter, &xMaxAfter, &step);
    EXPECT_EQ(xMinAfter, xMin);
    EXPECT_EQ(xMaxAfter, xMax);
    ASSERT_TRUE(Run().Recorder().m_bRecordAvailable);
    EXPECT_EQ(ValueRows(programtest::SaveMeasuredValues(Frame(), Run(), dialogs, "kept.csv")), points);
}

// With the service log on, the sensor's own file tells its story: it opens with the machine's report,
// then the connect and the unplug, each with the blocks read and what the user had ticked and shown.
TEST_F(SensorUnplugE2E, TheSensorLogHoldsTheConnectAndTheUnplugInTheSensorsOwnFile) {
    sim.AddSensor(*sensorsim::MakeProfile("pair"), {.baud = 115200});
    Start();
    // Ctrl+Shift+L, before the search has found the sensor.
    ASSERT_FALSE(Connected());
    Frame().SendMessage(WM_COMMAND, frameid::ID_TOGGLE_SENSOR_LOG);
    ASSERT_TRUE(Frame().IsSensorLogOn());
    ASSERT_TRUE(PumpUntil([&] { return Connected(); }, kLongWaitMs)) << program.Describe();
    ASSERT_TRUE(PumpUntil([&] {
        Frame().ShowPane(Pane::PANE_ID);
        return Frame().GetCurrentPaneId() == Pane::PANE_ID;
    }));
    ASSERT_TRUE(PumpUntil([&] { return Pane().IsDlgItemEnabled(Pane::IDC_START); }, kLongWaitMs));
    const std::uint32_t serial = Frame().Link().Sensor(0).sStatorHeader.nSerialNumber;
    ASSERT_NE(serial, 0u);
    sim.Port(0).Unplug();
    const std::string disconnected = Text(5271);
    ASSERT_TRUE(PumpUntil([&] { return Frame().GetStatusText() == disconnected; }, kLongWaitMs));

    const std::string log = ReadFile(CSensorLog::FilePath(serial));
    const std::size_t report = log.find("\t\tSystem Informationen\n");
    ASSERT_NE(report, std::string::npos);
    EXPECT_LT(report, log.find("Anwendung wurde gestartet"));
    const std::string number = "Stator Serien Nr.: " + std::to_string(serial) + "   ";
    const std::size_t connected = log.find(number + "\"Sensor Verbunden\"");
    const std::size_t detached = log.find(number + "\"Sensor getrennt\"");
    ASSERT_NE(connected, std::string::npos);
    ASSERT_NE(detached, std::string::npos);
    EXPECT_LT(connected, detached);
    EXPECT_FALSE(std::filesystem::exists(CSensorLog::FilePath(0)));
    // Both channels are ticked and their displays shown on the measuring pane.
    const std::string tail = log.substr(detached);
    EXPECT_NE(tail.find("Checkbox:\n---------\n\t\tKanal A: X\n\t\tKanal B: X\n"), std::string::npos) << tail;
    EXPECT_NE(tail.find("Messanzeige:\n---------\n\t\tKanal A: X\n\t\tKanal B: X\n"), std::string::npos)
        << tail;
}

// One connect of a multi-sensor interface with the service log on: each of its sensors is logged as
// connected once, however often the set-up of the interface shows the sensors anew.
TEST_F(SensorUnplugE2E, TheSensorLogHoldsOneConnectPerSensorOfAnInterface) {
    sim.AddMultiSensorInterface(4);
    Start();
    Frame().SendMessage(WM_COMMAND, frameid::ID_TOGGLE_SENSOR_LOG);
    ASSERT_TRUE(Frame().IsSensorLogOn());
    ASSERT_TRUE(PumpUntil(
        [&] {
            return In(Frame()).m_nCountActivePorts == 4 && !Frame().IsSetUpPending() && !Frame().IsBusy() &&
                   Frame().Link().COM_GetZMCOMConfgFlow() == ZM_STOP_MEASURE &&
                   !Frame().IsTimerArmed(linktimer::FRAME_REACTIVATE_4XS);
        },
        kLongWaitMs))
        << program.Describe();
    std::map<std::uint32_t, int> expected;
    for (std::size_t n = 0; n < 4; ++n) ++expected[Frame().Link().Sensor(n).sStatorHeader.nSerialNumber];
    std::map<std::uint32_t, int> logged;
    for (const auto& [serial, sensors] : expected) {
        const std::string log = ReadFile(CSensorLog::FilePath(serial));
        const std::string entry = "Stator Serien Nr.: " + std::to_string(serial) + "   \"Sensor Verbunden\"";
        for (std::size_t at = log.find(entry); at != std::string::npos; at = log.find(entry, at + 1))
            ++logged[serial];
    }
    EXPECT_EQ(logged, expected);
}

}  // namespace
