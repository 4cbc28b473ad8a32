// trqk-module-sim: a simulated Ethernet interface module with a simulated sensor on its serial
// channel, for running the program where no module is at hand.
#include <signal.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "platform/DeviceMap.h"
#include "tools/module-sim/ModuleSim.h"

namespace {

// Printed to stdout for --help and to stderr after any bad argument.
const char* const kUsage =
    "usage: trqk-module-sim [options]\n"
    "  --address A        the address to listen on (default 127.0.0.1; any 127.x.y.z works)\n"
    "  --setup-port N     the set-up port (default 9999; 0 takes a free one)\n"
    "  --data-port N      the data port of the serial channel (default 10001; 0 takes a free one)\n"
    "  --channel-baud N   the module's channel baud rate until a set-up changes it (default 115200)\n"
    "  --sensor-baud N    the simulated sensor's own rate: 115200 (default) or 230400\n"
    "  --no-sensor        nothing on the serial channel\n"
    "  --reboot-ms N      how long a reboot keeps the module away (default 3000)\n"
    "  --fault F          silent, short-banner, wrong-version, no-name, no-return, refuse, drop,\n"
    "                     stall, unasked-store, stored-echo, no-restart, new-firmware, no-save,\n"
    "                     garbage, partial or held-store\n"
    "  --stall-ms N       how long the stall fault keeps a section silent (default 6000)\n"
    "  --no-declare       do not declare the data port as an Ethernet interface port\n"
    "The data port is declared in the program's device map as tcp:ADDRESS:PORT while the module runs,\n"
    "so the program lists it as a port \"Lantronix CPR Port\".\n";

// Accepts only a whole decimal string from 0 to 10,000,000: "115200" passes, "12x" fails because
// end stops at 'x', "-1" fails on the range. The empty check is needed because strtol leaves end
// at the terminator for "", which would otherwise pass as 0.
bool Number(const std::string& text, int* value) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || v < 0 || v > 10'000'000) return false;
    *value = static_cast<int>(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    modulesim::ModuleOptions options;
    bool declare = true;
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // The flags that take no value are tested before this matters, so "--no-sensor" as the
        // last argument works, while any other option in last place, known or not, is a bad
        // argument.
        const bool hasValue = i + 1 < args.size();
        bool ok = true;
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (a == "--no-sensor") {
            options.sensor = false;
        } else if (a == "--no-declare") {
            declare = false;
        } else if (!hasValue) {
            ok = false;
        } else if (a == "--address") {
            options.address = args[++i];
        } else if (a == "--setup-port") {
            // The ++i consumes the value, so the loop's own ++i moves on to the next option.
            ok = Number(args[++i], &options.setupPort);
        } else if (a == "--data-port") {
            ok = Number(args[++i], &options.dataPort);
        } else if (a == "--channel-baud") {
            ok = Number(args[++i], &options.channelBaud);
        } else if (a == "--sensor-baud") {
            ok = Number(args[++i], &options.sensorBaud);
        } else if (a == "--reboot-ms") {
            ok = Number(args[++i], &options.rebootMs);
        } else if (a == "--stall-ms") {
            ok = Number(args[++i], &options.stallMs);
        } else if (a == "--fault") {
            ok = modulesim::ParseFault(args[++i], &options.fault);
        } else {
            ok = false;
        }
        if (!ok) {
            std::cerr << "trqk-module-sim: bad argument " << a << "\n" << kUsage;
            return 2;
        }
    }

    // Blocked before the module is created so every thread started afterwards inherits the mask;
    // the signals then stay pending for sigwait instead of ending the process by default.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    modulesim::CModuleSim module(options);
    std::string error;
    if (!module.Start(&error)) {
        std::cerr << "trqk-module-sim: " << error << "\n";
        return 1;
    }
    const std::string declaration = "tcp:" + module.DataTarget();
    // Exits with 1 and prints nothing on stdout, so a caller reading stdout sees no data line.
    if (declare && !plat::AddMappedDevice(declaration, "")) {
        std::cerr << "trqk-module-sim: cannot declare " << declaration << " in " << plat::DeviceMapFile()
                  << "\n";
        return 1;
    }
    // Tab-separated lines; std::endl flushes so a process reading the pipe gets them at once.
    std::cout << "set-up\t" << module.Address() << ":" << module.SetupPort() << "\n"
              << "data\t" << declaration << (declare ? "\tdeclared" : "") << std::endl;
    int signal = 0;
    sigwait(&stopSignals, &signal);
    // The declaration is removed before the module stops, so the device map does not keep listing
    // a port after the wait ends.
    if (declare) plat::RemoveMappedDevice(declaration);
    module.Stop();
    return 0;
}
