// Internal to the devices area: what enumeration and the hot-plug monitor both read from a udev
// device. Not for use outside platform/devices.
#pragma once

#include <optional>
#include <string>

struct udev_device;

namespace plat::detail {

struct UdevSerial {
    std::string path;           // device node
    std::string key;            // stable identity for the COM name
    std::string interfacePath;  // by-id or by-path link, else the node
    std::string driver;
    std::string vendor;
    std::string model;
    std::string serial;
    std::string bus;
};

// The serial device behind a tty udev device, or nothing for terminals no driver serves (virtual
// consoles, pseudo-terminals) and on-board ports without hardware.
std::optional<UdevSerial> ReadUdevSerial(udev_device* device);

}  // namespace plat::detail
