// The system's HID library over the kernel's raw HID nodes. The report descriptor comes from the
// node's entry in sysfs, which is readable without access to the device itself.
#include "platform/devices/HidApi.h"

#include <hidapi/hidapi.h>

#include <atomic>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>

#include "platform/SystemDevices.h"
#include "platform/Utf8.h"

namespace plat {

namespace {

// Each wide character is taken as one code point and appended as UTF-8; a null pointer gives an
// empty string, which is how missing strings from the library become empty fields.
std::string Utf8(const wchar_t* text) {
    // wchar_t holds UTF-32 here.
    std::string out;
    for (; text && *text; ++text) AppendUtf8(out, static_cast<char32_t>(*text));
    return out;
}

// Takes only the node's file name, so "/dev/hidraw3" reads
// "/sys/class/hidraw/hidraw3/device/report_descriptor" whole. The result is nullopt only when that
// file cannot be opened; an empty or short file still parses, to a summary of what it holds.
std::optional<HidReportSummary> ReadReports(const std::string& path) {
    const auto node = std::filesystem::path(path).filename();
    std::ifstream in(std::filesystem::path("/sys/class/hidraw") / node / "device" / "report_descriptor",
                     std::ios::binary);
    if (!in) return std::nullopt;
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    return ParseHidReportDescriptor(bytes);
}

// A null path becomes an empty string. The descriptor is read from sysfs for every entry listed,
// so each listing costs one file read per device node.
HidDeviceInfo FromLibrary(const hid_device_info& d) {
    HidDeviceInfo info;
    info.path = d.path ? d.path : "";
    info.vendorId = d.vendor_id;
    info.productId = d.product_id;
    info.versionNumber = d.release_number;
    info.serial = Utf8(d.serial_number);
    info.product = Utf8(d.product_string);
    info.manufacturer = Utf8(d.manufacturer_string);
    info.usagePage = d.usage_page;
    info.usage = d.usage;
    info.interfaceNumber = d.interface_number;
    info.reports = ReadReports(info.path);
    return info;
}

// HidHandle is never defined; it only names the library's hid_device, so the pointer is cast back
// and forth unchanged.
hid_device* Device(HidHandle* handle) {
    return reinterpret_cast<hid_device*>(handle);
}

class CSystemHidApi : public IHidApi {
public:
    // Vendor and product 0 ask the library for every HID device. The list is copied into
    // HidDeviceInfo values and freed before returning, so nothing returned points into library
    // memory.
    std::vector<HidDeviceInfo> Enumerate() override {
        std::lock_guard lock(m_mutex);
        std::vector<HidDeviceInfo> out;
        hid_device_info* list = hid_enumerate(0, 0);
        std::set<std::string> seen;
        // A node with several top-level collections is listed once per collection; the first
        // speaks for the node.
        for (hid_device_info* d = list; d; d = d->next)
            if (d->path && seen.insert(d->path).second) out.push_back(FromLibrary(*d));
        hid_free_enumeration(list);
        return out;
    }
    // Lists every device and picks the one whose path matches. It takes no lock of its own,
    // because Enumerate takes the mutex and std::mutex cannot be locked twice by one thread.
    std::optional<HidDeviceInfo> Describe(const std::string& path) override {
        for (auto& d : Enumerate())
            if (d.path == path) return d;
        return std::nullopt;
    }
    HidHandle* Open(const std::string& path) override {
        std::lock_guard lock(m_mutex);
        return reinterpret_cast<HidHandle*>(hid_open_path(path.c_str()));
    }
    void Close(HidHandle* handle) override {
        std::lock_guard lock(m_mutex);
        if (handle) hid_close(Device(handle));
    }
    // Read and the other transfer calls take no lock and pass the library's return value through
    // unchanged.
    int Read(HidHandle* handle, std::span<BYTE> buffer, int timeoutMs) override {
        return hid_read_timeout(Device(handle), buffer.data(), buffer.size(), timeoutMs);
    }
    int Write(HidHandle* handle, std::span<const BYTE> report) override {
        return hid_write(Device(handle), report.data(), report.size());
    }
    int SendFeature(HidHandle* handle, std::span<const BYTE> report) override {
        return hid_send_feature_report(Device(handle), report.data(), report.size());
    }
    int GetFeature(HidHandle* handle, std::span<BYTE> report) override {
        return hid_get_feature_report(Device(handle), report.data(), report.size());
    }

private:
    // Listing, opening and closing share the library's global state.
    std::mutex m_mutex;
};

// What a process that keeps away from the machine's devices has in place of the system's library:
// no device at all.
class CNoHidApi : public IHidApi {
public:
    // Listing gives nothing and opening gives null, so callers never reach the I/O calls here;
    // they all report failure with -1 anyway.
    std::vector<HidDeviceInfo> Enumerate() override { return {}; }
    std::optional<HidDeviceInfo> Describe(const std::string&) override { return std::nullopt; }
    HidHandle* Open(const std::string&) override { return nullptr; }
    void Close(HidHandle*) override {}
    int Read(HidHandle*, std::span<BYTE>, int) override { return -1; }
    int Write(HidHandle*, std::span<const BYTE>) override { return -1; }
    int SendFeature(HidHandle*, std::span<const BYTE>) override { return -1; }
    int GetFeature(HidHandle*, std::span<BYTE>) override { return -1; }
};

// Atomic so that a replacement set by a test is seen by threads that call HidApi() afterwards.
std::atomic<IHidApi*> g_override{nullptr};

}  // namespace

// Order of choice: a test's replacement first, then the empty library when system devices are
// hidden, else the system's. SystemDevicesHidden() is asked on every call, and each static is
// built on its first use.
IHidApi& HidApi() {
    if (IHidApi* api = g_override.load()) return *api;
    if (SystemDevicesHidden()) {
        static CNoHidApi none;
        return none;
    }
    static CSystemHidApi system;
    return system;
}

void SetHidApi(IHidApi* api) {
    g_override.store(api);
}

}  // namespace plat
