/*
 * Turns the simulator's command-line arguments into a configured CSensorSim. Parse walks the
 * arguments once. It stores the profile, port count, baud rate, seed, flags and COM numbers
 * directly, and passes --com-names and --fault values to ParseComNumbers and ParseFault for
 * validation. ParseFault files timed faults separately from per-port faults. Configure must run
 * after a successful Parse and before the simulator starts. It adds the ports and then applies
 * each stored fault to every port it names, re-reading the values Parse already checked.
 */
#include "tools/sensor-sim/SimCommandLine.h"

#include <algorithm>
#include <charconv>
#include <sstream>

namespace sensorsim {

namespace {

// Succeeds only if the whole text is a decimal integer within [min, max]. For example, "12" passes
// for 1 to 16, while "12x", "" and "17" fail. A "+" sign is rejected too, since from_chars does
// not accept it.
bool ToInt(const std::string& text, int& value, int min, int max) {
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    return r.ec == std::errc() && r.ptr == text.data() + text.size() && value >= min && value <= max;
}

bool ToProbability(const std::string& text, double& value) {
    std::istringstream in(text);
    // Requiring eof means the number must fill the whole text. "0.25" is accepted, while "0.25x"
    // or "0.25 " stop short and are rejected.
    return (in >> value) && in.eof() && value >= 0.0 && value <= 1.0;
}

bool Applies(int faultPort, int port) {
    // A negative port index means the fault applies to every port.
    return faultPort < 0 || faultPort == port;
}

}  // namespace

std::string CSimCommandLine::Usage() {
    // The program's help text, shown for --help.
    return "Usage: trqk-sensor-sim [options]\n"
           "Simulated torque sensors on pseudo-terminals. Prints one line per port,\n"
           "\"COMn<TAB>/dev/pts/N<TAB>description\", and serves them until interrupted\n"
           "(SIGINT or SIGTERM), then takes them out of the device map again.\n"
           "\n"
           "Options:\n"
           "  --profile NAME      pair (default): stator/rotor pair on the maker's USB interface,\n"
           "                        torque and speed, streams\n"
           "                      polled: RS485 sensor that cannot stream (single readings only)\n"
           "                      rs485: RS485 bus sensor at bus address 7, cannot stream\n"
           "                      multi: a multi-sensor interface of --ports ports (master first)\n"
           "  --ports N           number of ports: N sensors of the profile (1 to 16), or the\n"
           "                      interface's ports for multi (1 to 4); default 1. Each port's\n"
           "                      shaft turns at a speed of its own, and the torques of the\n"
           "                      first eight lie in bands that do not meet: 20, 30, 40, 10,\n"
           "                      -20, -30, -40 and -10 N*m, give or take 4 at most\n"
           "  --baud RATE         115200 or 230400: the sensors' own rate (default: the\n"
           "                      profile's, 230400 for pair and multi, 115200 for the others)\n"
           "  --scenario search   five ports: sensors at 230400 and 115200, a silent port, a\n"
           "                      noisy device that is no sensor, a sensor already streaming\n"
           "  --description TEXT  the ports' description in the device map\n"
           "  --seed N            seed of the random faults (default 1)\n"
           "  --bench             the sensors stand on a test bench, as for an adjustment: the\n"
           "                      shaft stands still, unloaded; SIGRTMIN loads every channel\n"
           "                      to its full scale, SIGRTMIN+1 takes the load off again\n"
           "  --fault [P:]SPEC    inject a fault, on port index P only or on every port;\n"
           "                      may be repeated. SPEC is one of:\n"
           "      noise=BPS         random bytes on the line, BPS bytes a second\n"
           "      drop=P            each byte sent is lost with probability P (0 to 1)\n"
           "      double=P          ... arrives twice\n"
           "      corrupt=P         ... has one bit flipped\n"
           "      stall             streams are acknowledged but send no record\n"
           "      streaming         the sensor already streams when the program first looks\n"
           "      vanish=AFTER:FOR  AFTER ms after the start the sensor goes silent for FOR ms\n"
           "                        (0: for good) and then says hello again\n"
           "      unplug=AFTER      AFTER ms after the start the port is unplugged\n"
           "      slow=MS           every answer leaves MS ms late\n"
           "      nak-write[=N]     the next N block writes (default 1) are refused\n"
           "      start-ack         a slave of the interface answers the master's start with an\n"
           "                        acknowledgement of its own, ahead of its records\n"
           "      control-in-stream the interface's master answers a control-signal command\n"
           "                        during a stream between two records and streams on\n"
           "  --com-names N,N,... the ports come up as COMN, in port order (for an interface\n"
           "                      master first; each 1 to 9999), whichever device held the\n"
           "                      name before: as ports are named once they were plugged in\n"
           "                      another order. Ports plugged in again get new names\n"
           "  --signal-port P     SIGUSR1 and SIGUSR2 unplug and plug in port index P only\n"
           "  --trace             a line per event on every port to the standard error: opened\n"
           "                      and closed by the program, requests, answers, streams (at\n"
           "                      their end the records sent and the lowest and highest value\n"
           "                      of each channel: \"stream off after N records, A LOW to HIGH\n"
           "                      N*m\"), power, and a stream that went out 100 ms or more\n"
           "                      late because the simulator was held up (\"hiccup: N ms\n"
           "                      late\")\n"
           "  --help              this text\n"
           "\n"
           "SIGUSR1 unplugs every port (or the one of --signal-port); SIGUSR2 plugs them in\n"
           "again, each under a new name, and prints the ports' lines anew.\n";
}

// Every failure writes to *error, so callers must pass a valid pointer. Options may appear in any
// order, and a repeated option overwrites the earlier value, except --fault, which accumulates.
bool CSimCommandLine::Parse(const std::vector<std::string>& args, std::string* error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            m_help = true;
            // --help returns at once: later arguments are not examined and the checks after the
            // loop are skipped.
            return true;
        }
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                *error = arg + " needs a value";
                return false;
            }
            // The pre-increment consumes the value, so the loop's ++i moves on to the next option.
            out = args[++i];
            return true;
        };
        std::string v;
        if (arg == "--profile") {
            if (!value(v)) return false;
            // MakeProfile doubles as the test for a known name: a null result means the profile
            // does not exist.
            if (!MakeProfile(v)) {
                *error = "unknown profile \"" + v + "\" (pair, polled, rs485, multi)";
                return false;
            }
            m_profile = v;
        } else if (arg == "--ports") {
            if (!value(v)) return false;
            if (!ToInt(v, m_ports, 1, 16)) {
                *error = "--ports takes a number from 1 to 16";
                return false;
            }
        } else if (arg == "--baud") {
            if (!value(v)) return false;
            if (v != "115200" && v != "230400") {
                *error = "--baud takes 115200 or 230400";
                return false;
            }
            // stoi cannot fail here, since the text already matched one of the two accepted rates.
            m_baud = std::stoi(v);
        } else if (arg == "--scenario") {
            if (!value(v)) return false;
            if (v != "search") {
                *error = "unknown scenario \"" + v + "\" (search)";
                return false;
            }
            m_searchScenario = true;
        } else if (arg == "--description") {
            if (!value(v)) return false;
            // The description is printed as the last tab-separated field of each port line, so a
            // tab or line break would split that line.
            if (v.find_first_of("\t\r\n") != std::string::npos) {
                *error = "the description must be one line without tabs";
                return false;
            }
            m_description = v;
        } else if (arg == "--seed") {
            int seed = 0;
            if (!value(v)) return false;
            // The seed is limited to 0 to 2^30. Per-port seeds are this value plus a port or slot
            // index.
            if (!ToInt(v, seed, 0, 1 << 30)) {
                *error = "--seed takes a whole number";
                return false;
            }
            m_seed = static_cast<std::uint32_t>(seed);
        } else if (arg == "--bench") {
            m_bench = true;
        } else if (arg == "--signal-port") {
            if (!value(v)) return false;
            if (!ToInt(v, m_signalPort, 0, 15)) {
                *error = "--signal-port takes a port index from 0 to 15";
                return false;
            }
        } else if (arg == "--com-names") {
            if (!value(v) || !ParseComNumbers(v, error)) return false;
        } else if (arg == "--trace") {
            m_trace = true;
        } else if (arg == "--fault") {
            if (!value(v) || !ParseFault(v, error)) return false;
        } else {
            *error = "unknown option \"" + arg + "\" (see --help)";
            return false;
        }
    }
    // This check comes after the loop because --ports and --profile may appear in either order.
    // "--ports 6 --profile multi" fails here.
    if (m_profile == "multi" && m_ports > 4) {
        *error = "a multi-sensor interface has at most 4 ports";
        return false;
    }
    // A search scenario always has five ports, so --ports does not limit its names.
    if (m_comNumbers.size() > static_cast<std::size_t>(m_searchScenario ? 5 : m_ports)) {
        *error = "--com-names names more ports than there are";
        return false;
    }
    return true;
}

bool CSimCommandLine::ParseComNumbers(const std::string& list, std::string* error) {
    // Clearing first means a repeated --com-names replaces the earlier list.
    m_comNumbers.clear();
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = list.find(',', start);
        // With no comma left, substr is given npos as the length and takes the rest of the text.
        // "3,7" gives 3 and then 7. An empty item from ",," or a trailing comma fails ToInt.
        const std::string item = list.substr(start, comma == std::string::npos ? comma : comma - start);
        int number = 0;
        // Duplicate numbers are rejected because two ports would come up under the same name.
        if (!ToInt(item, number, 1, 9999) ||
            std::find(m_comNumbers.begin(), m_comNumbers.end(), number) != m_comNumbers.end()) {
            *error = "--com-names takes different numbers from 1 to 9999, separated by commas";
            return false;
        }
        m_comNumbers.push_back(number);
        if (comma == std::string::npos) return true;
        start = comma + 1;
    }
}

bool CSimCommandLine::ParseFault(const std::string& spec, std::string* error) {
    PortFault f;
    std::string rest = spec;
    // A leading "P:" counts as a port index only if no '=' comes before the colon.
    // "2:vanish=100:50" targets port 2, while "vanish=100:50" keeps its colon inside the value.
    // For "1:stall", find('=') returns npos, which is greater than any colon position.
    if (const auto colon = rest.find(':'); colon != std::string::npos && rest.find('=') > colon) {
        if (!ToInt(rest.substr(0, colon), f.port, 0, 15)) {
            *error = "bad port index in --fault " + spec;
            return false;
        }
        rest = rest.substr(colon + 1);
    }
    const auto eq = rest.find('=');
    f.name = rest.substr(0, eq);
    // Without '=', the value is empty. That is what the value-less faults, and nak-write's default
    // of 1, require.
    f.value = eq == std::string::npos ? "" : rest.substr(eq + 1);
    int n = 0;
    double p = 0;
    auto bad = [&](const char* what) {
        *error = "--fault " + spec + ": " + what;
        return false;
    };
    if (f.name == "noise") {
        // Most values are only validated here. They stay strings in PortFault, and Configure
        // converts them again.
        if (!ToInt(f.value, n, 1, 1'000'000)) return bad("noise takes bytes a second");
    } else if (f.name == "drop" || f.name == "double" || f.name == "corrupt") {
        if (!ToProbability(f.value, p)) return bad("takes a probability from 0 to 1");
    } else if (f.name == "stall" || f.name == "streaming" || f.name == "start-ack" ||
               f.name == "control-in-stream") {
        if (!f.value.empty()) return bad("takes no value");
    } else if (f.name == "slow") {
        if (!ToInt(f.value, n, 0, 60'000)) return bad("slow takes milliseconds");
    } else if (f.name == "nak-write") {
        if (!f.value.empty() && !ToInt(f.value, n, 1, 1'000'000)) return bad("nak-write takes a count");
    } else if (f.name == "unplug") {
        // Unplug and vanish go to m_timed and return early, so they never appear in m_faults and
        // Configure does not handle them.
        TimedFault t{TimedFault::Action::Unplug, f.port, 0, 0};
        if (!ToInt(f.value, t.afterMs, 0, 86'400'000)) return bad("unplug takes milliseconds");
        m_timed.push_back(t);
        return true;
    } else if (f.name == "vanish") {
        TimedFault t{TimedFault::Action::Vanish, f.port, 0, 0};
        const auto colon = f.value.find(':');
        // Both parts of vanish must be present: "500:0" is accepted and means silent for good,
        // while "500" alone is rejected.
        if (colon == std::string::npos || !ToInt(f.value.substr(0, colon), t.afterMs, 0, 86'400'000) ||
            !ToInt(f.value.substr(colon + 1), t.forMs, 0, 86'400'000))
            return bad("vanish takes AFTER:FOR in milliseconds");
        m_timed.push_back(t);
        return true;
    } else {
        return bad("unknown fault");
    }
    // Only the faults that did not return above reach this point.
    m_faults.push_back(f);
    return true;
}

void CSimCommandLine::Configure(CSensorSim& sim) const {
    std::vector<int> ports;
    if (m_searchScenario) {
        // The scenario builds its own five ports, so --profile, --ports, --baud, --description and
        // --seed have no effect on them. Faults, COM names and --bench still apply below.
        ports = sim.AddSearchScenario();
    } else {
        PortOptions base{.description = m_description, .baud = m_baud, .seed = m_seed};
        if (m_profile == "multi") {
            ports = sim.AddMultiSensorInterface(m_ports, base);
        } else {
            // The profile name was validated by Parse, so MakeProfile returns a profile here.
            ports = sim.AddSensors(*MakeProfile(m_profile), m_ports, base);
        }
    }
    (void)ports;
    // The loop runs over every port in the simulator, so a fault's port index is matched against
    // its position in that list.
    for (int i = 0; i < sim.PortCount(); ++i) {
        CSimPort& port = sim.Port(i);
        ByteFaults bytes;
        // Faults are applied in command-line order. When the same fault is given twice for a port,
        // the later value wins, so "drop=0.1" followed by "1:drop=0.5" leaves port 1 at 0.5.
        for (const auto& f : m_faults) {
            if (!Applies(f.port, i)) continue;
            if (f.name == "noise") port.SetNoise(std::stod(f.value));
            if (f.name == "drop") bytes.drop = std::stod(f.value);
            if (f.name == "double") bytes.duplicate = std::stod(f.value);
            if (f.name == "corrupt") bytes.corrupt = std::stod(f.value);
            if (f.name == "slow") port.SetAnswerDelay(std::stoi(f.value));
            if (f.name == "stall") port.SetStalled(true);
            if (f.name == "start-ack") port.AckGroupStart(true);
            if (f.name == "control-in-stream") port.AnswerControlInStream(true);
            if (f.name == "nak-write") port.NakNextWrites(f.value.empty() ? 1 : std::stoi(f.value));
            // Only sensor ports can start streaming. The rate index is read from byte 26 of block
            // 3 and converted with the same table that Start uses.
            if (f.name == "streaming" && port.Kind() == PortKind::Sensor) {
                const int rateIndex = port.Profile().blocks[3][26];
                port.StartStreamingNow('C', RateCodeForIndex(rateIndex));
            }
        }
        // The three byte probabilities are gathered first and set together once, so drop, double
        // and corrupt on one port combine rather than replace each other.
        port.SetByteFaults(bytes);
        // COM numbers are assigned by port index. Ports beyond the list keep whatever name they
        // would otherwise get.
        if (static_cast<std::size_t>(i) < m_comNumbers.size())
            port.SetComNumber(m_comNumbers[static_cast<std::size_t>(i)]);
        // Device ports of a search scenario are skipped, because only sensor ports have a bench
        // load.
        if (m_bench && port.Kind() == PortKind::Sensor) port.LoadToFullScale(false);
    }
}

}  // namespace sensorsim
