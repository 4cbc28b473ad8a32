// trqk-sensor-sim: simulated sensors for running the program where no sensor is attached.
#include <signal.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "tools/sensor-sim/SensorSim.h"
#include "tools/sensor-sim/SimCommandLine.h"

namespace {

using sensorsim::CSensorSim;
using sensorsim::CSimCommandLine;

void CarryOut(CSensorSim& sim, const CSimCommandLine::TimedFault& fault) {
    for (int i = 0; i < sim.PortCount(); ++i) {
        if (fault.port >= 0 && fault.port != i) continue;
        auto& port = sim.Port(i);
        if (fault.action == CSimCommandLine::TimedFault::Action::Unplug)
            port.Unplug();
        else if (fault.forMs > 0)
            port.VanishFor(fault.forMs);
        else
            port.Vanish();
    }
}

// A signal of the test bench: the first real-time signal puts the load on every sensor, the second
// takes it off.
void LoadBench(CSensorSim& sim, bool loaded) {
    for (int i = 0; i < sim.PortCount(); ++i)
        if (sim.Port(i).Kind() == sensorsim::PortKind::Sensor) sim.Port(i).LoadToFullScale(loaded);
}

// One line per port, as the ports are now (a port plugged in again has a new name).
void PrintPorts(CSensorSim& sim) {
    for (int i = 0; i < sim.PortCount(); ++i) {
        auto& port = sim.Port(i);
        std::cout << port.ComName() << '\t' << port.SlavePath() << '\t' << port.Description() << '\n';
    }
    std::cout.flush();
}

}  // namespace

int main(int argc, char** argv) {
    CSimCommandLine commandLine;
    std::string error;
    if (!commandLine.Parse(std::vector<std::string>(argv + 1, argv + argc), &error)) {
        std::cerr << "trqk-sensor-sim: " << error << "\n";
        return 2;
    }
    if (commandLine.HelpRequested()) {
        std::cout << CSimCommandLine::Usage();
        return 0;
    }

    // The signals are taken synchronously below, so the I/O thread must not see them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    // SIGUSR1 pulls every port's cable, SIGUSR2 plugs them in again: a person trying the program
    // by hand, or a script, unplugs the sensor at the moment it chooses.
    sigaddset(&stopSignals, SIGUSR1);
    sigaddset(&stopSignals, SIGUSR2);
    if (commandLine.OnBench()) {
        sigaddset(&stopSignals, SIGRTMIN);
        sigaddset(&stopSignals, SIGRTMIN + 1);
    }
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    CSensorSim sim;
    commandLine.Configure(sim);
    if (commandLine.Traced()) sim.SetTrace(stderr);
    if (!sim.Start(&error)) {
        std::cerr << "trqk-sensor-sim: " << error << "\n";
        return 1;
    }
    PrintPorts(sim);

    auto timed = commandLine.TimedFaults();
    std::stable_sort(timed.begin(), timed.end(),
                     [](const auto& a, const auto& b) { return a.afterMs < b.afterMs; });
    const auto started = sensorsim::NowNs();
    std::size_t next = 0;
    for (;;) {
        timespec wait{3600, 0};
        if (next < timed.size()) {
            const auto due = started + static_cast<std::int64_t>(timed[next].afterMs) * 1'000'000;
            const auto left = std::max<std::int64_t>(0, due - sensorsim::NowNs());
            wait = {static_cast<time_t>(left / 1'000'000'000), static_cast<long>(left % 1'000'000'000)};
        }
        const int signal = sigtimedwait(&stopSignals, nullptr, &wait);
        if (signal == SIGRTMIN || signal == SIGRTMIN + 1) {
            LoadBench(sim, signal == SIGRTMIN);
            continue;
        }
        const int only = commandLine.SignalPort();
        if (signal == SIGUSR1) {
            for (int i = 0; i < sim.PortCount(); ++i)
                if (only < 0 || only == i) sim.Port(i).Unplug();
            continue;
        }
        if (signal == SIGUSR2) {
            for (int i = 0; i < sim.PortCount(); ++i)
                if (only < 0 || only == i) sim.Port(i).Replug();
            PrintPorts(sim);
            continue;
        }
        if (signal > 0) break;
        if (next < timed.size() && sensorsim::NowNs() >= started + timed[next].afterMs * 1'000'000LL)
            CarryOut(sim, timed[next++]);
    }
    sim.Stop();
    return 0;
}
