// A device map long enough for its judgement of which listed devices are there to be kept a while.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/DeviceMap.h"
#include "tests/support/TestSupport.h"

namespace testsupport {

// The map's last change further back than the moment in which a change may not show in a file's
// times (on some file systems): from now on it is read again only when it changes.
inline void SettleMap() {
    namespace fs = std::filesystem;
    fs::last_write_time(plat::DeviceMapFile(), fs::file_time_type::clock::now() - std::chrono::hours(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
}

// A map of many lines that name devices not there, and `port`.
inline void WriteLongMap(const std::filesystem::path& port) {
    std::filesystem::create_directories(plat::DeviceMapFile().parent_path());
    {
        std::ofstream map(plat::DeviceMapFile());
        for (int i = 0; i < 5000; ++i)
            map << (TestHome() / ("absent" + std::to_string(i))).string() << "\tx\n";
        map << port.string() << "\tthe port\n";
    }
    SettleMap();
}

// Whether a listing of the map shows the device at port there.
inline bool MappedPresent(const std::filesystem::path& port) {
    for (const plat::MappedDevice& device : plat::ReadMappedDevices())
        if (device.path == port.string()) return device.present;
    return false;
}

}  // namespace testsupport
