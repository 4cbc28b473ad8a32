// Writing a long run's measured values: the export writer against a bare loop that makes the same
// bytes with std::to_chars, for 2,000,000 values on one, two and four channels with 8 decimals.
// Both hand their text to the same sink in slices of 1 MiB. The counters give the output size, the
// peak resident memory the export added (from /proc, reset before each run) and its ratio to the
// output size.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "measurement/MeasuredValuesCsv.h"

namespace {

// Both writers hand text over in slices of this size; the bare loop's buffer reserves 1024 bytes
// more, room for the row that carries it past the slice before it is flushed, so the buffer does
// not grow.
constexpr std::size_t kSlice = 1 << 20;

std::vector<TDataPoint> MakeCurve(std::size_t points, double scale) {
    std::vector<TDataPoint> curve(points);
    for (std::size_t i = 0; i < points; ++i)
        curve[i] = {static_cast<double>(i) * 0.001,
                    scale * std::sin(static_cast<double>(i) * 0.0007) - 0.5 * scale};
    return curve;
}

// Peak resident memory of the process in bytes; ResetPeak() starts a new peak (Linux 4.0 and later).
long long PeakRssBytes() {
    // The VmHWM line gives kilobytes after the six-character key; std::stoll skips the leading
    // blanks and stops at " kB". Without the line, for example off Linux, it returns 0.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
    return 0;
}
long long CurrentRssBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
    return 0;
}
void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

struct Fixture {
    Fixture(std::size_t points, int channels) {
        // Each channel gets its own scale (100, 200, 300, 400), so the channels' texts differ in
        // length.
        for (int c = 0; c < channels; ++c) curves.push_back(MakeCurve(points, 100.0 * (c + 1)));
        snapshot.lineEnd = "\r\n";
        snapshot.columnSeparator = ";";
        snapshot.decimalOffset = 0;
        snapshot.unitText = {" Nm", " Nm", " Nm", " Nm"};
        for (int c = 0; c < channels; ++c) {
            run.columns.push_back({c, c, false});
            // Eight decimals here match the precision the bare loop asks std::to_chars for.
            run.decimals[static_cast<std::size_t>(c)] = 8;
            run.curves[static_cast<std::size_t>(c)] = curves[static_cast<std::size_t>(c)];
        }
    }
    std::vector<std::vector<TDataPoint>> curves;
    CsvExportSnapshot snapshot;
    CsvRunInputs run;
};

void Report(benchmark::State& state, std::size_t bytes, long long baseRss) {
    // The peak is counted above the resident size taken before the reset and clamped at 0, so the
    // fixture's curves, built earlier, are not counted.
    const long long peak = std::max(0LL, PeakRssBytes() - baseRss);
    state.counters["output_MB"] = static_cast<double>(bytes) / 1e6;
    state.counters["peak_added_MB"] = static_cast<double>(peak) / 1e6;
    // Zero output gives a ratio of 0 rather than a division by zero.
    state.counters["peak_per_output"] = bytes ? static_cast<double>(peak) / static_cast<double>(bytes) : 0.0;
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
}

void BM_ExportWriter(benchmark::State& state) {
    const Fixture fixture(static_cast<std::size_t>(state.range(0)), static_cast<int>(state.range(1)));
    std::size_t bytes = 0;
    const long long base = CurrentRssBytes();
    ResetPeak();
    for (auto _ : state) {
        // Reset each iteration so that it holds one run's output; Report multiplies it by the
        // iteration count.
        bytes = 0;
        int number = 0;
        CMeasuredValuesCsv csv(fixture.snapshot, fixture.run);
        csv.WriteAll(
            [&](std::string_view text) {
                // The comma expression counts the slice and always returns true.
                return benchmark::DoNotOptimize(text.data()), bytes += text.size(), true;
            },
            number, [](int) {}, kSlice);
    }
    Report(state, bytes, base);
}

// The same bytes, made directly.
void BM_BareToChars(benchmark::State& state) {
    const Fixture fixture(static_cast<std::size_t>(state.range(0)), static_cast<int>(state.range(1)));
    const std::size_t points = static_cast<std::size_t>(state.range(0));
    const int channels = static_cast<int>(state.range(1));
    int width = 1;
    // Width is the digit count of points: 2,000,000 divides by ten six times before dropping below
    // 10, giving 7.
    for (std::size_t n = points; n >= 10; n /= 10) ++width;
    std::size_t bytes = 0;
    const long long base = CurrentRssBytes();
    ResetPeak();
    for (auto _ : state) {
        bytes = 0;
        std::string buffer;
        buffer.reserve(kSlice + 1024);
        char text[400];
        for (std::size_t i = 0; i < points; ++i) {
            auto r = std::to_chars(text, text + sizeof text, static_cast<unsigned long long>(i));
            // The index is right-aligned in that width: index 5 with width 7 gets six spaces; the
            // clamp stops a negative count.
            buffer.append(static_cast<std::size_t>(std::max<long>(0, width - (r.ptr - text))), ' ');
            buffer.append(text, r.ptr);
            buffer += ';';
            for (int c = 0; c < channels; ++c) {
                r = std::to_chars(text, text + sizeof text, fixture.curves[static_cast<std::size_t>(c)][i].y,
                                  std::chars_format::fixed, 8);
                // The decimal point is replaced with a comma.
                for (char* p = text; p != r.ptr; ++p)
                    if (*p == '.') *p = ',';
                buffer.append(text, r.ptr);
                buffer += " Nm;";
            }
            buffer += "\r\n";
            // A full slice is handed off and counted, as the sink does for the writer.
            if (buffer.size() >= kSlice) {
                benchmark::DoNotOptimize(buffer.data());
                bytes += buffer.size();
                buffer.clear();
            }
        }
        // The last partial slice is counted after the final row.
        bytes += buffer.size();
    }
    Report(state, bytes, base);
}

}  // namespace

// Each case makes 2,000,000 values: points times channels.
BENCHMARK(BM_ExportWriter)
    ->Args({2'000'000, 1})
    ->Args({1'000'000, 2})
    ->Args({500'000, 4})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareToChars)
    ->Args({2'000'000, 1})
    ->Args({1'000'000, 2})
    ->Args({500'000, 4})
    ->Unit(benchmark::kMillisecond);
