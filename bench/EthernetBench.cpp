// The Ethernet interface module's configuration dialog against a simulated module on the loopback:
// the longest time the window's thread is held in one turn of its event loop while the dialog's
// long steps run on the module worker. The stream watchdog ends a run after 250 ms without data,
// so no step may hold the window's thread that long (goal: "longest_turn_ms" under 250).
//
// BM_SearchTheNetwork: the module is not at the port's known address; the dialog searches a /24 of
// loopback addresses and lists the module it finds.
// BM_SetDefaultsAndTheRebootWait: the default set-up, then the wait for the module's reboot
// (400 ms) until it is back.
// BM_SearchChunkOfASlash8: the search's own work for one chunk of ten hosts of 127.0.0.0/8, with
// the program's times, where every host answers at once (the loopback: an echo reply or a refused
// connect). "ms_per_chunk" is that cost; "slash8_hours" is what the 1,677,722 chunks of a /8 take
// at one chunk per dialog timer tick (100 ms) plus that cost: the least a /8 takes. On a network,
// a chunk with a host that does not answer waits the echo's time (50 ms) as well, or, where the
// program may send no echo requests, the connect's time (1 s).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchSupport.h"
#include "ethernet/ConfigEthernetInterfaceDlg.h"
#include "ethernet/ModuleJob.h"
#include "ethernet/ModuleTimings.h"
#include "ethernet/ModuleUi.h"
#include "ethernet/ModuleWorker.h"
#include "ethernet/SearchXPicos.h"
#include "platform/CancelEvent.h"
#include "platform/DeviceMap.h"
#include "platform/DialogService.h"
#include "platform/MessageLoop.h"
#include "platform/net/Ipv4.h"
#include "tests/ethernet/ModuleTestTimings.h"
#include "tools/module-sim/ModuleSim.h"

namespace {

using Clock = std::chrono::steady_clock;
using Dlg = CConfigEthernetInterfaceDlg;
constexpr double kGoalMs = 250.0;
constexpr int kGiveUpMs = 60000;

// A module on the loopback, the dialog for port 7 on its worker, message boxes answered by script.
struct Rig {
    Rig() {
        modulesim::ModuleOptions options;
        options.setupPort = 0;
        options.dataPort = 0;
        options.sensor = false;
        options.rebootMs = 400;
        module = std::make_unique<modulesim::CModuleSim>(options);
        ok = module->Start();
        EthernetModuleTimings() = ethernettest::FastTimings(static_cast<std::uint16_t>(module->SetupPort()));
        plat::SetDialogService(&dialogs);
    }
    ~Rig() {
        dialog.reset();
        worker.reset();
        plat::SetDialogService(nullptr);
        module->Stop();
        EthernetModuleTimings() = ModuleTimings{};
    }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    bool Open(const std::string& port) {
        worker = std::make_unique<CModuleWorker>();
        dialog = std::make_unique<Dlg>(*worker, 1000, port, -1, nullptr);
        if (!dialog->CreateDlg(nullptr, false)) return false;
        // The computer as 127.0.0.200 of a /24 that is not the loopback.
        dialog->Scan().SetInterfaceSource([] {
            return std::vector<plat::InterfaceAddress>{{"eth-bench", *plat::ParseIpv4("127.0.0.200"),
                                                        *plat::ParseIpv4("255.255.255.0"), true, false}};
        });
        return true;
    }
    bool Idle() const { return !dialog->IsBusy() && !dialog->IsDlgItemVisible(Dlg::IDC_ABORT); }
    // Runs the event loop until done holds, noting the longest single turn; false after kGiveUpMs.
    bool Pump(const std::function<bool()>& done) {
        const auto end = Clock::now() + std::chrono::milliseconds(kGiveUpMs);
        while (!done()) {
            if (Clock::now() > end) return false;
            const auto start = Clock::now();
            plat::ProcessEvents(0);
            longestTurnMs = std::max(longestTurnMs,
                                     std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    benchsupport::ConfigScope config;
    plat::CScriptedDialogs dialogs;
    std::unique_ptr<modulesim::CModuleSim> module;
    std::unique_ptr<CModuleWorker> worker;
    std::unique_ptr<Dlg> dialog;
    bool ok = false;
    double longestTurnMs = 0.0;
};

void Report(benchmark::State& state, double longest, bool done) {
    state.counters["longest_turn_ms"] = longest;
    state.counters["goal_ms"] = kGoalMs;
    state.SetLabel(!done ? "DID NOT END" : longest < kGoalMs ? "goal met" : "GOAL MISSED");
}

void BM_SearchTheNetwork(benchmark::State& state) {
    double longest = 0.0;
    bool done = true;
    for (auto _ : state) {
        Rig rig;
        // The port's declaration names an address where no module answers (the module has moved).
        if (!rig.ok || !plat::AddMappedDevice("tcp:127.0.0.2:10001", "") ||
            !rig.Open(plat::ComNameFor("tcp:127.0.0.2:10001").substr(3))) {
            state.SkipWithError("no module or dialog");
            return;
        }
        rig.dialog->ClickDlgItem(Dlg::IDC_SEARCH);
        done = done && rig.Pump([&] { return rig.Idle() && rig.dialog->GetCount(Dlg::IDC_TARGETS) == 1; });
        longest = std::max(longest, rig.longestTurnMs);
        plat::RemoveMappedDevice("tcp:127.0.0.2:10001");
    }
    Report(state, longest, done);
}
BENCHMARK(BM_SearchTheNetwork)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_SetDefaultsAndTheRebootWait(benchmark::State& state) {
    double longest = 0.0;
    bool done = true;
    for (auto _ : state) {
        Rig rig;
        if (!rig.ok || !rig.Open("7")) {
            state.SkipWithError("no module or dialog");
            return;
        }
        rig.dialog->SetDlgItemText(Dlg::IDC_IP_ADDRESS, "127.0.0.1");
        rig.dialog->ClickDlgItem(Dlg::IDC_SET_DEFAULTS);
        done = done && rig.Pump([&] {
            return rig.dialog->SetupStarted() && rig.Idle() && !rig.module->Rebooting() &&
                   rig.module->Reboots() == 1;
        });
        longest = std::max(longest, rig.longestTurnMs);
    }
    Report(state, longest, done);
}
BENCHMARK(BM_SetDefaultsAndTheRebootWait)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// A user interface that takes what the search reports and keeps nothing.
class QuietUi : public IModuleUi {
public:
    int MessageBox(const std::string&, UINT) override { return IDOK; }
    void Progress(int, int) override {}
    void Status(const std::string&) override {}
    void AddTarget(const std::string&) override {}
    void Diagnostic(const std::string&) override {}
};

void BM_SearchChunkOfASlash8(benchmark::State& state) {
    constexpr double kSlash8Chunks = 16777214.0 / 10.0;
    constexpr double kTickMs = 100.0;
    benchsupport::ConfigScope config;
    // The set-up port: a module at the computer's own address, which the search leaves out, so
    // that every other host refuses the connect.
    modulesim::ModuleOptions options;
    options.setupPort = 0;
    options.dataPort = 0;
    options.sensor = false;
    modulesim::CModuleSim module(options);
    if (!module.Start()) {
        state.SkipWithError("no module");
        return;
    }
    EthernetModuleTimings().setupPort = static_cast<std::uint16_t>(module.SetupPort());
    QuietUi ui;
    plat::CCancelEvent cancel;
    const ModuleJob job{ui, cancel};
    CSearchXPicos scan;
    scan.SetInterfaceSource([] {
        return std::vector<plat::InterfaceAddress>{
            {"eth-bench", *plat::ParseIpv4("127.0.0.1"), *plat::ParseIpv4("255.0.0.0"), true, false}};
    });
    scan.Attach(job);
    scan.SetNextHostNumber(1);
    bool going = true;
    const auto start = Clock::now();
    for (auto _ : state) going = going && scan.ScanLocalNetworks(1000) == CSearchXPicos::ScanContinue;
    const double chunkMs =
        std::chrono::duration<double, std::milli>(Clock::now() - start).count() / state.iterations();
    state.counters["ms_per_chunk"] = chunkMs;
    state.counters["slash8_hours"] = kSlash8Chunks * (kTickMs + chunkMs) / 3'600'000.0;
    state.SetLabel(going ? "hosts up to " + std::to_string(scan.NextHostNumber() - 1) : "SEARCH ENDED");
    module.Stop();
    EthernetModuleTimings() = ModuleTimings{};
}
BENCHMARK(BM_SearchChunkOfASlash8)->Unit(benchmark::kMillisecond)->Iterations(20000)->UseRealTime();

}  // namespace
