#include <gtest/gtest.h>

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
    Listener() { plat::CDeviceWatcher::Subscribe(GetSafeHwnd()); }
    ~Listener() override {
        plat::CDeviceWatcher::Unsubscribe(GetSafeHwnd());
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
};

}  // namespace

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
