// The whole program during a long stream: the application object with its frame, the four channel
// displays and the live chart shown, connected by its own start-up search to simulated sensors on
// pseudo-terminals at 230400 baud that stream 5000 records a second each. Measured over the run:
// records lost between the sensors and the displays, the longest time the UI thread did not come
// round to a 1 ms probe timer and the 99th percentile of those gaps, the UI thread's share of a core,
// and the peak memory of the process (the simulator's threads included). Four sensors (a
// multi-sensor interface) against one, for the ratio.
//
// The run lasts TRQK_BENCH_SECONDS seconds (default 60); a few seconds make a quick check.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/TrqApp.h"
#include "bench/BenchSupport.h"
#include "measurement/DlgMeasureDiagram.h"
#include "measurement/RunRecorder.h"
#include "platform/DialogService.h"
#include "platform/MessageLoop.h"
#include "ports/PortManGui.h"
#include "program/ProgramComposition.h"
#include "program/ProgramDisplays.h"
#include "program/ProgramRun.h"
#include "sensorlink/LinkTimers.h"
#include "tests/sensorlink/ComPortProbe.h"
#include "tools/sensor-sim/SensorSim.h"

namespace {

constexpr int kRateIndex5000 = 0;  // 5000 records a second
constexpr int kBaud = 230400;
constexpr int kConnectWaitMs = 60000;

int RunSeconds() {
    const char* text = std::getenv("TRQK_BENCH_SECONDS");
    const int seconds = text ? std::atoi(text) : 60;
    return seconds > 0 ? seconds : 60;
}

double MonotonicSeconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs) return done();
        plat::ProcessEvents(1);
    }
    return true;
}

// A message box would wait for a user: each is recorded instead.
struct ScriptedDialogScope {
    ScriptedDialogScope() { plat::SetDialogService(&dialogs); }
    ~ScriptedDialogScope() { plat::SetDialogService(nullptr); }
    ScriptedDialogScope(const ScriptedDialogScope&) = delete;
    ScriptedDialogScope& operator=(const ScriptedDialogScope&) = delete;
    plat::CScriptedDialogs dialogs;
};

struct CommandLine {
    int argc = 1;
    std::string name = "trqk";
    std::vector<char*> argv{name.data(), nullptr};
};

// The gaps between the expiries of a 1 ms timer on the UI thread: a gap much over 1 ms is time the
// thread spent elsewhere.
class StallProbe {
public:
    StallProbe() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            if (m_last >= 0) {
                m_gapsMs.push_back((now - m_last) * 1e-6);
                if (m_gapsMs.back() >= m_longestMs) {
                    m_longestMs = m_gapsMs.back();
                    m_longestEnd = MonotonicSeconds();
                }
            }
            m_last = now;
        });
    }
    void Start() {
        m_clock.start();
        m_timer.start();
    }
    void Stop() { m_timer.stop(); }
    double Longest() const {
        return m_gapsMs.empty() ? 0 : *std::max_element(m_gapsMs.begin(), m_gapsMs.end());
    }
    // When the longest gap ended, on the monotonic clock: a profile taken with that clock
    // (perf record -k mono) shows what the UI thread did in it.
    double LongestEnd() const { return m_longestEnd; }
    double Percentile(double p) const {
        if (m_gapsMs.empty()) return 0;
        std::vector<double> sorted = m_gapsMs;
        const auto k = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1));
        std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(k), sorted.end());
        return sorted[k];
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = -1;
    std::vector<double> m_gapsMs;
    double m_longestMs = 0;
    double m_longestEnd = 0;
};

void BM_ProgramStream(benchmark::State& state) {
    const int sensors = static_cast<int>(state.range(0));
    const int seconds = RunSeconds();
    for (auto _ : state) {
        benchsupport::ConfigScope config;
        ScriptedDialogScope scripted;
        plat::CScriptedDialogs& dialogs = scripted.dialogs;
        sensorsim::CSensorSim sim;
        std::vector<int> ports;
        if (sensors > 1)
            ports = sim.AddMultiSensorInterface(sensors, {.baud = kBaud});
        else
            ports.push_back(sim.AddSensor(*sensorsim::MakeProfile("pair"), {.baud = kBaud}));
        if (!sim.Start()) {
            state.SkipWithError("the simulated sensors did not start");
            return;
        }
        CommandLine line;
        CTrqApp app(line.argc, line.argv.data());
        CProgramComposition composition;
        composition.Attach();
        if (!app.InitInstance() || !app.GetMainFrame()) {
            state.SkipWithError("the program did not start");
            return;
        }
        CMainFrame& frame = *app.GetMainFrame();
        const bool connected = PumpUntil(
            [&] {
                if (frame.IsSetUpPending() || frame.Link().COM_GetZMCOMConfgFlow() != ZM_STOP_MEASURE)
                    return false;
                if (sensors > 1)
                    return In(frame).m_nSensorsInUse == sensors &&
                           !frame.IsTimerArmed(linktimer::FRAME_REACTIVATE_4XS);
                return frame.IsSensorInitialised() && In(frame).m_pPort &&
                       In(frame).m_pPort->GetPortState() == PMS_OPEN && !frame.IsBusy();
            },
            kConnectWaitMs);
        if (!connected) {
            state.SkipWithError("the program did not connect every sensor");
            app.ExitInstance();
            return;
        }
        for (int bar = 0; bar < CMainFrame::VIEW_BARS - 1; ++bar)
            if (!frame.Bar(bar).IsWindowVisible()) frame.ToggleViewOfBar(bar);
        if (!frame.Bar(CMainFrame::BAR_DIAGRAM).IsWindowVisible())
            frame.ToggleViewOfBar(CMainFrame::BAR_DIAGRAM);

        // 5000 values a second from each sensor. A sensor of the interface sends channel A only,
        // 5000 three-byte records a second. A single sensor sends both channels in five-byte
        // records, and 230400 baud carry at most 4608 of those a second: the program offers it
        // 2500 records a second at most, which is again 5000 values.
        frame.SetMeasureRateIndex(kRateIndex5000);
        // The run is started from the measuring pane's Start button, for the longest duration the
        // pane offers.
        CDlgMeasureDiagram* pane = composition.Run() ? composition.Run()->Pane() : nullptr;
        if (!pane || !PumpUntil(
                         [&] {
                             frame.ShowPane(CDlgMeasureDiagram::PANE_ID);
                             return frame.GetCurrentPaneId() == CDlgMeasureDiagram::PANE_ID &&
                                    pane->IsDlgItemEnabled(CDlgMeasureDiagram::IDC_START);
                         },
                         10000)) {
            state.SkipWithError("the measuring pane offers no start");
            app.ExitInstance();
            return;
        }
        // The list runs from the longest duration down.
        pane->ChooseItem(CDlgMeasureDiagram::IDC_DURATION, 0);
        CProgramDisplays& displays = *composition.Displays();
        const std::uint64_t shownBefore = displays.SamplesShown();
        // Start is pressed as a user would press it: again after a refusal, which the pane gives
        // while the link is busy with the sensor (a settings write awaiting its acknowledgement).
        int startsRefused = 0;
        const bool started = PumpUntil(
            [&] {
                if (pane->Run().run.bRunning) return true;
                if (!frame.IsBusy() && pane->IsDlgItemEnabled(CDlgMeasureDiagram::IDC_START)) {
                    pane->ClickDlgItem(CDlgMeasureDiagram::IDC_START);
                    startsRefused += pane->Run().run.bRunning ? 0 : 1;
                    if (!pane->Run().run.bRunning) plat::ProcessEvents(20);
                }
                return pane->Run().run.bRunning;
            },
            10000);
        if (!started) {
            state.SkipWithError("the run did not start");
            app.ExitInstance();
            return;
        }
        StallProbe probe;
        const double cpuStart = ThreadCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        probe.Start();
        const double runStart = MonotonicSeconds();
        // Every record on the line one second before the end has reached the displays by the end,
        // while the run still goes on (a run of the longest duration ends by itself about then).
        // What arrives after a stop is not taken in any more, so the records lost are counted here
        // rather than against the sensors' last count.
        auto streamedNow = [&] {
            std::uint64_t least = ~0ull;
            for (int p : ports) least = std::min(least, sim.Port(p).Counters().streamedRecords);
            return least;
        };
        auto receivedNow = [&] {
            const std::uint64_t shownRun = displays.SamplesShown() - shownBefore;
            const std::uint64_t bridgedRun = frame.Link().COM_GetBridgedSamples();
            return shownRun > bridgedRun ? shownRun - bridgedRun : 0;
        };
        // The run goes on in an event loop that sleeps between events, as the program's own does:
        // a polling pump would spin and count its own spinning as the UI thread's work.
        auto runFor = [](int ms) {
            QEventLoop loop;
            QTimer::singleShot(ms, &loop, &QEventLoop::quit);
            loop.exec();
        };
        constexpr int kCheckMs = 1000;
        runFor(std::max(seconds * 1000 - kCheckMs, 0));
        const std::uint64_t streamedAtCheck = streamedNow();
        // The rate and the channels the sensors stream with, read while they still stream.
        double rate = 0;
        int channels = 0;
        for (int p : ports) {
            const sensorsim::StreamInfo stream = sim.Port(p).Stream();
            rate = std::max(rate, stream.recordsPerSecond);
            channels = std::max(channels, stream.channels == 'C' ? 2 : 1);
        }
        runFor(kCheckMs);
        const std::uint64_t receivedAtCheck = receivedNow();
        int streaming = 0;
        std::uint64_t stopsBefore = 0;
        for (int p : ports) {
            streaming += sim.Port(p).Stream().on ? 1 : 0;
            stopsBefore += sim.Port(p).Counters().stopSequences;
        }
        const int stateBefore = frame.Link().COM_GetZMCOMConfgFlow();
        const int activeBefore = In(frame).m_nCountActivePorts;
        const bool runningAtEnd = pane->Run().run.bRunning;
        if (runningAtEnd) pane->ClickDlgItem(CDlgMeasureDiagram::IDC_STOP);
        PumpUntil(
            [&] {
                for (int p : ports)
                    if (sim.Port(p).Stream().on) return false;
                return true;
            },
            5000);
        // What was on the line when the stream stopped is still taken in.
        std::uint64_t shown = displays.SamplesShown();
        for (std::uint64_t last = ~0ull; last != shown; shown = displays.SamplesShown()) {
            last = shown;
            plat::ProcessEvents(200);
        }
        probe.Stop();
        const double wallSeconds = static_cast<double>(wall.nsecsElapsed()) * 1e-9;
        const double cpuSeconds = ThreadCpuSeconds() - cpuStart;

        std::uint64_t streamed = ~0ull;
        std::uint64_t generated = ~0ull;
        std::uint64_t overrun = 0;
        for (int p : ports) {
            const sensorsim::PortCounters counters = sim.Port(p).Counters();
            streamed = std::min(streamed, counters.streamedRecords);
            generated = std::min(generated, counters.streamedRecords + counters.overrunRecords);
            overrun += counters.overrunRecords + counters.hostOverrunBytes;
        }
        // Samples made up for a record the line could not carry are shown too, but were never received.
        const std::uint64_t bridged = frame.Link().COM_GetBridgedSamples();
        const std::uint64_t shownNow = shown - shownBefore;
        const std::uint64_t received = shownNow > bridged ? shownNow - bridged : 0;
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);

        // What one line can carry: 8N1 takes ten bit times a byte, and a record is a counter byte
        // and two bytes for each channel. Records due beyond it never leave the sensor (its UART
        // overruns); they are counted apart from the records lost between the line and the displays.
        const int recordBytes = 1 + 2 * channels;
        const double lineRecordsPerSecond = kBaud / 10.0 / recordBytes;
        state.counters["rate_index"] = frame.GetMeasureRateIndex();
        state.counters["records_per_s_per_sensor"] = rate;
        state.counters["values_per_s_per_sensor"] = rate * channels;
        state.counters["record_bytes"] = recordBytes;
        state.counters["line_capacity_records_per_s"] = lineRecordsPerSecond;
        state.counters["line_carries_rate"] = lineRecordsPerSecond >= rate ? 1 : 0;
        state.counters["records_due_per_sensor"] = static_cast<double>(generated);
        state.counters["records_streamed_per_sensor"] = static_cast<double>(streamed);
        state.counters["samples_shown"] = static_cast<double>(shownNow);
        state.counters["records_received"] = static_cast<double>(received);
        state.counters["records_lost"] =
            streamedAtCheck > receivedAtCheck ? static_cast<double>(streamedAtCheck - receivedAtCheck) : 0.0;
        state.counters["records_after_stop_not_taken"] =
            streamed > received ? static_cast<double>(streamed - received) : 0.0;
        state.counters["line_overruns"] = static_cast<double>(overrun);
        state.counters["bridged"] = static_cast<double>(bridged);
        state.counters["protocol_errors"] = static_cast<double>(frame.Link().COM_GetStreamProtocolErrors());
        state.counters["ui_stall_max_ms"] = probe.Longest();
        state.counters["ui_stall_p99_ms"] = probe.Percentile(0.99);
        std::fprintf(stderr, "longest UI-thread gap %.1f ms, ended %.3f s into the run (monotonic %.6f s)\n",
                     probe.Longest(), probe.LongestEnd() - runStart, probe.LongestEnd());
        state.counters["ui_thread_core_share"] = cpuSeconds / wallSeconds;
        state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
        state.counters["run_s"] = wallSeconds;
        state.counters["sensors_streaming_at_end"] = streaming;
        state.counters["running_at_end"] = runningAtEnd ? 1 : 0;
        // When the stream ended before the run's end: who stopped it, and how the link was left.
        state.counters["stops_sent_by_link"] = static_cast<double>(stopsBefore);
        state.counters["link_state_at_end"] = stateBefore;
        state.counters["active_ports_at_end"] = activeBefore;
        // A run ends by itself once the chosen duration's points are recorded (the end of the run
        // clears the recorder's stop flag, so the count of points tells).
        const std::int64_t durationPoints = pane->Durations().MaxPoints();
        state.counters["duration_points"] = static_cast<double>(durationPoints);
        state.counters["stopped_by_duration"] =
            !runningAtEnd && durationPoints > 0 && received >= static_cast<std::uint64_t>(durationPoints);
        // The stream watchdog: warned once in the run (a gap in the records as the UI thread saw
        // them), or the run ended by it (lamp state 1 or 2).
        state.counters["watchdog_warned"] = pane->m_bWatchdogWarned ? 1 : 0;
        state.counters["watchdog_ended_run"] =
            pane->AbortLamp().GetState() == 1 || pane->AbortLamp().GetState() == 2;
        state.counters["starts_refused"] = startsRefused;
        state.counters["message_boxes"] = static_cast<double>(dialogs.ShownBoxes().size());
        for (const auto& box : dialogs.ShownBoxes())
            std::fprintf(stderr, "message box: %s\n", box.text.c_str());
        state.SetIterationTime(wallSeconds);
        app.ExitInstance();
    }
}
BENCHMARK(BM_ProgramStream)->Arg(1)->Arg(4)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
