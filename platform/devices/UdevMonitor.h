// Internal to the devices area: the device manager's hot-plug monitor as the device watcher's event
// source. It hears of terminals, raw HID nodes and USB interfaces.
#pragma once

#include <memory>
#include <optional>

#include "platform/devices/DeviceEventSource.h"

struct udev;
struct udev_monitor;

namespace plat::detail {

class CUdevMonitor : public IDeviceEventSource {
public:
    // Receiving from now on; null when the device manager cannot be reached.
    static std::unique_ptr<CUdevMonitor> Open();
    ~CUdevMonitor() override;
    CUdevMonitor(const CUdevMonitor&) = delete;
    CUdevMonitor& operator=(const CUdevMonitor&) = delete;

    int WaitHandle() const override;
    std::optional<HotPlugEvent> Receive() override;

private:
    CUdevMonitor(udev* context, udev_monitor* monitor);

    udev* const m_udev;
    udev_monitor* const m_monitor;
};

}  // namespace plat::detail
