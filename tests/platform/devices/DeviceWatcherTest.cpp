#include <gtest/gtest.h>
#include <linux/netlink.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/DeviceMap.h"
#include "platform/MsgWnd.h"
#include "platform/devices/DeviceWatcher.h"
#include "tests/platform/devices/PtyPair.h"
#include "tests/support/TestSupport.h"

namespace {

struct Seen {
    WPARAM event;
    DeviceChangeRecord record;
};

class Listener : public CMsgWnd {
public:
    explicit Listener(DWORD classes = DEVCLASS_PORT) : m_classes(classes) {
        plat::CDeviceWatcher::Subscribe(GetSafeHwnd(), classes);
    }
    ~Listener() override {
        plat::CDeviceWatcher::Unsubscribe(GetSafeHwnd(), m_classes);
        ReleaseHandle();
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message != WM_DEVICECHANGE) return 0;
        if (wParam == DBT_DEVNODES_CHANGED) {
            ++nodesChanged;
            return 0;
        }
        seen.push_back({wParam, *reinterpret_cast<const DeviceChangeRecord*>(lParam)});
        return 1;
    }
    std::vector<Seen> seen;
    int nodesChanged = 0;

private:
    const DWORD m_classes;
};

// The sockets of this process that hear the system's news of devices coming and going (netlink's
// device events), told by the system's table of netlink sockets.
int DeviceEventSockets() {
    std::set<std::string> inodes;
    std::ifstream table("/proc/self/net/netlink");
    std::string line;
    std::getline(table, line);  // the heading
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string socket, pid, groups, rmem, wmem, dump, locks, drops, inode;
        int protocol = -1;
        if (fields >> socket >> protocol >> pid >> groups >> rmem >> wmem >> dump >> locks >> drops >>
                inode &&
            protocol == NETLINK_KOBJECT_UEVENT)
            inodes.insert(inode);
    }
    int count = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it("/proc/self/fd", ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code linkError;
        const std::string target = std::filesystem::read_symlink(it->path(), linkError).string();
        if (!linkError && target.starts_with("socket:[") && inodes.count(target.substr(8, target.size() - 9)))
            ++count;
    }
    return count;
}

plat::HotPlugEvent Event(const char* action, const char* subsystem, const char* deviceType, const char* node,
                         const char* systemName, const char* interfaceClass = "") {
    return {action, subsystem, deviceType, node, systemName, interfaceClass};
}

}  // namespace

// A test hears nothing of the machine's own devices: the watch does not listen to the system's news
// of them (a port plugged in would be searched), only to the device map.
TEST(DeviceWatcher, ATestDoesNotListenToTheMachinesDevices) {
    Listener listener(DEVCLASS_PORT | DEVCLASS_HID | DEVCLASS_USB_BULK);
    EXPECT_EQ(DeviceEventSockets(), 0);
}

TEST(DeviceWatcher, DeviceMapEntriesAddedAndRemovedArriveAndLeave) {
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    Listener a, b;
    const std::string name = plat::ComNameFor(pty.SlavePath());

    ASSERT_TRUE(plat::AddMappedDevice(pty.SlavePath(), "Simulated sensor"));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return a.seen.size() == 1 && b.seen.size() == 1; }));
    EXPECT_EQ(a.seen[0].event, DBT_DEVICEARRIVAL);
    EXPECT_EQ(a.seen[0].record.deviceType, DBT_DEVTYP_PORT);
    EXPECT_EQ(a.seen[0].record.name, name);
    EXPECT_EQ(a.seen[0].record.path, pty.SlavePath());
    EXPECT_TRUE(testsupport::PumpUntil([&] { return a.nodesChanged == 1; }));

    ASSERT_TRUE(plat::AddMappedDevice(pty.SlavePath(), "New description"));
    testsupport::PumpFor(200);
    EXPECT_EQ(a.seen.size(), 1u) << "a new description is no arrival";

    ASSERT_TRUE(plat::RemoveMappedDevice(pty.SlavePath()));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return a.seen.size() == 2 && b.seen.size() == 2; }));
    EXPECT_EQ(a.seen[1].event, DBT_DEVICEREMOVECOMPLETE);
    EXPECT_EQ(b.seen[1].record.name, name);
}

TEST(DeviceWatcher, AVanishedDeviceIsOneRemovalEvenWhenReportedTwice) {
    Listener listener;
    plat::CDeviceWatcher::ReportVanished("/dev/pts/4242", "COM42");
    plat::CDeviceWatcher::ReportVanished("/dev/pts/4242", "COM42");
    ASSERT_TRUE(testsupport::PumpUntil([&] { return listener.seen.size() == 1; }));
    testsupport::PumpFor(100);
    ASSERT_EQ(listener.seen.size(), 1u);
    EXPECT_EQ(listener.seen[0].event, DBT_DEVICEREMOVECOMPLETE);
    EXPECT_EQ(listener.seen[0].record.name, "COM42");
    EXPECT_EQ(listener.seen[0].record.path, "/dev/pts/4242");
}

TEST(DeviceWatcher, SubscriptionsAreCounted) {
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    Listener listener;
    { Listener leaves; }
    plat::CDeviceWatcher::Subscribe(listener.GetSafeHwnd());  // a second subscriber of the same target
    ASSERT_TRUE(plat::AddMappedDevice(pty.SlavePath(), "Simulated sensor"));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return listener.seen.size() == 1; }));
    testsupport::PumpFor(100);
    EXPECT_EQ(listener.seen.size(), 1u) << "each change once";
    plat::CDeviceWatcher::Unsubscribe(listener.GetSafeHwnd());
    ASSERT_TRUE(plat::RemoveMappedDevice(pty.SlavePath()));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return listener.seen.size() == 2; })) << "still subscribed once";
}

TEST(DeviceWatcher, HidDevicesAndUsbInterfacesReachThoseWhoListenForThem) {
    struct Case {
        plat::HotPlugEvent event;
        DWORD deviceClass;  // 0: no change
        WPARAM change;
        const char* path;
    };
    const Case cases[] = {
        {Event("add", "hidraw", "", "/dev/hidraw-test7", "hidraw-test7"), DEVCLASS_HID, DBT_DEVICEARRIVAL,
         "/dev/hidraw-test7"},
        {Event("remove", "hidraw", "", "/dev/hidraw-test7", "hidraw-test7"), DEVCLASS_HID,
         DBT_DEVICEREMOVECOMPLETE, "/dev/hidraw-test7"},
        {Event("add", "usb", "usb_interface", "", "7-2.4:1.0", "ff"), DEVCLASS_USB_BULK, DBT_DEVICEARRIVAL,
         "usb:7-2.4:1.0"},
        {Event("remove", "usb", "usb_interface", "", "7-2.4:1.0"), DEVCLASS_USB_BULK,
         DBT_DEVICEREMOVECOMPLETE, "usb:7-2.4:1.0"},
        // A keyboard's interface can be no bulk port.
        {Event("add", "usb", "usb_interface", "", "7-3:1.0", "03"), 0, 0, ""},
        {Event("add", "usb", "usb_device", "/dev/bus/usb/007/009", "7-3", "ff"), 0, 0, ""},
        {Event("change", "hidraw", "", "/dev/hidraw-test7", "hidraw-test7"), 0, 0, ""},
        {Event("bind", "usb", "usb_interface", "", "7-2.4:1.0", "ff"), 0, 0, ""},
        {Event("add", "hidraw", "", "", "hidraw-test8"), 0, 0, ""},
        {Event("add", "input", "", "/dev/input/event-test", "event-test"), 0, 0, ""},
    };
    int marker = 4300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event.action + " " + c.event.subsystem + " " + c.event.systemName);
        const std::string markerName = "COM" + std::to_string(++marker);
        Listener ports(DEVCLASS_PORT);
        Listener hid(DEVCLASS_HID);
        Listener bulk(DEVCLASS_USB_BULK);
        Listener all(DEVCLASS_PORT | DEVCLASS_HID | DEVCLASS_USB_BULK);
        plat::CDeviceWatcher::OnHotPlugEvent(c.event);
        // A port's removal after it marks the end of what the event brought.
        plat::CDeviceWatcher::ReportVanished("/dev/pts/" + std::to_string(marker), markerName);
        ASSERT_TRUE(testsupport::PumpUntil([&] { return ports.seen.size() == 1; }));
        EXPECT_EQ(ports.seen[0].record.name, markerName);
        const std::size_t expected = c.deviceClass ? 1 : 0;
        ASSERT_EQ(all.seen.size(), expected + 1);
        EXPECT_EQ(hid.seen.size(), c.deviceClass == DEVCLASS_HID ? 1u : 0u);
        EXPECT_EQ(bulk.seen.size(), c.deviceClass == DEVCLASS_USB_BULK ? 1u : 0u);
        EXPECT_EQ(ports.nodesChanged, 1) << "told of no node change of a class it does not hear of";
        if (!c.deviceClass) continue;
        EXPECT_EQ(all.seen[0].event, c.change);
        EXPECT_EQ(all.seen[0].record.deviceType, DBT_DEVTYP_DEVICEINTERFACE);
        EXPECT_EQ(all.seen[0].record.path, c.path);
        EXPECT_EQ(all.nodesChanged, 2);
    }
}

TEST(DeviceWatcher, ARemovalOfADeviceInterfaceAndOfThePortOnItAreToldApart) {
    Listener ports(DEVCLASS_PORT);
    Listener all(DEVCLASS_PORT | DEVCLASS_HID);
    const auto removal = Event("remove", "hidraw", "", "/dev/hidraw-test9", "hidraw-test9");
    plat::CDeviceWatcher::OnHotPlugEvent(removal);
    plat::CDeviceWatcher::OnHotPlugEvent(removal);
    plat::CDeviceWatcher::ReportVanished("/dev/hidraw-test9", "");
    plat::CDeviceWatcher::ReportVanished("/dev/hidraw-test9", "");
    ASSERT_TRUE(testsupport::PumpUntil([&] { return all.seen.size() == 2 && ports.seen.size() == 1; }));
    testsupport::PumpFor(100);
    ASSERT_EQ(all.seen.size(), 2u) << "each once";
    EXPECT_EQ(all.seen[0].record.deviceType, DBT_DEVTYP_DEVICEINTERFACE);
    EXPECT_EQ(all.seen[1].record.deviceType, DBT_DEVTYP_PORT);
    ASSERT_EQ(ports.seen.size(), 1u) << "the port's removal reaches those who hear of ports only";
    EXPECT_EQ(ports.seen[0].record.path, "/dev/hidraw-test9");
}
