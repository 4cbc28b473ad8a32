// The measuring-stream decoder of the link.
//
// BM_StreamDecoder: records per second through the receive entry in the streaming state (counter
// check, readings, hand-over to the displays, watchdog re-armed per record) on a recorded byte
// stream in 256-byte receptions, against a bare loop that only splits the same bytes into 5-byte
// records, in the same run. "ui_ns_per_record" is the UI thread's time from reception to channel
// values; "core_share_4x230400_pct" is what 18,432 records a second (four sensors at 230400 baud)
// cost of one core at that speed.
//
// BM_FourStreamsAt230400: four links, each with a simulated sensor at 230400 baud streaming 5000
// one-channel records a second, for 30 seconds through the real port managers. "lost_records" must
// be 0; "ui_core_share_pct" is the time the UI thread spends in the data messages of the four links
// (append, decode, hand-over to the displays, watchdog) over the wall time.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "platform/MessageLoop.h"
#include "ports/PortManGui.h"
#include "sensorlink/LinkHost.h"
#include "tests/sensorlink/ComPortProbe.h"
#include "tests/sensorlink/LinkTestServices.h"
#include "tools/sensor-sim/SensorSim.h"

namespace {

constexpr std::size_t kRecords = 1u << 20;
constexpr std::size_t kRecordWidth = 5;
constexpr std::size_t kReception = 256;
constexpr double kFourSensorRecordsPerSecond = 18432.0;

// A stream as the sensor sends it: running counter, torque and angle readings high byte first.
std::vector<std::uint8_t> RecordedStream(std::size_t records) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(records * kRecordWidth);
    for (std::size_t i = 0; i < records; ++i) {
        const auto a = static_cast<std::int16_t>(20000 * std::sin(static_cast<double>(i) * 0.001));
        const auto b = static_cast<std::int16_t>((i * 7) & 0x7FFF);
        for (std::uint8_t byte :
             {static_cast<std::uint8_t>(i & 0xFF), static_cast<std::uint8_t>((a >> 8) & 0xFF),
              static_cast<std::uint8_t>(a & 0xFF), static_cast<std::uint8_t>((b >> 8) & 0xFF),
              static_cast<std::uint8_t>(b & 0xFF)})
            bytes.push_back(byte);
    }
    return bytes;
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The baseline: the same receptions split into records, the counter and readings read.
std::int64_t SplitOnly(const std::vector<std::uint8_t>& bytes) {
    std::int64_t sum = 0;
    std::vector<std::uint8_t> pending;
    for (std::size_t at = 0; at < bytes.size(); at += kReception) {
        pending.insert(pending.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                       bytes.begin() + static_cast<std::ptrdiff_t>(std::min(at + kReception, bytes.size())));
        std::size_t used = 0;
        for (; pending.size() - used >= kRecordWidth; used += kRecordWidth)
            sum += pending[used] + static_cast<std::int16_t>((pending[used + 1] << 8) | pending[used + 2]) +
                   static_cast<std::int16_t>((pending[used + 3] << 8) | pending[used + 4]);
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(used));
    }
    return sum;
}

void BM_StreamDecoder(benchmark::State& state) {
    const auto bytes = RecordedStream(kRecords);
    double decoderSeconds = 0, bareSeconds = 0;
    std::size_t decoded = 0;
    for (auto _ : state) {
        (void)_;
        auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(SplitOnly(bytes));
        bareSeconds += Seconds(start);

        linktest::CLinkTestServices services;
        CComPort link;
        services.Attach(link);
        services.samples.reserve(kRecords);
        In(link).m_iZMCOMConfgFlow = ZM_START_MEASURE_SOSM;
        In(link).m_bStreaming = true;
        In(link).m_bMeasureRunning = true;
        In(link).m_nDisplayDivider = 250;
        start = std::chrono::steady_clock::now();
        for (std::size_t at = 0; at < bytes.size(); at += kReception)
            link.COM_OnReceive(std::min(kReception, bytes.size() - at), bytes.data() + at);
        decoderSeconds += Seconds(start);
        decoded += link.COM_GetStreamRecords();
        if (link.COM_GetStreamProtocolErrors() != 0) state.SkipWithError("the recorded stream broke");
    }
    const double iterations = static_cast<double>(state.iterations());
    const double records = static_cast<double>(kRecords) * iterations;
    state.counters["records_per_second"] = records / decoderSeconds;
    state.counters["bare_records_per_second"] = records / bareSeconds;
    state.counters["ratio_decoder_over_bare"] = decoderSeconds / bareSeconds;
    state.counters["ui_ns_per_record"] = decoderSeconds / records * 1e9;
    state.counters["core_share_4x230400_pct"] =
        decoderSeconds / records * kFourSensorRecordsPerSecond * 100.0;
    state.counters["lost_records"] = records - static_cast<double>(decoded);
}
BENCHMARK(BM_StreamDecoder)->Unit(benchmark::kMillisecond)->Iterations(3);

using benchsupport::ConfigScope;

// The link host, timing its data messages: the UI thread's share of each reception, from the
// bytes' arrival at the window to the channel values.
class CTimedHost : public CLinkHost {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message != kPortDataMessage) return CLinkHost::WindowProc(message, wParam, lParam);
        const auto start = std::chrono::steady_clock::now();
        const LRESULT result = CLinkHost::WindowProc(message, wParam, lParam);
        handlerSeconds += Seconds(start);
        ++receptions;
        return result;
    }
    double handlerSeconds = 0;
    std::size_t receptions = 0;
};

struct Link {
    linktest::CLinkTestServices services;
    std::unique_ptr<CTimedHost> host;
};

void BM_FourStreamsAt230400(benchmark::State& state) {
    constexpr int kSensors = 4;
    const double runSeconds = static_cast<double>(state.range(0));
    ConfigScope config;
    for (auto _ : state) {
        (void)_;
        sensorsim::CSensorSim sim;
        std::vector<int> ports;
        for (int i = 0; i < kSensors; ++i)
            ports.push_back(sim.AddSensor(*sensorsim::MakeProfile("pair"), {.baud = 230400}));
        if (!sim.Start()) {
            state.SkipWithError("no pseudo-terminals");
            return;
        }
        std::vector<std::unique_ptr<Link>> links;
        for (int port : ports) {
            auto link = std::make_unique<Link>();
            link->host = std::make_unique<CTimedHost>();
            CTimedHost& host = *link->host;
            link->services.Attach(host);
            link->services.channelActive = {true, false};
            link->services.rateIndex = 0;  // 5000 records a second
            link->services.measuringPeriod = 0.0002;
            link->services.samples.reserve(static_cast<std::size_t>(5000 * (runSeconds + 5)));
            host.COM_EnableSequenceRecovery(true);
            In(host).m_nBaudrate = 230400;
            host.COM_CreatePortMan(host.GetSafeHwnd());
            if (!In(host).m_pPort->Open(sim.Port(port).ComName(), nullptr, 256)) {
                state.SkipWithError("the port manager could not open a simulated sensor");
                return;
            }
            host.COM_SetMeasureRate();
            host.COM_CalcWatchdogInterval();
            host.COM_StartMeasure(-1, true);
            links.push_back(std::move(link));
        }
        for (auto& link : links) link->host->handlerSeconds = 0;
        const auto start = std::chrono::steady_clock::now();
        while (Seconds(start) < runSeconds) plat::ProcessEvents(5);
        const double wall = Seconds(start);
        double handler = 0, receptions = 0;
        for (auto& link : links) {
            handler += link->host->handlerSeconds;
            receptions += static_cast<double>(link->host->receptions);
        }
        for (auto& link : links) link->host->COM_StopMeasure();
        const auto drain = std::chrono::steady_clock::now();
        while (Seconds(drain) < 1.0) plat::ProcessEvents(5);

        double streamed = 0, decoded = 0, overrun = 0, errors = 0;
        for (int i = 0; i < kSensors; ++i) {
            const auto counters = sim.Port(ports[static_cast<std::size_t>(i)]).Counters();
            streamed += static_cast<double>(counters.streamedRecords);
            overrun += static_cast<double>(counters.overrunRecords);
            decoded += links[static_cast<std::size_t>(i)]->host->COM_GetStreamRecords();
            errors += links[static_cast<std::size_t>(i)]->host->COM_GetStreamProtocolErrors();
        }
        state.counters["records_per_second"] = decoded / wall;
        state.counters["lost_records"] = streamed - decoded;
        state.counters["line_overruns"] = overrun;
        state.counters["protocol_errors"] = errors;
        state.counters["ui_core_share_pct"] = handler / wall * 100.0;
        state.counters["ui_us_per_reception"] = handler / receptions * 1e6;
        for (auto& link : links) In(*link->host).m_pPort->Close(false);
    }
}
BENCHMARK(BM_FourStreamsAt230400)->Arg(30)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
