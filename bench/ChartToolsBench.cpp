// Working the chart with the mouse on 10 curves of 10^6 points each in a 1600 x 900 window:
// - a repaint while a zoom rectangle is dragged (only the tools are drawn again, over the picture
//   kept without them), one while the whole run is panned (the data moves: everything is drawn)
//   and one while 1 % of it is panned (only the points near the plot are walked), each against a
//   full repaint in the same run;
// - the cursor read-out's point look-up against a linear scan of the curve;
// - a data file to show that would read as 2000 columns of 60,000 rows of gaps (79 kB, mostly empty
//   lines), refused without walking the gaps it does not hold (goal: well under 2 s, the gaps counted
//   rather than walked).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "chart/Chart.h"
#include "chart/datafile/DelimitedDataFile.h"
#include "platform/gdi/ImageDC.h"

namespace {

constexpr int kCurves = 10;
constexpr long kPoints = 1000000;
constexpr int kWidth = 1600;
constexpr int kHeight = 900;

struct Setup {
    std::vector<std::vector<TDataPoint>> curves;
    CChart chart;
    CImageDC target{kWidth, kHeight};

    Setup() {
        curves.resize(kCurves);
        for (int c = 0; c < kCurves; ++c) {
            auto& pts = curves[static_cast<std::size_t>(c)];
            pts.resize(kPoints);
            for (long i = 0; i < kPoints; ++i) {
                const double t = static_cast<double>(i) / kPoints;
                pts[static_cast<std::size_t>(i)] = {t * 100.0, std::sin(t * 40.0 + c) * (1.0 + c)};
            }
        }
        chart.Create(nullptr, CRect(0, 0, kWidth, kHeight), WS_CHILD);
        for (int c = 0; c < kCurves; ++c)
            chart.SetData(curves[static_cast<std::size_t>(c)].data(), kPoints, c, 0, 0, c == 0, false, false);
        Paint();
    }
    void Paint() { chart.PaintTo(target, CRect(0, 0, kWidth, kHeight)); }
    void Mouse(QEvent::Type type, int x, int y, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(x, y), QPointF(x, y), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(chart.GetWidget(), &e);
    }
};

Setup& Shared() {
    static Setup setup;
    return setup;
}

void BM_FullRepaint(benchmark::State& state) {
    Setup& s = Shared();
    s.chart.SetSelectMode();
    for (auto _ : state) {
        s.chart.Invalidate();
        s.Paint();
    }
}

void BM_ZoomDragRepaint(benchmark::State& state) {
    Setup& s = Shared();
    s.chart.SetZoomMode();
    s.Paint();
    s.Mouse(QEvent::MouseButtonPress, 400, 200, Qt::LeftButton);
    int x = 500;
    for (auto _ : state) {
        x = x < 1400 ? x + 3 : 500;
        s.Mouse(QEvent::MouseMove, x, 600, Qt::LeftButton);
        s.Paint();
    }
    // Let go outside the plot's minimum zoom so the ranges stay as they were.
    s.Mouse(QEvent::MouseButtonRelease, 402, 202, Qt::NoButton);
    s.chart.SetSelectMode();
}

void BM_PanDragRepaint(benchmark::State& state) {
    Setup& s = Shared();
    s.chart.SetPanMode();
    s.Paint();
    s.Mouse(QEvent::MouseButtonPress, 800, 450, Qt::LeftButton);
    s.Mouse(QEvent::MouseMove, 800, 450, Qt::LeftButton);
    int step = 0;
    for (auto _ : state) {
        const int dx = (step++ % 2) ? 3 : -3;
        s.Mouse(QEvent::MouseMove, 800 + dx, 450, Qt::LeftButton);
        s.Paint();
    }
    s.Mouse(QEvent::MouseButtonRelease, 800, 450, Qt::NoButton);
    s.chart.ResetAxes();
    s.chart.SetSelectMode();
}

// Panning after a zoom into 1 % of the run: only the points near the plot are walked.
void BM_PanZoomedInRepaint(benchmark::State& state) {
    Setup& s = Shared();
    s.chart.SetPanMode();
    s.chart.GetXAxis(0).SetCurrentRange(50.0, 51.0, 0);
    s.Paint();
    s.Mouse(QEvent::MouseButtonPress, 800, 450, Qt::LeftButton);
    s.Mouse(QEvent::MouseMove, 800, 450, Qt::LeftButton);
    int step = 0;
    for (auto _ : state) {
        const int dx = (step++ % 2) ? 3 : -3;
        s.Mouse(QEvent::MouseMove, 800 + dx, 450, Qt::LeftButton);
        s.Paint();
    }
    s.Mouse(QEvent::MouseButtonRelease, 800, 450, Qt::NoButton);
    s.chart.ResetAxes();
    s.chart.SetSelectMode();
}

void BM_CursorLookUp(benchmark::State& state) {
    Setup& s = Shared();
    CChartAxis& axis = s.chart.GetXAxis(0);
    std::uint32_t noise = 1;
    long sum = 0;
    for (auto _ : state) {
        noise = noise * 1664525u + 1013904223u;
        const double x = (noise >> 8) * (100.0 / 16777216.0);
        long index = 0;
        axis.FindPointIndex(&index, x, static_cast<int>(noise % kCurves));
        sum += index;
    }
    benchmark::DoNotOptimize(sum);
}

void BM_CursorLinearScan(benchmark::State& state) {
    Setup& s = Shared();
    std::uint32_t noise = 1;
    long sum = 0;
    for (auto _ : state) {
        noise = noise * 1664525u + 1013904223u;
        const double x = (noise >> 8) * (100.0 / 16777216.0);
        const auto& pts = s.curves[noise % kCurves];
        long index = kPoints - 1;
        for (long i = 0; i < kPoints; ++i)
            if (pts[static_cast<std::size_t>(i)].x > x) {
                index = i;
                break;
            }
        sum += index;
    }
    benchmark::DoNotOptimize(sum);
}

void BM_RefusingAFileOfGaps(benchmark::State& state) {
    std::string header, full;
    for (int c = 0; c < 2000; ++c) {
        header += (c ? ",c" : "c") + std::to_string(c);
        full += c ? ",1" : "1";
    }
    const auto path = std::filesystem::temp_directory_path() / "trqk-bench-gaps.csv";
    std::ofstream(path, std::ios::binary)
        << header + "\n" + full + "\n" + std::string(60000, '\n') + full + "\n";
    double longest = 0.0;
    bool refused = true;
    for (auto _ : state) {
        CDelimitedDataFile file;
        const auto start = std::chrono::steady_clock::now();
        try {
            file.ReadFile(path.c_str());
            refused = false;
        } catch (const std::runtime_error&) {
        }
        longest = std::max(
            longest,
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::filesystem::remove(path);
    state.counters["longest_ms"] = longest;
    state.counters["goal_ms"] = 2000;
    state.SetLabel(!refused ? "NOT REFUSED" : longest < 2000.0 ? "goal met" : "GOAL MISSED");
}

}  // namespace

BENCHMARK(BM_FullRepaint)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ZoomDragRepaint)->Iterations(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PanDragRepaint)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PanZoomedInRepaint)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CursorLookUp)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_CursorLinearScan)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefusingAFileOfGaps)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
