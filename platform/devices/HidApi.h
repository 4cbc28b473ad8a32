// The HID library boundary: listing HID devices and the calls made on an open one, in the library's
// own terms (a read gives the report without a leading report number when the device numbers
// none). The program uses the library through this interface, so that tests can put a scripted
// device set in its place.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/WinTypes.h"
#include "platform/devices/HidReportDescriptor.h"

namespace plat {

struct HidDeviceInfo {
    std::string path;  // the device node that opens it ("/dev/hidraw3")
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::uint16_t versionNumber = 0;
    std::string serial;   // UTF-8; empty when the device has none
    std::string product;  // UTF-8
    std::string manufacturer;
    std::uint16_t usagePage = 0;  // of the top-level collection
    std::uint16_t usage = 0;
    int interfaceNumber = -1;  // USB interface, -1 when unknown
    // From the report descriptor; nullopt when it could not be read.
    std::optional<HidReportSummary> reports;
};

struct HidHandle;

class IHidApi {
public:
    virtual ~IHidApi() = default;
    // One entry per device node.
    virtual std::vector<HidDeviceInfo> Enumerate() = 0;
    virtual std::optional<HidDeviceInfo> Describe(const std::string& path) = 0;
    // Null when the device cannot be opened.
    virtual HidHandle* Open(const std::string& path) = 0;
    virtual void Close(HidHandle* handle) = 0;
    // The byte count of one input report, 0 when none came within timeoutMs, -1 on failure.
    virtual int Read(HidHandle* handle, std::span<BYTE> buffer, int timeoutMs) = 0;
    // report[0] is the report number (0 when the device numbers none). Bytes written or -1.
    virtual int Write(HidHandle* handle, std::span<const BYTE> report) = 0;
    virtual int SendFeature(HidHandle* handle, std::span<const BYTE> report) = 0;
    // report[0] names the report; the answer comes with its number in front. Bytes or -1.
    virtual int GetFeature(HidHandle* handle, std::span<BYTE> report) = 0;
};

// The library in use: the system's HID library, unless a test put another in its place (one without
// devices where the process keeps away from the machine's devices, see SystemDevices.h).
IHidApi& HidApi();
// Tests: replaces the library (nullptr: the system's again). Not while devices are open.
void SetHidApi(IHidApi* api);

}  // namespace plat
