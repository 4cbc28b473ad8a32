// USB bulk ports through a scripted USB library: listing and naming, bytes both ways, a write that
// runs out of time or is cancelled, transfers always back before they are reused or freed, and a
// device that goes away.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/devices/DeviceEventSource.h"
#include "platform/devices/DeviceWatcher.h"
#include "ports/PortBulk.h"
#include "ports/PortDetailList.h"
#include "ports/PortEnumeration.h"
#include "ports/PortManGui.h"
#include "tests/platform/devices/ScriptedDeviceEvents.h"
#include "tests/ports/FakeHid.h"
#include "tests/ports/FakeUsb.h"
#include "tests/ports/PortTestSupport.h"
#include "tests/ports/UsbPortTestSupport.h"
#include "tests/support/TestSupport.h"

using porttest::Collector;
using porttest::FakeHidApi;
using porttest::FakeUsbApi;
using porttest::Recorder;
using porttest::StandalonePort;
using porttest::WatchedPortMan;
using testsupport::PumpFor;
using testsupport::PumpUntil;

namespace {

// The interface path the tests open; InterfaceEvent's system name "1-2:1.0" is its tail after
// "usb:", so the device manager's events name this same interface.
const char* const kPath = "usb:1-2:1.0";

// Builds one listing entry; an empty driver means no kernel driver is named for the interface, and
// such an interface is offered as a port.
plat::UsbBulkDeviceInfo Device(const std::string& path, const std::string& description,
                               const std::string& serial, const std::string& driver = "") {
    plat::UsbBulkDeviceInfo d;
    d.path = path;
    d.description = description;
    d.serial = serial;
    d.driver = driver;
    return d;
}

// The bytes of s without a terminator; a string with a zero byte inside must be built with its
// length given, as the both-ways test does.
std::vector<BYTE> Of(const std::string& s) {
    return std::vector<BYTE>(s.begin(), s.end());
}

// The device manager's events of the USB interface kPath.
plat::HotPlugEvent InterfaceEvent(const std::string& action, const std::string& interfaceClass = "") {
    // interfaceClass stays empty for a removal; the arrival in the absence test passes "ff".
    plat::HotPlugEvent e;
    e.action = action;
    e.subsystem = "usb";
    e.deviceType = "usb_interface";
    e.systemName = "1-2:1.0";
    e.interfaceClass = interfaceClass;
    return e;
}

}  // namespace

// Four interfaces are listed; the one held by "ftdi_sio" is not offered and takes no number, so
// the "usbfs" one becomes Bulk3, not Bulk4.
TEST(BulkEnumeration, InterfacesAreNumberedAndNamedAndThoseOfADriverLeftAlone) {
    FakeUsbApi usb;
    usb.AddDevice(Device(kPath, "Sensor box", "A17"));
    usb.AddDevice(Device("usb:1-3:1.0", "", ""));
    usb.AddDevice(Device("usb:1-4:1.0", "USB serial", "", "ftdi_sio"));
    usb.AddDevice(Device("usb:1-5:1.1", "Held elsewhere", "", "usbfs"));

    CPortDetailList list;
    ASSERT_TRUE(AddBulkPorts(list));
    const auto first = list.FindRecord("Bulk1");
    ASSERT_TRUE(first);
    // Description and serial are joined by two spaces: "Sensor box" and "A17" give "Sensor box
    // A17".
    EXPECT_EQ(first->m_strName, "Sensor box  A17");
    EXPECT_EQ(first->m_strOpenName, kPath);
    EXPECT_EQ(first->m_dwType, 0xAu);
    EXPECT_EQ(first->m_pfnCreator, &CPortBulk::Create);
    // The record is also found by its lower-case number name with a trailing colon.
    const auto second = list.FindRecord("bulk2:");
    ASSERT_TRUE(second);
    // With no description the name is padded after the number and "Unknown Bulk Device" takes its
    // place.
    EXPECT_EQ(second->m_strName, "Bulk2   Unknown Bulk Device");
    EXPECT_FALSE(list.Contains("usb:1-4:1.0")) << "a kernel driver's interface is not offered";
    EXPECT_EQ(list.GetCanonicalName("usb:1-5:1.1"), "Bulk3   Held elsewhere");

    // A second listing of the same devices must add no record.
    const std::size_t count = list.Snapshot().size();
    ASSERT_TRUE(AddBulkPorts(list));
    EXPECT_EQ(list.Snapshot().size(), count);
}

TEST(BulkPort, BytesTravelUnchangedBothWays) {
    FakeUsbApi usb;
    usb.AddDevice(Device(kPath, "Sensor box", "A17"));
    StandalonePort p(&CPortBulk::Create);
    Collector got;
    ASSERT_TRUE(p.port->Open(kPath, nullptr, &got, 256, nullptr, 0));
    // CompleteIn fails when no IN transfer is out, so each completion first waits for the port to
    // have one out.
    ASSERT_TRUE(PumpUntil([&] { return usb.InPending(); }));
    // The literal holds a zero byte, so its length of 3 is given explicitly.
    ASSERT_TRUE(usb.CompleteIn(Of(std::string("\x02\x00\x41", 3))));
    // The port submits a new IN transfer after each completion; the second completion waits for
    // it.
    ASSERT_TRUE(PumpUntil([&] { return usb.InPending(); }));
    ASSERT_TRUE(usb.CompleteIn({}));
    ASSERT_TRUE(PumpUntil([&] { return got.Blocks().size() == 2; }));
    EXPECT_EQ(got.Blocks()[0], std::string("\x02\x00\x41", 3));
    EXPECT_EQ(got.Blocks()[1], "") << "an empty transfer is passed on as such";

    ASSERT_TRUE(p.port->Write(reinterpret_cast<const BYTE*>("abc"), 3));
    ASSERT_TRUE(p.port->WriteByte(0x02));
    // The fake records each OUT transfer when it is submitted, one entry per Write or WriteByte
    // call.
    EXPECT_EQ(usb.Written(), (std::vector<std::vector<BYTE>>{Of("abc"), {0x02}}));
    EXPECT_TRUE(p.port->Open(kPath, nullptr, &got, 256, nullptr, 0)) << "already open";

    // Close must cancel the IN transfer still out, wait for its completion, free every transfer
    // and only then close the handle; the checks below cover each step.
    ASSERT_TRUE(p.port->Close(false));
    EXPECT_EQ(usb.OpenHandles(), 0);
    EXPECT_EQ(usb.LiveTransfers(), 0);
    // The streamed message is evaluated only when the expectation fails, so front() is called only
    // on a non-empty list.
    EXPECT_TRUE(usb.Violations().empty()) << usb.Violations().front();
    EXPECT_GE(usb.Cancels(), 1) << "the read that was out was cancelled, and waited for";
}

TEST(BulkPort, WithoutACallbackTransfersFillTheReceiveRing) {
    FakeUsbApi usb;
    usb.AddDevice(Device(kPath, "Sensor box", "A17"));
    StandalonePort p(&CPortBulk::Create);
    // With no callback, completed IN bytes go into the receive ring, which ReadAvailable drains
    // without waiting.
    ASSERT_TRUE(p.port->Open(kPath, nullptr, nullptr, 256, nullptr, 0));
    ASSERT_TRUE(PumpUntil([&] { return usb.InPending(); }));
    ASSERT_TRUE(usb.CompleteIn(Of("ring")));
    std::string got;
    ASSERT_TRUE(PumpUntil([&] {
        BYTE b[8];
        // ReadAvailable may return only part of the bytes per call, so they are gathered until all
        // four have come.
        got.append(reinterpret_cast<char*>(b), p.port->ReadAvailable(b, sizeof b));
        return got.size() >= 4;
    }));
    EXPECT_EQ(got, "ring");
}

TEST(BulkPort, AWriteThatDoesNotCompleteIsCancelledBeforeTheNextOne) {
    FakeUsbApi usb;
    usb.AddDevice(Device(kPath, "Sensor box", "A17"));
    StandalonePort p(&CPortBulk::Create);
    ASSERT_TRUE(p.port->Open(kPath, nullptr, nullptr, 256, nullptr, 0));
    // From now on OUT transfers stay out until cancelled, so the write can end only through its
    // own time limit.
    usb.HoldWrites(true);

    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(p.port->Write(reinterpret_cast<const BYTE*>("late"), 4));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(4900)) << "the 5 s limit";
    EXPECT_LT(took, std::chrono::seconds(60)) << "no hang: ten times the limit and more";
    // Exactly one cancel so far: the held write's; the IN read that is out has not been cancelled.
    EXPECT_EQ(usb.Cancels(), 1);

    usb.HoldWrites(false);
    // Resubmitting a transfer still out is recorded as a violation, so success with no violation
    // shows the cancelled write's completion came back before the next submission.
    EXPECT_TRUE(p.port->Write(reinterpret_cast<const BYTE*>("next"), 4)) << "the transfer is free for reuse";
    EXPECT_TRUE(usb.Violations().empty()) << usb.Violations().front();
}

TEST(BulkPort, ClosingEndsAWaitingWriteAtOnce) {
    FakeUsbApi usb;
    usb.AddDevice(Device(kPath, "Sensor box", "A17"));
    StandalonePort p(&CPortBulk::Create);
    ASSERT_TRUE(p.port->Open(kPath, nullptr, nullptr, 256, nullptr, 0));
    usb.HoldWrites(true);
    // CancelIo runs on another thread after 100 ms; the write must return well before its 5 s
    // limit.
    std::thread closer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        p.port->CancelIo();
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(p.port->Write(reinterpret_cast<const BYTE*>("stuck"), 5));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(4000));
    closer.join();
    EXPECT_FALSE(p.port->Write(reinterpret_cast<const BYTE*>("x"), 1)) << "cancelled until the next open";
    ASSERT_TRUE(p.port->Close(false));
    EXPECT_EQ(usb.OpenHandles(), 0);
    EXPECT_EQ(usb.LiveTransfers(), 0);
    EXPECT_TRUE(usb.Violations().empty()) << usb.Violations().front();
}

TEST(BulkPort, AnInterfaceThatCannotBeOpenedLeavesNothingOpen) {
    FakeUsbApi usb;
    usb.AddDevice(Device(kPath, "Sensor box", "A17"));
    // Every Open of the fake returns null until this is cleared.
    usb.SetFailOpen(true);
    StandalonePort p(&CPortBulk::Create);
    EXPECT_FALSE(p.port->Open(kPath, nullptr, nullptr, 256, nullptr, 0));
    EXPECT_FALSE(p.port->Open(kPath, nullptr, nullptr, 256, nullptr, 0)) << "a second try leaks nothing";
    EXPECT_FALSE(p.port->IsReceiving());
    EXPECT_FALSE(p.port->Write(reinterpret_cast<const BYTE*>("x"), 1));
    EXPECT_EQ(usb.OpenHandles(), 0);
    usb.SetFailOpen(false);
    // Once the library opens again, the same port object opens normally, so the failed attempts
    // left it reusable.
    EXPECT_TRUE(p.port->Open(kPath, nullptr, nullptr, 256, nullptr, 0));
}

TEST(BulkPort, ThroughThePortManagerAndAwayWithItsDevice) {
    FakeUsbApi usb;
    usb.AddDevice(Device(kPath, "Sensor box", "A17"));
    Recorder window;
    // CPortManGui sends events and received data to the Recorder's window under these two message
    // numbers.
    CPortManGui pm(window.GetSafeHwnd(), kPortEventMessage, kPortDataMessage, true, false);
    // Only arrival and removal are named here, yet the window below also receives EV_ERR ahead of
    // the removal.
    pm.SetEventNotification(nullptr, PMEV_ARRIVAL | PMEV_REMOVAL);
    pm.Close(false);
    // The port manager opens by the listed name, which the enumeration gave as Bulk1.
    ASSERT_TRUE(pm.Open("Bulk1"));
    EXPECT_EQ(pm.GetStatusText(), "Sensor box  A17");
    ASSERT_TRUE(PumpUntil([&] { return usb.InPending(); }));
    ASSERT_TRUE(usb.CompleteIn(Of("answer")));
    ASSERT_TRUE(PumpUntil([&] { return window.received == "answer"; }));
    ASSERT_TRUE(pm.WriteString("request"));
    EXPECT_EQ(usb.Written().back(), Of("request"));

    // Vanish fails only transfers already out, so it must wait for the port's next IN transfer;
    // without one the loss would show only at the next submission.
    ASSERT_TRUE(PumpUntil([&] { return usb.InPending(); }));
    usb.Vanish();
    ASSERT_TRUE(PumpUntil([&] { return pm.GetPortState() == PMS_SUSPENDED && window.events.size() >= 2; }));
    // The failed read reaches the window as EV_ERR with ENODEV before the removal event.
    EXPECT_EQ(window.events[0], std::make_pair(WPARAM{EV_ERR}, LPARAM{ENODEV}));
    EXPECT_EQ(window.events[1], std::make_pair(WPARAM{PMEV_REMOVAL}, LPARAM{0}));
    EXPECT_EQ(usb.OpenHandles(), 0);
    EXPECT_EQ(usb.LiveTransfers(), 0);
    EXPECT_TRUE(usb.Violations().empty()) << usb.Violations().front();
}

TEST(BulkPort, ThePortIsMarkedAbsentWhenItsDeviceGoesAndReopenedWhenItComesBack) {
    FakeUsbApi usb;
    usb.AddDevice(Device(kPath, "Sensor box", "A17"));
    FakeHidApi hid;                            // no HID device of the machine is listed
    testsupport::ScriptedDeviceEvents system;  // the device manager
    WatchedPortMan watched;
    Recorder& frame = watched.frame;
    Recorder& window = watched.window;
    CPortManGui& pm = watched.pm;
    ASSERT_TRUE(pm.Open("Bulk1"));

    // The device manager tells of the interface's going before the port's reading has noticed.
    system.Feed(InterfaceEvent("remove"));
    // The removal comes only from the device manager; the fake USB library still lists the device
    // and nothing has failed.
    ASSERT_TRUE(PumpUntil([&] { return pm.GetPortState() == PMS_SUSPENDED && !window.events.empty(); }));
    // So the first event is the removal, with no EV_ERR before it.
    EXPECT_EQ(window.events[0], std::make_pair(WPARAM{PMEV_REMOVAL}, LPARAM{0}));
    // The watched list is looked up by the interface path.
    EXPECT_FALSE(DetectedPortList().FindRecord(kPath)->m_bPresent) << "marked absent";
    EXPECT_EQ(usb.OpenHandles(), 0);
    ASSERT_TRUE(PumpUntil([&] { return !frame.deviceChanges.empty(); }));
    // The frame is told of the port's going as a port device change named Bulk1.
    EXPECT_EQ(frame.deviceChanges[0].first, DBT_DEVICEREMOVECOMPLETE);
    EXPECT_EQ(frame.deviceChanges[0].second.deviceType, DBT_DEVTYP_PORT);
    EXPECT_EQ(frame.deviceChanges[0].second.name, "Bulk1");

    // An arrival with interface class "ff"; the fake library still lists kPath, so the reopen can
    // succeed.
    system.Feed(InterfaceEvent("add", "ff"));
    ASSERT_TRUE(PumpUntil([&] { return window.events.size() == 2; }));
    EXPECT_EQ(window.events[1], std::make_pair(WPARAM{PMEV_ARRIVAL}, LPARAM{0}));
    EXPECT_EQ(pm.GetPortState(), PMS_OPEN) << "reopened";
    EXPECT_TRUE(DetectedPortList().FindRecord(kPath)->m_bPresent) << "marked present";
    // The reopened port submits a new IN transfer, which must be out before CompleteIn can
    // deliver.
    ASSERT_TRUE(PumpUntil([&] { return usb.InPending(); }));
    ASSERT_TRUE(usb.CompleteIn(Of("back")));
    ASSERT_TRUE(PumpUntil([&] { return window.received == "back"; }));
    // Gives any late device-change message time to arrive before the count is checked.
    PumpFor(100);
    EXPECT_EQ(frame.deviceChanges.size(), 1u) << "the frame hears of no USB interface as such";
    pm.Close(false);
    EXPECT_TRUE(usb.Violations().empty()) << usb.Violations().front();
}
