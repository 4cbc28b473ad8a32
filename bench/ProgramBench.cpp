// The whole program during a run as a user makes it: the application object with its frame, the
// four channel displays and the live chart shown and drawn, connected by its own start-up search to
// simulated sensors on pseudo-terminals at 230400 baud that stream 5000 values a second each, and a
// run of a duration from the measuring pane's list that ends by itself. Measured over the run:
// records lost between the sensors and the displays; the shares of a core of the UI thread, of the
// receive threads and of the whole program without the simulated sensors; every time the UI thread
// did not come round to a 1 ms probe timer for more than 16 ms, told apart as the program's own (the
// UI thread was running, or held by the program) or the machine's (a watcher thread on every core
// stalled at the same time, or the UI thread waited for a core, or was in its event loop's wait past its
// wake-up, most of the gap), with the UI thread's stacks sampled in each gap of the program's own;
// the live chart's paints and their times; and the peak memory of the process. Four sensors (a
// multi-sensor interface) against one.
//
// The run is the shortest in the list that lasts at least TRQK_BENCH_SECONDS seconds (default 60,
// which the list offers at these rates). A shorter TRQK_BENCH_SECONDS makes a quick check: the run
// is then stopped by the Stop button after that many seconds.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <pthread.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/TrqApp.h"
#include "bench/BenchSupport.h"
#include "bench/UiStackSampler.h"
#include "chart/Chart.h"
#include "displays/AFormDiagram.h"
#include "measurement/DlgMeasureAdjust.h"
#include "measurement/DlgMeasureAdjustRules.h"
#include "measurement/DlgMeasureDiagram.h"
#include "measurement/RunRecorder.h"
#include "platform/DialogService.h"
#include "platform/MessageLoop.h"
#include "platform/Profile.h"
#include "ports/PortManGui.h"
#include "program/ProgramComposition.h"
#include "program/ProgramDisplays.h"
#include "program/ProgramRun.h"
#include "program/ProgramSettingsPane.h"
#include "sensorlink/LinkTimers.h"
#include "tests/sensorlink/ComPortProbe.h"
#include "tools/sensor-sim/SensorSim.h"

namespace {

constexpr int kRateIndex5000 = 0;  // 5000 records a second
constexpr int kRateIndex2500 = 1;  // 2500 records a second
constexpr int kBaud = 230400;
constexpr int kConnectWaitMs = 60000;
// How long the live chart keeps its size before Start is pressed.
constexpr int kSettleMs = 500;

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

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

// The CPU time of every thread of the process by thread name, to the nanosecond (the scheduler's
// own account).
std::map<std::string, double> CpuSecondsByThreadName() {
    std::map<std::string, double> byName;
    DIR* dir = opendir("/proc/self/task");
    if (!dir) return byName;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        const std::string task = std::string("/proc/self/task/") + entry->d_name;
        std::ifstream commFile(task + "/comm");
        std::ifstream schedFile(task + "/schedstat");
        std::string name;
        unsigned long long runNs = 0;
        if (!std::getline(commFile, name) || !(schedFile >> runNs)) continue;
        byName[name] += static_cast<double>(runNs) * 1e-9;
    }
    closedir(dir);
    return byName;
}

double Delta(const std::map<std::string, double>& before, const std::map<std::string, double>& after,
             const std::string& name) {
    const auto a = after.find(name);
    const auto b = before.find(name);
    return (a == after.end() ? 0.0 : a->second) - (b == before.end() ? 0.0 : b->second);
}

constexpr const char* kSimThread = "sensor-sim";
constexpr const char* kReceiveThread = "trqk-receive";
constexpr const char* kWatchThread = "bench-watch";
// The UI thread's stack is taken every millisecond once it is this late to its 1 ms probe timer,
// half a frame: a gap over a frame has several.
constexpr double kSampleAfterSeconds = 0.008;
constexpr int kStackFrames = 24;

// One thread pinned to each core, sleeping 2 ms at a time and noting every wake-up that came more
// than 6 ms late: a core busy with other work. When every core's watcher was held up over a UI-thread
// gap, the machine had no core to give, whatever the program did.
class MachineWatch {
public:
    struct Stall {
        double from, to;
    };
    MachineWatch() {
        const long cores = sysconf(_SC_NPROCESSORS_ONLN);
        m_stalls.resize(static_cast<std::size_t>(std::max(1L, cores)));
    }
    ~MachineWatch() { Stop(); }
    MachineWatch(const MachineWatch&) = delete;
    MachineWatch& operator=(const MachineWatch&) = delete;

    void Start() {
        for (std::size_t core = 0; core < m_stalls.size(); ++core) {
            m_stalls[core].reserve(1 << 16);
            m_threads.emplace_back([this, core] { Watch(core); });
        }
    }
    void Stop() {
        m_stop = true;
        for (auto& t : m_threads) t.join();
        m_threads.clear();
    }
    // True when every core's watcher was held up for at least half of [from, to].
    bool MachineStalled(double from, double to) const {
        const double needed = 0.5 * (to - from);
        for (const auto& stalls : m_stalls) {
            double longest = 0;
            for (const Stall& s : stalls) {
                const double overlap = std::min(s.to, to) - std::max(s.from, from);
                longest = std::max(longest, overlap);
            }
            if (longest < needed) return false;
        }
        return true;
    }

private:
    void Watch(std::size_t core) {
        pthread_setname_np(pthread_self(), kWatchThread);
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(static_cast<int>(core), &set);
        sched_setaffinity(0, sizeof set, &set);
        double last = MonotonicSeconds();
        const timespec pause{0, 2'000'000};
        while (!m_stop) {
            clock_nanosleep(CLOCK_MONOTONIC, 0, &pause, nullptr);
            const double now = MonotonicSeconds();
            if (now - last > 0.006) m_stalls[core].push_back({last, now});
            last = now;
        }
    }

    std::vector<std::vector<Stall>> m_stalls;
    std::vector<std::thread> m_threads;
    std::atomic<bool> m_stop{false};
};

// The UI thread's own account with the scheduler, sampled every 2 ms from a thread of its own (so
// the UI thread does not pay for it): how long it has run and how long it has waited, runnable, for
// a core. A gap in which it mostly waited for a core is the machine's, whatever the watchers saw:
// on a loaded machine the scheduler favours threads that sleep most of the time, as the watchers do.
class UiSchedule {
public:
    explicit UiSchedule(pid_t uiTid) : m_path("/proc/self/task/" + std::to_string(uiTid) + "/schedstat") {
        m_samples.reserve(1 << 17);
    }
    ~UiSchedule() { Stop(); }
    UiSchedule(const UiSchedule&) = delete;
    UiSchedule& operator=(const UiSchedule&) = delete;
    void Start() {
        m_thread = std::thread([this] {
            pthread_setname_np(pthread_self(), kWatchThread);
            const timespec pause{0, 2'000'000};
            while (!m_stop) {
                TakeSample();
                clock_nanosleep(CLOCK_MONOTONIC, 0, &pause, nullptr);
            }
        });
    }
    void Stop() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
    }
    // Seconds the UI thread waited for a core within [from, to], as far as the samples tell.
    double WaitedFor(double from, double to) const {
        const Sample* before = nullptr;
        const Sample* after = nullptr;
        for (const auto& sample : m_samples) {
            if (sample.at <= from) before = &sample;
            if (sample.at >= to && !after) after = &sample;
        }
        return before && after ? after->waited - before->waited : 0.0;
    }

private:
    struct Sample {
        double at, waited;
    };
    void TakeSample() {
        std::ifstream file(m_path);
        unsigned long long ranNs = 0, waitedNs = 0;
        if (file >> ranNs >> waitedNs)
            m_samples.push_back({MonotonicSeconds(), static_cast<double>(waitedNs) * 1e-9});
    }

    const std::string m_path;
    std::vector<Sample> m_samples;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
};

// The live chart's paints: how many, and how long each took, timed around the widget's own
// handling of the paint event, on the clock and in the UI thread's CPU time (what the paint itself
// cost, without the time a loaded machine kept the thread from a core).
class PaintTimer : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || m_inside) return false;
        m_inside = true;
        QElapsedTimer t;
        t.start();
        const double cpu = ThreadCpuSeconds();
        // QObject::event is public; the widget's own handling runs through it.
        const bool handled = watched->event(event);
        m_cpuMs.push_back((ThreadCpuSeconds() - cpu) * 1e3);
        m_ms.push_back(static_cast<double>(t.nsecsElapsed()) * 1e-6);
        if (m_ms.back() >= m_longestMs) {
            m_longestMs = m_ms.back();
            m_longestAt = MonotonicSeconds();
        }
        m_inside = false;
        return handled;
    }
    std::size_t Count() const { return m_ms.size(); }
    double Percentile(double p) const { return PercentileOf(m_ms, p); }
    double CpuPercentile(double p) const { return PercentileOf(m_cpuMs, p); }
    void Clear() {
        m_ms.clear();
        m_cpuMs.clear();
        m_longestMs = 0;
    }
    // When the longest paint ended, on the monotonic clock.
    double LongestAt() const { return m_longestAt; }

private:
    static double PercentileOf(std::vector<double> sorted, double p) {
        if (sorted.empty()) return 0;
        const auto k = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1));
        std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(k), sorted.end());
        return sorted[k];
    }

    std::vector<double> m_ms;
    std::vector<double> m_cpuMs;
    double m_longestMs = 0;
    double m_longestAt = 0;
    bool m_inside = false;
};

// When a widget was last resized. The main window lays out its bars in an animation after a bar
// is shown, which resizes the live chart a few times over a fraction of a second.
class ResizeWatch : public QObject {
public:
    ResizeWatch() { m_clock.start(); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize) m_clock.restart();
        return false;
    }
    qint64 QuietMs() const { return m_clock.elapsed(); }

private:
    QElapsedTimer m_clock;
};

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
// thread spent elsewhere. Gaps over one frame (16 ms) are kept with their place in time and the UI
// thread's CPU time in them.
class StallProbe {
public:
    struct Gap {
        double from, to, cpu;
    };
    static constexpr double kFrameMs = 16.0;

    // sampler: told each time the UI thread comes round, so that it takes the thread's stacks
    // while it does not.
    explicit StallProbe(benchsupport::UiStackSampler& sampler) {
        // When the UI thread waits in its event loop: a gap it waited through was a wake-up that
        // came late, not work of the program's. The wait is the system's also where the thread is
        // counted as running in it: on a virtual machine the kernel's poll can spin for milliseconds
        // on the cancel of its timeout (while another virtual core that runs the timer is held).
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
            QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &m_timer, [this] {
                m_blockedAt = MonotonicSeconds();
                m_blockedCpu = ThreadCpuSeconds();
            });
            // Woken, the loop first handles what woke it: the thread's own time until it comes round
            // again is not the wait's.
            QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, &m_timer, [this] {
                if (m_blockedAt <= 0) return;
                const double now = MonotonicSeconds();
                const double cpu = ThreadCpuSeconds() - m_blockedCpu;
                if (now - m_blockedAt > 0.004 || cpu > 0.0005) m_idle.push_back({m_blockedAt, now, cpu});
                m_blockedAt = 0;
            });
        }
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this, &sampler] {
            const qint64 now = m_clock.nsecsElapsed();
            const double at = MonotonicSeconds();
            const double cpu = ThreadCpuSeconds();
            sampler.Seen();
            if (m_last >= 0) {
                m_gapsMs.push_back((now - m_last) * 1e-6);
                if (m_gapsMs.back() > kFrameMs) m_long.push_back({m_lastAt, at, cpu - m_lastCpu});
                if (m_gapsMs.back() >= m_longestMs) {
                    m_longestMs = m_gapsMs.back();
                    m_longestEnd = at;
                }
            }
            m_last = now;
            m_lastAt = at;
            m_lastCpu = cpu;
        });
    }
    const std::vector<Gap>& LongGaps() const { return m_long; }
    // Seconds of [from, to] the UI thread spent waiting in its event loop, and of its CPU time the
    // part it was counted as running in that wait (each wait's in proportion to its overlap).
    double IdleIn(double from, double to) const { return InWaits(from, to, false); }
    double CpuInWaitsIn(double from, double to) const { return InWaits(from, to, true); }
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
    double InWaits(double from, double to, bool cpu) const {
        double sum = 0;
        for (const Gap& i : m_idle) {
            const double overlap = std::min(i.to, to) - std::max(i.from, from);
            if (overlap <= 0) continue;
            sum += cpu ? i.cpu * overlap / (i.to - i.from) : overlap;
        }
        return sum;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = -1;
    double m_lastAt = 0;
    double m_lastCpu = 0;
    double m_blockedAt = 0;
    double m_blockedCpu = 0;
    std::vector<Gap> m_long;
    std::vector<Gap> m_idle;
    std::vector<double> m_gapsMs;
    double m_longestMs = 0;
    double m_longestEnd = 0;
};

void BM_ProgramStream(benchmark::State& state) {
    const int sensors = static_cast<int>(state.range(0));
    const int seconds = RunSeconds();
    for (auto _ : state) {
        benchsupport::ConfigScope config;
        // Each run is a first start in its own settings folder: the settings of a run before it in
        // this process would otherwise still be held, bound to that run's folder.
        plat::ResetAppProfile();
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
                if (frame.IsSetUpPending() || !frame.Link().IsStopped()) return false;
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
        // The four channel displays on show. The live chart comes with the measuring pane: a
        // toggle from the View menu now, while it is not on show yet, would hide it.
        for (int bar = 0; bar < CMainFrame::VIEW_BARS - 1; ++bar)
            if (!frame.Bar(bar).IsWindowVisible()) frame.ToggleViewOfBar(bar);

        // 5000 values a second from each sensor. A sensor of the interface sends channel A only,
        // 5000 three-byte records a second. A single sensor sends both channels in five-byte
        // records, and 230400 baud carry at most 4608 of those a second: the program offers it
        // 2500 records a second at most, which is again 5000 values. Each gets the fastest rate the
        // program offers it, with the measuring period of that rate, so the run lasts what its
        // duration says.
        const int rateIndex = sensors == 1 ? kRateIndex2500 : kRateIndex5000;
        frame.SetMeasureRateIndex(rateIndex);
        // The list of the settings pane does not offer this rate for an interface's sensors, so it
        // is set here as that pane sets a chosen rate: with the measuring period that belongs to
        // it, which the duration list and the size of the run's store follow.
        if (CDlgMeasureAdjust* settings =
                composition.SettingsPane() ? composition.SettingsPane()->Pane() : nullptr)
            settings->Settings().dMeasurePeriod = CDlgMeasureAdjustRules::PeriodOfRate(rateIndex);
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
        // The live chart on show: the measuring pane brings the diagram bar with it.
        CAFormDiagram* diagram = composition.Displays()->DiagramForm();
        QWidget* chartWidget =
            diagram && diagram->Chart().GetChart() ? diagram->Chart().GetChart()->GetWidget() : nullptr;
        if (!chartWidget || !chartWidget->isVisible()) {
            state.SkipWithError("the live chart is not shown");
            app.ExitInstance();
            return;
        }

        // The run's duration: the shortest in the list that lasts the benchmark's seconds, so the
        // run ends by itself as a user's does (the list runs from the longest duration down). The
        // acknowledgement of the rate's settings write fills the list anew, back on its first entry,
        // so it is chosen again before each press of Start, as a user would.
        const auto chooseDuration = [&] {
            const double period =
                pane->Durations().MaxPoints() > 0 && pane->Durations().MaxDuration() > 0
                    ? pane->Durations().MaxDuration() / static_cast<double>(pane->Durations().MaxPoints())
                    : 0.0;
            const auto& options = pane->Durations().Options();
            int choice = 0;
            for (int i = 0; i < static_cast<int>(options.size()); ++i)
                if (options[static_cast<std::size_t>(i)].nPoints * period >= seconds) choice = i;
            if (pane->Durations().Selected() != choice)
                pane->ChooseItem(CDlgMeasureDiagram::IDC_DURATION, choice);
        };
        chooseDuration();
        // Start is pressed once the window has settled, as a user presses it: the first painting
        // of the chart at a new size makes its pictures anew, which belongs to the resize, not to
        // the run.
        {
            ResizeWatch resizes;
            chartWidget->installEventFilter(&resizes);
            PumpUntil([&] { return resizes.QuietMs() >= kSettleMs; }, 5000);
            chartWidget->removeEventFilter(&resizes);
        }

        CProgramDisplays& displays = *composition.Displays();
        PaintTimer paints;
        chartWidget->installEventFilter(&paints);
        const std::uint64_t shownBefore = displays.SamplesShown();
        // Start is pressed as a user would press it: again after a refusal, which the pane gives
        // while the link is busy with the sensor (a settings write awaiting its acknowledgement).
        // Start waits for the slaves of a multi-sensor interface to be set up; while its lamp
        // shows, the user sets them up again with a click on it.
        int startsRefused = 0;
        QElapsedTimer lampClicked;
        lampClicked.start();
        const bool started = PumpUntil(
            [&] {
                if (pane->Run().run.bRunning) return true;
                if (sensors > 1 && !frame.IsBusy() &&
                    !pane->IsDlgItemEnabled(CDlgMeasureDiagram::IDC_START) && lampClicked.elapsed() > 2000) {
                    pane->ClickDlgItem(CDlgMeasureDiagram::IDC_LED_SLAVE);
                    lampClicked.restart();
                }
                if (!frame.IsBusy() && pane->IsDlgItemEnabled(CDlgMeasureDiagram::IDC_START)) {
                    chooseDuration();
                    pane->ClickDlgItem(CDlgMeasureDiagram::IDC_START);
                    startsRefused += pane->Run().run.bRunning ? 0 : 1;
                    if (!pane->Run().run.bRunning) plat::ProcessEvents(20);
                }
                return pane->Run().run.bRunning;
            },
            30000);
        if (!started) {
            std::fprintf(stderr, "no start: busy %d, start enabled %d, link state %d, refused %d\n",
                         frame.IsBusy() ? 1 : 0,
                         pane->IsDlgItemEnabled(CDlgMeasureDiagram::IDC_START) ? 1 : 0,
                         frame.Link().COM_GetZMCOMConfgFlow(), startsRefused);
            for (const auto& box : dialogs.ShownBoxes())
                std::fprintf(stderr, "message box: %s\n", box.text.c_str());
            state.SkipWithError("the run did not start");
            app.ExitInstance();
            return;
        }
        const double runSeconds = pane->Durations().MaxDuration();
        const bool endsByItself = runSeconds <= seconds + 0.5;
        const int stopAfterMs = endsByItself ? static_cast<int>(runSeconds * 1000) : seconds * 1000;
        double loadAverage[3] = {};
        getloadavg(loadAverage, 3);
        paints.Clear();
        benchsupport::UiStackSampler sampler(kSampleAfterSeconds, kWatchThread);
        StallProbe probe(sampler);
        MachineWatch machine;
        machine.Start();
        UiSchedule schedule(static_cast<pid_t>(syscall(SYS_gettid)));
        schedule.Start();
        const auto threadsStart = CpuSecondsByThreadName();
        const double processStart = ProcessCpuSeconds();
        const double cpuStart = ThreadCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        probe.Start();
        sampler.Start();
        const double runStart = MonotonicSeconds();
        // Every record on the line one second before the end has reached the displays a second
        // later, while the run still goes on. What arrives after the run's end is not taken in any
        // more, so the records lost are counted here rather than against the sensors' last count.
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
        // a polling pump would spin and count its own spinning as the UI thread's work. The loop
        // ends early when the run has ended.
        auto runFor = [&](int ms) {
            QEventLoop loop;
            QTimer::singleShot(std::max(ms, 0), &loop, &QEventLoop::quit);
            QTimer check;
            QObject::connect(&check, &QTimer::timeout, [&] {
                if (!pane->Run().run.bRunning) loop.quit();
            });
            check.start(50);
            loop.exec();
        };
        constexpr int kCheckMs = 1000;
        runFor(stopAfterMs - 2 * kCheckMs);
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
        const bool runningAtCheck = pane->Run().run.bRunning;
        // The rest of the run, and a little more for the run's end to come.
        runFor(endsByItself ? kCheckMs + 10000 : kCheckMs);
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
        const double runEnd = MonotonicSeconds();
        const double wallSeconds = static_cast<double>(wall.nsecsElapsed()) * 1e-9;
        const double cpuSeconds = ThreadCpuSeconds() - cpuStart;
        const double processSeconds = ProcessCpuSeconds() - processStart;
        const auto threadsEnd = CpuSecondsByThreadName();
        probe.Stop();
        sampler.Stop();
        machine.Stop();
        schedule.Stop();
        const std::size_t chartPaints = paints.Count();
        chartWidget->removeEventFilter(&paints);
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

        // The UI thread's long gaps: its own when it was running the program's work through most of
        // the gap, or held elsewhere (a lock, a wait, a write of the program's); the machine's when
        // every core's watcher was held up, or when the UI thread spent most of the gap waiting for
        // a core or in its event loop's wait past the wake-up it had asked for (asleep, or counted
        // as running in the kernel's wait).
        int gapsProgram = 0;
        int gapsMachine = 0;
        int gapsAllCoresHeld = 0;
        double longestProgramMs = 0;
        for (const StallProbe::Gap& gap : probe.LongGaps()) {
            const double length = gap.to - gap.from;
            const double ms = length * 1e3;
            const double waited = schedule.WaitedFor(gap.from, gap.to);
            const double idle = probe.IdleIn(gap.from, gap.to);
            const double cpuInWaits = std::min(gap.cpu, probe.CpuInWaitsIn(gap.from, gap.to));
            const bool running = gap.cpu - cpuInWaits >= 0.5 * length;
            const bool allCoresHeld = machine.MachineStalled(gap.from, gap.to);
            gapsAllCoresHeld += allCoresHeld ? 1 : 0;
            const bool machines = !running && (allCoresHeld || waited + idle >= 0.5 * length);
            std::fprintf(stderr,
                         "%s UI gap %.1f ms at %.3f s into the run: the UI thread ran %.1f ms of it "
                         "(%.1f ms in its event loop's wait), waited %.1f ms for a core and was %.1f ms in "
                         "its event loop's wait\n",
                         machines ? "machine's" : "program's", ms, gap.from - runStart, gap.cpu * 1e3,
                         cpuInWaits * 1e3, waited * 1e3, idle * 1e3);
            if (machines) {
                ++gapsMachine;
                continue;
            }
            ++gapsProgram;
            longestProgramMs = std::max(longestProgramMs, ms);
            std::fprintf(stderr, "  the UI thread's stacks in it, innermost first:\n%s",
                         sampler.Describe(gap.from, gap.to, kStackFrames).c_str());
        }

        // What one line can carry: 8N1 takes ten bit times a byte, and a record is a counter byte
        // and two bytes for each channel. Records due beyond it never leave the sensor (its UART
        // overruns); they are counted apart from the records lost between the line and the displays.
        const int recordBytes = 1 + 2 * channels;
        const double lineRecordsPerSecond = kBaud / 10.0 / recordBytes;
        const double simSeconds = Delta(threadsStart, threadsEnd, kSimThread);
        const double watchSeconds = Delta(threadsStart, threadsEnd, kWatchThread);
        const double receiveSeconds = Delta(threadsStart, threadsEnd, kReceiveThread);
        state.counters["load_average_1min"] = loadAverage[0];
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
        state.counters["running_at_loss_check"] = runningAtCheck ? 1 : 0;
        state.counters["records_after_end_not_taken"] =
            streamed > received ? static_cast<double>(streamed - received) : 0.0;
        state.counters["line_overruns"] = static_cast<double>(overrun);
        state.counters["bridged"] = static_cast<double>(bridged);
        state.counters["dropped_bytes"] = static_cast<double>(frame.Link().COM_GetDroppedBytes());
        state.counters["protocol_errors"] = static_cast<double>(frame.Link().COM_GetStreamProtocolErrors());
        state.counters["ui_stall_max_ms"] = probe.Longest();
        state.counters["ui_stall_p99_ms"] = probe.Percentile(0.99);
        state.counters["ui_gaps_over_16ms_program"] = gapsProgram;
        state.counters["ui_gaps_over_16ms_machine"] = gapsMachine;
        state.counters["ui_gaps_over_16ms_all_cores_held"] = gapsAllCoresHeld;
        state.counters["ui_gap_max_program_ms"] = longestProgramMs;
        std::fprintf(stderr, "longest UI-thread gap %.1f ms, ended %.3f s into the run (monotonic %.6f s)\n",
                     probe.Longest(), probe.LongestEnd() - runStart, probe.LongestEnd());
        std::fprintf(stderr, "longest chart paint %.1f ms, ended %.3f s into the run\n",
                     paints.Percentile(1.0), paints.LongestAt() - runStart);
        state.counters["ui_thread_core_share"] = cpuSeconds / wallSeconds;
        state.counters["receive_threads_core_share"] = receiveSeconds / wallSeconds;
        state.counters["program_core_share"] = (processSeconds - simSeconds - watchSeconds) / wallSeconds;
        state.counters["sim_core_share"] = simSeconds / wallSeconds;
        state.counters["chart_paints"] = static_cast<double>(chartPaints);
        state.counters["chart_paint_median_ms"] = paints.Percentile(0.5);
        state.counters["chart_paint_max_ms"] = paints.Percentile(1.0);
        state.counters["chart_paint_max_cpu_ms"] = paints.CpuPercentile(1.0);
        state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
        state.counters["run_s"] = wallSeconds;
        state.counters["run_end_s"] = runEnd - runStart;
        state.counters["planned_run_s"] = runSeconds;
        state.counters["sensors_streaming_at_end"] = streaming;
        state.counters["running_at_end"] = runningAtEnd ? 1 : 0;
        // When the stream ended before the run's end: who stopped it, and how the link was left.
        state.counters["stops_sent_by_link"] = static_cast<double>(stopsBefore);
        state.counters["link_state_at_end"] = stateBefore;
        state.counters["active_ports_at_end"] = activeBefore;
        // A run ends by itself once the chosen duration's points are recorded.
        const std::int64_t durationPoints = pane->Durations().MaxPoints();
        state.counters["duration_points"] = static_cast<double>(durationPoints);
        state.counters["ended_by_itself"] =
            endsByItself && !runningAtEnd && received >= static_cast<std::uint64_t>(durationPoints);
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
