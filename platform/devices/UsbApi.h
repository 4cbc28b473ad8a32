// The USB library boundary for bulk devices: listing the interfaces that can be served as bulk
// ports, opening one (its interface claimed), and asynchronous transfers on its endpoints in the
// library's own manner: a transfer is allocated once, submitted, and comes back through its
// completion call on the library's event thread, also when it is cancelled or the device has gone.
// A transfer must be back before it is submitted again or freed, and every transfer must be freed
// before its device is closed. Tests put a scripted library in place of the system's.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/WinTypes.h"

namespace plat {

struct UsbBulkDeviceInfo {
    // Where the interface sits: "usb:<bus>-<port path>:<configuration>.<interface>". It stays the
    // same while the device stays in the same socket.
    std::string path;
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::string description;  // the product string; empty when it cannot be read
    std::string serial;       // the serial-number string; empty when there is none
    std::string driver;       // the kernel driver that serves the interface; empty when none does
};

enum class UsbStatus { Completed, Error, TimedOut, Cancelled, Stall, NoDevice, Overflow };

struct UsbHandle;
struct UsbTransfer;

class IUsbApi {
public:
    using Completion = std::function<void(UsbStatus status, std::size_t actualLength)>;

    virtual ~IUsbApi() = default;
    // Vendor-specific interfaces with a bulk IN and a bulk OUT endpoint.
    virtual std::vector<UsbBulkDeviceInfo> Enumerate() = 0;
    // Opens the device and claims the interface at path; the endpoints found are stored in *in and
    // *out. Null when any step fails; nothing stays open then.
    virtual UsbHandle* Open(const std::string& path, BYTE* in, BYTE* out) = 0;
    // Releases the interface and closes the device.
    virtual void Close(UsbHandle* handle) = 0;
    // A transfer for the endpoint, able to carry capacity bytes; done runs at each completion.
    virtual UsbTransfer* Allocate(UsbHandle* handle, BYTE endpoint, std::size_t capacity,
                                  Completion done) = 0;
    virtual void Free(UsbTransfer* transfer) = 0;
    // The transfer's buffer (capacity bytes): the data to send, or what was received.
    virtual BYTE* Buffer(UsbTransfer* transfer) = 0;
    // Starts the transfer with length bytes (timeoutMs 0: no limit). False when it cannot start,
    // with the reason in *failure; the completion then does not run.
    virtual bool Submit(UsbTransfer* transfer, std::size_t length, unsigned timeoutMs,
                        UsbStatus* failure) = 0;
    // Asks for a submitted transfer to end; its completion follows with Cancelled (or its result).
    virtual void Cancel(UsbTransfer* transfer) = 0;
};

// The path of the interface whose name in the system is systemName ("1-2.4:1.0", as the device
// manager names it): "usb:1-2.4:1.0".
std::string UsbInterfacePath(const std::string& systemName);

// The library in use: the system's USB library, unless a test put another in its place (one without
// devices where the process keeps away from the machine's devices, see SystemDevices.h).
IUsbApi& UsbApi();
// Tests: replaces the library (nullptr: the system's again). Not while devices are open.
void SetUsbApi(IUsbApi* api);

}  // namespace plat
