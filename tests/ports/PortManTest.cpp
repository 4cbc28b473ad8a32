// The port manager on pseudo-terminals, through the real serial code: opening, exclusive use,
// the hand-over of received bytes to the notify window, closing with bytes still queued,
// unplugging, and device-map changes.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/Clock.h"
#include "platform/StringTable.h"
#include "platform/devices/SerialDevice.h"
#include "platform/devices/SerialEnumeration.h"
#include "platform/ui/ComboBox.h"
#include "ports/Comm2.h"
#include "ports/PortCom.h"
#include "ports/PortDetailList.h"
#include "ports/PortEnumeration.h"
#include "ports/PortManGui.h"
#include "tests/ports/PortTestSupport.h"
#include "tests/support/TestSupport.h"

using porttest::MappedPty;
using porttest::Recorder;
using testsupport::PumpFor;
using testsupport::PumpUntil;

namespace {

using Clock = std::chrono::steady_clock;

int g_failTcflushWith = 0;  // errno for the next purges of a device's queues, 0 for the real one

long MsSince(Clock::time_point t) {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

// Blocks the UI thread without serving anything, so what the receive thread reads meanwhile waits
// in the port's queue.
void HoldUiThread(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The device's input as the port's receive thread reads it: opened before the port, on the same
// terminal, and never read here, it tells how much the receive thread has yet to read.
class DeviceInput {
public:
    explicit DeviceInput(const std::string& slavePath)
        : m_fd(::open(slavePath.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)) {}
    ~DeviceInput() {
        if (m_fd >= 0) ::close(m_fd);
    }
    DeviceInput(const DeviceInput&) = delete;
    DeviceInput& operator=(const DeviceInput&) = delete;
    bool Ok() const { return m_fd >= 0; }
    // Holds the UI thread, serving nothing, until the receive thread has read all that was written
    // (and a moment more, for it to queue the last of it); false after a minute.
    bool HoldUntilRead() const {
        for (int i = 0; i < 60'000; ++i) {
            int unread = 0;
            if (::ioctl(m_fd, FIONREAD, &unread) != 0) return false;
            if (unread == 0) {
                HoldUiThread(20);
                return true;
            }
            HoldUiThread(1);
        }
        return false;
    }

private:
    int m_fd;
};

// A port manager set up as the sensor link sets it up, opened on the pseudo-terminal.
struct LinkPort {
    explicit LinkPort(Recorder& window, DWORD baud = 115200)
        : pm(window.GetSafeHwnd(), kPortEventMessage, kPortDataMessage, true, false) {
        pm.SetEventNotification(nullptr, PMEV_ARRIVAL | PMEV_REMOVAL);
        pm.Close(false);
        porttest::SetLinkSettings(pm, baud);
    }
    CPortManGui pm;
};

std::string Pattern(std::size_t n, unsigned seed = 0) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + seed) & 0xFF);
    return s;
}

}  // namespace

// This program stands in for tcflush, so that a test can make a purge fail.
extern "C" int tcflush(int fd, int queue) {
    if (g_failTcflushWith) {
        errno = g_failTcflushWith;
        return -1;
    }
    using Tcflush = int (*)(int, int);
    static const auto real = reinterpret_cast<Tcflush>(::dlsym(RTLD_NEXT, "tcflush"));
    return real(fd, queue);
}

TEST(PortMan, StatusTextFollowsTheManagersLife) {
    MappedPty pty;
    ASSERT_TRUE(pty.Ok());
    Recorder window;
    CPortManGui pm(window.GetSafeHwnd(), kPortEventMessage, kPortDataMessage, true, false);
    EXPECT_EQ(pm.GetStatusText(), "Bad Config");
    EXPECT_TRUE(pm.SetEventNotification(nullptr, PMEV_ARRIVAL | PMEV_REMOVAL));
    EXPECT_FALSE(pm.Close(false)) << "the plain port object of no name closes nothing";
    EXPECT_EQ(pm.GetStatusText(), "OffLine");

    porttest::SetLinkSettings(pm, 230400);
    ASSERT_TRUE(pm.Open(pty.ComName()));
    EXPECT_EQ(pm.GetPortState(), PMS_OPEN);
    EXPECT_EQ(pm.GetStatusText(), pty.ListName());
    const termios t = pty.SlaveSettings();
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B230400)) << "the device side sees the rate";

    EXPECT_TRUE(pm.Close(true));
    EXPECT_EQ(pm.GetPortState(), PMS_SUSPENDED);
    EXPECT_EQ(pm.GetStatusText(), "OffLine");

    EXPECT_FALSE(pm.Open(""));
    EXPECT_FALSE(pm.Open("COM9999"));
    EXPECT_EQ(pm.GetPortState(), PMS_SUSPENDED) << "a failed open keeps the state";
    EXPECT_EQ(pm.GetStatusText(), "OffLine");

    CPortManGui fresh(window.GetSafeHwnd(), kPortEventMessage, kPortDataMessage, true, false);
    EXPECT_FALSE(fresh.Open("COM9999"));
    EXPECT_EQ(fresh.GetStatusText(), "Bad Config");
}

// (How long a failed open and a writer waiting for the lock meanwhile take is a benchmark's figure.)
TEST(PortMan, AFailedOpenReturnsAtOnceAndLeavesThePortLockFree) {
    MappedPty pty;
    ASSERT_TRUE(pty.Ok());
    Recorder window;
    LinkPort port(window);
    // Another program holds the device, so the open fails on a name the port list knows.
    auto blocker = plat::CSerialDevice::Open(pty.SlavePath());
    ASSERT_NE(blocker, nullptr);

    // A writer on another thread takes the lock again and again while the UI thread opens.
    std::atomic<bool> stop{false};
    std::atomic<int> writes{0};
    std::thread writer([&] {
        while (!stop) {
            port.pm.WriteByte(0x02);
            ++writes;
            std::this_thread::yield();
        }
    });
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(port.pm.Open(pty.ComName()));
    // The lock is free after the opens: the writer gets it.
    const int before = writes;
    ASSERT_TRUE(PumpUntil([&] { return writes > before + 1; }, 60000));
    stop = true;
    writer.join();
    EXPECT_EQ(port.pm.GetPortState(), PMS_OFFLINE);

    blocker.reset();
    EXPECT_TRUE(port.pm.Open(pty.ComName())) << "the next open after the device came free";
}

TEST(PortMan, BytesMakeTheRoundTripThroughTheNotifyWindow) {
    MappedPty pty;
    ASSERT_TRUE(pty.Ok());
    Recorder window;
    LinkPort port(window);
    ASSERT_TRUE(port.pm.Open(pty.ComName()));

    const std::string answer("\x02\x06\x00\x01\x00\xFF\x03", 7);
    ASSERT_TRUE(pty.Write(answer));
    ASSERT_TRUE(PumpUntil([&] { return window.received.size() >= answer.size(); }));
    EXPECT_EQ(window.received, answer) << "0x00 bytes are ordinary bytes";

    const std::string request("\x02\x42\x00\x10\x03", 5);
    EXPECT_TRUE(port.pm.WriteString(request));
    EXPECT_TRUE(port.pm.WriteByte(0x02));
    EXPECT_EQ(pty.Read(6), request + '\x02');

    EXPECT_TRUE(port.pm.Open(pty.ComName())) << "already open";
    EXPECT_TRUE(port.pm.Open(pty.SlavePath())) << "by its device node";
    ASSERT_TRUE(pty.Write(std::string("more")));
    ASSERT_TRUE(PumpUntil([&] { return window.received.size() == answer.size() + 4; }));
    EXPECT_TRUE(window.events.empty());
}

namespace {

// Callbacks of the caller's own, called on the receive thread.
class OwnCallbacks {
public:
    bool OnData(const BYTE* bytes, unsigned int count) {
        std::lock_guard lock(m_mutex);
        m_data.append(reinterpret_cast<const char*>(bytes), count);
        return true;
    }
    bool OnEvent(DWORD bits, DWORD) {
        std::lock_guard lock(m_mutex);
        m_events.push_back(bits);
        return true;
    }
    std::string Data() {
        std::lock_guard lock(m_mutex);
        return m_data;
    }
    std::vector<DWORD> Events() {
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    TSpecificPortFunctor2<OwnCallbacks, bool, const BYTE*, unsigned int> data{this, &OwnCallbacks::OnData};
    TSpecificPortFunctor2<OwnCallbacks, bool, DWORD, DWORD> event{this, &OwnCallbacks::OnEvent};

private:
    std::mutex m_mutex;
    std::string m_data;
    std::vector<DWORD> m_events;
};

}  // namespace

TEST(PortMan, CallersCallbacksAndANewEventMaskReachARunningLoop) {
    MappedPty pty;
    ASSERT_TRUE(pty.Ok());
    Recorder window;
    LinkPort port(window);
    OwnCallbacks own;
    ASSERT_TRUE(port.pm.Open(pty.ComName(), &own.data, 16));
    ASSERT_TRUE(pty.Write(Pattern(40)));
    ASSERT_TRUE(PumpUntil([&] { return own.Data().size() == 40; }));
    EXPECT_EQ(own.Data(), Pattern(40));
    EXPECT_TRUE(window.received.empty()) << "the caller's callback replaces the window";

    // Taken over by the running loop; the loop now also reports its device's end.
    ASSERT_TRUE(port.pm.SetEventNotification(&own.event, EV_ERR | PMEV_REMOVAL));
    pty.CloseMaster();
    ASSERT_TRUE(PumpUntil([&] { return own.Events().size() == 2; }));
    EXPECT_EQ(own.Events()[0], EV_ERR);
    EXPECT_EQ(own.Events()[1], PMEV_REMOVAL);
    EXPECT_TRUE(window.events.empty());
}

// Bytes the device has received but the receive thread has not read yet (here it waits in the
// caller's callback with the first byte) are counted; read, they are not.
TEST(PortMan, BytesNotYetReadAreCounted) {
    MappedPty pty;
    ASSERT_TRUE(pty.Ok());
    Recorder window;
    LinkPort port(window);
    std::mutex gate;
    std::atomic<int> calls{0};
    struct Held {
        std::mutex* gate;
        std::atomic<int>* calls;
        bool OnData(const BYTE*, unsigned int) {
            ++*calls;
            std::lock_guard wait(*gate);
            return true;
        }
    } held{&gate, &calls};
    TSpecificPortFunctor2<Held, bool, const BYTE*, unsigned int> data{&held, &Held::OnData};
    EXPECT_EQ(port.pm.GetInQueueCount(), 0u) << "closed";
    ASSERT_TRUE(port.pm.Open(pty.ComName(), &data, 16));
    {
        std::unique_lock hold(gate);
        ASSERT_TRUE(pty.Write(std::string("A")));
        ASSERT_TRUE(PumpUntil([&] { return calls == 1; }));
        ASSERT_TRUE(pty.Write(std::string("BCD")));
        EXPECT_TRUE(PumpUntil([&] { return port.pm.GetInQueueCount() == 3; })) << port.pm.GetInQueueCount();
    }
    EXPECT_TRUE(PumpUntil([&] { return port.pm.GetInQueueCount() == 0 && calls >= 2; }));
    port.pm.Close(false);
}

TEST(PortMan, ASecondOpenerIsRefusedWithThePortInUseText) {
    MappedPty pty;
    ASSERT_TRUE(pty.Ok());
    Recorder window;
    LinkPort first(window);
    LinkPort second(window);
    ASSERT_TRUE(first.pm.Open(pty.ComName()));
    EXPECT_FALSE(second.pm.Open(pty.ComName()));
    EXPECT_EQ(second.pm.GetStatusText(), "OffLine");

    CPortCom direct(nullptr, false);
    DCB dcb;
    EXPECT_FALSE(direct.Open(pty.SlavePath(), &dcb, nullptr, 256, nullptr, 0));
    EXPECT_EQ(plat::LoadStringOrEmpty(direct.GetLastErrorId()),
              "Device could not be opend.\nIs Com Port already in use?");

    first.pm.Close(false);
    EXPECT_TRUE(second.pm.Open(pty.ComName())) << "free again once closed";
}

// An opening that fails after the device opened (the input waiting in it is not dropped, or the
// reception does not start: a port without a receive thread) tells its own reason, not that of an
// earlier opening refused as in use.
TEST(PortMan, AnOpeningThatFailsAfterTheDeviceOpenedTellsItsOwnReason) {
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    struct Case {
        const char* what;
        int purgeErrno;
        UINT text;
    };
    const Case cases[] = {
        {"the purge fails", EIO, IDS_PORT_OPEN_FAILED},
        {"the purge fails on a descriptor no longer valid", EBADF, IDS_PORT_PARAMS_UNSUPPORTED},
        {"the reception does not start", 0, IDS_PORT_OPEN_FAILED},
    };
    DCB dcb;
    dcb.BaudRate = 9600;
    dcb.ByteSize = 8;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CComm2 port(nullptr, false);
        {
            const auto holder = plat::CSerialDevice::Open(pty.SlavePath());
            ASSERT_TRUE(holder);
            EXPECT_FALSE(port.Open(pty.SlavePath(), &dcb, nullptr, 256, nullptr, 0));
            EXPECT_EQ(port.GetLastErrorId(), IDS_PORT_IN_USE);
        }
        g_failTcflushWith = c.purgeErrno;
        EXPECT_FALSE(port.Open(pty.SlavePath(), &dcb, nullptr, 256, nullptr, 0));
        g_failTcflushWith = 0;
        EXPECT_EQ(port.GetLastErrorId(), c.text);
    }
}

TEST(PortMan, ReceptionsReachTheWindowInOrderJoinedAndInBlocksOfAtMostTheBlockSize) {
    MappedPty pty;
    ASSERT_TRUE(pty.Ok());
    Recorder window;
    LinkPort port(window);
    const DeviceInput input(pty.SlavePath());
    ASSERT_TRUE(input.Ok());
    ASSERT_TRUE(port.pm.Open(pty.ComName(), nullptr, 256));

    // The UI thread is away while 601 bytes come in two pieces: the receive thread goes on reading
    // without it, and the window gets them joined, in blocks of at most the block size.
    ASSERT_TRUE(pty.Write(std::string("A")));
    ASSERT_TRUE(input.HoldUntilRead());
    const std::string bulk = Pattern(600);
    ASSERT_TRUE(pty.Write(bulk));
    ASSERT_TRUE(input.HoldUntilRead());
    ASSERT_TRUE(PumpUntil([&] { return window.received.size() >= 601; }));
    EXPECT_EQ(window.received, "A" + bulk);
    ASSERT_EQ(window.blocks.size(), 3u);
    EXPECT_EQ(window.blocks[0].size(), 256u);
    EXPECT_EQ(window.blocks[1].size(), 256u);
    EXPECT_EQ(window.blocks[2].size(), 89u);

    // Small pieces that arrive while the window is busy reach it as one block.
    window.blocks.clear();
    window.received.clear();
    ASSERT_TRUE(pty.Write(std::string("x")));
    ASSERT_TRUE(input.HoldUntilRead());
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(pty.Write(std::string("0123456789")));
        HoldUiThread(5);
    }
    ASSERT_TRUE(input.HoldUntilRead());
    ASSERT_TRUE(PumpUntil([&] { return window.received.size() >= 101; }));
    ASSERT_EQ(window.blocks.size(), 1u);
    EXPECT_EQ(window.blocks[0].size(), 101u);
}

TEST(PortMan, AClosedPortHasHandedOverWhatItReceivedBefore) {
    MappedPty pty;
    ASSERT_TRUE(pty.Ok());
    Recorder window;
    LinkPort port(window);
    const DeviceInput input(pty.SlavePath());
    ASSERT_TRUE(input.Ok());
    ASSERT_TRUE(port.pm.Open(pty.ComName()));

    ASSERT_TRUE(pty.Write(std::string("abc")));
    ASSERT_TRUE(input.HoldUntilRead());  // received and queued, not yet handed over
    const auto start = Clock::now();
    EXPECT_TRUE(port.pm.Close(false));
    EXPECT_LT(MsSince(start), 3000);
    EXPECT_EQ(window.received, "abc") << "handed over by the close";
    EXPECT_EQ(port.pm.GetStatusText(), "OffLine");
    EXPECT_FALSE(port.pm.WriteString("x"));
    pty.Write(std::string("late"));
    PumpFor(150);
    EXPECT_EQ(window.received, "abc");
}

// A sensor's answer that comes after the port was closed waits in the device (a pseudo-terminal or
// a USB device keeps it); the next opening asks anew, and the old answer must not be taken for the
// new one.
TEST(PortMan, BytesThatCameWhileThePortWasClosedAreNotHandedOverByTheNextOpening) {
    MappedPty pty;
    ASSERT_TRUE(pty.Ok());
    Recorder window;
    LinkPort port(window);
    ASSERT_TRUE(port.pm.Open(pty.ComName()));
    ASSERT_TRUE(port.pm.Close(false));
    ASSERT_TRUE(pty.Write(std::string(60, 'x')));
    PumpFor(50);

    ASSERT_TRUE(port.pm.Open(pty.ComName()));
    const std::string answer("\x02\x06\x00\x01\x00\xFF\x03", 7);
    ASSERT_TRUE(pty.Write(answer));
    ASSERT_TRUE(PumpUntil([&] { return window.received.size() >= answer.size(); }));
    PumpFor(100);
    EXPECT_EQ(window.received, answer);
}

TEST(PortMan, OpeningAnotherPortHandsOverTheFirstPortsBytesWhileItCloses) {
    MappedPty a, b;
    ASSERT_TRUE(a.Ok() && b.Ok());
    Recorder window;
    LinkPort port(window);
    std::vector<bool> writes;
    window.onData = [&](const std::string&) { writes.push_back(port.pm.WriteString("ack")); };
    const DeviceInput input(a.SlavePath());
    ASSERT_TRUE(input.Ok());
    ASSERT_TRUE(port.pm.Open(a.ComName()));

    ASSERT_TRUE(a.Write(std::string("abc")));
    ASSERT_TRUE(input.HoldUntilRead());  // received and queued, not yet handed over
    ASSERT_TRUE(port.pm.Open(b.ComName()));
    EXPECT_EQ(window.received, "abc") << "served while the first port closed";
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_FALSE(writes[0]) << "the port was closing";
    EXPECT_EQ(port.pm.GetStatusText(), b.ListName());

    ASSERT_TRUE(b.Write(std::string("x")));
    ASSERT_TRUE(PumpUntil([&] { return writes.size() == 2; }));
    EXPECT_TRUE(writes[1]);
    EXPECT_EQ(b.Read(3), "ack");
}

TEST(PortMan, ACloseEndsAWriteStuckOnAFullDevice) {
    MappedPty pty;
    ASSERT_TRUE(pty.Ok());
    Recorder window;
    LinkPort port(window);
    ASSERT_TRUE(port.pm.Open(pty.ComName()));

    // Nobody reads the device side: the write waits for room until its 5 s deadline.
    const std::string big(1 << 20, 'w');
    bool written = true;
    std::thread writer([&] { written = port.pm.WriteString(big); });
    HoldUiThread(200);
    const auto start = Clock::now();
    EXPECT_TRUE(port.pm.Close(false));
    writer.join();
    EXPECT_LT(MsSince(start), 3000);
    EXPECT_FALSE(written);
}

TEST(PortMan, UnpluggingIsSeenAsRemoval) {
    auto pty = std::make_unique<MappedPty>();
    ASSERT_TRUE(pty->Ok());
    const std::string com = pty->ComName();
    Recorder window;
    window.WatchDevices();
    LinkPort port(window);
    auto input = std::make_unique<DeviceInput>(pty->SlavePath());
    ASSERT_TRUE(input->Ok());
    ASSERT_TRUE(port.pm.Open(com));

    // The last bytes before the device went reach the window before the removal does.
    const std::string last = Pattern(300, 3);
    std::size_t receivedAtRemoval = 0;
    window.onData = [&](const std::string&) { EXPECT_TRUE(window.events.empty()); };
    window.onEvent = [&](WPARAM, LPARAM) { receivedAtRemoval = window.received.size(); };
    ASSERT_TRUE(pty->Write(last));
    ASSERT_TRUE(input->HoldUntilRead());  // read and queued, not yet handed over
    input.reset();
    pty->CloseMaster();
    ASSERT_TRUE(PumpUntil([&] { return !window.events.empty(); }));
    EXPECT_EQ(receivedAtRemoval, last.size());
    EXPECT_EQ(window.received, last);
    EXPECT_EQ(window.events[0], std::make_pair(WPARAM{PMEV_REMOVAL}, LPARAM{0}));
    EXPECT_EQ(port.pm.GetPortState(), PMS_SUSPENDED);
    EXPECT_EQ(port.pm.GetStatusText(), "OffLine");
    ASSERT_TRUE(PumpUntil([&] { return !window.deviceChanges.empty(); }));
    EXPECT_EQ(window.deviceChanges[0].first, DBT_DEVICEREMOVECOMPLETE);
    EXPECT_EQ(window.deviceChanges[0].second.name, com);
    PumpFor(100);
    EXPECT_EQ(window.events.size(), 1u);
}

TEST(PortMan, ADeviceLeavingAndReturningThroughTheDeviceMapSuspendsAndReopensThePort) {
    MappedPty pty;
    MappedPty other;
    ASSERT_TRUE(pty.Ok() && other.Ok());
    Recorder window;
    LinkPort port(window);
    ASSERT_TRUE(port.pm.Open(pty.ComName()));

    ASSERT_TRUE(plat::RemoveMappedDevice(other.SlavePath()));
    ASSERT_TRUE(plat::AddMappedDevice(other.SlavePath(), "Another sensor"));
    PumpFor(300);
    EXPECT_TRUE(window.events.empty()) << "another device's coming and going is not ours";
    EXPECT_EQ(port.pm.GetPortState(), PMS_OPEN);

    ASSERT_TRUE(plat::RemoveMappedDevice(pty.SlavePath()));
    ASSERT_TRUE(PumpUntil([&] { return window.events.size() == 1; }));
    EXPECT_EQ(window.events[0].first, WPARAM{PMEV_REMOVAL});
    EXPECT_EQ(port.pm.GetPortState(), PMS_SUSPENDED);

    ASSERT_TRUE(plat::AddMappedDevice(pty.SlavePath(), "Simulated sensor"));
    ASSERT_TRUE(PumpUntil([&] { return window.events.size() == 2; }));
    EXPECT_EQ(window.events[1].first, WPARAM{PMEV_ARRIVAL});
    EXPECT_EQ(port.pm.GetPortState(), PMS_OPEN);
    ASSERT_TRUE(pty.Write(std::string("back")));
    ASSERT_TRUE(PumpUntil([&] { return window.received == "back"; }));
}

TEST(PortMan, DeviceChangeAnswers) {
    MappedPty pty;
    ASSERT_TRUE(pty.Ok());
    Recorder window;
    LinkPort port(window);
    ASSERT_TRUE(port.pm.Open(pty.ComName()));
    const DeviceChangeRecord own{DBT_DEVTYP_PORT, pty.ComName(), pty.SlavePath()};
    const DeviceChangeRecord byPath{DBT_DEVTYP_DEVICEINTERFACE, "", pty.SlavePath()};
    const DeviceChangeRecord foreign{DBT_DEVTYP_PORT, "COM9998", "/dev/ttyUSB9"};
    const DeviceChangeRecord odd{7, pty.ComName(), pty.SlavePath()};
    auto lp = [](const DeviceChangeRecord& r) { return reinterpret_cast<LPARAM>(&r); };

    EXPECT_EQ(port.pm.OnDeviceChange(DBT_DEVICEREMOVECOMPLETE, 0), 0);
    EXPECT_EQ(port.pm.OnDeviceChange(DBT_DEVICEQUERYREMOVE, lp(own)), 0);
    EXPECT_EQ(port.pm.OnDeviceChange(DBT_DEVICEREMOVECOMPLETE, lp(odd)), 0);
    EXPECT_EQ(port.pm.OnDeviceChange(DBT_DEVICEREMOVECOMPLETE, lp(foreign)), 0);
    EXPECT_EQ(port.pm.OnDeviceChange(DBT_DEVICEARRIVAL, lp(own)), 0) << "open already";
    EXPECT_EQ(port.pm.GetPortState(), PMS_OPEN);
    EXPECT_EQ(port.pm.OnDeviceChange(DBT_DEVICEREMOVEPENDING, lp(byPath)), -1);
    EXPECT_EQ(port.pm.GetPortState(), PMS_SUSPENDED);
    EXPECT_EQ(port.pm.OnDeviceChange(DBT_DEVICEARRIVAL, lp(own)), 1);
    EXPECT_EQ(port.pm.GetPortState(), PMS_OPEN) << "the first attempt succeeds at once";
    port.pm.Close(false);
    EXPECT_EQ(port.pm.OnDeviceChange(DBT_DEVICEREMOVECOMPLETE, lp(own)), -1);
    EXPECT_EQ(port.pm.GetPortState(), PMS_OFFLINE) << "a closed port stays closed";
    EXPECT_EQ(port.pm.OnDeviceChange(DBT_DEVICEARRIVAL, lp(own)), 0);
    ASSERT_TRUE(PumpUntil([&] { return window.events.size() == 2; }));
    EXPECT_EQ(window.events[0].first, WPARAM{PMEV_REMOVAL});
    EXPECT_EQ(window.events[1].first, WPARAM{PMEV_ARRIVAL});
}

TEST(PortMan, AnArrivalRetriesTheDeviceTwentyTimesAndTellsEitherWay) {
    MappedPty pty;
    ASSERT_TRUE(pty.Ok());
    Recorder window;
    LinkPort port(window);
    ASSERT_TRUE(port.pm.Open(pty.ComName()));
    port.pm.Close(true);
    // Another program holds the device, so every attempt fails.
    auto blocker = plat::CSerialDevice::Open(pty.SlavePath());
    ASSERT_NE(blocker, nullptr);

    // The attempts are paced by the window's timer, on a clock the test moves: the first is made at
    // once, each next one a quarter of a second later, and none holds up the UI thread.
    plat::CManualClockScope clock;
    const DeviceChangeRecord own{DBT_DEVTYP_PORT, pty.ComName(), pty.SlavePath()};
    EXPECT_EQ(port.pm.OnDeviceChange(DBT_DEVICEARRIVAL, reinterpret_cast<LPARAM>(&own)), 1);
    for (int attempt = 2; attempt < 20; ++attempt) clock.Advance(250);
    PumpFor(50);
    EXPECT_TRUE(window.events.empty()) << "told after the twentieth attempt, not before";
    clock.Advance(249);
    PumpFor(50);
    EXPECT_TRUE(window.events.empty()) << "told after the twentieth attempt, not before";
    clock.Advance(1);
    ASSERT_TRUE(PumpUntil([&] { return window.events.size() == 1; }, 60000));
    EXPECT_EQ(window.events[0].first, WPARAM{PMEV_ARRIVAL});
    EXPECT_EQ(port.pm.GetPortState(), PMS_SUSPENDED);
    clock.Advance(1000);
    PumpFor(50);
    EXPECT_EQ(window.events.size(), 1u) << "no attempt after the twentieth";

    // The device comes free during the attempts of the next arrival: the next attempt takes it.
    EXPECT_EQ(port.pm.OnDeviceChange(DBT_DEVICEARRIVAL, reinterpret_cast<LPARAM>(&own)), 1);
    clock.Advance(500);
    blocker.reset();
    clock.Advance(250);
    ASSERT_TRUE(PumpUntil([&] { return window.events.size() == 2; }, 60000));
    EXPECT_EQ(window.events[1].first, WPARAM{PMEV_ARRIVAL});
    EXPECT_EQ(port.pm.GetPortState(), PMS_OPEN);
}

TEST(PortMan, ComNamesAreStableAcrossEnumerations) {
    MappedPty a("Simulated sensor A");
    MappedPty b("Simulated sensor B");
    ASSERT_TRUE(a.Ok() && b.Ok());
    EnumerateAllPorts();
    const auto first = DetectedPortList().FindRecord(a.SlavePath());
    ASSERT_TRUE(first.has_value());
    EnumerateAllPorts();
    const auto records = DetectedPortList().Snapshot();
    const auto count = std::count_if(records.begin(), records.end(),
                                     [&](const auto& r) { return r.m_strOpenName == a.SlavePath(); });
    EXPECT_EQ(count, 1);
    EXPECT_EQ(DetectedPortList().GetCanonicalName(a.SlavePath()), a.ListName());
    EXPECT_EQ(first->m_strPortName, a.ComName());
    EXPECT_EQ(DetectedPortList().GetOpenName(b.ComName()), b.SlavePath());
    EXPECT_EQ(first->m_dwType, kMappedPortType);
}

TEST(PortManGui, FillsTheComboWithPresentPortsAndSelectsTheNamedOne) {
    MappedPty a("Simulated sensor A");
    MappedPty b("Simulated sensor B");
    ASSERT_TRUE(a.Ok() && b.Ok());
    CComboBox combo;
    combo.AddString("left over");
    CPortManGui::FillPortCombo(&combo, b.ComName(), true);
    const int ia = combo.FindStringExact(-1, a.ListName());
    const int ib = combo.FindStringExact(-1, b.ListName());
    ASSERT_NE(ia, CB_ERR);
    ASSERT_NE(ib, CB_ERR);
    EXPECT_EQ(combo.FindStringExact(-1, "left over"), CB_ERR);
    EXPECT_EQ(ia < ib, plat::ComNumber(a.ComName()) < plat::ComNumber(b.ComName())) << "COM order";
    EXPECT_EQ(combo.GetCurSel(), ib);

    CPortManGui::FillPortCombo(&combo, "COM9999", true);
    EXPECT_EQ(combo.GetCurSel(), CB_ERR);

    ASSERT_TRUE(plat::RemoveMappedDevice(a.SlavePath()));
    CPortManGui::FillPortCombo(&combo, a.ComName(), true);
    EXPECT_EQ(combo.FindStringExact(-1, a.ListName()), CB_ERR) << "a port that left is not offered";
}
