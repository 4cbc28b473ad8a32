// The system's USB library. One library context serves the process; while any device is open a
// thread of its own runs the library's event handling, on which transfers complete.
#include "platform/devices/UsbApi.h"

#include <libusb-1.0/libusb.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <thread>

#include "platform/SystemDevices.h"

namespace plat {

// The opened device, together with the interface number claimed on it, so Close can release that
// interface.
struct UsbHandle {
    libusb_device_handle* device = nullptr;
    int interfaceNumber = 0;
};

// One library transfer with the device, endpoint and buffer it was allocated for; the library's
// user_data points back here, so OnTransferDone finds the completion.
struct UsbTransfer {
    libusb_transfer* transfer = nullptr;
    UsbHandle* handle = nullptr;
    BYTE endpoint = 0;
    std::vector<BYTE> buffer;
    IUsbApi::Completion done;
};

namespace {

// Each pass of the event thread waits at most this long for library events, so a cleared m_running
// is seen within about 100 ms.
constexpr int kEventSliceMs = 100;

// Maps library transfer statuses onto UsbStatus; any status not listed, LIBUSB_TRANSFER_ERROR for
// one, becomes Error.
UsbStatus FromLibrary(int status) {
    switch (status) {
        case LIBUSB_TRANSFER_COMPLETED:
            return UsbStatus::Completed;
        case LIBUSB_TRANSFER_TIMED_OUT:
            return UsbStatus::TimedOut;
        case LIBUSB_TRANSFER_CANCELLED:
            return UsbStatus::Cancelled;
        case LIBUSB_TRANSFER_STALL:
            return UsbStatus::Stall;
        case LIBUSB_TRANSFER_NO_DEVICE:
            return UsbStatus::NoDevice;
        case LIBUSB_TRANSFER_OVERFLOW:
            return UsbStatus::Overflow;
        default:
            return UsbStatus::Error;
    }
}

// Builds the bus and port chain as the device manager names devices: bus 1 with ports 2 then 4
// gives "1-2.4". It is empty when there are no ports (a root hub) or they cannot be read,
// including a chain longer than the eight-entry array.
std::string Location(libusb_device* device) {
    std::uint8_t ports[8];
    const int n = libusb_get_port_numbers(device, ports, sizeof ports);
    if (n <= 0) return {};
    std::string text = std::to_string(libusb_get_bus_number(device)) + "-";
    for (int i = 0; i < n; ++i) {
        if (i) text += '.';
        text += std::to_string(ports[i]);
    }
    return text;
}

// The sysfs driver link points at the driver's folder, whose last component is the driver's name;
// with no link, meaning no driver bound, the result is empty.
std::string Driver(const std::string& sysName) {
    std::error_code ec;
    const auto target = std::filesystem::read_symlink("/sys/bus/usb/devices/" + sysName + "/driver", ec);
    return ec ? std::string() : target.filename().string();
}

// Index 0 means the device has no such string, and a device that could not be opened has no
// handle; both give empty text. n excludes the terminator.
std::string Text(libusb_device_handle* handle, std::uint8_t index) {
    unsigned char text[256] = {};
    if (!handle || !index) return {};
    const int n = libusb_get_string_descriptor_ascii(handle, index, text, sizeof text);
    return n > 0 ? std::string(reinterpret_cast<char*>(text), static_cast<std::size_t>(n)) : std::string();
}

// An interface's configuration value and number, with its first bulk IN and first bulk OUT
// endpoint addresses. Here 0 means none was found, since address 0 is the control endpoint and
// never bulk.
struct BulkInterface {
    int configuration = 0;
    int number = 0;
    BYTE in = 0;
    BYTE out = 0;
};

// The vendor-specific interfaces of a device that have a bulk endpoint each way.
std::vector<BulkInterface> BulkInterfaces(libusb_device* device) {
    std::vector<BulkInterface> found;
    libusb_config_descriptor* config = nullptr;
    if (libusb_get_active_config_descriptor(device, &config) != 0 || !config) return found;
    for (int i = 0; i < config->bNumInterfaces; ++i) {
        // Only alternate setting 0 is examined, the default one.
        if (config->interface[i].num_altsetting < 1) continue;
        const libusb_interface_descriptor& alt = config->interface[i].altsetting[0];
        if (alt.bInterfaceClass != LIBUSB_CLASS_VENDOR_SPEC) continue;
        BulkInterface b{config->bConfigurationValue, alt.bInterfaceNumber, 0, 0};
        for (int e = 0; e < alt.bNumEndpoints; ++e) {
            const libusb_endpoint_descriptor& ep = alt.endpoint[e];
            // Control, interrupt and isochronous endpoints are skipped. The IN bit of the address
            // picks the slot, and a second bulk endpoint in the same direction leaves the first in
            // place.
            if ((ep.bmAttributes & LIBUSB_TRANSFER_TYPE_MASK) != LIBUSB_TRANSFER_TYPE_BULK) continue;
            BYTE& slot = (ep.bEndpointAddress & LIBUSB_ENDPOINT_IN) ? b.in : b.out;
            if (!slot) slot = ep.bEndpointAddress;
        }
        // An interface with bulk in one direction only is not listed.
        if (b.in && b.out) found.push_back(b);
    }
    libusb_free_config_descriptor(config);
    return found;
}

// The interface's name in the system: "<bus>-<port path>:<configuration>.<interface>".
std::string SystemNameOf(const std::string& location, const BulkInterface& b) {
    // Location "1-2.4", configuration 1 and interface 0 give "1-2.4:1.0", the folder name under
    // /sys/bus/usb/devices that Driver reads.
    return location + ":" + std::to_string(b.configuration) + "." + std::to_string(b.number);
}

std::string PathOf(const std::string& location, const BulkInterface& b) {
    return UsbInterfacePath(SystemNameOf(location, b));
}

// Runs on the event thread; a negative actual_length is reported as 0.
void LIBUSB_CALL OnTransferDone(libusb_transfer* transfer) {
    auto* t = static_cast<UsbTransfer*>(transfer->user_data);
    t->done(FromLibrary(transfer->status), static_cast<std::size_t>(std::max(transfer->actual_length, 0)));
}

class CSystemUsbApi : public IUsbApi {
public:
    // The event thread is joined before the context is freed, because until it stops it keeps
    // calling into the context.
    ~CSystemUsbApi() override {
        StopEvents();
        if (m_context) libusb_exit(m_context);
    }

    std::vector<UsbBulkDeviceInfo> Enumerate() override {
        std::vector<UsbBulkDeviceInfo> out;
        libusb_context* context = Context();
        if (!context) return out;
        libusb_device** list = nullptr;
        const ssize_t count = libusb_get_device_list(context, &list);
        // A negative count, when the list could not be had, skips the loop.
        for (ssize_t i = 0; i < count; ++i) {
            libusb_device* device = list[i];
            const std::string location = Location(device);
            // Devices with no port chain, such as root hubs, are not examined.
            const auto interfaces = location.empty() ? std::vector<BulkInterface>{} : BulkInterfaces(device);
            if (interfaces.empty()) continue;
            libusb_device_descriptor desc{};
            libusb_get_device_descriptor(device, &desc);
            libusb_device_handle* handle = nullptr;
            // The device is opened only to read its strings; when that fails its interfaces are
            // still listed, with empty description and serial.
            if (libusb_open(device, &handle) != 0) handle = nullptr;
            for (const BulkInterface& b : interfaces) {
                UsbBulkDeviceInfo info;
                info.path = PathOf(location, b);
                info.vendorId = desc.idVendor;
                info.productId = desc.idProduct;
                info.description = Text(handle, desc.iProduct);
                info.serial = Text(handle, desc.iSerialNumber);
                // The driver is looked up per interface, since the system name carries the
                // configuration and interface number.
                info.driver = Driver(SystemNameOf(location, b));
                out.push_back(std::move(info));
            }
            if (handle) libusb_close(handle);
        }
        // The 1 also drops the list's reference to each device.
        if (list) libusb_free_device_list(list, 1);
        return out;
    }

    UsbHandle* Open(const std::string& path, BYTE* in, BYTE* out) override {
        libusb_context* context = Context();
        if (!context) return nullptr;
        libusb_device** list = nullptr;
        const ssize_t count = libusb_get_device_list(context, &list);
        UsbHandle* opened = nullptr;
        // The inner loop breaks at the matching interface whether or not it opened. The outer loop
        // goes on only while nothing is open, and in and out are written only on success.
        for (ssize_t i = 0; i < count && !opened; ++i) {
            const std::string location = Location(list[i]);
            if (location.empty()) continue;
            for (const BulkInterface& b : BulkInterfaces(list[i])) {
                if (PathOf(location, b) != path) continue;
                opened = OpenInterface(list[i], b);
                if (opened) {
                    *in = b.in;
                    *out = b.out;
                }
                break;
            }
        }
        if (list) libusb_free_device_list(list, 1);
        return opened;
    }

    void Close(UsbHandle* handle) override {
        if (!handle) return;
        libusb_release_interface(handle->device, handle->interfaceNumber);
        libusb_close(handle->device);
        delete handle;
        std::lock_guard lock(m_mutex);
        // Pairs with OpenInterface: the first open starts the event thread and the last close
        // stops it, so no thread runs while no device is open.
        if (--m_openCount == 0) StopEventsLocked();
    }

    UsbTransfer* Allocate(UsbHandle* handle, BYTE endpoint, std::size_t capacity, Completion done) override {
        libusb_transfer* transfer = libusb_alloc_transfer(0);
        if (!transfer) return nullptr;
        // The buffer is made once at the full capacity, so Buffer's pointer stays the same for the
        // transfer's life.
        auto* t = new UsbTransfer{transfer, handle, endpoint, std::vector<BYTE>(capacity), std::move(done)};
        transfer->user_data = t;
        return t;
    }

    void Free(UsbTransfer* transfer) override {
        if (!transfer) return;
        libusb_free_transfer(transfer->transfer);
        delete transfer;
    }

    BYTE* Buffer(UsbTransfer* transfer) override { return transfer->buffer.data(); }

    bool Submit(UsbTransfer* t, std::size_t length, unsigned timeoutMs, UsbStatus* failure) override {
        libusb_fill_bulk_transfer(t->transfer, t->handle->device, t->endpoint, t->buffer.data(),
                                  static_cast<int>(std::min(length, t->buffer.size())), &OnTransferDone, t,
                                  timeoutMs);
        const int rc = libusb_submit_transfer(t->transfer);
        if (rc == 0) return true;
        // Only a vanished device is told apart; every other submit error becomes Error.
        if (failure) *failure = rc == LIBUSB_ERROR_NO_DEVICE ? UsbStatus::NoDevice : UsbStatus::Error;
        return false;
    }

    void Cancel(UsbTransfer* transfer) override { libusb_cancel_transfer(transfer->transfer); }

private:
    libusb_context* Context() {
        std::lock_guard lock(m_mutex);
        // The context is made on first use and then kept; a failed init leaves it null, so the
        // next call tries again.
        if (!m_context && libusb_init(&m_context) != 0) m_context = nullptr;
        return m_context;
    }

    UsbHandle* OpenInterface(libusb_device* device, const BulkInterface& b) {
        libusb_device_handle* h = nullptr;
        if (libusb_open(device, &h) != 0) return nullptr;
        // An interface that a kernel driver serves is not taken from it.
        if (libusb_claim_interface(h, b.number) != 0) {
            libusb_close(h);
            return nullptr;
        }
        std::lock_guard lock(m_mutex);
        // Under the mutex, so the count and the thread's start stay in step with a Close on
        // another thread.
        if (m_openCount++ == 0) StartEventsLocked();
        return new UsbHandle{h, b.number};
    }

    void StartEventsLocked() {
        m_running = true;
        // The loop runs while m_running is set; each call returns after at most one slice, so
        // clearing the flag ends the thread within that time.
        m_events = std::thread([this] {
            timeval slice{0, kEventSliceMs * 1000};
            while (m_running) libusb_handle_events_timeout_completed(m_context, &slice, nullptr);
        });
    }

    void StopEventsLocked() {
        m_running = false;
        // The joinable check lets the destructor stop events when no thread was started or it has
        // already been stopped.
        if (m_events.joinable()) m_events.join();
    }

    void StopEvents() {
        std::lock_guard lock(m_mutex);
        StopEventsLocked();
    }

    std::mutex m_mutex;
    libusb_context* m_context = nullptr;
    int m_openCount = 0;
    // Atomic because the event thread reads it without the mutex.
    std::atomic<bool> m_running{false};
    std::thread m_events;
};

// What a process that keeps away from the machine's devices has in place of the system's library:
// no device at all.
class CNoUsbApi : public IUsbApi {
public:
    std::vector<UsbBulkDeviceInfo> Enumerate() override { return {}; }
    UsbHandle* Open(const std::string&, BYTE*, BYTE*) override { return nullptr; }
    void Close(UsbHandle*) override {}
    UsbTransfer* Allocate(UsbHandle*, BYTE, std::size_t, Completion) override { return nullptr; }
    void Free(UsbTransfer*) override {}
    BYTE* Buffer(UsbTransfer*) override { return nullptr; }
    bool Submit(UsbTransfer*, std::size_t, unsigned, UsbStatus* failure) override {
        if (failure) *failure = UsbStatus::NoDevice;
        return false;
    }
    void Cancel(UsbTransfer*) override {}
};

// Read on every UsbApi call; a test's library takes the place of both the system's and the empty
// one.
std::atomic<IUsbApi*> g_override{nullptr};

}  // namespace

std::string UsbInterfacePath(const std::string& systemName) {
    return "usb:" + systemName;
}

IUsbApi& UsbApi() {
    // A test's library wins even where system devices are kept away.
    if (IUsbApi* api = g_override.load()) return *api;
    // Each static is built by the first call that reaches it, so CSystemUsbApi is never
    // constructed in a process that keeps away from devices.
    if (SystemDevicesHidden()) {
        static CNoUsbApi none;
        return none;
    }
    static CSystemUsbApi system;
    return system;
}

void SetUsbApi(IUsbApi* api) {
    g_override.store(api);
}

}  // namespace plat
