// Benchmark main: an offscreen Qt application on this thread, marked as the UI thread, so benchmarks
// can drive the message loop.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>

#include "platform/MessageLoop.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    plat::InitUiThread();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    plat::ShutdownUi();
    return 0;
}
