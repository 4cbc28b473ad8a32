// The device map and the port names at 200,000 lines each (a file grown by a script, or one that a
// user filled by mistake): how long the readings take that every port list, every search and the
// device watcher's start make. A start looks at the ports a few dozen times, so each of these must
// stay far below a second (goal: the cached readings, every call after the first, under 10 ms).
//
// BM_ReadMappedDevices: the map read as the port list reads it, with 200,000 devices listed that
// are not there. BM_ComNameFor: the name of one more device, as each port listed asks it.
// BM_EnumerateSerialDevices: the whole port list. BM_EthernetPortTarget: the target of one port,
// as the port library asks it for each port it opens. BM_FirstReading: the first reading of both
// files after they changed, which no cache shortens.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>

#include "bench/BenchSupport.h"
#include "platform/DeviceMap.h"
#include "platform/Folders.h"
#include "platform/devices/SerialEnumeration.h"

namespace {

constexpr int kLines = 200000;

class Files {
public:
    Files() {
        std::filesystem::create_directories(plat::AppConfigDir());
        Write();
        // A file changed within the last second is read anew at every look.
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    }
    // Both files anew (another inode: every cache must read them again).
    void Write() {
        std::string map = "# Extra serial devices: path, tab, description.\n";
        std::string names = "# Stable port names: device key, tab, COM number.\n";
        for (int i = 0; i < kLines; ++i) {
            map += "/dev/trqk-bench-absent-" + std::to_string(i) + "\tbench device\n";
            names += "/dev/serial/by-id/usb-bench-" + std::to_string(i) + "\t" + std::to_string(i + 1) + "\n";
        }
        plat::WriteFileAtomic(plat::DeviceMapFile(), map);
        plat::WriteFileAtomic(plat::ComNamesFile(), names);
    }

private:
    benchsupport::ConfigScope m_scope;
};

Files& TheFiles() {
    static Files files;
    return files;
}

void BM_ReadMappedDevices(benchmark::State& state) {
    TheFiles();
    for (auto _ : state) benchmark::DoNotOptimize(plat::ReadMappedDevices());
}
BENCHMARK(BM_ReadMappedDevices)->Unit(benchmark::kMillisecond);

void BM_ComNameFor(benchmark::State& state) {
    TheFiles();
    for (auto _ : state) benchmark::DoNotOptimize(plat::ComNameFor("/dev/serial/by-id/usb-bench-77"));
}
BENCHMARK(BM_ComNameFor)->Unit(benchmark::kMillisecond);

void BM_EnumerateSerialDevices(benchmark::State& state) {
    TheFiles();
    for (auto _ : state) benchmark::DoNotOptimize(plat::EnumerateSerialDevices());
}
BENCHMARK(BM_EnumerateSerialDevices)->Unit(benchmark::kMillisecond);

void BM_EthernetPortTarget(benchmark::State& state) {
    TheFiles();
    for (auto _ : state) benchmark::DoNotOptimize(plat::EthernetPortTarget("COM7"));
}
BENCHMARK(BM_EthernetPortTarget)->Unit(benchmark::kMillisecond);

void BM_FirstReading(benchmark::State& state) {
    Files& files = TheFiles();
    for (auto _ : state) {
        state.PauseTiming();
        files.Write();
        state.ResumeTiming();
        benchmark::DoNotOptimize(plat::ReadMappedDevices());
        benchmark::DoNotOptimize(plat::ComNameFor("/dev/serial/by-id/usb-bench-77"));
    }
}
BENCHMARK(BM_FirstReading)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
