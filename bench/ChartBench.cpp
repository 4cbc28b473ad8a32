// Full paint of 10 curves into a 1600 x 900 bitmap. The chart's cost should grow no more than
// linearly with the points (a few nanoseconds each at 10^7) while what it draws grows only with the
// width. Baselines in the same run: a bare QPainter polyline of the same points, mapped to pixels the
// simplest way, and, where installed, a widely used Qt plotting library with its own decimation.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QPointF>
#include <cmath>
#include <memory>
#include <vector>

#include "chart/Chart.h"
#include "platform/gdi/ImageDC.h"

#ifdef TRQK_HAVE_PEER_PLOT
#include <qcustomplot.h>
#endif

namespace {

constexpr int kCurves = 10;
constexpr int kWidth = 1600;
constexpr int kHeight = 900;

// The points of all curves, kept for the sizes of one benchmark at a time.
struct Data {
    long n = 0;
    std::vector<std::vector<TDataPoint>> curves;
};

const Data& DataFor(long n) {
    static Data data;
    if (data.n == n) return data;
    data.curves.clear();
    data.curves.shrink_to_fit();
    data.n = n;
    data.curves.resize(kCurves);
    for (int c = 0; c < kCurves; ++c) {
        auto& pts = data.curves[static_cast<std::size_t>(c)];
        pts.resize(static_cast<std::size_t>(n));
        std::uint32_t noise = 12345u + static_cast<std::uint32_t>(c);
        for (long i = 0; i < n; ++i) {
            noise = noise * 1664525u + 1013904223u;
            const double t = static_cast<double>(i) / static_cast<double>(n);
            const double y = std::sin(t * 40.0 + c) * (1.0 + c) + ((noise >> 8) & 0xFFFF) / 65536.0 - 0.5;
            pts[static_cast<std::size_t>(i)] = {t * 100.0, y};
        }
    }
    return data;
}

void SetPointCounters(benchmark::State& state, long n) {
    const double points = static_cast<double>(n) * kCurves;
    state.counters["points"] = points;
    state.counters["s_per_point"] = benchmark::Counter(
        points, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ChartPaint(benchmark::State& state) {
    const long n = state.range(0);
    const Data& data = DataFor(n);
    CChart chart;
    chart.Create(nullptr, CRect(0, 0, kWidth, kHeight), WS_CHILD);
    for (int c = 0; c < kCurves; ++c)
        chart.SetData(data.curves[static_cast<std::size_t>(c)].data(), n, c, 0, 0, true, false, false);
    chart.Autoscale(0, 0, kCurves - 1);
    chart.GetYAxis(0).SetRange(-12, 12);
    CImageDC dc(kWidth, kHeight);
    for (auto _ : state) {
        chart.PaintTo(dc, CRect(0, 0, kWidth, kHeight));
        benchmark::DoNotOptimize(dc.GetPixel(kWidth / 2, kHeight / 2));
    }
    SetPointCounters(state, n);
}

// What a bare implementation does: map every point to a pixel and hand them all to one polyline.
void BM_QPainterPolyline(benchmark::State& state) {
    const long n = state.range(0);
    const Data& data = DataFor(n);
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    std::vector<QPointF> mapped(static_cast<std::size_t>(n));
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setPen(QPen(Qt::blue, 0));
        for (const auto& curve : data.curves) {
            for (long i = 0; i < n; ++i) {
                const TDataPoint& p = curve[static_cast<std::size_t>(i)];
                mapped[static_cast<std::size_t>(i)] =
                    QPointF(p.x * (kWidth / 100.0), kHeight / 2.0 - p.y * 35.0);
            }
            painter.drawPolyline(mapped.data(), static_cast<int>(n));
        }
        painter.end();
        benchmark::DoNotOptimize(image.pixel(kWidth / 2, kHeight / 2));
    }
    SetPointCounters(state, n);
}

#ifdef TRQK_HAVE_PEER_PLOT
void BM_PeerPlotLibrary(benchmark::State& state) {
    const long n = state.range(0);
    const Data& data = DataFor(n);
    auto plot = std::make_unique<QCustomPlot>();
    plot->resize(kWidth, kHeight);
    for (const auto& curve : data.curves) {
        QVector<QCPGraphData> points(static_cast<qsizetype>(n));
        for (long i = 0; i < n; ++i)
            points[static_cast<qsizetype>(i)] =
                QCPGraphData(curve[static_cast<std::size_t>(i)].x, curve[static_cast<std::size_t>(i)].y);
        QCPGraph* graph = plot->addGraph();
        graph->data()->set(points, true);
        graph->setName("curve");
    }
    plot->legend->setVisible(true);
    plot->xAxis->setRange(0, 100);
    plot->yAxis->setRange(-12, 12);
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        QCPPainter painter(&image);
        plot->toPainter(&painter, kWidth, kHeight);
        painter.end();
        benchmark::DoNotOptimize(image.pixel(kWidth / 2, kHeight / 2));
    }
    SetPointCounters(state, n);
}
#endif

// The large sizes take long per painting: a few repetitions give a stable figure.
#define TRQK_CHART_SIZES(fn)                                                                  \
    BENCHMARK(fn)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();                  \
    BENCHMARK(fn)->Arg(1000000)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime(); \
    BENCHMARK(fn)->Arg(10000000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime()

TRQK_CHART_SIZES(BM_ChartPaint);
TRQK_CHART_SIZES(BM_QPainterPolyline);
#ifdef TRQK_HAVE_PEER_PLOT
TRQK_CHART_SIZES(BM_PeerPlotLibrary);
#endif

}  // namespace
