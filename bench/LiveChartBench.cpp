// The live chart during a four-channel run at 5000 values a second per channel. Redraw of the
// moving 60 s window (300,000 points per curve of a 90 s run) by the live chart window, which draws
// straight from the curve store and first hands the curves over and moves the window, against the
// chart core's own paint of the same points. Then a whole 90 s run in virtual time through the
// diagram form in the frame's diagram bar, fed in 10 ms batches as the link delivers them, with the
// form's redraw timer: the longest time the UI thread is held by one batch or one redraw.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

#include "app/ViewBar.h"
#include "chart/Chart.h"
#include "displays/AFormDiagram.h"
#include "displays/GraphicDisplayWnd.h"
#include "platform/Clock.h"
#include "platform/gdi/ImageDC.h"
#include "tests/displays/FakeFormFrame.h"

namespace {

constexpr int kChannels = 4;
constexpr int kRate = 5000;  // values a second per channel
constexpr int kRunSeconds = 90;
constexpr int kSamples = kRate * kRunSeconds;
constexpr int kWidth = 1600;
constexpr int kHeight = 500;

double Y(int n, int c) {
    return std::sin(n * 0.0007 + c) * (100.0 + 10 * c) + (n % 97) * 0.1;
}

// A shown live chart window holding a whole run.
struct LiveWindow {
    LiveWindow() {
        parent.Create(nullptr, CRect(0, 0, kWidth, kHeight), WS_VISIBLE);
        wnd.CWnd::Create(&parent, CRect(0, 0, kWidth, kHeight), WS_CHILD | WS_VISIBLE, 1209);
        wnd.Create(&parent, 1209, 0);
        wnd.ReallocateMemory(kSamples, kChannels);
        for (int n = 0; n < kSamples; ++n)
            for (int c = 0; c < kChannels; ++c) wnd.AddPoint(c, n / double(kRate), Y(n, c));
        Expose();
    }
    // Lets the shown window be exposed, so that a redraw paints at once.
    static void Expose() {
        for (int k = 0; k < 5; ++k) QApplication::processEvents();
    }
    CWnd parent;
    CGraphicDisplayWnd wnd;
};

// The newest x of the run, and the ends of the window of iteration i: they alternate by a tenth of
// a second, as the window moves on between two redraws, so no redraw can reuse the last picture.
constexpr double kLastX = (kSamples - 1) / double(kRate);
double WindowEnd(long i) {
    return kLastX - (i % 2) * 0.1;
}

void BM_LiveChartRedraw60s(benchmark::State& state) {
    LiveWindow live;
    long i = 0;
    for (auto _ : state) {
        for (int c = 0; c < kChannels; ++c) live.wnd.showCurve(c, true, true, false);
        const double end = WindowEnd(i++);
        live.wnd.SetXRange(end - 60.0, end);  // moves the window and redraws the chart now
    }
    state.counters["painted"] = live.wnd.GetChart()->GetLastPainting() ? 1 : 0;
    state.counters["points_in_window"] = 60.0 * kRate * kChannels;
}
BENCHMARK(BM_LiveChartRedraw60s)->Unit(benchmark::kMillisecond);

// The redraw timer's rescale of every curve to its points, on a whole run (450,000 points per
// curve): it grows with the run unless the extent is known without walking the points.
void BM_LiveChartRescaleWholeRun(benchmark::State& state) {
    LiveWindow live;
    for (auto _ : state)
        for (int c = 0; c < kChannels; ++c) live.wnd.showCurve(c, true, true, true);
    state.counters["points"] = double(kSamples) * kChannels;
}
BENCHMARK(BM_LiveChartRescaleWholeRun)->Unit(benchmark::kMillisecond);

void BM_ChartCorePaint60s(benchmark::State& state) {
    LiveWindow live;  // the same points, borrowed from the same store
    const CRect client = live.wnd.GetChart()->GetClientRect();
    CChart chart;
    chart.Create(nullptr, client, WS_CHILD);
    const int first = (kRunSeconds - 60) * kRate;
    for (int c = 0; c < kChannels; ++c)
        chart.SetData(live.wnd.Store().Data(c) + first, kSamples - first, c, 0, c, true, false, false);
    CImageDC dc(client.Width(), client.Height());
    long i = 0;
    for (auto _ : state) {
        const double end = WindowEnd(i++);
        chart.GetXAxis(0).SetRange(end - 60.0, end);
        chart.PaintTo(dc, CRect(0, 0, client.Width(), client.Height()));
        benchmark::DoNotOptimize(dc.GetPixel(client.Width() / 2, client.Height() / 2));
    }
    state.counters["points_in_window"] = 60.0 * kRate * kChannels;
}
BENCHMARK(BM_ChartCorePaint60s)->Unit(benchmark::kMillisecond);

// A whole run: every 10 ms the link hands on 50 value vectors; the form's redraw timer runs in the
// same virtual time. Each batch (with whatever timer falls due in it) is timed on the wall clock.
void BM_LiveRunLongestStall(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    double longest = 0.0, total = 0.0;
    int batches = 0;
    for (auto _ : state) {
        plat::CManualClockScope virtualTime;
        CFakeFormFrame frame;
        for (int c = 0; c < kChannels; ++c) frame.displays.records.Record(c).nDecimals = 3;
        frame.settings.dMeasuringPeriod = 1.0 / kRate;
        frame.settings.nXSource = 1;
        frame.settings.bChannelOn = {true, true, true, true};
        frame.settings.nChannelSource = {2, 3, 4, 5};
        // The form in a diagram bar docked at the bottom of a main window, as the frame has it.
        CFakeBarFrame barFrame;
        CDockSite site;
        site.Resize(kWidth, kHeight + 200);
        site.SetLayoutHandler(&CDockingBar::LayoutSite, nullptr);
        CViewBarDiagram bar;
        bar.Create(&site, MakeFormFactory<CAFormDiagram>(), "Diagram", CBRS_ALIGN_BOTTOM, 185);
        bar.GetPane()->Dock(DockArea::Bottom);
        bar.SetInteraction(true);
        CAFormDiagram& form = *dynamic_cast<CAFormDiagram*>(bar.GetForm());
        barFrame.diagramBar = &bar;
        barFrame.diagram = &form;
        site.Show();
        LiveWindow::Expose();
        bar.SetBarSize(1, kWidth, kHeight + 40);
        LiveWindow::Expose();
        form.Chart().ReallocateMemory(kSamples, kChannels);
        form.InitChartForMeasurement(true);
        const std::uint8_t active[4] = {1, 1, 1, 1};
        double x = 0.0;
        for (int n = 0; n < kSamples;) {
            const auto start = Clock::now();
            for (int k = 0; k < kRate / 100 && n < kSamples; ++k, ++n) {
                double v[4] = {Y(n, 0), Y(n, 1), Y(n, 2), Y(n, 3)};
                form.AddMeasuredPoint(v, true, active, {0, 1, 2, 3}, &x);
            }
            virtualTime.Advance(10);
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            longest = std::max(longest, ms);
            total += ms;
            ++batches;
        }
        benchmark::DoNotOptimize(form.Chart().GetCurvePointCount(0));
    }
    state.counters["longest_stall_ms"] = longest;
    state.counters["mean_batch_ms"] = total / std::max(batches, 1);
}
BENCHMARK(BM_LiveRunLongestStall)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
