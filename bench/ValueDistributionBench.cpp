// One stream sample of four channels through the frame's value distribution (scale, smoothing,
// sign, tare, holds, trigger test) and the recorder into the curve store, against a bare append of
// the same four values to vectors. Both start from the run's reserved size; the fields are not
// written (the display countdown is running), as for most samples of a run.
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "displays/ChannelDisplayRecords.h"
#include "displays/DataManager.h"
#include "displays/ValueDistribution.h"
#include "sensorlink/LinkHost.h"
#include "tests/sensorlink/ComPortProbe.h"

namespace {

constexpr int kChannels = 4;
constexpr int kSamples = 200'000;
constexpr double kStep = 0.0002;  // 5000 samples a second

inline int Raw(int n, int c) {
    return (n * 7 + c * 1000) % 20000 - 10000;
}

// The recorder as the measuring pane will be: each vector becomes one point per curve, its x the
// sample number times the period.
class CStoreRecorder : public IMeasureRunServices {
public:
    explicit CStoreRecorder(CDataManager& store) : m_store(store) {}
    bool IsRunning() const override { return true; }
    bool IsRunEnding() const override { return false; }
    bool IsOutputClosed() const override { return false; }
    bool IsWaitingForTrigger() const override { return false; }
    bool IsRecordStarted() const override { return true; }
    void CheckTriggerThresholds(int, double) override {}
    void RecordValues(const std::array<double, 4>& values) override {
        const double x = static_cast<double>(m_nSample++) * kStep;
        for (int c = 0; c < kChannels; ++c)
            m_store.addPoint(c, x, values[static_cast<std::size_t>(c)], nullptr);
    }
    void StopRunForLostSensor() override {}
    void Restart() { m_nSample = 0; }

private:
    CDataManager& m_store;
    long m_nSample = 0;
};

void BM_UpdateDisplaysIntoCurveStore4(benchmark::State& state) {
    CLinkHost link;
    In(link).m_nCountActivePorts = kChannels;
    In(link).m_nDisplayCountdown = 1;
    In(link).m_sValues.adScaleFactor = {0.01, 0.02, 0.03, 0.04};
    CChannelDisplayRecords records;
    records.m_aRecord[1].bSignInverted = true;
    ChannelValueArrays values;
    values.ResetShownAndHolds();
    CValueDistribution distribution(link, records, values);
    CDataManager store;
    store.ReallocateMemory(kSamples, kChannels, nullptr);
    CStoreRecorder recorder(store);
    distribution.SetMeasureRun(&recorder);
    distribution.InitAveraging(0);
    for (auto _ : state) {
        for (int c = 0; c < kChannels; ++c) store.resetCurve(c);
        recorder.Restart();
        for (int n = 0; n < kSamples; ++n) {
            for (int c = 0; c < kChannels; ++c)
                In(link).m_sValues.anRaw[static_cast<std::size_t>(c)] = Raw(n, c);
            distribution.UpdateDisplays(CValueDistribution::EVENT_STREAM);
        }
        benchmark::DoNotOptimize(store.Data(0));
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_UpdateDisplaysIntoCurveStore4)->Unit(benchmark::kMillisecond);

void BM_BareVectorAppend4(benchmark::State& state) {
    std::array<std::vector<TDataPoint>, kChannels> curves;
    for (auto& curve : curves) curve.reserve(kSamples);
    for (auto _ : state) {
        for (auto& curve : curves) curve.clear();
        for (int n = 0; n < kSamples; ++n)
            for (int c = 0; c < kChannels; ++c)
                curves[static_cast<std::size_t>(c)].push_back(
                    {static_cast<double>(n) * kStep, Raw(n, c) * 0.01 * (c + 1)});
        benchmark::DoNotOptimize(curves[0].data());
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_BareVectorAppend4)->Unit(benchmark::kMillisecond);

}  // namespace
