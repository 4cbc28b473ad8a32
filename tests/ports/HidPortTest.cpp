// HID ports through a scripted HID library: listing and naming the devices, the report framing of
// the four port classes, counts from the device kept within the report, the receive ring, feature
// reports, and a device that goes away.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "platform/Sync.h"
#include "platform/devices/DeviceEventSource.h"
#include "platform/devices/DeviceWatcher.h"
#include "platform/devices/HidDevice.h"
#include "ports/PortDetailList.h"
#include "ports/PortEnumeration.h"
#include "ports/PortHidCom.h"
#include "ports/PortHidPos.h"
#include "ports/PortHidSurePosFlash.h"
#include "ports/PortHidSurePosSio.h"
#include "ports/PortManGui.h"
#include "tests/platform/devices/ScriptedDeviceEvents.h"
#include "tests/ports/FakeHid.h"
#include "tests/ports/FakeUsb.h"
#include "tests/ports/PortTestSupport.h"
#include "tests/ports/UsbPortTestSupport.h"
#include "tests/support/TestSupport.h"

using porttest::Bytes;
using porttest::Collector;
using porttest::FakeHidApi;
using porttest::FakeUsbApi;
using porttest::Recorder;
using porttest::StandalonePort;
using porttest::WatchedPortMan;
using testsupport::PumpFor;
using testsupport::PumpUntil;

namespace {

// One device node that every port class in these tests opens.
const char* const kCom = "/dev/hidraw-com";

// The enumeration lists a device with this usage as a CPortHidCom port named from product and
// serial.
FakeHidApi::Device& AddCom(FakeHidApi& hid, std::uint16_t inLen = 65, std::uint16_t outLen = 65,
                           bool numbered = false) {
    FakeHidApi::Device& d = hid.Add(kCom, 0xFFA0, 1, inLen, outLen, numbered);
    d.info.product = "Scanner";
    d.info.serial = "S1";
    return d;
}

// Pads head with zeros up to length; a longer head is cut to length.
std::vector<BYTE> Report(std::vector<BYTE> head, std::size_t length) {
    head.resize(length, 0);
    return head;
}

// The device manager's events of a raw HID node.
plat::HotPlugEvent HidrawEvent(const std::string& action, const std::string& node) {
    plat::HotPlugEvent e;
    e.action = action;
    e.subsystem = "hidraw";
    e.deviceNode = node;
    // The name after the last '/': "/dev/hidraw-com" gives "hidraw-com"; a node with no '/' is
    // kept whole, since npos + 1 is 0.
    e.systemName = node.substr(node.rfind('/') + 1);
    return e;
}

}  // namespace

// Devices are added in this order; each is listed under one class or left out.
TEST(HidEnumeration, EachDeviceGoesToTheFirstClassThatTakesItUnderItsName) {
    FakeHidApi hid;
    AddCom(hid);
    // This device carries a second collection besides its own usage; the plain one below, with
    // only its own, is left out.
    auto& pos = hid.Add("/dev/hidraw-pos", 0x8C, 2, 65, 65, false, {{0x8C, 2}, {0xFF66, 1}});
    pos.info.vendorId = 0x0536;
    pos.info.productId = 0x0107;
    pos.info.product = "HID POS Scanner";
    pos.info.serial = "P1";
    pos.info.interfaceNumber = 1;
    hid.Add("/dev/hidraw-pos-plain", 0x8C, 2, 65, 65).info.product = "No vendor collection";
    hid.Add("/dev/hidraw-sio", 0xFF45, 0x6500, 6, 65);
    auto& flash = hid.Add("/dev/hidraw-flash", 0xFF45, 0xA000, 65, 65);
    flash.info.product = "Flash";
    // A serial of "?" is named as a missing serial, with a NoSerNum number.
    flash.info.serial = "?";
    hid.Add("/dev/hidraw-keyboard", 0x01, 0x06, 9, 2).info.product = "Keyboard";
    // The same usage as kCom and listed as HidCom, the first class that takes it.
    auto& both = hid.Add("/dev/hidraw-both", 0xFFA0, 1, 65, 65);
    both.info.vendorId = 0x0536;
    both.info.productId = 0x0149;
    both.info.product = "Both";
    both.info.serial = "B";
    auto& blind = hid.Add("/dev/hidraw-blind", 0xFFA0, 1, 65, 65);
    // With no report summary the device is left out.
    blind.info.reports.reset();

    CPortDetailList list;
    ASSERT_TRUE(AddHidPorts(list));
    struct Case {
        const char* path;
        const char* name;
        DWORD type;
        PortCreator creator;
    };
    // The names join product (or "Device" when there is none), class, the interface number for
    // HidPos, and serial or a NoSerNum number.
    const Case cases[] = {
        {kCom, "Scanner HidCom - S1", 0x420006, &CPortHidCom::Create},
        {"/dev/hidraw-pos", "HID POS Scanner HidPos 01 - P1", 0x410006, &CPortHidPos::Create},
        // Every device without a serial number takes a number, also one that no class takes.
        {"/dev/hidraw-sio", "Device SurePosSio - NoSerNum1", 0x440006, &CPortHidSurePosSio::Create},
        {"/dev/hidraw-flash", "Flash SurePosFlash - NoSerNum2", 0x400006, &CPortHidSurePosFlash::Create},
        {"/dev/hidraw-both", "Both HidCom - B", 0x420006, &CPortHidCom::Create},
    };
    for (const Case& c : cases) {
        const auto r = list.FindRecord(c.path);
        ASSERT_TRUE(r) << c.path;
        EXPECT_EQ(r->m_strName, c.name);
        EXPECT_EQ(r->m_dwType, c.type) << c.path;
        EXPECT_EQ(r->m_pfnCreator, c.creator) << c.path;
        EXPECT_TRUE(r->m_strPortName.empty());
        EXPECT_TRUE(r->m_bPresent);
        ASSERT_TRUE(r->m_pExtra);
        EXPECT_FALSE(r->m_pExtra->m_collections) << "the collections are let go once classified";
        // The displayed name resolves to itself as the canonical name.
        EXPECT_EQ(list.GetCanonicalName(c.name), c.name);
    }
    for (const char* path : {"/dev/hidraw-pos-plain", "/dev/hidraw-keyboard", "/dev/hidraw-blind"})
        EXPECT_FALSE(list.Contains(path)) << path;

    const std::size_t count = list.Snapshot().size();
    // Marking the device absent first shows that listing it again marks it present.
    list.SetPresent(kCom, false);
    ASSERT_TRUE(AddHidPorts(list));
    EXPECT_EQ(list.Snapshot().size(), count) << "devices met again get no second record";
    EXPECT_TRUE(list.FindRecord(kCom)->m_bPresent);
    EXPECT_TRUE(list.Contains("Device SurePosSio - NoSerNum1")) << "numbering starts again with each listing";

    auto& moved = hid.Add("/dev/hidraw-com-again", 0xFFA0, 1, 65, 65);
    moved.info.product = "Scanner";
    moved.info.serial = "S1";
    // The same product and serial now appear only under a new node.
    hid.Unplug(kCom);
    ASSERT_TRUE(AddHidPorts(list));
    EXPECT_EQ(list.GetOpenName("Scanner HidCom - S1"), "/dev/hidraw-com-again")
        << "plugged in again under another device node";
    EXPECT_FALSE(list.Contains(kCom));
}

TEST(HidPort, OutputReportsOfEachClass) {
    struct Case {
        PortCreator create;
        std::vector<BYTE> header;  // of a full report
        std::size_t chunk;
    };
    // Each class splits 130 bytes into two full chunks and a remainder, each in its own 65-byte
    // report: HidCom 61, 61, 8; HidPos 63, 63, 4; SurePosSio 60, 60, 10.
    const Case cases[] = {
        {&CPortHidCom::Create, {0x00, 0x30}, 61},
        {&CPortHidPos::Create, {0xFD}, 63},
        {&CPortHidSurePosSio::Create, {0x00, 0xFF, 0x00, 0x08, 0x00}, 60},
    };
    std::string payload(130, '\0');
    for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(i + 1);
    for (const Case& c : cases) {
        FakeHidApi hid;
        AddCom(hid);
        StandalonePort p(c.create);
        ASSERT_TRUE(p.port->Open(kCom, nullptr, nullptr, 256, nullptr, 0));
        ASSERT_TRUE(p.port->Write(reinterpret_cast<const BYTE*>(payload.data()), 130));
        const auto written = hid.Get(kCom).written;
        // The remainder: 130 - 2 * 61 = 8 for HidCom.
        const std::size_t last = 130 - 2 * c.chunk;
        ASSERT_EQ(written.size(), 3u);
        std::size_t done = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            const std::size_t n = k < 2 ? c.chunk : last;
            const auto& r = written[k];
            ASSERT_EQ(r.size(), 65u) << "every report is OutLen bytes";
            // Offset of the first payload byte: header plus a count byte (3 for HidCom, 2 for
            // HidPos), or 5 for SurePosSio, whose count sits inside its header.
            const std::size_t h = c.header.size() + (c.header.size() == 5 ? 0 : 1);
            if (c.header.size() == 5) {
                // SurePosSio's byte 1 holds the chunk length plus 4: 64 for a 60-byte chunk.
                EXPECT_EQ(r[1], n + 4);
                EXPECT_EQ(std::vector<BYTE>(r.begin() + 2, r.begin() + 5), Bytes({0x00, 0x08, 0x00}));
            } else {
                EXPECT_TRUE(std::equal(c.header.begin(), c.header.end(), r.begin()));
                // For the other two classes the count byte follows the header.
                EXPECT_EQ(r[c.header.size()], n);
            }
            EXPECT_EQ(std::string(r.begin() + static_cast<long>(h), r.begin() + static_cast<long>(h + n)),
                      payload.substr(done, n));
            // Everything after the payload is zero up to the report's end.
            EXPECT_TRUE(
                std::all_of(r.begin() + static_cast<long>(h + n), r.end(), [](BYTE b) { return b == 0; }));
            done += n;
        }
        ASSERT_TRUE(p.port->WriteByte(0x7E));
        // The single byte sits at the first payload offset: 5 for SurePosSio, header size plus 1
        // otherwise.
        EXPECT_EQ(hid.Get(kCom).written.back()[c.header.size() == 5 ? 5 : c.header.size() + 1], 0x7E);
        EXPECT_TRUE(p.port->Write(nullptr, 0)) << "nothing to send sends no report";
        // The three reports of the long write plus one from WriteByte.
        EXPECT_EQ(hid.Get(kCom).written.size(), 4u);
    }

    // SurePosFlash sends the caller's bytes as one report with no framing, and its WriteByte
    // fails.
    FakeHidApi hid;
    AddCom(hid);
    StandalonePort flash(&CPortHidSurePosFlash::Create);
    ASSERT_TRUE(flash.port->Open(kCom, nullptr, nullptr, 256, nullptr, 0));
    const auto raw = Bytes({0x05, 1, 2, 3});
    ASSERT_TRUE(flash.port->Write(raw.data(), 4));
    EXPECT_EQ(hid.Get(kCom).written.back(), raw) << "the caller's report goes out unchanged";
    EXPECT_FALSE(flash.port->WriteByte(1));
}

TEST(HidPort, AWriteThatDoesNotGoOutFailsAndClosingCancelsLaterWrites) {
    FakeHidApi hid;
    AddCom(hid);
    StandalonePort p(&CPortHidCom::Create);
    ASSERT_TRUE(p.port->Open(kCom, nullptr, nullptr, 256, nullptr, 0));
    // The fake fails writes to an unplugged device.
    hid.Unplug(kCom);
    const std::string text(100, 'x');
    EXPECT_FALSE(p.port->Write(reinterpret_cast<const BYTE*>(text.data()), 100))
        << "a report that does not go out fails the whole write";
    EXPECT_FALSE(p.port->WriteByte(1));
}

namespace {

// A write on its own thread, which the test waits for with a bound: a write that never returned
// fails the test instead of hanging it.
struct BackgroundWrite {
    // thread is declared after done, result and took, so those are initialized before the lambda
    // that writes them starts.
    BackgroundWrite(CPort& port, std::string text)
        : thread([this, &port, text = std::move(text)] {
              const auto start = std::chrono::steady_clock::now();
              result =
                  port.Write(reinterpret_cast<const BYTE*>(text.data()), static_cast<DWORD>(text.size()));
              took = std::chrono::steady_clock::now() - start;
              done = true;
          }) {}
    ~BackgroundWrite() { thread.join(); }
    bool Finished() {
        // Pumps for up to 60 s waiting for the write to return.
        return PumpUntil([&] { return done.load(); }, 60000);
    }
    std::atomic<bool> done{false};
    bool result = true;
    std::chrono::steady_clock::duration took{};
    std::thread thread;
};

}  // namespace

TEST(HidPort, AReportTheDeviceDoesNotTakeFailsTheWriteAfterFiveSecondsAndGoesOutBeforeTheNext) {
    FakeHidApi hid;
    // Output reports of 8 bytes: "late" becomes {0x00, 0x30, 4, 'l', 'a', 't', 'e', 0}.
    AddCom(hid, 65, 8);
    StandalonePort p(&CPortHidCom::Create);
    ASSERT_TRUE(p.port->Open(kCom, nullptr, nullptr, 256, nullptr, 0));
    hid.HoldWrites(true);
    {
        BackgroundWrite late(*p.port, "late");
        // The write gives up while its report is still held in the library.
        const bool finished = late.Finished();
        EXPECT_EQ(hid.WritesWaiting(), 1) << "the report is still in the library";
        // Once released, the held report goes out ahead of the next write.
        hid.HoldWrites(false);
        ASSERT_TRUE(finished) << "the write waits 5 s, not for ever";
        EXPECT_FALSE(late.result);
        EXPECT_GE(late.took, std::chrono::milliseconds(4900)) << "the 5 s limit";
    }
    // A write after the timed-out one succeeds once the library takes reports again.
    ASSERT_TRUE(p.port->Write(reinterpret_cast<const BYTE*>("next"), 4));
    const auto written = hid.Get(kCom).written;
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0], Bytes({0x00, 0x30, 4, 'l', 'a', 't', 'e', 0}));
    EXPECT_EQ(written[1], Bytes({0x00, 0x30, 4, 'n', 'e', 'x', 't', 0}));
}

TEST(HidPort, CancellingEndsAWaitingWriteAtOnceAndLaterWritesUntilTheNextOpen) {
    FakeHidApi hid;
    AddCom(hid, 65, 8);
    StandalonePort p(&CPortHidCom::Create);
    ASSERT_TRUE(p.port->Open(kCom, nullptr, nullptr, 256, nullptr, 0));
    hid.HoldWrites(true);
    {
        BackgroundWrite stuck(*p.port, "stuck");
        // CancelIo comes only after the report is inside the library, so it is the wait that is
        // cut short.
        ASSERT_TRUE(PumpUntil([&] { return hid.WritesWaiting() == 1; }));
        p.port->CancelIo();
        const bool finished = PumpUntil([&] { return stuck.done.load(); });
        EXPECT_EQ(hid.WritesWaiting(), 1) << "ended by the cancel, not by the device";
        hid.HoldWrites(false);
        ASSERT_TRUE(finished);
        EXPECT_FALSE(stuck.result);
    }
    // Once released, the cancelled report still reaches the device.
    ASSERT_TRUE(PumpUntil([&] { return hid.Get(kCom).written.size() == 1; })) << "the report went out late";
    // After CancelIo a write fails without reaching the library.
    EXPECT_FALSE(p.port->WriteByte(1));
    EXPECT_EQ(hid.Get(kCom).written.size(), 1u) << "nothing more went out";
    ASSERT_TRUE(p.port->Close(false));
    // Reopening clears the cancelled state.
    ASSERT_TRUE(p.port->Open(kCom, nullptr, nullptr, 256, nullptr, 0));
    EXPECT_TRUE(p.port->WriteByte(1));
}

TEST(HidDevice, ACancelEndsAWaitingWriteWhateverTimeItHadLeft) {
    FakeHidApi hid;
    AddCom(hid, 65, 8);
    // Opened directly, without a port class.
    auto device = plat::CHidDevice::Open(kCom, 32);
    ASSERT_NE(device, nullptr);
    // The second write relies on the event staying set until ResetEvent.
    CEvent cancel(true, false);
    hid.HoldWrites(true);
    std::atomic<bool> done{false};
    bool result = true;
    std::thread writer([&] {
        // A ten-minute limit, so only the cancel can end this wait within the test.
        result = device->WriteReport(Bytes({0, 1}, 8), 600000, cancel);
        done = true;
    });
    ASSERT_TRUE(PumpUntil([&] { return hid.WritesWaiting() == 1; }));
    cancel.SetEvent();
    const bool finished = PumpUntil([&] { return done.load(); });
    hid.HoldWrites(false);
    writer.join();
    ASSERT_TRUE(finished);
    EXPECT_FALSE(result);
    EXPECT_FALSE(device->WriteReport(Bytes({0, 2}, 8), 600000, cancel)) << "fails at once while cancelled";
    cancel.ResetEvent();
    EXPECT_TRUE(device->WriteReport(Bytes({0, 3}, 8), 600000, cancel));
    // Report 2 never reached the library; report 1 went out when the hold was released.
    EXPECT_EQ(hid.Get(kCom).written, (std::vector<std::vector<BYTE>>{Bytes({0, 1}, 8), Bytes({0, 3}, 8)}));
}

TEST(HidPort, InputReportsReachTheWindowWithCountsKeptWithinTheReport) {
    // report has its number in byte 0 and is padded to 65 bytes; the fake drops the number for
    // unnumbered devices. HidPos takes its count from byte 1 and data from byte 5, and
    // SurePosFlash passes on the whole 65-byte report, number byte included.
    struct Case {
        PortCreator create;
        bool numbered;
        std::vector<BYTE> report;
        std::string expected;
    };
    // HidCom takes its count from byte 2 and the data after it: 3 gives "abc" and drops 'd'; a
    // numbered report keeps the same layout; 0x7F is cut to the 62 bytes after the header.
    const Case cases[] = {
        {&CPortHidCom::Create, false, Bytes({0x00, 0x99, 3, 'a', 'b', 'c', 'd'}, 65), "abc"},
        {&CPortHidCom::Create, true, Bytes({0x01, 0x99, 2, 'x', 'y'}, 65), "xy"},
        {&CPortHidCom::Create, false, Bytes({0x00, 0x00, 0x7F, 'a'}, 65),
         std::string("a") + std::string(61, '\0')},
        {&CPortHidCom::Create, false, Bytes({0x00, 0x00, 0xFF, 'a'}, 65), ""},
        {&CPortHidPos::Create, false, Bytes({0x00, 3, 9, 9, 9, 'p', 'o', 's', 'x'}, 65), "pos"},
        {&CPortHidPos::Create, false, Bytes({0x00, 0x80, 9, 9, 9, 'p'}, 65), ""},
        {&CPortHidSurePosFlash::Create, false, Bytes({0x00, 1, 2}, 65),
         std::string("\0\1\2", 3) + std::string(62, '\0')},
    };
    for (const Case& c : cases) {
        FakeHidApi hid;
        AddCom(hid, 65, 65, c.numbered);
        StandalonePort p(c.create);
        Collector got;
        ASSERT_TRUE(p.port->Open(kCom, nullptr, &got, 256, &got, 0));
        hid.Feed(kCom, c.report);
        ASSERT_TRUE(PumpUntil([&] { return !got.Blocks().empty(); }));
        // Received joins every block delivered.
        EXPECT_EQ(got.Received(), c.expected);
    }
}

TEST(HidPort, WithoutACallbackReportsFillTheReceiveRing) {
    FakeHidApi hid;
    AddCom(hid);
    StandalonePort p(&CPortHidCom::Create);
    ASSERT_TRUE(p.port->Open(kCom, nullptr, nullptr, 256, nullptr, 0));
    hid.Feed(kCom, Bytes({0, 0, 3, 'o', 'n', 'e'}, 65));
    hid.Feed(kCom, Bytes({0, 0, 3, 't', 'w', 'o'}, 65));
    std::string got;
    ASSERT_TRUE(PumpUntil([&] {
        BYTE b[16];
        // Drains what the ring holds without waiting; the two reports arrive as "one" then "two".
        const DWORD n = p.port->ReadAvailable(b, sizeof b);
        got.append(reinterpret_cast<char*>(b), n);
        return got.size() >= 6;
    }));
    EXPECT_EQ(got, "onetwo");

    COMMTIMEOUTS t;
    // With ReadIntervalTimeout MAXDWORD, Read returns at once with what is there, here nothing.
    t.ReadIntervalTimeout = MAXDWORD;
    ASSERT_TRUE(p.port->SetTimeouts(&t));
    BYTE b[4];
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(p.port->Read(b, 4), 0u);
    EXPECT_EQ(p.port->ReadChar(), -1);
    // With 50 ms, Read first waits out the interval.
    t.ReadIntervalTimeout = 50;
    ASSERT_TRUE(p.port->SetTimeouts(&t));
    EXPECT_EQ(p.port->Read(b, 4), 0u) << "waits out the interval, then gives what is there";
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(45));

    t.ReadIntervalTimeout = 0;
    // A 20 s total limit with no interval limit.
    t.ReadTotalTimeoutConstant = 20000;
    ASSERT_TRUE(p.port->SetTimeouts(&t));
    std::thread feeder([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        hid.Feed(kCom, Bytes({0, 0, 4, 'w', 'a', 'i', 't'}, 65));
    });
    const auto waitStart = std::chrono::steady_clock::now();
    EXPECT_EQ(p.port->Read(b, 4), 4u) << "the reader wakes once enough has come";
    EXPECT_EQ(std::string(reinterpret_cast<char*>(b), 4), "wait");
    // Far below the 20 s limit.
    EXPECT_LT(std::chrono::steady_clock::now() - waitStart, std::chrono::seconds(10));
    feeder.join();
}

TEST(HidPort, PosDeviceIsSwitchedOnWhileOpenAndOffWhenClosedForGood) {
    FakeHidApi hid;
    AddCom(hid);
    StandalonePort p(&CPortHidPos::Create);
    ASSERT_TRUE(p.port->Open(kCom, nullptr, nullptr, 256, nullptr, 0));
    // Opening sends feature report 0xFE with 1 and then asks for 0xFE back.
    EXPECT_EQ(hid.Get(kCom).featuresSent, std::vector<std::vector<BYTE>>{Bytes({0xFE, 1})});
    EXPECT_EQ(hid.Get(kCom).featuresAsked, std::vector<BYTE>{0xFE}) << "read back after it was taken";
    EXPECT_TRUE(p.port->Open(kCom, nullptr, nullptr, 256, nullptr, 0)) << "already open";
    // The second Open did not open the device again.
    EXPECT_EQ(hid.Get(kCom).openCount, 1);

    const std::size_t sent = hid.Get(kCom).featuresSent.size();
    // Close(true) keeps the device switched on, so no feature report is sent.
    ASSERT_TRUE(p.port->Close(true));
    EXPECT_EQ(hid.Get(kCom).featuresSent.size(), sent) << "kept: left switched on";
    ASSERT_TRUE(p.port->Open(kCom, nullptr, nullptr, 256, nullptr, 0));
    ASSERT_TRUE(p.port->Close(false));
    // Close(false) sends 0xFE with 0 and closes the handle.
    EXPECT_EQ(hid.Get(kCom).featuresSent.back(), Bytes({0xFE, 0}));
    EXPECT_EQ(hid.OpenHandles(), 0);
}

TEST(HidPort, SurePosStatusReportsFetchThePayloadAsAFeatureReport) {
    FakeHidApi hid;
    // Input reports of 6 bytes carry status only; the payload comes as a feature report.
    AddCom(hid, 6, 65);
    StandalonePort p(&CPortHidSurePosSio::Create);
    Collector got;
    ASSERT_TRUE(p.port->Open(kCom, nullptr, &got, 256, nullptr, 0));
    // Pieces of 4 bytes: "hello" arrives as "hell" and "o".
    ASSERT_TRUE(p.port->StartReceive(&got, 4, nullptr, 0)) << "pieces of at most the block size asked for";

    // The answer holds "hello" with a count in front that is larger than the five bytes present.
    hid.SetFeatureAnswer(kCom, 0, Bytes({0x00, 7, 0, 'h', 'e', 'l', 'l', 'o'}));
    // This first status report leads to no feature request; featuresAsked reaches 1 only after the
    // second.
    hid.Feed(kCom, Bytes({0x00, 0x01, 0x00, 0x00, 0x02, 0x00}));
    // Gives the port up to 200 ms to take the first report before the second is fed; the result is
    // not checked.
    PumpUntil([&] { return !hid.Get(kCom).input.empty(); }, 200);
    hid.Feed(kCom, Bytes({0x00, 0x01, 0x00, 0x00, 0x10, 0x00}));
    ASSERT_TRUE(PumpUntil([&] { return got.Received().size() >= 5; }));
    EXPECT_EQ(got.Blocks(), (std::vector<std::string>{"hell", "o"}));
    EXPECT_EQ(hid.Get(kCom).featuresAsked.size(), 1u) << "status without data waiting fetches nothing";

    hid.SetFeatureAnswer(kCom, 0, Bytes({0x00, 255, 0, 'c', 'u', 't'}));
    hid.Feed(kCom, Bytes({0x00, 0x20, 0x00}, 6));
    ASSERT_TRUE(PumpUntil([&] { return got.Received().size() >= 8; }));
    EXPECT_EQ(got.Received(), "hellocut") << "a count past the answer is cut to the answer";
}

TEST(HidPort, ThroughThePortManagerAndAwayWithItsDevice) {
    FakeHidApi hid;
    AddCom(hid);
    Recorder window;
    CPortManGui pm(window.GetSafeHwnd(), kPortEventMessage, kPortDataMessage, true, false);
    pm.SetEventNotification(nullptr, PMEV_ARRIVAL | PMEV_REMOVAL);
    pm.Close(false);
    ASSERT_TRUE(pm.Open("Scanner HidCom - S1"));
    EXPECT_EQ(pm.GetStatusText(), "Scanner HidCom - S1");
    hid.Feed(kCom, Bytes({0, 0, 5, 'h', 'e', 'l', 'l', 'o'}, 65));
    ASSERT_TRUE(PumpUntil([&] { return window.received == "hello"; }));
    ASSERT_TRUE(pm.WriteString("ping"));
    // "ping" goes out as 0x00, 0x30, count 4, the data, then zeros up to 65 bytes.
    EXPECT_EQ(hid.Get(kCom).written.back(), Report(Bytes({0x00, 0x30, 4, 'p', 'i', 'n', 'g'}), 65));

    // Reads now fail with EIO.
    hid.Unplug(kCom);
    ASSERT_TRUE(PumpUntil([&] { return pm.GetPortState() == PMS_SUSPENDED && window.events.size() >= 2; }));
    EXPECT_EQ(window.events[0], std::make_pair(WPARAM{EV_ERR}, LPARAM{EIO}))
        << "the error reaches the window";
    EXPECT_EQ(window.events[1], std::make_pair(WPARAM{PMEV_REMOVAL}, LPARAM{0}));
    EXPECT_EQ(hid.OpenHandles(), 0) << "the port is closed until the device comes back";
    EXPECT_FALSE(pm.WriteString("x"));
}

TEST(HidPort, ThePortIsMarkedAbsentWhenItsDeviceGoesAndReopenedWhenItComesBack) {
    FakeHidApi hid;
    AddCom(hid);
    FakeUsbApi usb;                            // no USB device of the machine is listed
    testsupport::ScriptedDeviceEvents system;  // the device manager
    WatchedPortMan watched;
    Recorder& frame = watched.frame;
    Recorder& window = watched.window;
    CPortManGui& pm = watched.pm;
    ASSERT_TRUE(pm.Open("Scanner HidCom - S1"));

    // The device manager tells of the device's going before the port's reading has noticed.
    system.Feed(HidrawEvent("remove", kCom));
    // The removal comes from the device manager while the fake still lists the device and no read
    // has failed.
    ASSERT_TRUE(PumpUntil([&] { return pm.GetPortState() == PMS_SUSPENDED && !window.events.empty(); }));
    EXPECT_EQ(window.events[0], std::make_pair(WPARAM{PMEV_REMOVAL}, LPARAM{0}));
    EXPECT_FALSE(DetectedPortList().FindRecord(kCom)->m_bPresent) << "marked absent";
    EXPECT_EQ(hid.OpenHandles(), 0);
    // The fake drops the device only after the removal has been handled.
    hid.Unplug(kCom);
    // The frame hears of its port's going as of a port that vanished, and of no HID device as such.
    ASSERT_TRUE(PumpUntil([&] { return !frame.deviceChanges.empty(); }));
    EXPECT_EQ(frame.deviceChanges[0].first, DBT_DEVICEREMOVECOMPLETE);
    EXPECT_EQ(frame.deviceChanges[0].second.deviceType, DBT_DEVTYP_PORT);
    // The frame's message names the port by its device path.
    EXPECT_EQ(frame.deviceChanges[0].second.path, kCom);

    // Replugged before the arrival, so the reopen finds the device listed.
    hid.Replug(kCom);
    system.Feed(HidrawEvent("add", kCom));
    ASSERT_TRUE(PumpUntil([&] { return window.events.size() == 2; }));
    EXPECT_EQ(window.events[1], std::make_pair(WPARAM{PMEV_ARRIVAL}, LPARAM{0}));
    EXPECT_EQ(pm.GetPortState(), PMS_OPEN) << "reopened";
    EXPECT_TRUE(DetectedPortList().FindRecord(kCom)->m_bPresent) << "marked present";
    hid.Feed(kCom, Bytes({0, 0, 4, 'b', 'a', 'c', 'k'}, 65));
    ASSERT_TRUE(PumpUntil([&] { return window.received == "back"; }));
    PumpFor(100);
    EXPECT_EQ(frame.deviceChanges.size(), 1u) << "the frame hears of no HID device as such";
}

TEST(HidPort, ADeviceThatCannotBeOpenedLeavesNothingOpen) {
    FakeHidApi hid;
    AddCom(hid);
    // Open fails for this path until cleared.
    hid.SetFailOpen(kCom, true);
    StandalonePort p(&CPortHidCom::Create);
    EXPECT_FALSE(p.port->Open(kCom, nullptr, nullptr, 256, nullptr, 0));
    // A failed open starts no receiving.
    EXPECT_FALSE(p.port->IsReceiving());
    EXPECT_FALSE(p.port->Write(reinterpret_cast<const BYTE*>("x"), 1));
    EXPECT_EQ(hid.OpenHandles(), 0);
}
