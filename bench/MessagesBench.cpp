// Cross-thread hand-over cost: a send from a worker to the UI thread (blocking until handled) and a
// posted message, against a bare mutex-and-condition-variable hand-over between the same threads.
//
// BM_MultimediaTimerRate: a periodic 5 ms timer for a second, its callback held up once for 50 ms
// after the first tick: the ticks at the stop over the deadlines that had passed. The timer keeps
// absolute deadlines, so a late tick is made up and the count follows the time that passed, on a
// loaded machine too (goal: at least 0.9, never above 1 and one tick).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/MessageLoop.h"
#include "platform/MmTimer.h"
#include "platform/MsgWnd.h"

namespace {

class Sink : public CMsgWnd {
public:
    LRESULT WindowProc(UINT, WPARAM w, LPARAM) override {
        ++handled;
        return static_cast<LRESULT>(w);
    }
    std::atomic<long> handled{0};
};

void BM_SendMessageRoundTrip(benchmark::State& state) {
    Sink sink;
    std::atomic<bool> workerDone{false};
    std::atomic<long> toSend{0};
    std::thread worker;
    for (auto _ : state) {
        (void)_;
        toSend = 1000;
        workerDone = false;
        worker = std::thread([&] {
            while (toSend-- > 0) ::SendMessage(sink.GetSafeHwnd(), 2000, 1, 0);
            workerDone = true;
        });
        plat::WaitServicingSends([&] { return workerDone.load(); }, 60000);
        worker.join();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_SendMessageRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PostMessage(benchmark::State& state) {
    Sink sink;
    for (auto _ : state) {
        (void)_;
        const long before = sink.handled;
        std::thread worker([&] {
            for (int i = 0; i < 1000; ++i) ::PostMessage(sink.GetSafeHwnd(), WM_USER, 1, 0);
        });
        while (sink.handled - before < 1000) plat::ProcessEvents();
        worker.join();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_PostMessage)->Unit(benchmark::kMillisecond)->UseRealTime();

// Baseline: the least a blocking hand-over between two threads can cost.
void BM_BareConditionVariableHandOver(benchmark::State& state) {
    std::mutex m;
    std::condition_variable cv;
    bool pending = false;
    bool quit = false;
    std::thread ui([&] {
        std::unique_lock lock(m);
        for (;;) {
            cv.wait(lock, [&] { return pending || quit; });
            if (quit) return;
            pending = false;
            cv.notify_all();
        }
    });
    for (auto _ : state) {
        (void)_;
        for (int i = 0; i < 1000; ++i) {
            std::unique_lock lock(m);
            pending = true;
            cv.notify_all();
            cv.wait(lock, [&] { return !pending; });
        }
    }
    {
        std::lock_guard lock(m);
        quit = true;
        cv.notify_all();
    }
    ui.join();
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_BareConditionVariableHandOver)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MultimediaTimerRate(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    constexpr int kPeriodMs = 5;
    double lowest = 1e9, highest = 0.0;
    for (auto _ : state) {
        (void)_;
        std::atomic<int> ticks{0};
        const auto t0 = Clock::now();
        const UINT id = plat::timeSetEvent(
            kPeriodMs, 1,
            [&](UINT) {
                if (++ticks == 1) std::this_thread::sleep_for(std::chrono::milliseconds(50));
            },
            plat::TIME_PERIODIC);
        if (id == 0) {
            state.SkipWithError("no timer");
            return;
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
        plat::timeKillEvent(id);
        const double due = std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / kPeriodMs;
        const double share = ticks / due;
        lowest = std::min(lowest, share);
        highest = std::max(highest, ticks - due);
    }
    state.counters["ticks_per_deadline_lowest"] = lowest;
    state.counters["ticks_over_deadlines_most"] = highest;
    state.counters["goal_lowest"] = 0.9;
    state.SetLabel(lowest >= 0.9 && highest <= 1.0 ? "goal met" : "GOAL MISSED");
}
BENCHMARK(BM_MultimediaTimerRate)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
