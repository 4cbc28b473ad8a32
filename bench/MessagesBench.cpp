// Cross-thread hand-over cost: a send from a worker to the UI thread (blocking until handled) and a
// posted message, against a bare mutex-and-condition-variable hand-over between the same threads.
#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/MessageLoop.h"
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

}  // namespace
