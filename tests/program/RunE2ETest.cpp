// Runs of the whole program against a simulated sensor on a pseudo-terminal, driven from the
// measuring pane's buttons through the real port and link code: the run is recorded into the
// chart's store, ended by the stream watchdog and written to its automatic ".csv" file; a stream
// that stalls ends as a protocol error; a close asked for during a run waits for the run's file;
// a start while the last values still go to a file is refused.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/FrameNavigation.h"
#include "app/TrqApp.h"
#include "displays/AFormChannelX.h"
#include "displays/AFormDiagram.h"
#include "displays/AFormLight.h"
#include "measurement/DlgMeasureAdjust.h"
#include "measurement/DlgMeasureAdjustRules.h"
#include "measurement/DlgMeasureDiagram.h"
#include "platform/DialogService.h"
#include "platform/Profile.h"
#include "platform/StringTable.h"
#include "platform/ui/DialogItemState.h"
#include "platform/ui/FrameInput.h"
#include "ports/PortManGui.h"
#include "program/ProgramComposition.h"
#include "tests/program/ProgramFixture.h"
#include "program/ProgramDisplays.h"
#include "program/ProgramRun.h"
#include "program/ProgramSettingsPane.h"
#include "program/ProgramSetup.h"
#include "sensorlink/LinkTimers.h"
#include "setup/DlgDiagnostic.h"
#include "setup/DlgSensorConnection.h"
#include "tests/sensorlink/ComPortProbe.h"
#include "tests/support/FileText.h"
#include "tests/support/TestSupport.h"
#include "tools/sensor-sim/SensorSim.h"

namespace {

using testsupport::PumpUntil;
constexpr int kLongWaitMs = 60000;
using Pane = CDlgMeasureDiagram;

struct CommandLine {
    int argc = 1;
    std::string name = "trqk";
    std::vector<char*> argv{name.data(), nullptr};
};

using testsupport::ReadFile;

// The value rows of a measured-values file: the number and the two values (their units cut off)
// after the headings line, the columns split at the separator.
std::vector<std::array<double, 2>> ReadRows(const std::string& file, const std::string& separator) {
    std::vector<std::array<double, 2>> rows;
    std::istringstream in(file);
    std::string line;
    bool inRows = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("#" + separator, 0) == 0) {
            inRows = true;
            continue;
        }
        if (!inRows) continue;
        if (line.empty()) {
            if (!rows.empty()) break;
            continue;
        }
        std::vector<std::string> fields;
        for (std::size_t at = 0;;) {
            const std::size_t next = line.find(separator, at);
            fields.push_back(line.substr(at, next == std::string::npos ? std::string::npos : next - at));
            if (next == std::string::npos) break;
            at = next + separator.size();
        }
        if (fields.size() < 3) break;
        rows.push_back({std::strtod(fields[1].c_str(), nullptr), std::strtod(fields[2].c_str(), nullptr)});
    }
    return rows;
}

class RunE2E : public testing::Test {
protected:
    void SetUp() override { plat::SetDialogService(&dialogs); }
    void TearDown() override {
        if (app.GetMainFrame()) app.ExitInstance();
        plat::SetDialogService(nullptr);
    }
    // `more` adds further ports beside the sensor's before the simulator starts.
    void StartConnected(const std::function<void()>& more = {}) {
        sim.AddSensor(*sensorsim::MakeProfile("pair"), {.baud = 115200});
        if (more) more();
        ASSERT_TRUE(sim.Start());
        composition.Attach();
        ASSERT_TRUE(app.InitInstance());
        ASSERT_TRUE(PumpUntil([&] { return Connected(); }, kLongWaitMs))
            << "state " << Frame().Link().COM_GetZMCOMConfgFlow() << " init " << Frame().IsSensorInitialised()
            << " busy " << Frame().IsBusy() << " ports " << In(Frame()).m_nCountActivePorts;
        ASSERT_NE(Run().Pane(), nullptr);
        ASSERT_TRUE(PumpUntil([&] { return Pane().IsDlgItemEnabled(Pane::IDC_START); }, kLongWaitMs));
        // A rate the line cannot carry is lowered and written to the sensor after connecting; Start
        // is refused until the sensor has acknowledged that write, so a user (and a test) waits for it.
        ASSERT_TRUE(PumpUntil([&] { return !Frame().Link().COM_HasPendingConfigWrite(); }, kLongWaitMs));
        // The measuring pane, once the frame's pane switch is free again.
        ASSERT_TRUE(PumpUntil([&] {
            Frame().ShowPane(Pane::PANE_ID);
            return Frame().GetCurrentPaneId() == Pane::PANE_ID;
        }));
    }
    CMainFrame& Frame() { return *app.GetMainFrame(); }
    CProgramComposition& Composition() { return composition; }
    CProgramRun& Run() { return *composition.Run(); }
    CDlgMeasureDiagram& Pane() { return *Run().Pane(); }
    bool Connected() {
        return Frame().IsSensorInitialised() && Frame().Link().COM_GetZMCOMConfgFlow() == ZM_STOP_MEASURE &&
               In(Frame()).m_pPort && In(Frame()).m_pPort->GetPortState() == PMS_OPEN && !Frame().IsBusy();
    }
    int RecordedPoints() {
        CAFormDiagram* diagram = composition.Displays()->DiagramForm();
        return diagram ? diagram->Chart().Store().getCount(0) : 0;
    }
    std::filesystem::path ValuesFolder() {
        const auto folder = testsupport::TestHome() / "runs";
        std::filesystem::create_directories(folder);
        return folder;
    }
    void StoreValuesAutomatically() {
        CDocumentationRecord& record = Run().Documentation();
        record.m_strMWTargetDirectory = ValuesFolder().string();
        record.m_strMWPrefix = "TAB";
        record.m_s.sAutoStorageMW.iSelected = 2;
    }
    std::vector<std::filesystem::path> ValueFiles() {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(ValuesFolder()))
            if (entry.path().extension() == ".csv") files.push_back(entry.path());
        return files;
    }

    // The single-reading requests ('A') the sensor received since its logs were cleared.
    int ReadingRequests(int port = 0) {
        int count = 0;
        for (const auto& f : sim.Port(port).ReceivedFrames())
            count += f.frame.size() > 1 && f.frame[1] == 'A';
        return count;
    }
    // The settings pane or the measuring pane on show, once the frame's pane switch is free.
    CDlgMeasureAdjust& ShowSettings() {
        EXPECT_TRUE(PumpUntil([&] {
            Frame().ShowPane(CProgramSettingsPane::kPaneId);
            return Frame().GetCurrentPaneId() == CProgramSettingsPane::kPaneId;
        }));
        return *composition.SettingsPane()->Pane();
    }
    // Start, at least 50 points, Stop, and the run's end with its record kept.
    void RecordARun() {
        Pane().ClickDlgItem(Pane::IDC_START);
        ASSERT_TRUE(PumpUntil([&] { return RecordedPoints() >= 50; }, kLongWaitMs));
        Pane().ClickDlgItem(Pane::IDC_STOP);
        ASSERT_TRUE(
            PumpUntil([&] { return programtest::RunEndedAndWritten(Frame(), Run()); }, kLongWaitMs));
    }
    void ShowMeasuring() {
        EXPECT_TRUE(PumpUntil([&] {
            Frame().ShowPane(Pane::PANE_ID);
            return Frame().GetCurrentPaneId() == Pane::PANE_ID;
        }));
    }
    // Picks the entry of a settings list by its text or, with a number, by its item data.
    static void Choose(CDlgMeasureAdjust& settings, UINT list, const std::string& text) {
        for (int i = 0; i < settings.GetCount(list); ++i)
            if (settings.GetLBText(list, i) == text) return settings.ChooseItem(list, i);
        ADD_FAILURE() << "no entry " << text;
    }
    static void ChooseData(CDlgMeasureAdjust& settings, UINT list, int data) {
        for (int i = 0; i < settings.GetCount(list); ++i)
            if (settings.ItemData(list, i) == data) return settings.ChooseItem(list, i);
        ADD_FAILURE() << "no entry with data " << data;
    }
    static void TypeOver(CEdit& field, const std::string& text) {
        field.SetSel(0, -1);
        for (char c : text) field.ReplaceSel(std::string(1, c));
    }
    // The first IO/NIO condition on channel B with its two limits, typed into the settings pane.
    void SetLimitsOfChannelB(const std::string& lower, const std::string& upper) {
        CDlgMeasureAdjust& settings = ShowSettings();
        if (settings.SelectedData(CDlgMeasureAdjust::IDC_MEASURAND[0]) != 1)
            Choose(settings, CDlgMeasureAdjust::IDC_MEASURAND[0], "Channel B");
        TypeOver(settings.Field(CDlgMeasureAdjust::IDC_LIMIT[0]), lower);
        TypeOver(settings.Field(CDlgMeasureAdjust::IDC_LIMIT[1]), upper);
        ShowMeasuring();
    }

    plat::CScriptedDialogs dialogs;
    sensorsim::CSensorSim sim;
    CommandLine line;
    CTrqApp app{line.argc, line.argv.data()};
    CProgramComposition composition;
};

TEST_F(RunE2E, StartAndStopRecordAStreamedRunIntoItsAutomaticFileValueForValue) {
    StartConnected();
    // A mouse move brings back the last numbered status message: it is the pane's, not the start's.
    Frame().SetStatusMessage(0);
    EXPECT_EQ(Frame().GetStatusText(), "Ready for use. Sensor connected");
    StoreValuesAutomatically();
    // The duration list offers what the chart's memory holds at the rate; a choice reserves it,
    // with the points a run records past its plan.
    ASSERT_GE(Pane().GetCount(Pane::IDC_DURATION), 2);
    Pane().ChooseItem(Pane::IDC_DURATION, 1);
    EXPECT_EQ(Pane().Durations().MaxPoints(), Pane().Durations().Options()[1].nPoints);
    EXPECT_EQ(Composition().Displays()->DiagramForm()->Chart().Store().PointsPerCurve(),
              Pane().Durations().Options()[1].nPoints + CDurationOptions::POINTS_PAST_PLAN);
    Pane().ClickDlgItem(Pane::IDC_START);
    EXPECT_TRUE(Pane().Run().run.bRunning);
    EXPECT_FALSE(Pane().IsDlgItemEnabled(Pane::IDC_DURATION));
    // The refresh after the connection comes during the run: the list and the store stay.
    Pane().OnShowPane(1);
    EXPECT_EQ(Pane().Durations().MaxPoints(), Pane().Durations().Options()[1].nPoints);
    // The running set: only Stop (and Trigger off) while values flow.
    EXPECT_FALSE(Pane().IsDlgItemEnabled(Pane::IDC_START));
    EXPECT_TRUE(Pane().IsDlgItemEnabled(Pane::IDC_STOP));
    EXPECT_FALSE(Pane().IsDlgItemEnabled(Pane::IDC_SINGLE));
    ASSERT_TRUE(PumpUntil([&] { return RecordedPoints() >= 200; }, kLongWaitMs));

    Pane().ClickDlgItem(Pane::IDC_STOP);
    // The single reading of a pane refresh falls due while the run ends: it is not taken, so it
    // cannot become a point of the run.
    const int requests = ReadingRequests();
    Pane().OnTimer(Pane::TIMER_SINGLE_SHOT);
    ASSERT_TRUE(PumpUntil([&] { return !sim.Port(0).Stream().on; }, kLongWaitMs));
    // The watchdog ends the run once records stop coming; the file is written at its end.
    ASSERT_TRUE(
        PumpUntil([&] { return programtest::RunEndedAndWritten(Frame(), Run()); }, kLongWaitMs));
    EXPECT_TRUE(Pane().IsDlgItemEnabled(Pane::IDC_START));
    EXPECT_FALSE(Pane().IsDlgItemEnabled(Pane::IDC_STOP));
    EXPECT_TRUE(Frame().Navigation().NavValuesRecorded());
    EXPECT_TRUE(Run().Recorder().IsOutputClosed()) << "nothing joins a finished run";

    const auto files = ValueFiles();
    ASSERT_EQ(files.size(), 1u);
    const std::string file = ReadFile(files.front());
    EXPECT_EQ(file.rfind(Run().DocumentationTexts().m_strInfoHeader, 0), 0u);
    const auto rows = ReadRows(file, Run().Recorder().Snapshot().columnSeparator);
    const auto sent = sim.Port(0).StreamedReadings();
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(RecordedPoints())) << file.substr(0, 1500);
    ASSERT_EQ(rows.size(), sent.size()) << "every record the sensor sent, none invented";
    EXPECT_EQ(ReadingRequests(), requests) << "no single reading while the run ended";
    // Each row is its chart point, and each chart point the sensor's reading of that record,
    // scaled: the same straight line through every pair.
    CDataManager& store = Composition().Displays()->DiagramForm()->Chart().Store();
    for (int c = 0; c < 2; ++c) {
        const TDataPoint* points = store.Data(c);
        const auto k = static_cast<std::size_t>(c);
        // The chart's points are rounded to the display's decimals: the line is taken through the
        // reading farthest from the first, and each point may lie off it by the roundings of three points.
        std::size_t other = 0;
        for (std::size_t i = 1; i < sent.size(); ++i)
            if (std::abs(sent[i][k] - sent[0][k]) > std::abs(sent[other][k] - sent[0][k])) other = i;
        ASSERT_NE(other, 0u) << "channel " << c << " never changed";
        const double slope = (points[other].y - points[0].y) / (sent[other][k] - sent[0][k]);
        const double unit = std::pow(10.0, -Composition().Displays()->ChannelDisplay(c).nDecimals);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const double fromSensor = points[0].y + slope * (sent[i][k] - sent[0][k]);
            ASSERT_NEAR(points[i].y, fromSensor, 2.01 * unit) << c << " " << i;
            ASSERT_NEAR(rows[i][k], points[i].y, 0.51 * unit) << c << " " << i;
        }
    }

    // A single reading after the run adds nothing to the finished run.
    const int points = RecordedPoints();
    Pane().ClickDlgItem(Pane::IDC_SINGLE);
    ASSERT_TRUE(
        PumpUntil([&] { return Frame().Link().COM_GetZMCOMConfgFlow() == ZM_STOP_MEASURE; }, kLongWaitMs));
    testsupport::PumpFor(300);
    EXPECT_EQ(RecordedPoints(), points);
    // It starts the holds anew: they show the reading, not the run's extremes.
    CAFormChannelX& channelA = *Composition().Displays()->ChannelForm(0);
    const std::string reading = channelA.GetFieldText(CAFormChannelX::kValue);
    EXPECT_EQ(channelA.GetFieldText(CAFormChannelX::kMax), reading);
    EXPECT_EQ(channelA.GetFieldText(CAFormChannelX::kMin), reading);
}

// Memory runs out during a run (a store that could only be reserved small, and no more to grow
// into): the run stops as by its Stop button, what it recorded is kept and written to its file, and
// the user is told.
TEST_F(RunE2E, ARunThatRunsOutOfMemoryStopsKeepsItsValuesAndSaysSo) {
    StartConnected();
    StoreValuesAutomatically();
    CGraphicDisplayWnd& chart = Composition().Displays()->DiagramForm()->Chart();
    auto refuse = std::make_shared<bool>(false);
    chart.Store().SetAllocator(
        {[refuse](std::size_t bytes) { return *refuse ? nullptr : std::malloc(bytes); },
         [](void* p) { std::free(p); }});
    constexpr int kRoom = 300;
    chart.ReallocateMemory(kRoom, 2);
    *refuse = true;
    dialogs.Clear();
    Pane().ClickDlgItem(Pane::IDC_START);
    ASSERT_TRUE(Pane().Run().run.bRunning);
    ASSERT_TRUE(PumpUntil([&] { return !Pane().Run().run.bRunning; }, kLongWaitMs));
    // The run's file is in place once its write is through.
    ASSERT_TRUE(PumpUntil(
        [&] {
            return programtest::RunEndedAndWritten(Frame(), Run()) &&
                   !Run().Recorder().IsWritingValues();
        },
        kLongWaitMs));
    ASSERT_TRUE(PumpUntil([&] { return !dialogs.ShownTexts().empty(); }, kLongWaitMs));
    EXPECT_EQ(dialogs.ShownTexts(), std::vector<std::string>{CAFormDiagram::kOutOfMemoryText});
    EXPECT_TRUE(Composition().Displays()->DiagramForm()->IsOutOfMemory());
    EXPECT_EQ(RecordedPoints(), kRoom);
    for (const int count : Composition().Displays()->DiagramForm()->PointCounters()) EXPECT_GE(count, 0);
    const auto files = ValueFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(ReadRows(ReadFile(files.front()), Run().Recorder().Snapshot().columnSeparator).size(),
              static_cast<std::size_t>(kRoom));
    EXPECT_TRUE(Pane().IsDlgItemEnabled(Pane::IDC_START));
    chart.Store().SetAllocator({});
}

// No run goes on behind the connection page or the diagnosis pane: each stops a running measurement
// whenever it is shown, as the Stop button does. (The menu itself switches no pane during a run.)
TEST_F(RunE2E, ShowingTheConnectionPageOrTheDiagnosisPaneStopsARun) {
    StartConnected();
    CProgramSetup& setup = *Composition().Setup();
    for (CWnd* shown : std::vector<CWnd*>{setup.ConnectionPage(), setup.Diagnosis()}) {
        ASSERT_NE(shown, nullptr);
        ASSERT_TRUE(PumpUntil([&] { return Pane().IsDlgItemEnabled(Pane::IDC_START); }, kLongWaitMs));
        Pane().ClickDlgItem(Pane::IDC_START);
        ASSERT_TRUE(Pane().Run().run.bRunning);
        ASSERT_TRUE(PumpUntil([&] { return RecordedPoints() >= 20; }, kLongWaitMs));
        shown->ShowWindow(SW_SHOW);
        EXPECT_FALSE(Pane().Run().run.bRunning) << "stopped as the pane came up";
        ASSERT_TRUE(PumpUntil([&] { return !sim.Port(0).Stream().on; }, kLongWaitMs));
        // The watchdog ends the run once records stop coming.
        ASSERT_TRUE(
            PumpUntil([&] { return programtest::RunEndedAndWritten(Frame(), Run()); }, kLongWaitMs));
        shown->ShowWindow(SW_HIDE);
    }
}

TEST_F(RunE2E, AStalledStreamEndsTheRunAsAProtocolErrorAndAStreamThatNeverStartsStillEnds) {
    StartConnected();
    Pane().ClickDlgItem(Pane::IDC_START);
    ASSERT_TRUE(PumpUntil([&] { return RecordedPoints() >= 20; }, kLongWaitMs));
    sim.Port(0).SetStalled(true);
    ASSERT_TRUE(PumpUntil([&] { return Pane().AbortLamp().GetState() == 3; }, kLongWaitMs));
    EXPECT_EQ(Pane().AbortLamp().GetWindowText(), " YELLOW! ");
    ASSERT_TRUE(PumpUntil([&] { return Run().Recorder().m_bRecordAvailable; }, kLongWaitMs));
    EXPECT_EQ(Pane().AbortLamp().GetState(), 1u);
    EXPECT_EQ(Pane().AbortLamp().GetWindowText(), " # Protocol error identified. (000)");
    EXPECT_TRUE(Run().Recorder().m_bRunEndedByProtocolError);
    EXPECT_TRUE(Pane().IsDlgItemEnabled(Pane::IDC_START));

    // The stream stays stalled: the next run gets no record at all and still ends.
    Pane().ClickDlgItem(Pane::IDC_START);
    ASSERT_TRUE(Pane().Run().run.bRunning);
    ASSERT_TRUE(
        PumpUntil([&] { return !Pane().Run().run.bRunning && !Pane().m_bRunEndPending; }, kLongWaitMs));
    EXPECT_FALSE(Frame().IsBusy());
    EXPECT_TRUE(Pane().IsDlgItemEnabled(Pane::IDC_START));
    sim.Port(0).SetStalled(false);
}

// A run the stream ends, not the user: its sequence broke, or the sensor fell silent with its port
// still open. The user is told which, once, after the run's file is written; the status line says
// whether the sensor is still there; the chart, the displays and the file all end with the last
// vector the record keeps (a broken stream's last one is not trusted).
TEST_F(RunE2E, ARunEndedByTheStreamSaysWhyAndShowsWhatItsFileHolds) {
    StartConnected();
    StoreValuesAutomatically();
    sensorsim::CSimPort& sensor = sim.Port(0);
    struct Case {
        const char* name;
        std::function<void()> fault;
        const char* text;
        const char* status;
        bool connected;
    };
    // The sensor that vanishes comes last: it does not come back.
    for (const Case& c : std::vector<Case>{
             {"corrupted", [&] { sensor.CorruptNextRecordCounter(); }, "arrived corrupted",
              "Ready for use. Sensor connected", true},
             {"silent", [&] { sensor.Vanish(); }, "No measurment values from Sensor received",
              "Sensor disconnected", false},
         }) {
        SCOPED_TRACE(c.name);
        for (const auto& file : ValueFiles()) std::filesystem::remove(file);
        ASSERT_TRUE(PumpUntil([&] { return Pane().IsDlgItemEnabled(Pane::IDC_START) && !Frame().IsBusy(); },
                              kLongWaitMs));
        dialogs.Clear();
        Pane().ClickDlgItem(Pane::IDC_START);
        ASSERT_TRUE(PumpUntil([&] { return RecordedPoints() >= 50; }, kLongWaitMs));
        std::array<double, 2> units{};
        for (int channel : {0, 1})
            units[static_cast<std::size_t>(channel)] =
                std::pow(10.0, -Composition().Displays()->ChannelDisplay(channel).nDecimals);
        c.fault();
        ASSERT_TRUE(PumpUntil([&] { return !dialogs.ShownTexts().empty(); }, kLongWaitMs));
        testsupport::PumpFor(300);
        const std::vector<std::string> boxes = dialogs.ShownTexts();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes.front().find(c.text), std::string::npos) << boxes.front();
        EXPECT_TRUE(Pane().RunState().bRunEndedByProtocolError);
        EXPECT_EQ(Pane().RunState().bStreamBroken, c.connected) << "the run holds how its stream ended";
        const auto files = ValueFiles();
        ASSERT_EQ(files.size(), 1u);
        const auto rows = ReadRows(ReadFile(files.front()), Run().Recorder().Snapshot().columnSeparator);
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows.size(), static_cast<std::size_t>(RecordedPoints()))
            << "the chart holds what the file does";
        const TDataPoint* points = Composition().Displays()->DiagramForm()->Chart().Store().Data(0);
        const double unit = std::pow(10.0, -Composition().Displays()->ChannelDisplay(0).nDecimals);
        EXPECT_NEAR(points[rows.size() - 1].y, rows.back()[0], 0.51 * unit);
        // The displays end on the record's final values, a sensor let go as well.
        const auto endOnTheFile = [&] {
            for (int channel : {0, 1}) {
                const std::string shown =
                    Composition().Displays()->ChannelForm(channel)->GetFieldText(CAFormChannelX::kValue);
                std::string number = shown.substr(0, shown.find(' '));
                std::replace(number.begin(), number.end(), ',', '.');
                EXPECT_NEAR(std::strtod(number.c_str(), nullptr),
                            rows.back()[static_cast<std::size_t>(channel)],
                            0.51 * units[static_cast<std::size_t>(channel)])
                    << "channel " << channel << " shows " << shown;
                EXPECT_NE(shown.find(' '), std::string::npos) << shown << ": with its unit";
            }
        };
        endOnTheFile();
        // A mouse move brings back the last numbered status message.
        Frame().SetStatusMessage(0);
        EXPECT_EQ(Frame().GetStatusText(), c.status);
        EXPECT_EQ(Pane().IsDlgItemEnabled(Pane::IDC_START), c.connected);
        if (!c.connected) {
            // Once the search has given the sensor up, and in another language too.
            ASSERT_TRUE(
                PumpUntil([&] { return !Frame().IsBusy() && Frame().Link().IsStopped(); }, kLongWaitMs));
            endOnTheFile();
            const int language = Frame().GetLanguageOffset();
            Frame().ChangeLanguage(language == 0 ? 1000 : 0);
            endOnTheFile();
            Frame().ChangeLanguage(language);
        }
    }
}

// A port comes up during a run (a device plugged in), and the sensor then falls silent: the run's
// end takes the new port up, searching the ports anew, and still the user is told why the run
// ended, once.
TEST_F(RunE2E, ASilenceIsSaidWhenAPortCameUpDuringTheRun) {
    int other = -1;
    StartConnected([&] { other = sim.AddDevice({.kind = sensorsim::PortKind::Silent}); });
    // The port goes before the run; the search its removal starts connects the sensor again.
    sim.Port(other).Unplug();
    ASSERT_TRUE(PumpUntil([&] { return Connected() && Pane().IsDlgItemEnabled(Pane::IDC_START); }, kLongWaitMs));
    testsupport::PumpFor(3000);
    ASSERT_TRUE(PumpUntil([&] { return Connected() && Pane().IsDlgItemEnabled(Pane::IDC_START); }, kLongWaitMs));
    dialogs.Clear();
    Pane().ClickDlgItem(Pane::IDC_START);
    ASSERT_TRUE(PumpUntil([&] { return RecordedPoints() >= 50; }, kLongWaitMs));
    ASSERT_TRUE(sim.Port(other).Replug());
    sim.Port(other).ClearLogs();
    testsupport::PumpFor(1500);
    sim.Port(0).Vanish();
    ASSERT_TRUE(PumpUntil([&] { return !dialogs.ShownTexts().empty(); }, kLongWaitMs));
    ASSERT_TRUE(PumpUntil([&] { return !Frame().IsBusy() && Frame().Link().IsStopped(); }, kLongWaitMs));
    testsupport::PumpFor(3000);
    const std::vector<std::string> boxes = dialogs.ShownTexts();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes.front().find("No measurment values from Sensor received"), std::string::npos) << boxes.front();
    EXPECT_FALSE(sim.Port(other).ReceivedBytes().empty()) << "the port that came up was searched";
}

TEST_F(RunE2E, ACloseAskedForDuringARunComesOnceTheRunsFileIsWritten) {
    StartConnected();
    StoreValuesAutomatically();
    Pane().ClickDlgItem(Pane::IDC_START);
    ASSERT_TRUE(PumpUntil([&] { return RecordedPoints() >= 50; }, kLongWaitMs));
    // What the frame's close command does during a run.
    Frame().GetCloseRequests().duringStreamedRun = true;
    Run().StopMeasure();
    ASSERT_TRUE(PumpUntil([&] { return !Frame().IsWindowVisible() || !Frame().GetSafeHwnd(); }, kLongWaitMs));
    const auto files = ValueFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(ReadRows(ReadFile(files.front()), Run().Recorder().Snapshot().columnSeparator).size(),
              sim.Port(0).StreamedReadings().size());
}

TEST_F(RunE2E, ACloseAskedForStillComesWhenTheRunsFileCouldNotBeOpened) {
    StartConnected();
    StoreValuesAutomatically();
    // A folder that cannot be made: a file stands where its parent would be.
    std::ofstream(testsupport::TestHome() / "gone") << "a file in the folder's way";
    Run().Documentation().m_strMWTargetDirectory = (testsupport::TestHome() / "gone" / "stick").string();
    Pane().ClickDlgItem(Pane::IDC_START);
    ASSERT_TRUE(PumpUntil([&] { return RecordedPoints() >= 50; }, kLongWaitMs));
    EXPECT_FALSE(dialogs.ShownTexts().empty()) << "the folder is reported";
    Frame().GetCloseRequests().duringStreamedRun = true;
    Run().StopMeasure();
    ASSERT_TRUE(PumpUntil([&] { return !Frame().IsWindowVisible() || !Frame().GetSafeHwnd(); }, kLongWaitMs));
}

TEST_F(RunE2E, ASaveByHandIsWrittenWholeWhenTheProgramClosesInItsDelayAndBlocksAStartMeanwhile) {
    StartConnected();
    ASSERT_NO_FATAL_FAILURE(RecordARun());

    // The chart by hand: its picture in the chosen file.
    const auto picture = ValuesFolder() / "by hand.bmp";
    Frame().Bar(CMainFrame::BAR_DIAGRAM).ShowWindow(SW_SHOW);
    testsupport::PumpFor(100);
    dialogs.AnswerFiles({picture.string()});
    Frame().OnFileSaveDiagram();
    ASSERT_TRUE(
        PumpUntil([&] { return std::filesystem::exists(picture) && !Frame().IsBusy(); }, kLongWaitMs));
    EXPECT_EQ(ReadFile(picture).substr(0, 2), "BM");

    const auto saved = ValuesFolder() / "by hand.csv";
    dialogs.AnswerFiles({saved.string()});
    Frame().OnFileSaveMeasuredValues();
    ASSERT_TRUE(Run().Outputs().IsManualExportPending());
    // The rows come with the ticker's first count 3 s later; a start meanwhile is refused, the
    // record stays as it was.
    Pane().ClickDlgItem(Pane::IDC_START);
    Pane().ClickDlgItem(Pane::IDC_TRIGGER);
    EXPECT_FALSE(Pane().Run().run.bRunning);
    EXPECT_TRUE(Run().Recorder().m_bRecordAvailable);
    EXPECT_TRUE(Run().Outputs().IsManualExportPending());

    // The program closes within the delay: the export is written first.
    Run().AbortExportTicker();
    EXPECT_FALSE(Run().Outputs().IsManualExportPending());
    EXPECT_EQ(ReadRows(ReadFile(saved), Run().Recorder().Snapshot().columnSeparator).size(),
              static_cast<std::size_t>(RecordedPoints()));
}

// The user closes the program during a run: the close stops the run first, the run's values are
// written to their file, and then the program closes.
TEST_F(RunE2E, TheCloseCommandDuringARunEndsTheRunWritesItsFileAndThenCloses) {
    StartConnected();
    StoreValuesAutomatically();
    Pane().ClickDlgItem(Pane::IDC_START);
    ASSERT_TRUE(PumpUntil([&] { return RecordedPoints() >= 50; }, kLongWaitMs));
    ::PostMessage(Frame().GetSafeHwnd(), WM_CLOSE, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return Frame().GetCloseRequests().duringStreamedRun; }));
    EXPECT_TRUE(Frame().IsFrameCreated()) << "the run ends first";
    // What tells a mismatch apart: the chart and the sensor's count when the run's file is written,
    // and the single readings the sensor was asked for.
    std::ostringstream atEnd;
    ASSERT_TRUE(PumpUntil(
        [&] {
            if (Run().Recorder().m_bRecordAvailable && atEnd.tellp() == 0)
                atEnd << "at the run's end: chart " << RecordedPoints() << ", sent "
                      << sim.Port(0).StreamedReadings().size() << ", stream on " << sim.Port(0).Stream().on
                      << ", protocol error " << Run().Recorder().m_bRunEndedByProtocolError
                      << ", reading requests " << ReadingRequests();
            return !Frame().IsFrameCreated();
        },
        kLongWaitMs));
    const auto files = ValueFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(ReadRows(ReadFile(files.front()), Run().Recorder().Snapshot().columnSeparator).size(),
              sim.Port(0).StreamedReadings().size())
        << atEnd.str();
}

// The sensor's cable is pulled during a run and plugged in again: the run ends with what came
// before, its file holds those values, and the sensor found again on its new port runs once more.
TEST_F(RunE2E, ASensorUnpluggedDuringARunEndsItAndRunsAgainOncePluggedIn) {
    StartConnected();
    StoreValuesAutomatically();
    Pane().ClickDlgItem(Pane::IDC_START);
    ASSERT_TRUE(PumpUntil([&] { return RecordedPoints() >= 100; }, kLongWaitMs));

    // The cable is pulled while the stream pauses, once the program has read every record the
    // sensor put on the line: what a pulled cable cuts off in flight (on the line, in the port's
    // input buffer, which the hang-up flushes) no program can read, so only then is "sent" what the
    // program could have had.
    sim.Port(0).SetStalled(true);
    const std::size_t sent = sim.Port(0).StreamedReadings().size();
    ASSERT_TRUE(PumpUntil([&] { return static_cast<std::size_t>(RecordedPoints()) >= sent; }, kLongWaitMs));
    ASSERT_TRUE(Pane().Run().run.bRunning) << "the pause ended the run before the cable was pulled";
    sim.Port(0).Unplug();
    sim.Port(0).SetStalled(false);
    ASSERT_TRUE(
        PumpUntil([&] { return !Pane().Run().run.bRunning && !Pane().m_bRunEndPending; }, kLongWaitMs));
    ASSERT_TRUE(PumpUntil([&] { return Run().Recorder().m_bRecordAvailable; }, kLongWaitMs));
    // A run ended by a broken stream leaves out its last vector, which is not trusted: the chart and
    // the file hold what came before the cable was pulled, but that one.
    EXPECT_EQ(static_cast<std::size_t>(RecordedPoints()) + 1, sent);
    EXPECT_TRUE(Run().Recorder().m_bRunEndedByProtocolError);
    auto files = ValueFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(ReadRows(ReadFile(files.front()), Run().Recorder().Snapshot().columnSeparator).size() + 1,
              sent);

    ASSERT_TRUE(sim.Port(0).Replug());
    ASSERT_TRUE(PumpUntil(
        [&] {
            return Connected() && In(Frame()).m_strActivePort.rfind(sim.Port(0).ComName(), 0) == 0 &&
                   Pane().IsDlgItemEnabled(Pane::IDC_START);
        },
        kLongWaitMs))
        << "state " << Frame().Link().COM_GetZMCOMConfgFlow() << " port " << In(Frame()).m_strActivePort
        << " found " << In(Frame()).m_nSensorsFound;
    sim.Port(0).ClearLogs();
    Pane().ClickDlgItem(Pane::IDC_START);
    ASSERT_TRUE(PumpUntil([&] { return RecordedPoints() >= 100; }, kLongWaitMs));
    Pane().ClickDlgItem(Pane::IDC_STOP);
    ASSERT_TRUE(
        PumpUntil([&] { return programtest::RunEndedAndWritten(Frame(), Run()); }, kLongWaitMs));
    files = ValueFiles();
    EXPECT_EQ(files.size(), 2u);
    EXPECT_EQ(static_cast<std::size_t>(RecordedPoints()), sim.Port(0).StreamedReadings().size());
}

TEST_F(RunE2E, AnArmedTriggerStartedByHandStopsAtItsCountAndArmsAgainWithAutoRepeat) {
    StartConnected();
    MeasureAdjustStruct& settings = Run().MeasureSettings();
    settings.iTrggrStartSource = 0;
    settings.iTrggrStopSource = 6;
    settings.dMeasureCount = 100;
    Pane().ClickDlgItem(Pane::IDC_AUTO_REPEAT);
    ASSERT_EQ(Pane().Stored().bTriggerAutoRepeat, 1);

    Pane().ClickDlgItem(Pane::IDC_TRIGGER);
    EXPECT_TRUE(Pane().Run().run.bTriggerArmed);
    EXPECT_TRUE(Pane().Run().run.bRunning);
    EXPECT_TRUE(Run().Recorder().m_bWaitForTriggerStart);
    EXPECT_EQ(Frame().GetStatusText(), "wait for trigger start event");
    // The armed set: Start and Trigger only.
    EXPECT_TRUE(Pane().IsDlgItemEnabled(Pane::IDC_START));
    EXPECT_FALSE(Pane().IsDlgItemEnabled(Pane::IDC_STOP));
    EXPECT_TRUE(Pane().IsDlgItemEnabled(Pane::IDC_TRIGGER));
    EXPECT_TRUE(Run().IsTriggerArmedWaiting());
    ASSERT_TRUE(PumpUntil([&] { return sim.Port(0).Stream().on; }, kLongWaitMs));
    testsupport::PumpFor(200);
    EXPECT_EQ(RecordedPoints(), 0) << "nothing is recorded before the start event";

    // Start while armed starts the trigger run at once; the count ends it.
    Pane().ClickDlgItem(Pane::IDC_START);
    EXPECT_EQ(Frame().GetStatusText(), "Measure! Wait for trigger stop event");
    EXPECT_EQ(Pane().Run().run.nRunLight, 1);
    ASSERT_TRUE(PumpUntil(
        [&] { return Run().Recorder().m_bRecordAvailable || Pane().Run().run.bTrggrWasActivLastTime; },
        kLongWaitMs));
    // The end of the run arms the trigger again for the next run of the series.
    ASSERT_TRUE(PumpUntil([&] { return Pane().Run().run.bTriggerArmed && !Pane().m_bRunEndPending == false; },
                          kLongWaitMs));
    EXPECT_TRUE(Run().Recorder().m_bWaitForTriggerStart);
    EXPECT_FALSE(Pane().m_bSeriesStart) << "the repeated run goes on the same series";
    EXPECT_LE(RecordedPoints(), 101);
    EXPECT_GE(RecordedPoints(), 100);

    // Switched off before its start event: cancelled.
    Pane().ClickDlgItem(Pane::IDC_TRIGGER);
    EXPECT_TRUE(Pane().Run().bTriggerCancelled);
    EXPECT_FALSE(Pane().Run().run.bTriggerArmed);
    ASSERT_TRUE(PumpUntil([&] { return !Pane().m_bRunEndPending && !Frame().IsBusy(); }, 10000))
        << Pane().m_bRunEndPending << Frame().IsBusy() << Pane().Run().run.bRunning << " stream "
        << sim.Port(0).Stream().on << " state " << Frame().Link().COM_GetZMCOMConfgFlow() << " watchdog "
        << Pane().IsTimerArmed(Pane::TIMER_WATCHDOG);
    EXPECT_TRUE(Pane().IsDlgItemEnabled(Pane::IDC_START));
}

TEST_F(RunE2E, TheRunIsJudgedAgainstItsLimitsAndTheLightShowsIt) {
    StartConnected();
    SetLimitsOfChannelB("-1000000", "1000000");
    Frame().Bar(4).ShowWindow(SW_SHOW);
    CAFormLight* light = Composition().Displays()->LightForm();
    ASSERT_NE(light, nullptr);
    const char* folder = std::getenv("TRQK_SCREENSHOTS");
    auto grab = [&](const char* name) {
        if (folder) Frame().GrabToFile(std::filesystem::path(folder) / name);
    };

    Pane().ClickDlgItem(Pane::IDC_START);
    EXPECT_EQ(light->GetLightState(), -1);
    ASSERT_TRUE(PumpUntil([&] { return RecordedPoints() >= 300; }, kLongWaitMs));
    testsupport::PumpFor(1100);  // the progress bar moves once a second
    grab("trqk-run-during.png");
    Pane().ClickDlgItem(Pane::IDC_STOP);
    ASSERT_TRUE(
        PumpUntil([&] { return programtest::RunEndedAndWritten(Frame(), Run()); }, kLongWaitMs));
    EXPECT_EQ(light->GetLightState(), 0) << "within both limits: IO";
    testsupport::PumpFor(200);
    grab("trqk-run-after-io.png");

    SetLimitsOfChannelB("-1000000", "-1000000");
    ASSERT_NO_FATAL_FAILURE(RecordARun());
    EXPECT_EQ(light->GetLightState(), 2) << "above its upper limit: NIO";
    testsupport::PumpFor(200);
    grab("trqk-run-after-nio.png");
}

// The chart saved by hand while the diagram bar is hidden: the bar shows for the capture, the file
// holds the chart as it shows then, and the bar is hidden again.
TEST_F(RunE2E, TheDiagramSavedByHandWithItsBarHiddenIsThePaintedChart) {
    StartConnected();
    ASSERT_NO_FATAL_FAILURE(RecordARun());
    CDockingBar& bar = Frame().Bar(CMainFrame::BAR_DIAGRAM);
    Frame().ShowControlBar(bar, false);
    testsupport::PumpFor(100);
    ASSERT_FALSE(bar.IsWindowVisible());

    const auto picture = ValuesFolder() / "hidden bar.bmp";
    dialogs.AnswerFiles({picture.string()});
    Frame().OnFileSaveDiagram();
    EXPECT_TRUE(bar.IsWindowVisible()) << "shown for the capture";
    ASSERT_TRUE(
        PumpUntil([&] { return std::filesystem::exists(picture) && !Frame().IsBusy(); }, kLongWaitMs));
    EXPECT_FALSE(bar.IsWindowVisible()) << "hidden again";
    const std::string bmp = ReadFile(picture);
    ASSERT_GT(bmp.size(), 54u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    auto le32 = [&](std::size_t at) {
        return static_cast<std::int32_t>(
            static_cast<std::uint8_t>(bmp[at]) | static_cast<std::uint8_t>(bmp[at + 1]) << 8 |
            static_cast<std::uint8_t>(bmp[at + 2]) << 16 |
            static_cast<std::uint32_t>(static_cast<std::uint8_t>(bmp[at + 3])) << 24);
    };
    EXPECT_GT(le32(18), 100);
    EXPECT_GT(std::abs(le32(22)), 100);
    // Axes and curves drawn: not one colour throughout.
    const std::string pixels = bmp.substr(static_cast<std::size_t>(le32(10)));
    EXPECT_NE(pixels.find_first_not_of(pixels.substr(0, 1)), std::string::npos);
}

// Ctrl+P after a run: the diagram captured at the print's size, the framed page on the printer the
// user chose (a PDF file here) with the documentation's texts and the chart upright in its box.
TEST_F(RunE2E, ThePrintedPageCarriesTheRunsChartAndTheDocumentationTexts) {
    if (std::system("command -v pdftotext > /dev/null 2>&1 && command -v pdftoppm > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "the PDF tools (poppler-utils) are not installed";
    StartConnected();
    ASSERT_NO_FATAL_FAILURE(RecordARun());
    CDocumentationRecord& record = Run().Documentation();
    record.m_strHeadline = "Abnahme Antrieb 4711 Linkslauf";
    record.m_strComment = "Lastwechsel\r\n\r\nohne Befund";
    record.m_strAddress = "Prüffeld 2";
    const auto pdf = ValuesFolder() / "page.pdf";
    dialogs.AnswerPrint({pdf.string(), 150});
    plat::InputMessage ctrlP;
    ctrlP.message = WM_KEYDOWN;
    ctrlP.key = 'P';
    ctrlP.ctrl = true;
    ASSERT_TRUE(Frame().HandleShortcut(ctrlP));
    ASSERT_TRUE(PumpUntil([&] { return std::filesystem::exists(pdf) && !Frame().IsBusy(); }, kLongWaitMs));

    const auto text = ValuesFolder() / "page.txt";
    ASSERT_EQ(std::system(("pdftotext -layout '" + pdf.string() + "' '" + text.string() + "'").c_str()), 0);
    const std::string words = ReadFile(text);
    EXPECT_NE(words.find("Abnahme Antrieb 4711"), std::string::npos) << words;
    EXPECT_EQ(words.find("Abnahme Antrieb 4711 L"), std::string::npos) << "cut at 20 characters";
    EXPECT_NE(words.find("Lastwechsel ohne Befund"), std::string::npos) << words;
    EXPECT_NE(words.find("Prüffeld 2"), std::string::npos) << words;

    // At 150 dpi the chart's box is 950 x 1318 pixels from (166, 263): the chart, framed in its grey,
    // fills it, with white around it (the header line above it is at 248).
    const auto png = ValuesFolder() / "page";
    ASSERT_EQ(std::system(
                  ("pdftoppm -r 150 -png -singlefile '" + pdf.string() + "' '" + png.string() + "'").c_str()),
              0);
    if (const char* dir = std::getenv("TRQK_SCREENSHOT_DIR"))
        std::filesystem::copy_file(png.string() + ".png", std::filesystem::path(dir) / "printed-run.png",
                                   std::filesystem::copy_options::overwrite_existing);
    const QImage page(QString::fromStdString(png.string() + ".png"));
    ASSERT_FALSE(page.isNull());
    const auto inked = [&](int x, int y) { return page.pixelColor(x, y).lightness() < 240; };
    int left = 0, right = 0, top = 0, bottom = 0;
    for (int x = 150; x < 1130; ++x)
        if (inked(x, 922)) right = x + 1, left = left ? left : x;
    for (int y = 252; y < 1590; ++y)
        if (inked(641, y)) bottom = y + 1, top = top ? top : y;
    EXPECT_NEAR(left, 166, 12);
    EXPECT_NEAR(right, 1116, 12);
    EXPECT_NEAR(top, 263, 12);
    EXPECT_NEAR(bottom, 1581, 12);
    EXPECT_FALSE(Frame().Bar(CMainFrame::BAR_DIAGRAM).IsFloatingBar()) << "the bar is back in its place";
}

// The settings pane and the measuring pane share one settings record, and what the settings pane
// asks of the measuring pane reaches it: the stop of a run on show, the system time that allows no
// auto-repeat, texts built again after a rate change, and a trigger stop limit from the count typed.
TEST_F(RunE2E, WhatTheSettingsPaneSetsIsWhatTheMeasuringPaneRuns) {
    StartConnected();
    Pane().ClickDlgItem(Pane::IDC_START);
    ASSERT_TRUE(PumpUntil([&] { return RecordedPoints() >= 10; }, kLongWaitMs));
    composition.SettingsPane()->Pane()->OnShowPane(true);
    EXPECT_FALSE(Pane().Run().run.bRunning) << "a shown settings pane stops the run";
    ASSERT_TRUE(
        PumpUntil([&] { return programtest::RunEndedAndWritten(Frame(), Run()); }, kLongWaitMs));

    Pane().ClickDlgItem(Pane::IDC_AUTO_REPEAT);
    ASSERT_EQ(Pane().Stored().bTriggerAutoRepeat, 1);
    CDlgMeasureAdjust& settings = ShowSettings();
    ChooseData(settings, CDlgMeasureAdjust::IDC_START_SOURCE, 5);
    EXPECT_EQ(Pane().Stored().bStartBySystemTime, 1);
    EXPECT_EQ(Pane().Stored().bTriggerAutoRepeat, 0);
    EXPECT_FALSE(Pane().IsDlgButtonChecked(Pane::IDC_AUTO_REPEAT));
    EXPECT_FALSE(Pane().IsDlgItemEnabled(Pane::IDC_AUTO_REPEAT));
    ChooseData(settings, CDlgMeasureAdjust::IDC_START_SOURCE, 0);
    EXPECT_EQ(Pane().Stored().bStartBySystemTime, 0);
    EXPECT_TRUE(Pane().IsDlgItemEnabled(Pane::IDC_AUTO_REPEAT));
    EXPECT_EQ(Run().MeasureSettings().iTrggrStartSource, 0);

    // A rate change: the measuring pane's texts show the rate and are built again on its next show.
    Pane().m_iLanguagePending = 0;
    Choose(settings, CDlgMeasureAdjust::IDC_RATE, "100/sec");
    EXPECT_EQ(Pane().m_iLanguagePending, 1);
    ASSERT_TRUE(PumpUntil([&] { return !Frame().Link().COM_HasPendingConfigWrite() && !Frame().IsBusy(); },
                          kLongWaitMs));

    // The stop by count, typed in the settings, is the run's.
    ChooseData(settings, CDlgMeasureAdjust::IDC_STOP_SOURCE, 6);
    TypeOver(settings.Field(CDlgMeasureAdjust::IDC_COUNT), "250");
    EXPECT_EQ(Run().MeasureSettings().iTrggrStopSource, 6);
    EXPECT_DOUBLE_EQ(Run().MeasureSettings().dMeasureCount, 250.0);
    const std::string planned = settings.GetDlgItemText(CDlgMeasureAdjust::IDC_COUNT_LABEL);
    ShowMeasuring();
    EXPECT_EQ(Pane().m_iLanguagePending, 0) << "the texts were built on show";
    Pane().ClickDlgItem(Pane::IDC_TRIGGER);
    EXPECT_TRUE(Pane().Run().run.bTriggerArmed);
    EXPECT_EQ(Pane().GetDlgItemText(Pane::IDC_MAX_POINTS), "250");
    const std::string time = Pane().GetDlgItemText(Pane::IDC_TRIGGER_LIMIT);
    EXPECT_FALSE(time.empty());
    EXPECT_NE(planned.find("(" + time + ")"), std::string::npos) << planned << " / " << time;
    Pane().ClickDlgItem(Pane::IDC_TRIGGER);
    ASSERT_TRUE(PumpUntil([&] { return !Pane().m_bRunEndPending && !Frame().IsBusy(); }, kLongWaitMs));

    // After a new scaling the measuring pane takes one reading shortly.
    sim.Port(0).ClearLogs();
    static_cast<IMeasureAdjustRun&>(Pane()).TakeReadingSoon();
    EXPECT_TRUE(Pane().IsTimerArmed(Pane::TIMER_SINGLE_SHOT));
    EXPECT_TRUE(PumpUntil([&] { return ReadingRequests() > 0; }, kLongWaitMs));
}

// A switch of the language while an armed trigger shows its stop limit writes the limit and its group
// anew in the new language: a duration keeps the time unit the settings hold, a count shows the run
// time it plans, each with the language's decimal sign and unit word.
TEST_F(RunE2E, TheTriggerStopLimitFollowsALanguageSwitch) {
    StartConnected();
    struct Case {
        std::string rate;
        int stop;
        std::string count;
        std::array<std::string, 3> limit;  // German, English, French
    };
    const Case cases[] = {
        {"100/sec", 5, "", {"1 sek", "1 sec", "1 s"}},
        {"100/sec", 6, "250", {"2,5 sek", "2.5 sec", "2,5 s"}},
        {"10/min", 5, "", {"1 min", "1 min", "1 min"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate + " stop " + std::to_string(c.stop));
        Frame().ChangeLanguage(1000);
        CDlgMeasureAdjust& settings = ShowSettings();
        ChooseData(settings, CDlgMeasureAdjust::IDC_STOP_SOURCE, 0);
        Choose(settings, CDlgMeasureAdjust::IDC_RATE, c.rate);
        ASSERT_TRUE(PumpUntil(
            [&] { return !Frame().Link().COM_HasPendingConfigWrite() && !Frame().IsBusy(); }, kLongWaitMs));
        ChooseData(settings, CDlgMeasureAdjust::IDC_STOP_SOURCE, c.stop);
        if (!c.count.empty()) TypeOver(settings.Field(CDlgMeasureAdjust::IDC_COUNT), c.count);
        ShowMeasuring();
        Pane().ClickDlgItem(Pane::IDC_TRIGGER);
        ASSERT_TRUE(Pane().Run().run.bTriggerArmed);
        ASSERT_TRUE(plat::IsDlgItemShown(Pane(), Pane::IDC_TRIGGER_LIMIT));
        EXPECT_EQ(Pane().GetDlgItemText(Pane::IDC_TRIGGER_LIMIT), c.limit[1]);
        for (const int language : {0, 2000, 1000}) {
            SCOPED_TRACE(language);
            Frame().ChangeLanguage(language);
            EXPECT_EQ(Pane().GetDlgItemText(Pane::IDC_DURATION_GROUP),
                      plat::LoadStringOrEmpty(static_cast<UINT>(5556 + language)));
            EXPECT_EQ(Pane().GetDlgItemText(Pane::IDC_TRIGGER_LIMIT),
                      c.limit[static_cast<std::size_t>(language / 1000)]);
        }
        Pane().ClickDlgItem(Pane::IDC_TRIGGER);
        ASSERT_TRUE(PumpUntil([&] { return !Pane().m_bRunEndPending && !Frame().IsBusy(); }, kLongWaitMs));
    }
}

// The diagram's axes are the settings pane's: a Y axis switched off there draws no curve in the run.
TEST_F(RunE2E, TheDiagramDrawsTheAxesOfTheSettings) {
    StartConnected();
    CDlgMeasureAdjust& settings = ShowSettings();
    ChooseData(settings, CDlgMeasureAdjust::IDC_AXIS[2], 0);
    EXPECT_EQ(Run().MeasureSettings().sAxis[2].iSource, 0);
    ShowMeasuring();
    Pane().ClickDlgItem(Pane::IDC_START);
    ASSERT_TRUE(PumpUntil([&] { return RecordedPoints() >= 20; }, kLongWaitMs));
    CAFormDiagram* diagram = composition.Displays()->DiagramForm();
    EXPECT_EQ(diagram->CurveSource(0), CAFormDiagram::kChannelA);
    EXPECT_EQ(diagram->CurveSource(1), -1);
    Pane().ClickDlgItem(Pane::IDC_STOP);
    ASSERT_TRUE(
        PumpUntil([&] { return programtest::RunEndedAndWritten(Frame(), Run()); }, kLongWaitMs));
}

// Below the docked diagram bar the duration row keeps a top of at least 320.
TEST_F(RunE2E, TheDurationRowStaysClearOfTheButtonsWhileTheDiagramIsDocked) {
    StartConnected();
    ASSERT_FALSE(Frame().DiagramBar().IsFloatingBar());
    struct Case {
        int height, groupTop;
    };
    for (const Case& c : {Case{300, 312}, Case{370, 312}, Case{800, 736}}) {
        Pane().MoveWindow(0, 0, 500, c.height);
        EXPECT_EQ(plat::GetDlgItemRect(Pane(), Pane::IDC_DURATION_GROUP).top, c.groupTop) << c.height;
    }
}

// A rate slow enough that the link polls: each tick of the acquisition clock asks the sensor for
// one reading ('A'), and a control-signal press during the run is sent in place of one reading.
TEST_F(RunE2E, APolledRunAsksForEachReadingAndAControlPressTakesTheTickOfOne) {
    StartConnected();
    CDlgMeasureAdjust& settings = ShowSettings();
    ChooseData(settings, CDlgMeasureAdjust::IDC_RATE, 13);
    ASSERT_TRUE(PumpUntil([&] { return !Frame().Link().COM_HasPendingConfigWrite() && !Frame().IsBusy(); },
                          kLongWaitMs));
    EXPECT_EQ(Frame().GetMeasureRateIndex(), 13);
    ShowMeasuring();
    sim.Port(0).ClearLogs();
    Pane().ClickDlgItem(Pane::IDC_START);
    ASSERT_TRUE(PumpUntil([&] { return ReadingRequests() >= 5 && RecordedPoints() >= 3; }, kLongWaitMs))
        << ReadingRequests() << " requests, " << RecordedPoints() << " points";
    EXPECT_FALSE(sim.Port(0).Stream().on) << "polled, not streamed";

    const bool control = sim.Port(0).ControlOn();
    Pane().ClickDlgItem(Pane::IDC_CONTROL);
    EXPECT_TRUE(Pane().Run().run.bControlChangePending);
    ASSERT_TRUE(PumpUntil([&] { return sim.Port(0).ControlOn() != control; }, kLongWaitMs));
    EXPECT_FALSE(Pane().Run().run.bControlChangePending);
    const int before = ReadingRequests();
    ASSERT_TRUE(PumpUntil([&] { return ReadingRequests() > before + 2; }, kLongWaitMs)) << "polling goes on";

    Pane().ClickDlgItem(Pane::IDC_STOP);
    ASSERT_TRUE(
        PumpUntil([&] { return programtest::RunEndedAndWritten(Frame(), Run()); }, kLongWaitMs));
}

// A sensor that acknowledges slowly: the user picks a polled rate and goes straight to the measuring
// pane, whose refresh reading falls due while the rate's write still waits for its acknowledgement.
// The write is confirmed all the same, and a polled run then records the readings the sensor
// answers, each arriving after the next request has gone out.
TEST_F(RunE2E, APolledRunRightAfterASlowlyAcknowledgedRateChangeRecordsTheAnsweredReadings) {
    StartConnected();
    sim.Port(0).SetAnswerDelay(300);
    CDlgMeasureAdjust& settings = ShowSettings();
    ChooseData(settings, CDlgMeasureAdjust::IDC_RATE, 13);
    ShowMeasuring();
    ASSERT_TRUE(PumpUntil(
        [&] {
            return !Frame().Link().COM_HasPendingConfigWrite() && !Frame().IsBusy() &&
                   Pane().IsDlgItemEnabled(Pane::IDC_START);
        },
        kLongWaitMs));
    EXPECT_TRUE(dialogs.ShownBoxes().empty()) << dialogs.ShownTexts().front();

    sim.Port(0).ClearLogs();
    Pane().ClickDlgItem(Pane::IDC_START);
    ASSERT_TRUE(PumpUntil([&] { return RecordedPoints() >= 5; }, kLongWaitMs))
        << ReadingRequests() << " requests, " << RecordedPoints() << " points";
    Pane().ClickDlgItem(Pane::IDC_STOP);
    ASSERT_TRUE(
        PumpUntil([&] { return programtest::RunEndedAndWritten(Frame(), Run()); }, kLongWaitMs));
    EXPECT_TRUE(dialogs.ShownBoxes().empty()) << dialogs.ShownTexts().front();
}

// A rate change writes the sensor's settings; while the sensor has not yet acknowledged the write,
// Start and Trigger are refused as during an initialisation. Once the acknowledgement is in, the
// run starts and streams for longer than the link ever waits for an acknowledgement, and ends by
// the user's Stop with every record the sensor sent.
TEST_F(RunE2E, StartAndTriggerWaitForTheAcknowledgementOfASettingsWrite) {
    StartConnected();
    CDlgMeasureAdjust& settings = ShowSettings();
    sim.Port(0).SetAnswerDelay(800);
    Choose(settings, CDlgMeasureAdjust::IDC_RATE, "100/sec");
    ASSERT_TRUE(PumpUntil([&] { return Frame().Link().COM_HasPendingConfigWrite(); }, kLongWaitMs));
    ShowMeasuring();
    dialogs.Clear();
    Pane().ClickDlgItem(Pane::IDC_START);
    Pane().ClickDlgItem(Pane::IDC_TRIGGER);
    ASSERT_TRUE(Frame().Link().COM_HasPendingConfigWrite()) << "the answer came too soon to test anything";
    EXPECT_EQ(dialogs.ShownTexts(), (std::vector<std::string>{"Error 2587981", "Error 22231"}));
    EXPECT_FALSE(Pane().Run().run.bRunning);
    EXPECT_FALSE(Pane().Run().run.bTriggerArmed);
    EXPECT_FALSE(sim.Port(0).Stream().on);

    sim.Port(0).SetAnswerDelay(0);
    ASSERT_TRUE(PumpUntil([&] { return !Frame().Link().COM_HasPendingConfigWrite() && !Frame().IsBusy(); },
                          kLongWaitMs));
    EXPECT_EQ(sim.Port(0).WrittenBlocks().size(), 1u);
    dialogs.Clear();
    Pane().ClickDlgItem(Pane::IDC_START);
    ASSERT_TRUE(Pane().Run().run.bRunning);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(PumpUntil(
        [&] {
            return std::chrono::steady_clock::now() - start >
                       std::chrono::milliseconds(2 * linktimer::WRITE_ACK_TIMEOUT_MS) ||
                   !Pane().Run().run.bRunning;
        },
        kLongWaitMs));
    EXPECT_TRUE(Pane().Run().run.bRunning);
    EXPECT_TRUE(sim.Port(0).Stream().on);
    Pane().ClickDlgItem(Pane::IDC_STOP);
    ASSERT_TRUE(
        PumpUntil([&] { return programtest::RunEndedAndWritten(Frame(), Run()); }, kLongWaitMs));
    EXPECT_TRUE(dialogs.ShownTexts().empty()) << dialogs.ShownTexts().front();
    EXPECT_FALSE(Pane().m_bProtocolErrorEnd);
    EXPECT_GT(RecordedPoints(), 100);
    EXPECT_EQ(static_cast<std::size_t>(RecordedPoints()), sim.Port(0).StreamedReadings().size());
}

TEST_F(RunE2E, ARunThatReachesItsTimeStopsShowsTheExpiryAndEmptiesTheProgress) {
    StartConnected();
    Pane().ClickDlgItem(Pane::IDC_START);
    ASSERT_TRUE(PumpUntil([&] { return RecordedPoints() >= 50; }, kLongWaitMs));
    // What the recording does when a point's time reaches the run's end time.
    dialogs.Clear();
    Run().StopForRunTime(true);
    EXPECT_TRUE(Frame().Link().IsRunEndReached());
    EXPECT_FALSE(Pane().IsDlgItemEnabled(Pane::IDC_STOP));
    EXPECT_FALSE(Pane().Run().run.bRunning);
    ASSERT_TRUE(PumpUntil([&] { return !dialogs.ShownTexts().empty(); }, kLongWaitMs));
    EXPECT_EQ(dialogs.ShownTexts().front(), "The time has expired.");
    EXPECT_EQ(Pane().Progress().GetPos(), 0);
    ASSERT_TRUE(
        PumpUntil([&] { return programtest::RunEndedAndWritten(Frame(), Run()); }, kLongWaitMs));
    EXPECT_TRUE(Pane().IsDlgItemEnabled(Pane::IDC_START));
}

TEST_F(RunE2E, ACloseWhileTheTriggerWaitsClosesAtOnceWhateverIsStored) {
    StartConnected();
    StoreValuesAutomatically();
    Run().Documentation().m_s.sAutoStorageDM.iSelected = 1;
    Pane().ClickDlgItem(Pane::IDC_TRIGGER);
    ASSERT_TRUE(Run().IsTriggerArmedWaiting());
    ASSERT_TRUE(PumpUntil([&] { return sim.Port(0).Stream().on; }, kLongWaitMs));
    // What the frame's close command does while the trigger waits.
    Frame().GetCloseRequests().whileTriggerWaits = true;
    Frame().GetCloseRequests().duringStreamedRun = true;
    Run().StopMeasure();
    ASSERT_TRUE(PumpUntil([&] { return !Frame().IsWindowVisible() || !Frame().GetSafeHwnd(); }, kLongWaitMs));
    EXPECT_TRUE(ValueFiles().empty()) << "an armed trigger that never started records no run";
}

TEST_F(RunE2E, ThePaneTakesTheLanguageShownOrHidden) {
    StartConnected();
    EXPECT_EQ(Pane().GetDlgItemText(Pane::IDC_START), "Measure Start");
    EXPECT_EQ(Pane().GetDlgItemText(Pane::IDC_TRIGGER), "Trigger\nswitch on");
    Frame().ChangeLanguage(0);
    EXPECT_EQ(Pane().GetDlgItemText(Pane::IDC_START), "Messung Start");
    EXPECT_EQ(Pane().GetDlgItemText(Pane::IDC_TRIGGER), "Trigger\neinschalten");
    // Hidden during the switch, the pane takes its texts when it is shown again.
    Frame().ShowPane(133);
    Frame().ChangeLanguage(2000);
    Frame().ShowPane(Pane::PANE_ID);
    ASSERT_TRUE(PumpUntil([&] { return Pane().GetDlgItemText(Pane::IDC_START) == "Démarrer la mesure"; },
                          kLongWaitMs));
    EXPECT_EQ(Pane().GetDlgItemText(Pane::IDC_SERIAL).rfind("Serial", 0), std::string::npos);
}

// The refresh after a connection, with texts to set while IO/NIO limits are set, switches the
// pass/fail light's bar over as its view command does; without limits it leaves the bar alone. The
// rate line names the rate as the settings' list does.
TEST_F(RunE2E, TheRefreshAfterAConnectionSwitchesTheLightBarOverWhenLimitsAreSet) {
    StartConnected();
    EXPECT_EQ(Pane().GetDlgItemText(Pane::IDC_RATE),
              "Sampling rate: " +
                  plat::LoadStringOrEmpty(static_cast<UINT>(
                      CDlgMeasureAdjustRules::RateIndexToStringId(Frame().GetMeasureRateIndex()) + 1000)));
    CDockingBar& bar = Frame().Bar(4);
    const auto refresh = [&] {
        Pane().SetRefreshOnShow();
        Pane().OnTimer(Pane::TIMER_REFRESH);
        testsupport::PumpFor(50);
        return bar.IsWindowVisible() != FALSE;
    };
    const bool before = bar.IsWindowVisible() != FALSE;
    EXPECT_EQ(refresh(), before) << "no limits: the bar stays";
    SetLimitsOfChannelB("-1000000", "1000000");
    const bool withLimits = bar.IsWindowVisible() != FALSE;
    EXPECT_EQ(refresh(), !withLimits) << "switched over";
    EXPECT_EQ(refresh(), withLimits) << "and back";
    EXPECT_EQ(Pane().m_iLanguagePending, 0);
}

TEST_F(RunE2E, AnUnsupportedSensorIsLetGoWithItsTypeInTheMessage) {
    StartConnected();
    dialogs.Clear();
    In(Frame()).m_aSensor[0].byStatorId = 3;
    In(Frame()).m_nCurrentSensor = 0;
    Pane().OnSensorConnected(0);
    ASSERT_EQ(dialogs.ShownTexts().size(), 1u);
    EXPECT_NE(dialogs.ShownTexts().front().find("does not support the connected sensor"), std::string::npos);
    EXPECT_NE(dialogs.ShownTexts().front().find("Error code: 01 (Typ3)"), std::string::npos);
    EXPECT_FALSE(Pane().m_bSensorConnected);
    EXPECT_EQ(Frame().GetStatusText(), "Sensor disconnected");
    for (UINT id : {Pane::IDC_START, Pane::IDC_STOP, Pane::IDC_SINGLE, Pane::IDC_TRIGGER, Pane::IDC_CONTROL})
        EXPECT_FALSE(Pane().IsDlgItemEnabled(id)) << id;
    EXPECT_EQ(Composition().Displays()->ChannelForm(0)->GetFieldText(CAFormChannelX::kValue), "---");
}

}  // namespace
