#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/netlink.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/DeviceMap.h"
#include "platform/MsgWnd.h"
#include "platform/devices/DeviceWatcher.h"
#include "tests/platform/LongDeviceMap.h"
#include "tests/platform/devices/PtyPair.h"
#include "tests/platform/devices/ScriptedDeviceEvents.h"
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
    DWORD Classes() const { return m_classes; }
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

using testsupport::DeviceEvent;

constexpr DWORD kAllClasses = DEVCLASS_PORT | DEVCLASS_HID | DEVCLASS_USB_BULK;

// A serial adapter that arrives, after the events before it: its port's arrival tells that those
// have been handled and their changes delivered.
struct Marker {
    explicit Marker(int n) : node("/dev/ttyUSB-mark" + std::to_string(n)), key("mark" + std::to_string(n)) {}
    plat::HotPlugEvent Event() const {
        return DeviceEvent("add", "tty", "", node.c_str(), "", "", key.c_str());
    }
    bool Is(const Seen& seen) const { return seen.record.path == node; }
    std::string node;
    std::string key;
};

}  // namespace

// A test hears nothing of the machine's own devices: the watch does not listen to the system's news
// of them (a port plugged in would be searched), only to the device map.
TEST(DeviceWatcher, ATestDoesNotListenToTheMachinesDevices) {
    Listener listener(kAllClasses);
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

// The system's events reach those who listen for their class, in the watcher's terms: a serial
// adapter as its port, a raw HID node by its path, a USB interface by the path the USB library opens
// it by. The events go the way the device manager's own go.
TEST(DeviceWatcher, SystemEventsReachThoseWhoListenForTheirClass) {
    struct Case {
        plat::HotPlugEvent event;
        DWORD deviceClass;  // 0: no change
        WPARAM change;
        const char* name;
        const char* path;
    };
    const char* const adapterKey = "usb-Test_Adapter_T1-if00";
    // Other actions on a device that is there change nothing: they come between its arrival and its
    // removal, where a removal in their place would not be dropped as a repeat.
    const Case cases[] = {
        {DeviceEvent("add", "tty", "", "/dev/ttyUSB-test1", "ttyUSB-test1", "", adapterKey), DEVCLASS_PORT,
         DBT_DEVICEARRIVAL, "COM7", "/dev/ttyUSB-test1"},
        {DeviceEvent("change", "tty", "", "/dev/ttyUSB-test1", "ttyUSB-test1"), 0, 0, "", ""},
        {DeviceEvent("remove", "tty", "", "/dev/ttyUSB-test1", "ttyUSB-test1"), DEVCLASS_PORT,
         DBT_DEVICEREMOVECOMPLETE, "COM7", "/dev/ttyUSB-test1"},
        // A terminal no driver serves (a console) is no port; one never seen is not told gone.
        {DeviceEvent("add", "tty", "", "/dev/tty-test63", "tty-test63"), 0, 0, "", ""},
        {DeviceEvent("remove", "tty", "", "/dev/ttyUSB-test2", "ttyUSB-test2"), 0, 0, "", ""},
        {DeviceEvent("add", "hidraw", "", "/dev/hidraw-test7", "hidraw-test7"), DEVCLASS_HID,
         DBT_DEVICEARRIVAL, "", "/dev/hidraw-test7"},
        {DeviceEvent("change", "hidraw", "", "/dev/hidraw-test7", "hidraw-test7"), 0, 0, "", ""},
        {DeviceEvent("remove", "hidraw", "", "/dev/hidraw-test7", "hidraw-test7"), DEVCLASS_HID,
         DBT_DEVICEREMOVECOMPLETE, "", "/dev/hidraw-test7"},
        {DeviceEvent("add", "usb", "usb_interface", "", "7-2.4:1.0", "ff"), DEVCLASS_USB_BULK,
         DBT_DEVICEARRIVAL, "", "usb:7-2.4:1.0"},
        {DeviceEvent("bind", "usb", "usb_interface", "", "7-2.4:1.0", "ff"), 0, 0, "", ""},
        {DeviceEvent("remove", "usb", "usb_interface", "", "7-2.4:1.0"), DEVCLASS_USB_BULK,
         DBT_DEVICEREMOVECOMPLETE, "", "usb:7-2.4:1.0"},
        // A keyboard's interface can be no bulk port.
        {DeviceEvent("add", "usb", "usb_interface", "", "7-3:1.0", "03"), 0, 0, "", ""},
        {DeviceEvent("add", "usb", "usb_device", "/dev/bus/usb/007/009", "7-3", "ff"), 0, 0, "", ""},
        {DeviceEvent("add", "hidraw", "", "", "hidraw-test8"), 0, 0, "", ""},
        {DeviceEvent("add", "input", "", "/dev/input/event-test", "event-test"), 0, 0, "", ""},
    };
    ASSERT_EQ(plat::AssignComName(adapterKey, 7), "COM7");
    testsupport::ScriptedDeviceEvents system;
    Listener ports(DEVCLASS_PORT);
    Listener hid(DEVCLASS_HID);
    Listener bulk(DEVCLASS_USB_BULK);
    Listener all(kAllClasses);
    Listener* const listeners[] = {&ports, &hid, &bulk, &all};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event.action + " " + c.event.subsystem + " " + c.event.systemName);
        std::size_t seenBefore[4], nodesBefore[4];
        for (int i = 0; i < 4; ++i) {
            seenBefore[i] = listeners[i]->seen.size();
            nodesBefore[i] = static_cast<std::size_t>(listeners[i]->nodesChanged);
        }
        const Marker marker(++n);
        system.Feed(c.event);
        system.Feed(marker.Event());
        ASSERT_TRUE(testsupport::PumpUntil([&] { return !all.seen.empty() && marker.Is(all.seen.back()); }));
        for (int i = 0; i < 4; ++i) {
            const Listener& l = *listeners[i];
            std::vector<Seen> changes(l.seen.begin() + static_cast<std::ptrdiff_t>(seenBefore[i]),
                                      l.seen.end());
            EXPECT_EQ(static_cast<std::size_t>(l.nodesChanged) - nodesBefore[i], changes.size())
                << "listener " << i << ": a node change after each change, none of another class";
            if (!changes.empty() && marker.Is(changes.back())) changes.pop_back();
            if (!(c.deviceClass & l.Classes())) {
                EXPECT_TRUE(changes.empty()) << "listener " << i;
                continue;
            }
            ASSERT_EQ(changes.size(), 1u) << "listener " << i;
            EXPECT_EQ(changes[0].event, c.change);
            EXPECT_EQ(changes[0].record.deviceType,
                      c.deviceClass == DEVCLASS_PORT ? DBT_DEVTYP_PORT : DBT_DEVTYP_DEVICEINTERFACE);
            EXPECT_EQ(changes[0].record.name, c.name);
            EXPECT_EQ(changes[0].record.path, c.path);
        }
    }
}

// The system telling of a device that came ends a long map's judgement of which of its devices are
// there: a device it lists (an adapter the user named in it) is seen at once, not only once the
// judgement has grown old.
TEST(DeviceWatcher, ADeviceTheSystemTellsOfIsSeenAtOnceInALongMap) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::filesystem::path port = testsupport::TestHome() / "port";
    testsupport::WriteLongMap(port);
    testsupport::ScriptedDeviceEvents system;
    Listener listener;
    EXPECT_FALSE(testsupport::MappedPresent(port));
    std::filesystem::create_symlink(::ptsname(master), port);
    system.Feed(DeviceEvent("add", "tty", "", port.c_str(), "port", "", "usb-Test_Adapter_T2-if00"));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return listener.seen.size() == 1; }));
    EXPECT_EQ(listener.seen[0].record.path, port.string());
    EXPECT_TRUE(testsupport::MappedPresent(port)) << "the device change ends the judgement";
    ::close(master);
}

TEST(DeviceWatcher, ARemovalOfADeviceInterfaceAndOfThePortOnItAreToldApart) {
    testsupport::ScriptedDeviceEvents system;
    Listener ports(DEVCLASS_PORT);
    Listener all(DEVCLASS_PORT | DEVCLASS_HID);
    const auto removal = DeviceEvent("remove", "hidraw", "", "/dev/hidraw-test9", "hidraw-test9");
    system.Feed(removal);
    system.Feed(removal);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return all.seen.size() == 1; }));
    plat::CDeviceWatcher::ReportVanished("/dev/hidraw-test9", "");
    plat::CDeviceWatcher::ReportVanished("/dev/hidraw-test9", "");
    const Marker marker(1);
    system.Feed(marker.Event());
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !all.seen.empty() && marker.Is(all.seen.back()); }));
    all.seen.pop_back();
    ports.seen.pop_back();
    ASSERT_EQ(all.seen.size(), 2u) << "each once";
    EXPECT_EQ(all.seen[0].record.deviceType, DBT_DEVTYP_DEVICEINTERFACE);
    EXPECT_EQ(all.seen[1].record.deviceType, DBT_DEVTYP_PORT);
    ASSERT_EQ(ports.seen.size(), 1u) << "the port's removal reaches those who hear of ports only";
    EXPECT_EQ(ports.seen[0].record.path, "/dev/hidraw-test9");
}
