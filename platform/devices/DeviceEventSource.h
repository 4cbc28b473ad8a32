// Where the device watcher hears of devices coming and going in the system: the device manager's
// hot-plug monitor, unless a test put a scripted source in its place (see
// CDeviceWatcher::SetEventSource). Every event a source gives goes the same way through the watcher.
#pragma once

#include <optional>
#include <string>

namespace plat {

// One event of the device manager, as far as the watcher reads it.
struct HotPlugEvent {
    std::string action;          // "add", "remove", ...
    std::string subsystem;       // "tty", "hidraw", "usb", ...
    std::string deviceType;      // "usb_interface", "usb_device", ... (empty when none)
    std::string deviceNode;      // "/dev/hidraw3" (empty when none)
    std::string systemName;      // the device's name in the system: "1-2.4:1.0"
    std::string interfaceClass;  // of a USB interface that arrives, in hex: "ff"
    // Of a terminal that arrives and is a serial port (a driver serves it): what its COM name is
    // remembered by. Empty for any other terminal (a console, a pseudo-terminal).
    std::string serialKey;
};

class IDeviceEventSource {
public:
    virtual ~IDeviceEventSource() = default;
    // A descriptor that is readable while an event waits.
    virtual int WaitHandle() const = 0;
    // The next event; nothing when none waits (or what waited was unreadable).
    virtual std::optional<HotPlugEvent> Receive() = 0;
};

}  // namespace plat
