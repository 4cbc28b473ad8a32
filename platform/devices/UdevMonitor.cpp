/*
 * Wraps a udev netlink monitor filtered to tty devices, hidraw nodes and USB interfaces, and turns
 * each received device into a HotPlugEvent. Open builds the context and the monitor and hands both
 * to the object, which unreferences them on destruction. WaitHandle exposes the monitor's
 * descriptor for polling, and Receive reads one device from it. Only added terminals get a serial
 * key, and only other additions get an interface class.
 */
#include "platform/devices/UdevMonitor.h"

#include <libudev.h>

#include <string>

#include "platform/devices/UdevDevice.h"

namespace plat::detail {

namespace {

// Lets unique_ptr release each libudev object with its own unref call, so an early return in Open
// or Receive drops whatever was made so far.
struct UdevDeleter {
    void operator()(udev* u) const { udev_unref(u); }
    void operator()(udev_monitor* m) const { udev_monitor_unref(m); }
    void operator()(udev_device* d) const { udev_device_unref(d); }
};

std::string OrEmpty(const char* text) {
    // libudev returns null for a property the device lacks; it becomes an empty string.
    return text ? text : "";
}

}  // namespace

std::unique_ptr<CUdevMonitor> CUdevMonitor::Open() {
    std::unique_ptr<udev, UdevDeleter> context(udev_new());
    if (!context) return nullptr;
    std::unique_ptr<udev_monitor, UdevDeleter> monitor(udev_monitor_new_from_netlink(context.get(), "udev"));
    if (!monitor || udev_monitor_filter_add_match_subsystem_devtype(monitor.get(), "tty", nullptr) < 0 ||
        udev_monitor_filter_add_match_subsystem_devtype(monitor.get(), "hidraw", nullptr) < 0 ||
        udev_monitor_filter_add_match_subsystem_devtype(monitor.get(), "usb", "usb_interface") < 0 ||
        udev_monitor_enable_receiving(monitor.get()) < 0)
        return nullptr;
    // Ownership passes from the unique_ptrs to the object only after every filter and receiving
    // are in place.
    return std::unique_ptr<CUdevMonitor>(new CUdevMonitor(context.release(), monitor.release()));
}

CUdevMonitor::CUdevMonitor(udev* context, udev_monitor* monitor) : m_udev(context), m_monitor(monitor) {}

CUdevMonitor::~CUdevMonitor() {
    udev_monitor_unref(m_monitor);
    udev_unref(m_udev);
}

int CUdevMonitor::WaitHandle() const {
    // The descriptor becomes readable when an event is queued; Receive then reads one event.
    return udev_monitor_get_fd(m_monitor);
}

std::optional<HotPlugEvent> CUdevMonitor::Receive() {
    const std::unique_ptr<udev_device, UdevDeleter> d(udev_monitor_receive_device(m_monitor));
    if (!d) return std::nullopt;
    HotPlugEvent e;
    e.action = OrEmpty(udev_device_get_action(d.get()));
    e.subsystem = OrEmpty(udev_device_get_subsystem(d.get()));
    e.deviceType = OrEmpty(udev_device_get_devtype(d.get()));
    e.deviceNode = OrEmpty(udev_device_get_devnode(d.get()));
    e.systemName = OrEmpty(udev_device_get_sysname(d.get()));
    // What a device is can be read only while it is there.
    if (e.action == "add" && e.subsystem == "tty") {
        // A terminal that ReadUdevSerial rejects, a pseudo-terminal for instance, still gives an
        // add event, with an empty serialKey.
        if (const auto serial = ReadUdevSerial(d.get())) e.serialKey = serial->key;
    } else if (e.action == "add") {
        e.interfaceClass = OrEmpty(udev_device_get_sysattr_value(d.get(), "bInterfaceClass"));
    }
    return e;
}

}  // namespace plat::detail
