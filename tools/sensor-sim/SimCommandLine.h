// The command line of trqk-sensor-sim: which sensors to simulate and which faults to inject. Parsed
// into a plan that configures a CSensorSim before it starts, plus the timed faults (a port that
// vanishes or is unplugged a while after the start) that the program's main loop carries out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/sensor-sim/SensorSim.h"

namespace sensorsim {

class CSimCommandLine {
public:
    struct TimedFault {
        enum class Action { Vanish, Unplug };
        Action action = Action::Vanish;
        int port = -1;  // -1: every port
        int afterMs = 0;
        int forMs = 0;  // vanish: back after this long (0: for good)
    };

    // Parses the arguments after the program name; false with *error set on bad input.
    bool Parse(const std::vector<std::string>& args, std::string* error);
    bool HelpRequested() const { return m_help; }
    static std::string Usage();

    // Adds the planned ports to the simulator (before Start()) and switches on the untimed faults.
    void Configure(CSensorSim& sim) const;
    const std::vector<TimedFault>& TimedFaults() const { return m_timed; }
    // The sensors stand on a test bench (for an adjustment): the shaft stands still, unloaded until
    // the simulator is told to load it.
    bool OnBench() const { return m_bench; }
    // A trace of every port's events goes to the standard error.
    bool Traced() const { return m_trace; }
    // The port index that SIGUSR1 and SIGUSR2 unplug and plug in; -1 for every port.
    int SignalPort() const { return m_signalPort; }

private:
    struct PortFault {
        int port = -1;  // -1: every port
        std::string name;
        std::string value;
    };
    bool ParseFault(const std::string& spec, std::string* error);
    bool ParseComNumbers(const std::string& list, std::string* error);

    bool m_help = false;
    std::string m_profile = "pair";
    int m_ports = 1;
    int m_baud = 0;
    bool m_searchScenario = false;
    bool m_bench = false;
    bool m_trace = false;
    int m_signalPort = -1;
    std::string m_description;
    std::uint32_t m_seed = 1;
    std::vector<PortFault> m_faults;
    std::vector<TimedFault> m_timed;
    std::vector<int> m_comNumbers;  // port index i comes up as COM<m_comNumbers[i]>
};

}  // namespace sensorsim
