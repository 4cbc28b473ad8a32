/*
 * Lists the serial ports a user can pick from: hardware terminals found through udev, plus TCP
 * targets and other device paths declared in the device map. Each gets a COM-style name, a title
 * and a key, and the list is sorted by COM number. ReadUdevSerial turns one udev tty device into
 * driver, vendor, model, serial, bus and key. When the udev database gives nothing, it falls back
 * to the USB device's own strings. EnumerateSerialDevices passes every TCP target it saw to
 * RetireEthernetPorts, and EthernetPortTarget maps a COM name back to its target.
 */
#include "platform/devices/SerialEnumeration.h"

#include <libudev.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>

#include "platform/DeviceMap.h"
#include "platform/SystemDevices.h"
#include "platform/devices/EthernetPortBridge.h"
#include "platform/devices/UdevDevice.h"

namespace plat {

// SerialDeviceTitle returns this title, instead of vendor and model, whenever the vendor contains
// the maker's name.
const char* const kMakerUsbDescription = "Marvex USB sensor interface port";

namespace {

// Lets unique_ptr release udev objects by dropping their references.
struct UdevDeleter {
    void operator()(udev* u) const { udev_unref(u); }
    void operator()(udev_device* d) const { udev_device_unref(d); }
};

// Turns a null C string into an empty one, so missing properties compare and concatenate as empty.
std::string Text(const char* s) {
    return s ? s : "";
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// udev's "_ENC" properties escape blanks and other bytes as \xNN.
std::string DecodeEnc(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Only a complete \xNN with two hex digits is decoded; a short or malformed escape is
        // copied as it stands. For example, USB\x20Serial becomes USB Serial.
        if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x' && std::isxdigit((unsigned char)s[i + 2]) &&
            std::isxdigit((unsigned char)s[i + 3])) {
            out += static_cast<char>(std::stoi(s.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            out += s[i];
        }
    }
    // Trim: USB strings often carry padding.
    const auto first = out.find_first_not_of(' ');
    // Blanks alone, or an empty string, give empty, so FirstOf moves on to the next source.
    if (first == std::string::npos) return {};
    return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

std::string Property(udev_device* d, const char* name) {
    return Text(udev_device_get_property_value(d, name));
}

// The first non-empty of: a database name, an encoded property, a plain property.
std::string FirstOf(udev_device* d, const char* db, const char* enc, const char* plain) {
    std::string s = Property(d, db);
    if (s.empty()) s = DecodeEnc(Property(d, enc));
    if (s.empty()) s = Property(d, plain);
    return s;
}

std::string LinkWith(udev_device* d, const std::string& folder) {
    // DEVLINKS lists symlinks separated by spaces. The first link under folder is returned, and
    // empty means none.
    std::istringstream links(Property(d, "DEVLINKS"));
    std::string link;
    while (links >> link)
        if (link.rfind(folder, 0) == 0) return link;
    return {};
}

std::string Titled(const std::string& title, const std::string& what) {
    // For example, USB Serial Port and COM3 give USB Serial Port (COM3).
    return title + " (" + what + ")";
}

// The tty class's devices that sit on hardware, in the order of their sysfs paths. Consoles and
// virtual terminals (most of the class) sit on none and cannot be serial ports; they are told by
// their link alone, since reading a device through udev reads its files and its parents' (hundreds
// of file reads at every search).
std::vector<std::string> HardwareTtyPaths() {
    std::vector<std::string> paths;
    std::error_code ec;
    // An error ends the listing with what has been found, so a missing /sys/class/tty gives an
    // empty list.
    for (std::filesystem::directory_iterator it("/sys/class/tty", ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code linkError;
        const auto target = std::filesystem::read_symlink(it->path(), linkError);
        // Entries whose link points under /devices/virtual/ are skipped by that link alone,
        // without reading the device.
        if (linkError || target.string().find("/devices/virtual/") != std::string::npos) continue;
        // The resolved sysfs path is what udev_device_new_from_syspath takes.
        const auto path = std::filesystem::weakly_canonical(it->path(), linkError);
        if (!linkError) paths.push_back(path.string());
    }
    // Sorting by path gives the same order on every run, whatever order the directory lists.
    std::sort(paths.begin(), paths.end());
    return paths;
}

}  // namespace

namespace detail {

// Gives nullopt for a tty without a device node or whose parent has no bound driver.
std::optional<UdevSerial> ReadUdevSerial(udev_device* d) {
    const char* node = udev_device_get_devnode(d);
    udev_device* parent = udev_device_get_parent(d);
    const char* driver = parent ? udev_device_get_driver(parent) : nullptr;
    if (!node || !driver) return std::nullopt;
    // On-board UART slots without a chip report the unknown port type.
    if (Text(udev_device_get_sysattr_value(d, "type")) == "0") return std::nullopt;

    UdevSerial s;
    s.path = node;
    s.driver = driver;
    s.vendor = FirstOf(d, "ID_VENDOR_FROM_DATABASE", "ID_VENDOR_ENC", "ID_VENDOR");
    s.model = FirstOf(d, "ID_MODEL_FROM_DATABASE", "ID_MODEL_ENC", "ID_MODEL");
    s.serial = Property(d, "ID_SERIAL_SHORT");
    s.bus = Property(d, "ID_BUS");
    // Without the udev database (no udev daemon) the USB device's own strings still tell.
    udev_device* usb = udev_device_get_parent_with_subsystem_devtype(d, "usb", "usb_device");
    if (usb) {
        if (s.bus.empty()) s.bus = "usb";
        if (s.vendor.empty()) s.vendor = DecodeEnc(Text(udev_device_get_sysattr_value(usb, "manufacturer")));
        if (s.model.empty()) s.model = DecodeEnc(Text(udev_device_get_sysattr_value(usb, "product")));
        if (s.serial.empty()) s.serial = Text(udev_device_get_sysattr_value(usb, "serial"));
    }
    const std::string byId = LinkWith(d, "/dev/serial/by-id/");
    const std::string byPath = LinkWith(d, "/dev/serial/by-path/");
    // The path shown prefers the by-id link, then the by-path link, then the node itself.
    s.interfacePath = !byId.empty() ? byId : !byPath.empty() ? byPath : s.path;
    // The key comes from the most device-specific source available: the by-id name, then one built
    // from USB ids, serial and interface, otherwise the node path. Vendor 0403, product 6001,
    // serial A1 on interface 00 gives usb-0403:6001-A1-if00.
    if (!byId.empty()) {
        s.key = byId.substr(byId.rfind('/') + 1);
    } else if (usb && !s.serial.empty()) {
        udev_device* intf = udev_device_get_parent_with_subsystem_devtype(d, "usb", "usb_interface");
        s.key = "usb-" + Text(udev_device_get_sysattr_value(usb, "idVendor")) + ":" +
                Text(udev_device_get_sysattr_value(usb, "idProduct")) + "-" + s.serial + "-if" +
                Text(intf ? udev_device_get_sysattr_value(intf, "bInterfaceNumber") : nullptr);
    } else {
        s.key = s.path;
    }
    return s;
}

}  // namespace detail

std::string SerialDeviceTitle(const std::string& vendor, const std::string& model, const std::string& bus) {
    if (Lower(vendor).find("marvex") != std::string::npos) return kMakerUsbDescription;
    if (!model.empty()) {
        // The model is used alone when there is no vendor or the model already begins with the
        // vendor, ignoring case. So FTDI and FTDI FT232R give FTDI FT232R rather than FTDI FTDI
        // FT232R.
        if (vendor.empty() || Lower(model).rfind(Lower(vendor), 0) == 0) return model;
        return vendor + " " + model;
    }
    if (!vendor.empty()) return vendor + " serial port";
    // With neither model nor vendor, only the bus decides the title.
    return bus == "usb" ? "USB Serial Port" : "Communications Port";
}

int ComNumber(const std::string& name) {
    // Reads the number after a COM prefix in the first word, ignoring case: COM12 (x) gives 12. A
    // word under four characters, one without the prefix, or one with a non-digit gives -1. The
    // limit stops before the next digit could overflow int.
    const std::string first = name.substr(0, name.find_first_of(" \t"));
    if (first.size() < 4 || Lower(first.substr(0, 3)) != "com") return -1;
    int n = 0;
    for (std::size_t i = 3; i < first.size(); ++i) {
        if (!std::isdigit((unsigned char)first[i]) || n > 100000) return -1;
        n = n * 10 + (first[i] - '0');
    }
    return n;
}

std::vector<SerialDeviceInfo> EnumerateSerialDevices() {
    std::vector<SerialDeviceInfo> devices;
    // When system devices are hidden, no udev context is made and no hardware is listed; only
    // mapped devices follow.
    std::unique_ptr<udev, UdevDeleter> u(SystemDevicesHidden() ? nullptr : udev_new());
    if (u) {
        for (const std::string& syspath : HardwareTtyPaths()) {
            std::unique_ptr<udev_device, UdevDeleter> d(
                udev_device_new_from_syspath(u.get(), syspath.c_str()));
            if (!d) continue;
            auto s = detail::ReadUdevSerial(d.get());
            if (!s) continue;
            SerialDeviceInfo info;
            // The COM name is derived from the key, not from the node path.
            info.comName = ComNameFor(s->key);
            info.path = s->path;
            info.key = s->key;
            info.interfacePath = s->interfacePath;
            const std::string title = SerialDeviceTitle(s->vendor, s->model, s->bus);
            info.description = Titled(title, s->path);
            info.friendlyName = Titled(title, info.comName);
            info.driver = s->driver;
            info.vendor = s->vendor;
            info.model = s->model;
            info.serial = s->serial;
            devices.push_back(std::move(info));
        }
    }
    // Every target that parses is collected, even one without a local port, for
    // RetireEthernetPorts below.
    std::vector<TcpTarget> ethernetTargets;
    for (const MappedDevice& m : ReadMappedDevices()) {
        if (IsTcpDevicePath(m.path)) {
            // A declaration that is not a strict target names no port.
            const auto target =
                ParseTcpTarget(std::string_view(m.path).substr(std::strlen(kTcpDevicePrefix)));
            if (!target) continue;
            ethernetTargets.push_back(*target);
            const std::string path = EthernetPortPath(*target);
            // An empty path means the target has no local port. It is left out of the list but
            // stays in ethernetTargets.
            if (path.empty()) continue;
            SerialDeviceInfo info;
            info.comName = ComNameFor(m.path);
            info.path = path;
            info.key = m.path;
            info.interfacePath = m.path;
            info.description = Titled(kEthernetPortDescription, FormatTcpTarget(*target));
            info.friendlyName = Titled(kEthernetPortDescription, info.comName);
            info.mapped = true;
            info.ethernet = target;
            devices.push_back(std::move(info));
            continue;
        }
        // A mapped path is skipped when it is already listed, through udev or an earlier map
        // entry, or when it is not present now.
        const bool known =
            std::any_of(devices.begin(), devices.end(), [&](const auto& d) { return d.path == m.path; });
        if (known || !m.present) continue;
        SerialDeviceInfo info;
        info.comName = ComNameFor(m.path);
        info.path = m.path;
        info.key = m.path;
        info.interfacePath = m.path;
        const std::string title = m.description.empty() ? "Serial device" : m.description;
        info.description = Titled(title, m.path);
        info.friendlyName = Titled(title, info.comName);
        info.mapped = true;
        devices.push_back(std::move(info));
    }
    // Runs after the whole map has been read, with every target that it declared.
    RetireEthernetPorts(ethernetTargets);
    // stable_sort keeps the sysfs and map order among equal numbers. Names that are not COM names
    // get -1 and sort first.
    std::stable_sort(devices.begin(), devices.end(), [](const auto& a, const auto& b) {
        return ComNumber(a.comName) < ComNumber(b.comName);
    });
    return devices;
}

}  // namespace plat

namespace plat {

std::optional<TcpTarget> EthernetPortTarget(const std::string& comName) {
    // Finds the first TCP declaration whose COM name matches; nullopt when none does, or when that
    // declaration's target does not parse.
    for (const MappedDevice& m : ReadMappedDevices()) {
        if (!IsTcpDevicePath(m.path) || ComNameFor(m.path) != comName) continue;
        return ParseTcpTarget(std::string_view(m.path).substr(std::strlen(kTcpDevicePrefix)));
    }
    return std::nullopt;
}

}  // namespace plat
