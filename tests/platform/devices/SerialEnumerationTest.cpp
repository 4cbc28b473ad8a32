/*
 * Checks that serial-port enumeration in a test run lists only the ports added to the device map,
 * here pseudo-terminals from PtyPair, and none of the machine's own serial, HID or USB devices.
 * Mapped paths that do not exist are left out. Each port gets a COM name that matches ComNameFor
 * for its path and stays the same across enumerations, and the list comes back sorted by that
 * name's number. It also checks the titles built from vendor, model and bus, and how a number is
 * read from a COM name.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/DeviceMap.h"
#include "platform/SystemDevices.h"
#include "platform/devices/HidApi.h"
#include "platform/devices/SerialEnumeration.h"
#include "platform/devices/UsbApi.h"
#include "tests/platform/devices/PtyPair.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// The pointer goes into the vector itself, so it is only good while that vector lives unchanged;
// it is null when no entry has the path, and the first match when several do.
const plat::SerialDeviceInfo* ByPath(const std::vector<plat::SerialDeviceInfo>& devices,
                                     const std::string& path) {
    auto it = std::find_if(devices.begin(), devices.end(), [&](const auto& d) { return d.path == path; });
    return it == devices.end() ? nullptr : &*it;
}

}  // namespace

// A search opens every port listed and writes to it: in a test, where the machine may have serial
// ports of its own (a virtual machine's console is one), only the device map's are listed, and no
// HID or USB device of the machine either.
TEST(SerialEnumeration, ATestListsTheDeviceMapsPortsAndNoneOfTheMachines) {
    EXPECT_TRUE(plat::SystemDevicesHidden()) << "the test main keeps the machine's devices away";
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    ASSERT_TRUE(plat::AddMappedDevice(pty.SlavePath(), "Simulated sensor"));

    // The machine's own port names are read from sysfs and kept in a set, so the loop below can
    // check membership by name.
    const std::vector<std::string> names = testsupport::MachineDeviceNames({"/sys/class/tty"});
    const std::set<std::string> machine(names.begin(), names.end());
    const auto devices = plat::EnumerateSerialDevices();
    EXPECT_NE(ByPath(devices, pty.SlavePath()), nullptr);
    for (const auto& d : devices) {
        EXPECT_TRUE(d.mapped) << d.description;
        // Only the file name is compared, because the machine's list holds bare names; a port at
        // /dev/ttyS0 would be checked as "ttyS0".
        EXPECT_EQ(machine.count(fs::path(d.path).filename().string()), 0u) << d.description;
    }
    // HID and USB enumeration must come back empty too, since the machine's devices are hidden in
    // the test.
    EXPECT_TRUE(plat::HidApi().Enumerate().empty());
    EXPECT_TRUE(plat::UsbApi().Enumerate().empty());
}

TEST(SerialEnumeration, MappedDevicesAppearWithStableComNamesAndTheirPathInTheDescription) {
    PtyPair a, b;
    ASSERT_TRUE(a.Ok() && b.Ok());
    ASSERT_TRUE(plat::AddMappedDevice(a.SlavePath(), "Simulated sensor"));
    ASSERT_TRUE(plat::AddMappedDevice(b.SlavePath(), "Marvex USB sensor interface port"));
    // A mapped path with no device behind it, which enumeration must skip.
    ASSERT_TRUE(plat::AddMappedDevice("/dev/pts/no-such-terminal", "Gone"));

    const auto first = plat::EnumerateSerialDevices();
    const auto* da = ByPath(first, a.SlavePath());
    const auto* db = ByPath(first, b.SlavePath());
    ASSERT_NE(da, nullptr);
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(ByPath(first, "/dev/pts/no-such-terminal"), nullptr) << "a listed path that does not exist";
    EXPECT_TRUE(da->mapped);
    EXPECT_EQ(da->comName, plat::ComNameFor(a.SlavePath()));
    // The description carries the device path in parentheses, while the friendly name carries the
    // COM name in its place.
    EXPECT_EQ(da->description, "Simulated sensor (" + a.SlavePath() + ")");
    EXPECT_EQ(da->friendlyName, "Simulated sensor (" + da->comName + ")");
    EXPECT_NE(da->comName, db->comName);

    // A second enumeration must give each path the same COM name and return the list in ascending
    // COM number.
    const auto second = plat::EnumerateSerialDevices();
    EXPECT_EQ(ByPath(second, a.SlavePath())->comName, da->comName);
    EXPECT_EQ(ByPath(second, b.SlavePath())->comName, db->comName);
    // A strict less-than allows equal numbers; the two ports above are already required to have
    // different names.
    EXPECT_TRUE(std::is_sorted(second.begin(), second.end(), [](const auto& x, const auto& y) {
        return plat::ComNumber(x.comName) < plat::ComNumber(y.comName);
    }));
    for (const auto& d : second) EXPECT_GE(plat::ComNumber(d.comName), 1) << d.path;
}

TEST(SerialEnumeration, TitlesAndComNumbers) {
    struct Case {
        const char* vendor;
        const char* model;
        const char* bus;
        const char* title;
    };
    // The maker's name is matched in any case and gives one fixed title whatever the model. A
    // model that already begins with the vendor is not repeated. A vendor alone gets "serial port"
    // added, a bus alone gives a generic USB title, and nothing at all gives "Communications
    // Port".
    const Case cases[] = {
        {"Marvex GmbH", "Sensor Interface", "usb", "Marvex USB sensor interface port"},
        {"MARVEX", "", "usb", "Marvex USB sensor interface port"},
        {"FTDI", "FT232R USB UART", "usb", "FTDI FT232R USB UART"},
        {"Prolific", "Prolific PL2303", "usb", "Prolific PL2303"},
        {"", "CP2102 Bridge", "usb", "CP2102 Bridge"},
        {"Acme", "", "usb", "Acme serial port"},
        {"", "", "usb", "USB Serial Port"},
        {"", "", "", "Communications Port"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat::SerialDeviceTitle(c.vendor, c.model, c.bus), c.title) << c.vendor;

    // The maker's description is lowered before searching, so the match does not depend on the
    // case it is written in.
    std::string maker = plat::kMakerUsbDescription;
    std::transform(maker.begin(), maker.end(), maker.begin(), ::tolower);
    EXPECT_NE(maker.find("marvex usb"), std::string::npos) << "how the link recognises the maker's interface";

    // The digits after a leading "COM" in any case are read, and whatever follows them is ignored.
    // With no digits or no COM prefix, the result is -1.
    EXPECT_EQ(plat::ComNumber("COM3"), 3);
    EXPECT_EQ(plat::ComNumber("COM12   Simulated sensor (/dev/pts/4)"), 12);
    EXPECT_EQ(plat::ComNumber("com7"), 7);
    EXPECT_EQ(plat::ComNumber("COM"), -1);
    EXPECT_EQ(plat::ComNumber("COMx"), -1);
    EXPECT_EQ(plat::ComNumber("Bulk1"), -1);
}
