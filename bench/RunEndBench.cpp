// The end of a long run on the UI thread: a 1,000,000-point run on two channels written into its
// automatic ".csv" file, and a run into the file of all runs when that file is already large. The
// recorder formats the first slice within the end of the run and the rest a slice per timer tick,
// each for a few milliseconds, while the file takes the bytes on a thread of its own; the counters
// give the longest time the UI thread is held in one piece (the program's rule: 16 ms, a frame),
// the longest slice of rows on the timer (goal: under 10 ms, so that most of a frame is left to the
// window), the whole write and the slices of rows. The tests check the slices on a clock of their
// own; their real length is measured here.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "measurement/AutoFileNames.h"
#include "measurement/DocumentationRecord.h"
#include "measurement/MeasurementRun.h"
#include "measurement/RunOutputs.h"
#include "measurement/RunRecorder.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Host : IRunRecorderHost, IRunOutputsHost {
    // Channels A and B on Y1 and Y2 over a time axis: curves 0 and 1.
    explicit Host(std::size_t points) {
        run.AssignCurves({true, true, false, false}, {1, 2, 3, 0, 0}, false);
        CDataManager& record = *run.RecordForChart();
        record.ReallocateMemory(static_cast<int>(points), 2, nullptr);
        for (int c = 0; c < 2; ++c)
            for (std::size_t i = 0; i < points; ++i)
                record.addPoint(c, static_cast<double>(i) * 0.001,
                                100.0 * (c + 1) * std::sin(static_cast<double>(i) * 0.0007), nullptr);
    }
    bool TriggerActive() const override { return false; }
    bool TriggerStarted() const override { return false; }
    double RunEndTime() const override { return 0.0; }
    void StopForRunTime(bool) override {}
    CsvExportSnapshot TakeExportSnapshot() const override {
        CsvExportSnapshot s;
        s.unitText = {" Nm", " 1/min", "", ""};
        return s;
    }
    int TriggerStopSource() const override { return 0; }
    std::array<double, 4> CurrentValues() const override { return {}; }
    // As the program does: the holds from the least and greatest value of each column of the record.
    void ShowFinalValues() override {
        if (recorder) benchmark::DoNotOptimize(recorder->RecordedRanges());
    }
    const CRunRecorder* recorder = nullptr;
    void EvaluateRun() override {}
    void OnRunEnded() override {}
    CsvRunInputs RunInputs() const override {
        CsvRunInputs inputs;
        inputs.decimals = {4, 4, 0, 0};
        return inputs;
    }
    bool ReconnectPending() const override { return false; }
    void Reconnect() override {}
    void TakeUpArrivedPorts() override {}
    void ClearLinkRunFlags() override {}
    void RebuildNavTree(bool) override {}
    int DiagramAutoStorageMode() const override { return 0; }
    bool AutoRepeatChecked() const override { return false; }
    void OnAutoStorageDone(int) override {}
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
    void OnRunWritten() override { written = true; }
    void OnSliceWritten(std::size_t bytes) override { slices += bytes > 0 ? 1 : 0; }
    int LanguageOffset() const override { return 1000; }
    std::int64_t Now() const override { return 0; }
    void ShowMessage(const std::string&) override {}
    void ShowStorageProgress(int) override {}
    void ShowIdleStatus() override {}
    HeaderInputs CurrentHeaderInputs() const override {
        HeaderInputs header;
        header.sensors.resize(1);
        header.columns = {{0, 0, false}, {1, 1, false}};
        return header;
    }
    std::array<IoNioCondition, 2> IoNioConditions() const override { return {}; }
    int CsvDecimalOffset() const override { return 1000; }
    void AbortTicker() override {}

    CMeasurementRun run;
    bool written = false;
    int slices = 0;
};

// The slice timer's next tick: the recorder arms it with 1 ms, and the file takes a slice's bytes
// on a thread of its own meanwhile.
void NextTick() {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The recorder of a run whose values go into the file of all runs in the folder.
struct AllRunsIntoOneFile {
    AllRunsIntoOneFile(Host& host, const std::filesystem::path& folder)
        : outputs(record, texts, names, host), recorder(host, outputs, host.run) {
        record.SetDefaults(1000, -1, -1);
        record.SetDefaultFolders(folder);
        record.m_strMWTargetDirectory = folder.string();
        record.m_s.sAutoStorageMW.iSelected = 1;
    }
    CDocumentationRecord record;
    CDocumentationTexts texts{record};
    CAutoFileNames names;
    CRunOutputs outputs;
    CRunRecorder recorder;
};

void BM_EndOfAMillionPointRun(benchmark::State& state) {
    const auto folder = std::filesystem::temp_directory_path() / "trqk-run-end-bench";
    std::filesystem::create_directories(folder);
    Host host(1'000'000);
    double longest = 0.0, longestSlice = 0.0, total = 0.0, first = 0.0, last = 0.0;
    int slices = 0;
    for (auto _ : state) {
        AllRunsIntoOneFile storage(host, folder);
        CRunRecorder& recorder = storage.recorder;
        host.recorder = &recorder;
        recorder.OpenRun();
        recorder.RecordValues({0, 0, 0, 0});
        host.written = false;
        host.slices = 0;
        longest = longestSlice = 0.0;
        const auto begin = Clock::now();
        recorder.FinishRunRecording();
        longest = first = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
        while (!host.written) {
            NextTick();
            const auto t0 = Clock::now();
            recorder.OnTimer(CRunRecorder::TIMER_WRITE_SLICE);
            last = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            longest = std::max(longest, last);
            longestSlice = std::max(longestSlice, last);
        }
        slices = host.slices;
        total = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
    }
    state.counters["longest_stall_ms"] = longest;
    state.counters["stall_goal_ms"] = 16;
    state.counters["longest_slice_ms"] = longestSlice;
    state.counters["slice_goal_ms"] = 10;
    state.SetLabel(longestSlice < 10.0 && longest < 16.0 ? "goal met" : "GOAL MISSED");
    state.counters["whole_write_ms"] = total;
    state.counters["end_of_run_ms"] = first;
    state.counters["closing_slice_ms"] = last;
    state.counters["slices"] = slices;
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_EndOfAMillionPointRun)->Unit(benchmark::kMillisecond)->Iterations(3);

// A run of 100,000 points on two channels into the file of all runs ("all runs into one file"),
// when that file already holds the given number of megabytes (0 is the baseline): the longest time
// the UI thread is held in one piece from the run's start (the file opened, its header written)
// through its end (the rows appended a slice at a time, the file synced), and the start alone.
// Neither may grow with the file: the 250 ms stream watchdog ends a run whose UI thread stalls.
void BM_RunIntoTheFileOfAllRuns(benchmark::State& state) {
    const auto folder = std::filesystem::temp_directory_path() / "trqk-all-runs-bench";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const auto file = folder / "TAB.csv";
    const auto existing = static_cast<std::uintmax_t>(state.range(0)) << 20;
    {
        // Earlier runs, on the disk (not waiting in memory to be written).
        std::ofstream out(file, std::ios::binary);
        const std::string block(1 << 20, 'x');
        for (std::uintmax_t written = 0; written < existing; written += block.size()) out << block;
    }
    if (const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    Host host(100'000);
    double start = 0.0, longest = 0.0;
    for (auto _ : state) {
        AllRunsIntoOneFile storage(host, folder);
        CRunRecorder& recorder = storage.recorder;
        host.written = false;
        auto t0 = Clock::now();
        recorder.OpenRun();
        start = longest = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        recorder.RecordValues({0, 0, 0, 0});
        t0 = Clock::now();
        recorder.FinishRunRecording();
        longest = std::max(longest, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        while (!host.written) {
            NextTick();
            t0 = Clock::now();
            recorder.OnTimer(CRunRecorder::TIMER_WRITE_SLICE);
            longest = std::max(longest, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        }
        state.PauseTiming();
        std::filesystem::resize_file(file, existing);
        state.ResumeTiming();
    }
    state.counters["file_mb"] = static_cast<double>(existing >> 20);
    state.counters["run_start_ms"] = start;
    state.counters["longest_stall_ms"] = longest;
    state.counters["stall_goal_ms"] = 250;
    state.SetLabel(longest < 250.0 ? "goal met" : "GOAL MISSED");
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_RunIntoTheFileOfAllRuns)->Arg(0)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
