// The live chart's curve store. Appending one sample of four channels (four points, each growing
// its curve by doubling when full) should cost little more than appending the same values to four
// std::vectors, once both starting empty and once with the run's size reserved. Reserving the
// store for the next run after a whole run (the measuring pane's duration list filled again) holds
// the window while it runs. The memory counters give
// the bytes per point at 2,000,000 points per curve: 16 when the run reserves its size up front, up
// to 32 when a curve grows by doubling (the last doubling is only partly used).
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <vector>

#include "displays/DataManager.h"

namespace {

constexpr int kChannels = 4;
constexpr int kSamples = 200'000;
constexpr int kMillion2 = 2'000'000;

// One sample's values: time and the four channels.
inline double X(int n) {
    return n * 0.001;
}
inline double Y(int n, int c) {
    return (n % 1000) * 0.5 + c;
}

void BM_CurveStoreAppend4(benchmark::State& state) {
    for (auto _ : state) {
        CDataManager store;
        for (int n = 0; n < kSamples; ++n)
            for (int c = 0; c < kChannels; ++c) store.addPoint(c, X(n), Y(n, c), nullptr);
        benchmark::DoNotOptimize(store.Data(0));
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_CurveStoreAppend4)->Unit(benchmark::kMillisecond);

void BM_VectorAppend4(benchmark::State& state) {
    for (auto _ : state) {
        std::array<std::vector<TDataPoint>, kChannels> curves;
        for (int n = 0; n < kSamples; ++n)
            for (int c = 0; c < kChannels; ++c) curves[c].push_back({X(n), Y(n, c)});
        benchmark::DoNotOptimize(curves[0].data());
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_VectorAppend4)->Unit(benchmark::kMillisecond);

// The same with the run's size reserved first: the steady cost of one sample, without growth.
void BM_CurveStoreAppend4Reserved(benchmark::State& state) {
    CDataManager store;
    store.ReallocateMemory(kSamples, kChannels, nullptr);
    for (auto _ : state) {
        for (int c = 0; c < kChannels; ++c) store.resetCurve(c);
        for (int n = 0; n < kSamples; ++n)
            for (int c = 0; c < kChannels; ++c) store.addPoint(c, X(n), Y(n, c), nullptr);
        benchmark::DoNotOptimize(store.Data(0));
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_CurveStoreAppend4Reserved)->Unit(benchmark::kMillisecond);

void BM_VectorAppend4Reserved(benchmark::State& state) {
    std::array<std::vector<TDataPoint>, kChannels> curves;
    for (auto& curve : curves) curve.reserve(kSamples);
    for (auto _ : state) {
        for (auto& curve : curves) curve.clear();
        for (int n = 0; n < kSamples; ++n)
            for (int c = 0; c < kChannels; ++c) curves[c].push_back({X(n), Y(n, c)});
        benchmark::DoNotOptimize(curves[0].data());
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_VectorAppend4Reserved)->Unit(benchmark::kMillisecond);

// Four curves of 2,000,000 points; reserve 1 asks for the run's size first.
void BM_CurveStoreBytesPerPoint(benchmark::State& state) {
    const bool reserve = state.range(0) != 0;
    double bytesPerPoint = 0.0;
    for (auto _ : state) {
        CDataManager store;
        if (reserve) store.ReallocateMemory(kMillion2, kChannels, nullptr);
        for (int n = 0; n < kMillion2; ++n)
            for (int c = 0; c < kChannels; ++c) store.addPoint(c, X(n), Y(n, c), nullptr);
        std::size_t curveBytes = 0;
        for (int c = 0; c < kChannels; ++c)
            curveBytes += static_cast<std::size_t>(store.Allocated(c)) * sizeof(TDataPoint);
        bytesPerPoint = static_cast<double>(curveBytes) / (static_cast<double>(kChannels) * kMillion2);
    }
    state.counters["bytes_per_point"] = bytesPerPoint;
    state.counters["point_size"] = sizeof(TDataPoint);
}
BENCHMARK(BM_CurveStoreBytesPerPoint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

// After a four-channel run that filled the store (2,000,000 values), the store reserved for the next
// run of another length: what the UI thread waits for.
void BM_CurveStoreReserveAfterARun(benchmark::State& state) {
    constexpr int kRunPoints = kMillion2 / kChannels;
    int next = kRunPoints / 2;
    for (auto _ : state) {
        CDataManager store;
        store.ReallocateMemory(kRunPoints, kChannels, nullptr);
        for (int n = 0; n < kRunPoints; ++n)
            for (int c = 0; c < kChannels; ++c) store.addPoint(c, X(n), Y(n, c), nullptr);
        next = next == kRunPoints / 2 ? kRunPoints + 3 : kRunPoints / 2;
        const auto start = std::chrono::steady_clock::now();
        store.ReallocateMemory(next, kChannels, nullptr);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(store.Data(0));
    }
}
BENCHMARK(BM_CurveStoreReserveAfterARun)->Unit(benchmark::kMillisecond)->Iterations(6)->UseManualTime();

}  // namespace
