// Bytes per second from a pseudo-terminal to the notify window through the port manager (receive
// thread, block reads of 256 bytes, a blocking send per block), against a bare read loop on the
// same pseudo-terminal in the same run. Every byte is checked: "lost_bytes" and "wrong_bytes" must
// stay 0. "overflow_bytes" are those the port's receive queue had no room for and named in an
// overflow event where they belonged: the pseudo-terminal delivers some six hundred times what a
// port at 230400 baud carries, faster than the window takes them, so some are expected here (never
// at a port's real rate). "x_230400_baud" is the manager's rate over the 23,040 bytes per second
// that 230400 baud carries (8N1).
//
// BM_FailedOpen: a port whose device another program holds, opened again and again on the UI
// thread while a writer on another thread takes the port lock again and again: the longest failed
// open and the writer's longest wait for the lock. A failed open is one attempt without a pause,
// so both stay far below a frame (goal: under 50 ms each).
#include "bench/BenchSupport.h"
#include <benchmark/benchmark.h>
#include <poll.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/DeviceMap.h"
#include "platform/MessageLoop.h"
#include "platform/MsgWnd.h"
#include "platform/devices/SerialDevice.h"
#include "ports/PortManGui.h"
#include "tests/platform/devices/PtyPair.h"

namespace {

constexpr std::size_t kBytes = 8u << 20;
constexpr double kBaud230400BytesPerSecond = 23040.0;

std::vector<std::uint8_t> Pattern(std::size_t n) {
    std::vector<std::uint8_t> p(n);
    for (std::size_t i = 0; i < n; ++i) p[i] = static_cast<std::uint8_t>((i * 131 + (i >> 8)) & 0xFF);
    return p;
}

// Counts and checks what arrives. Bytes that the port's receive queue had no room for are named
// by an overflow event in their place: they are counted apart and the check goes on after them.
class Sink : public CMsgWnd {
public:
    explicit Sink(const std::vector<std::uint8_t>& expected) : m_expected(expected) {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == kPortEventMessage && (wParam & PMEV_RXOVERFLOW)) {
            overflowed += static_cast<std::size_t>(lParam);
            received += static_cast<std::size_t>(lParam);
            return 0;
        }
        if (message != kPortDataMessage) return 0;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(lParam);
        for (WPARAM i = 0; i < wParam; ++i, ++received)
            if (received >= m_expected.size() || bytes[i] != m_expected[received]) ++wrong;
        return 0;
    }
    void Reset() { received = wrong = overflowed = 0; }
    std::size_t received = 0;
    std::size_t wrong = 0;
    std::size_t overflowed = 0;

private:
    const std::vector<std::uint8_t>& m_expected;
};

using benchsupport::ConfigScope;

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Through the port manager: the UI thread runs its event loop, as the program's does, until all
// arrived.
double ThroughPortManager(PtyPair& pty, Sink& sink, const std::vector<std::uint8_t>& data) {
    sink.Reset();
    const auto start = std::chrono::steady_clock::now();
    std::thread writer([&] { pty.Write(data); });
    while (sink.received < data.size() && Seconds(start) < 60) plat::ProcessEvents(1);
    const double s = Seconds(start);
    writer.join();
    return s;
}

// A bare loop: wait for input, read, nothing else.
double BareReadLoop(PtyPair& pty, const std::vector<std::uint8_t>& data, std::size_t* received,
                    std::size_t* wrong) {
    auto device = plat::CSerialDevice::Open(pty.SlavePath());
    DCB dcb;
    dcb.BaudRate = 230400;
    dcb.ByteSize = 8;
    if (!device || !device->Configure(dcb)) return 0;
    *received = *wrong = 0;
    std::vector<BYTE> buffer(256);
    const auto start = std::chrono::steady_clock::now();
    std::thread writer([&] { pty.Write(data); });
    while (*received < data.size() && Seconds(start) < 60) {
        if (device->WaitInput(true, 1000) != plat::CSerialDevice::Wake::Input) continue;
        const long n = device->ReadAvailable(buffer);
        for (long i = 0; i < n; ++i, ++*received)
            if (buffer[static_cast<std::size_t>(i)] != data[*received]) ++*wrong;
    }
    const double s = Seconds(start);
    writer.join();
    return s;
}

void BM_PtyToWindow(benchmark::State& state) {
    ConfigScope config;
    PtyPair pty;
    if (!pty.Ok()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    const auto data = Pattern(kBytes);
    plat::AddMappedDevice(pty.SlavePath(), "Benchmark");
    const std::string com = plat::ComNameFor(pty.SlavePath());

    double managerSeconds = 0, bareSeconds = 0;
    std::size_t lost = 0, wrong = 0, overflowed = 0, bareLost = 0, bareWrong = 0;
    for (auto _ : state) {
        (void)_;
        std::size_t received = 0, mismatched = 0;
        bareSeconds += BareReadLoop(pty, data, &received, &mismatched);
        bareLost += data.size() - received;
        bareWrong += mismatched;

        Sink sink(data);
        CPortManGui pm(sink.GetSafeHwnd(), kPortEventMessage, kPortDataMessage, true, false);
        pm.SetEventNotification(nullptr, PMEV_ARRIVAL | PMEV_REMOVAL);
        pm.m_dcb.BaudRate = 230400;
        pm.SetFlowControl(FLOW_NONE);
        pm.Close(false);
        if (!pm.Open(com)) {
            state.SkipWithError("the port manager could not open the pseudo-terminal");
            return;
        }
        managerSeconds += ThroughPortManager(pty, sink, data);
        lost += data.size() - std::min(sink.received, data.size());
        wrong += sink.wrong;
        overflowed += sink.overflowed;
        pm.Close(false);
    }
    const double n = static_cast<double>(state.iterations());
    const double managerRate = static_cast<double>(kBytes) * n / managerSeconds;
    const double bareRate = static_cast<double>(kBytes) * n / bareSeconds;
    state.counters["port_manager_Bps"] = managerRate;
    state.counters["bare_read_Bps"] = bareRate;
    state.counters["manager_vs_bare"] = managerRate / bareRate;
    state.counters["x_230400_baud"] = managerRate / kBaud230400BytesPerSecond;
    state.counters["lost_bytes"] = static_cast<double>(lost);
    state.counters["wrong_bytes"] = static_cast<double>(wrong);
    state.counters["overflow_bytes"] = static_cast<double>(overflowed);
    state.counters["bare_lost_bytes"] = static_cast<double>(bareLost);
    state.counters["bare_wrong_bytes"] = static_cast<double>(bareWrong);
    state.SetBytesProcessed(static_cast<std::int64_t>(kBytes) * state.iterations());
}
BENCHMARK(BM_PtyToWindow)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_FailedOpen(benchmark::State& state) {
    ConfigScope config;
    PtyPair pty;
    if (!pty.Ok()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    plat::AddMappedDevice(pty.SlavePath(), "Benchmark");
    const std::string com = plat::ComNameFor(pty.SlavePath());
    CMsgWnd window;
    CPortManGui pm(window.GetSafeHwnd(), kPortEventMessage, kPortDataMessage, true, false);
    pm.SetEventNotification(nullptr, PMEV_ARRIVAL | PMEV_REMOVAL);
    pm.m_dcb.BaudRate = 115200;
    pm.Close(false);
    // Another program holds the device.
    auto blocker = plat::CSerialDevice::Open(pty.SlavePath());
    if (!blocker) {
        state.SkipWithError("the pseudo-terminal could not be held");
        return;
    }
    std::atomic<bool> stop{false};
    std::atomic<double> longestWait{0.0};
    std::thread writer([&] {
        while (!stop) {
            const auto t = std::chrono::steady_clock::now();
            pm.WriteByte(0x02);
            longestWait = std::max(longestWait.load(), Seconds(t) * 1e3);
            std::this_thread::yield();
        }
    });
    double longestOpen = 0.0;
    bool opened = false;
    for (auto _ : state) {
        (void)_;
        const auto t = std::chrono::steady_clock::now();
        opened = opened || pm.Open(com);
        longestOpen = std::max(longestOpen, Seconds(t) * 1e3);
    }
    stop = true;
    writer.join();
    state.counters["longest_failed_open_ms"] = longestOpen;
    state.counters["longest_lock_wait_ms"] = longestWait.load();
    state.counters["goal_ms"] = 50;
    state.SetLabel(opened                                            ? "OPENED A HELD DEVICE"
                   : longestOpen < 50.0 && longestWait.load() < 50.0 ? "goal met"
                                                                     : "GOAL MISSED");
}
BENCHMARK(BM_FailedOpen)->Unit(benchmark::kMicrosecond)->Iterations(200)->UseRealTime();

}  // namespace
