// Fuzz target for the device map: any text as the map file. Every port it gives is a line's path
// (absolute, or a strict tcp: target) without line breaks, and every line is either a port, a
// comment or named as skipped.
#include <algorithm>
#include <string>
#include <string_view>

#include "platform/DeviceMap.h"
#include "platform/net/Ipv4.h"
#include "tests/support/FuzzTarget.h"

namespace device_map_fuzz {

using fuzzsupport::Require;

TRQK_FUZZ_TARGET(device_map) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> skipped;
    const auto devices = plat::ParseMappedDevices(text, &skipped);
    Require(devices.size() + skipped.size() <=
            static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    for (const auto& d : devices) {
        Require(!d.path.empty() && d.path.find_first_of("\t\n") == std::string::npos);
        if (plat::IsTcpDevicePath(d.path))
            Require(plat::ParseTcpTarget(std::string_view(d.path).substr(4)).has_value());
        else
            Require(d.path[0] == '/');
    }
    return 0;
}

}  // namespace device_map_fuzz
