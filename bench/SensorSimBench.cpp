// The simulated sensor's pace on the machine's clock, read through its pseudo-terminal as the program
// reads it: the records a second of a stream at a rate code, as the slope of a least-squares line
// through (arrival time, records so far), so that a late delivery at either end moves it by little
// (goal: within 1 % of what the rate code asks for); and the bytes a second of a stream that asks
// for more than the line carries (5000 records of 5 bytes a second at 115200 baud; goal: within 3 %
// of the line's 11,520 bytes a second). The tests check the rate and the line's share on the
// simulator's own clock; what arrives on the machine's clock, on a loaded machine too, is measured
// here.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "bench/BenchSupport.h"
#include "tests/sensor-sim/SimTestSupport.h"
#include "tools/sensor-sim/SensorProfile.h"
#include "tools/sensor-sim/SensorSim.h"

namespace {

using namespace sensorsim_test;
using Clock = std::chrono::steady_clock;

double Since(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// A sensor at the baud rate, and the program's end of its port.
struct Streaming {
    explicit Streaming(int baud)
        : port(sim.AddSensor(*sensorsim::MakeProfile("pair"), {.baud = baud})),
          client((sim.Start(), sim.Port(port).SlavePath()), baud) {}
    benchsupport::ConfigScope config;
    sensorsim::CSensorSim sim;
    int port;
    CPtyClient client;
};

// Streams one channel at the rate code (range: 1 for 1000 records a second, 2 for 2500) for four
// seconds.
void BM_SimulatorRecordRate(benchmark::State& state) {
    const bool fast = state.range(0) == 2;
    const Bytes& start = fast ? req::kStreamA2 : req::kStreamA5;
    const double goal = fast ? 2500.0 : 1000.0;
    constexpr std::size_t kWidth = 3;
    double worst = 0.0, rate = 0.0;
    for (auto _ : state) {
        Streaming s(230400);
        s.client.Write(start);
        if (s.client.ReadCount(7) != ans::kAck) {
            state.SkipWithError("no acknowledgement");
            return;
        }
        const auto t0 = Clock::now();
        std::vector<std::pair<double, double>> points;
        std::size_t bytes = 0;
        while (Since(t0) < 4.0) {
            bytes += s.client.ReadFor(20).size();
            points.emplace_back(Since(t0), static_cast<double>(bytes / kWidth));
        }
        s.client.Write(req::kStop);
        double mt = 0, mr = 0;
        for (const auto& [t, r] : points) mt += t, mr += r;
        mt /= static_cast<double>(points.size()), mr /= static_cast<double>(points.size());
        double num = 0, den = 0;
        for (const auto& [t, r] : points) num += (t - mt) * (r - mr), den += (t - mt) * (t - mt);
        rate = num / den;
        worst = std::max(worst, std::abs(rate / goal - 1.0) * 100.0);
    }
    state.counters["records_per_s"] = rate;
    state.counters["goal_records_per_s"] = goal;
    state.counters["worst_off_pct"] = worst;
    state.SetLabel(worst <= 1.0 ? "goal met" : "GOAL MISSED");
}
BENCHMARK(BM_SimulatorRecordRate)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

void BM_SimulatorLineRate(benchmark::State& state) {
    constexpr double kLine = 11520.0;
    double worst = 0.0, rate = 0.0;
    for (auto _ : state) {
        Streaming s(115200);
        s.client.Write(req::kStreamBoth1);
        if (s.client.ReadCount(7) != ans::kAck) {
            state.SkipWithError("no acknowledgement");
            return;
        }
        const auto t0 = Clock::now();
        std::size_t bytes = 0;
        while (Since(t0) < 2.0) bytes += s.client.ReadFor(50).size();
        rate = static_cast<double>(bytes) / Since(t0);
        s.client.Write(req::kStop);
        worst = std::max(worst, std::abs(rate / kLine - 1.0) * 100.0);
    }
    state.counters["bytes_per_s"] = rate;
    state.counters["goal_bytes_per_s"] = kLine;
    state.counters["worst_off_pct"] = worst;
    state.SetLabel(worst <= 3.0 ? "goal met" : "GOAL MISSED");
}
BENCHMARK(BM_SimulatorLineRate)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace
