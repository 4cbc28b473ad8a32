// The measuring pane's stored setting, its run-button sets and the recorder's gate, stop by run time
// and export snapshot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "displays/RunPlot.h"
#include "measurement/AutoFileNames.h"
#include "measurement/DocumentationRecord.h"
#include "measurement/DurationOptions.h"
#include "measurement/MeasureDgrmStruct.h"
#include "measurement/MeasureRunRecord.h"
#include "measurement/MeasurementRun.h"
#include "measurement/RunOutputs.h"
#include "measurement/RunRecorder.h"
#include "tests/support/TestSupport.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(MeasureDgrmStruct, SixteenBytesWithTheirCheckFields) {
    MeasureDgrmStruct s;
    EXPECT_EQ(s.ToBytes(), (Bytes{0, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    s.bTriggerAutoRepeat = 1;
    EXPECT_EQ(s.ToBytes(), (Bytes{1, 0, 0, 0, 16, 0, 0, 0, 1, 0, 0, 0, 4, 0, 0, 0}));
    s.bStartBySystemTime = 1;
    EXPECT_EQ(s.ToBytes(), (Bytes{1, 1, 0, 0, 16, 0, 0, 0, 2, 0, 0, 0, 7, 0, 0, 0}));

    MeasureDgrmStruct read;
    EXPECT_FALSE(read.FromBytes(Bytes(15, 1)));
    EXPECT_EQ(read.bTriggerAutoRepeat, 0);
    EXPECT_TRUE(read.FromBytes(s.ToBytes()));
    EXPECT_EQ(read.bTriggerAutoRepeat, 1);
    EXPECT_EQ(read.bStartBySystemTime, 1);
}

TEST(RunButtonSets, EachStateWritesItsFlags) {
    struct Case {
        RunButtonSet set;
        bool triggerActive, streaming;
        RunButtonFlags before, expected;
    };
    const RunButtonFlags mixed{1, 1, 1, 1, 1};
    const std::vector<Case> cases = {
        {RunButtonSet::Connected, false, true, {}, {1, 0, 1, 1, 1}},
        {RunButtonSet::Running, false, true, mixed, {0, 1, 0, 0, 0}},
        {RunButtonSet::Running, true, false, mixed, {0, 1, 0, 1, 1}},
        {RunButtonSet::TriggerArmed, true, true, {}, {1, 0, 0, 1, 0}},
        {RunButtonSet::TriggerArmed, true, false, {}, {1, 0, 0, 1, 1}},
        // Stopping leaves Start and Single as they were.
        {RunButtonSet::Stopping, false, true, mixed, {1, 0, 1, 0, 0}},
        {RunButtonSet::Stopping, false, true, {0, 1, 0, 1, 1}, {0, 0, 0, 0, 0}},
        {RunButtonSet::NoSensor, false, true, mixed, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        RunButtonFlags flags = c.before;
        WriteRunButtonSet(flags, c.set, c.triggerActive, c.streaming);
        EXPECT_EQ(flags, c.expected) << static_cast<int>(c.set) << " " << c.triggerActive << c.streaming;
    }
    RunButtonFlags armed;
    WriteRunButtonSet(armed, RunButtonSet::TriggerArmed, true, true);
    EXPECT_TRUE(IsTriggerArmedSet(armed));
    WriteRunButtonSet(armed, RunButtonSet::Running, true, true);
    EXPECT_FALSE(IsTriggerArmedSet(armed));
}

TEST(RunButtonSets, TraceListsTriggerBeforeSingleShotAndTheTriggerText) {
    const std::string text = ButtonVisibilityText({1, 2, 3, 4, 5});
    EXPECT_EQ(text,
              "\t\t\t sIsVisible.BtnMeasureStart   = 1\n\t\t\t sIsVisible.BtnMeasureStop    = 2\n"
              "\t\t\t sIsVisible.BtnTrigger        = 4\n\t\t\t sIsVisible.BtnSingleShot     = 3\n"
              "\t\t\t sIsVisible.BtnCtrl           = 5\n");
    EXPECT_EQ(TriggerButtonTextId(false, false, true), 5371);
    EXPECT_EQ(TriggerButtonTextId(false, true, true), 5372);
    EXPECT_EQ(TriggerButtonTextId(false, true, false), 5371);
    EXPECT_EQ(TriggerButtonTextId(true, false, false), 5372);
}

// The recorder over a host that keeps what it is asked, and a run whose plot it is.
struct Host : IRunRecorderHost, IRunOutputsHost, IRunPlot {
    Host() {
        run.SetPlot(this);
        // Channel A on Y1 over a time axis: curve 0, one column.
        run.AssignCurves({true, false, false, false}, {1, 2, 0, 0, 0}, false);
    }
    // The time of a point is summed period by period, as the diagram form sums it.
    void AddMeasuredPoint(const double* values, bool, const std::uint8_t*, const std::array<int, 4>&,
                          double* t) override {
        points.push_back({values[0], values[1], values[2], values[3]});
        // Channel A's point into the run's record, as the chart adds it.
        run.RecordForChart()->addPoint(0, x, values[0], nullptr);
        if (xIsTime) *t = x;
        x += step;
    }
    void DropLastVector() override {
        if (!points.empty()) points.pop_back();
        run.RecordForChart()->RemoveLastPoint(0);
    }
    bool TriggerActive() const override { return triggerActive; }
    bool TriggerStarted() const override { return triggerStarted; }
    double RunEndTime() const override { return endTime; }
    void StopForRunTime(bool disable) override { stops.push_back(disable); }
    CsvExportSnapshot TakeExportSnapshot() const override {
        CsvExportSnapshot s;
        s.columnSeparator = separator;
        return s;
    }
    int TriggerStopSource() const override { return stopSource; }
    std::array<double, 4> CurrentValues() const override { return {9, 9, 0, 0}; }
    void ShowFinalValues() override { calls.push_back("final"); }
    void EvaluateRun() override { calls.push_back("evaluate"); }
    void OnRunEnded() override { calls.push_back("ended"); }
    CsvRunInputs RunInputs() const override { return {}; }
    bool ReconnectPending() const override { return false; }
    void Reconnect() override {}
    void TakeUpArrivedPorts() override {}
    void ClearLinkRunFlags() override {}
    void RebuildNavTree(bool available) override { navRecorded = available; }
    int DiagramAutoStorageMode() const override { return 0; }
    bool AutoRepeatChecked() const override { return false; }
    void OnAutoStorageDone(int) override {}
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
    void OnRunWritten() override { calls.push_back("written"); }
    int LanguageOffset() const override { return 1000; }
    std::int64_t Now() const override { return 0; }
    void ShowMessage(const std::string& text) override {
        messages.push_back(text);
        if (onMessage) onMessage();
    }
    void ShowStorageProgress(int) override {}
    void ShowIdleStatus() override {}
    HeaderInputs CurrentHeaderInputs() const override { return {}; }
    std::array<IoNioCondition, 2> IoNioConditions() const override { return {}; }
    int CsvDecimalOffset() const override { return 0; }
    void AbortTicker() override {}

    bool xIsTime = true, triggerActive = false, triggerStarted = false, navRecorded = false;
    double endTime = 0.0;
    double x = 0.0, step = 0.5;
    int stopSource = 0;
    std::string separator = ";";
    std::vector<std::array<double, 4>> points;
    std::vector<bool> stops;
    std::vector<std::string> calls;
    std::vector<std::string> messages;
    // What happens while a message is on show (a modal box lets the window's timers go on).
    std::function<void()> onMessage;
    CMeasurementRun run;
};

struct RecorderFixture : testing::Test {
    RecorderFixture() { record.SetDefaults(1000, -1, -1); }
    CDocumentationRecord record;
    CDocumentationTexts texts{record};
    CAutoFileNames names;
    Host host;
    CRunOutputs outputs{record, texts, names, host};
    CRunRecorder recorder{host, outputs, host.run};
};

TEST_F(RecorderFixture, AnArmedTriggerRecordsNothingBeforeItsStart) {
    ASSERT_TRUE(recorder.OpenRun());
    host.triggerActive = true;
    recorder.RecordValues({1, 2, 0, 0});
    EXPECT_TRUE(host.points.empty());
    EXPECT_FALSE(recorder.m_bFirstVectorRecorded);
    host.triggerStarted = true;
    recorder.RecordValues({3, 4, 0, 0});
    ASSERT_EQ(host.points.size(), 1u);
    EXPECT_TRUE(recorder.m_bFirstVectorRecorded);
    EXPECT_TRUE(recorder.m_bRecordingActive);
}

TEST_F(RecorderFixture, TheRunTimeStopsARunAndNoLimitNeverDoes) {
    ASSERT_TRUE(recorder.OpenRun());
    // A duration list never filled is no limit: not a stop at the first point.
    for (int i = 0; i < 5; ++i) recorder.RecordValues({1, 1, 0, 0});
    EXPECT_TRUE(host.stops.empty());
    host.endTime = 2.0;  // points at 0, 0.5, 1.0 ... : the fifth one more reaches 2.5
    recorder.RecordValues({1, 1, 0, 0});
    EXPECT_EQ(host.stops, std::vector<bool>{true}) << "a run by Start disables the Stop button";
    EXPECT_TRUE(recorder.m_bStopReached);

    // A trigger run stops once; an X-Y diagram never stops by time.
    Host trigger;
    CRunOutputs triggerOutputs{record, texts, names, trigger};
    CRunRecorder triggered{trigger, triggerOutputs, trigger.run};
    trigger.triggerActive = trigger.triggerStarted = true;
    trigger.endTime = 0.5;
    for (int i = 0; i < 4; ++i) triggered.RecordValues({1, 1, 0, 0});
    EXPECT_EQ(trigger.stops, std::vector<bool>{false});
    Host xy;
    CRunOutputs xyOutputs{record, texts, names, xy};
    CRunRecorder plotted{xy, xyOutputs, xy.run};
    xy.xIsTime = false;
    xy.endTime = 0.5;
    for (int i = 0; i < 4; ++i) plotted.RecordValues({1, 1, 0, 0});
    EXPECT_TRUE(xy.stops.empty());
}

// A run records past its planned points: the point whose time reaches the duration, and one more
// where the summed period falls short of it. The chart's store is reserved for all of them, so the
// run's end never waits for a larger array.
TEST_F(RecorderFixture, ARunEndsWithinTheStoreReservedForItsPlan) {
    for (const double period : {0.5, 0.1, 0.0002}) {
        SCOPED_TRACE(period);
        Host run;
        CRunOutputs runOutputs{record, texts, names, run};
        CRunRecorder recording{run, runOutputs, run.run};
        constexpr int kPlanned = 10;
        run.step = period;
        run.endTime = kPlanned * period;  // the duration list's: planned points times the period
        while (run.stops.empty() && run.points.size() < 100) recording.RecordValues({1, 1, 0, 0});
        EXPECT_GT(run.points.size(), std::size_t{kPlanned});
        EXPECT_LE(run.points.size(), std::size_t{kPlanned + CDurationOptions::POINTS_PAST_PLAN});
    }
}

TEST_F(RecorderFixture, TheSnapshotOfTheFirstVectorHoldsForTheWholeRun) {
    ASSERT_TRUE(recorder.OpenRun());
    recorder.RecordValues({1, 1, 0, 0});
    host.separator = "\t";
    recorder.RecordValues({1, 1, 0, 0});
    EXPECT_EQ(recorder.Snapshot().columnSeparator, ";");
}

TEST_F(RecorderFixture, TheEndOfARunKeepsItsRecordAndClosesTheGate) {
    ASSERT_TRUE(recorder.OpenRun());
    EXPECT_FALSE(recorder.IsOutputClosed());
    recorder.RecordValues({1, 1, 0, 0});
    // A stop by count adds the values as they stand as the last point.
    host.stopSource = 6;
    recorder.FinishRunRecording();
    ASSERT_EQ(host.points.size(), 2u);
    EXPECT_EQ(host.points.back()[0], 9.0);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"final", "evaluate", "ended", "written"}));
    EXPECT_TRUE(recorder.IsOutputClosed()) << "no file was open, and still nothing joins the finished run";
    EXPECT_TRUE(recorder.m_bRecordAvailable);
    EXPECT_TRUE(host.navRecorded);
    EXPECT_FALSE(recorder.m_bRecordingActive);

    // The next run frees the record.
    ASSERT_TRUE(recorder.OpenRun());
    EXPECT_FALSE(recorder.m_bRecordAvailable);
    EXPECT_FALSE(recorder.m_bFirstVectorRecorded);

    // A run that received nothing keeps no record: there is nothing to save or to look at.
    host.stopSource = 0;
    host.run.RecordForChart()->resetCurve(0);
    recorder.FinishRunRecording();
    EXPECT_FALSE(recorder.RunHasValues());
    EXPECT_FALSE(recorder.m_bRecordAvailable);
    EXPECT_FALSE(host.navRecorded);
}

// A slice of a long run's write fails and shows its message from the write's timer. The window's
// timers go on while the message is on show: the write's own ticks then must not end the write
// (its end texts, its result line, the run's end) a second time, nor carry on with it.
TEST_F(RecorderFixture, AFailedSliceEndsTheWriteOnceWhateverTicksDuringItsMessage) {
    const auto folder = testsupport::TestHome() / "failing";
    std::filesystem::create_directories(folder);
    record.m_strMWTargetDirectory = record.m_strIONIOTargetDirectory = folder.string();
    record.m_strMWPrefix = "TAB";
    record.m_strIONIOPrefix = "RES";
    record.m_s.sAutoStorageMW.iSelected = 2;
    record.m_s.sAutoStorageIONIO.iSelected = 1;
    outputs.SetSliceRows(1000);
    CDataManager& points = *host.run.RecordForChart();
    for (int i = 0; i < 120'000; ++i) points.addPoint(0, i * 0.001, static_cast<double>(i), nullptr);
    ASSERT_TRUE(recorder.OpenRun());
    recorder.RecordValues({0, 0, 0, 0});
    ASSERT_TRUE(outputs.ValuesFileOpen());
    ASSERT_TRUE(outputs.IoNioFileOpen());
    // The disk fills up some slices into the rows.
    outputs.ValuesTarget().File().InjectWriteFailure(100'000, ENOSPC);
    int ticksDuringMessage = 0;
    host.onMessage = [&] {
        for (int i = 0; i < 5; ++i, ++ticksDuringMessage) recorder.OnTimer(CRunRecorder::TIMER_WRITE_SLICE);
    };
    recorder.FinishRunRecording();
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !recorder.IsExportPending(); }, 20000));
    testsupport::PumpFor(20);  // a tick left armed would end the write again now
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(ticksDuringMessage, 5);
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "written"), 1);
    // The results file of all runs holds this run's result line once: no conditions, judged IO.
    std::ifstream in(names.m_strFixedNameIONIO + ".csv", std::ios::binary);
    const std::string results((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string line = ", -, -, -, -, -, -,IO,";
    std::size_t lines = 0;
    for (std::size_t at = results.find(line); at != std::string::npos; at = results.find(line, at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << results;
    // The next run starts into files of its own, without anything of this one.
    ASSERT_TRUE(recorder.OpenRun());
}

TEST_F(RecorderFixture, ALongRunIsWrittenASliceAtATimeAndNoRunStartsMeanwhile) {
    const auto folder = testsupport::TestHome() / "slices";
    std::filesystem::create_directories(folder);
    record.m_strMWTargetDirectory = folder.string();
    record.m_strMWPrefix = "TAB";
    record.m_s.sAutoStorageMW.iSelected = 1;
    CDataManager& record = *host.run.RecordForChart();
    for (int i = 0; i < 120'000; ++i) record.addPoint(0, i * 0.001, static_cast<double>(i), nullptr);
    ASSERT_TRUE(recorder.OpenRun());
    recorder.RecordValues({0, 0, 0, 0});
    recorder.FinishRunRecording();
    // The first slice went out with the end of the run; the rest follow on the timer.
    EXPECT_TRUE(recorder.IsExportPending());
    EXPECT_TRUE(host.calls.back() != "written");
    EXPECT_FALSE(recorder.OpenRun()) << "a new run would change the curves being written";
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !recorder.IsExportPending(); }, 20000));
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "written"), 1);
    std::ifstream in(names.m_strFixedNameMW + ".csv");
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(file.find("119999"), std::string::npos) << "the last point is in the file";
    EXPECT_NE(file.find("Stop (Date Time Duration)"), std::string::npos) << "and the end block after it";
    EXPECT_TRUE(recorder.OpenRun());
}

}  // namespace
