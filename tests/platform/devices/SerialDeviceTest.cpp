/*
 * Tests CSerialDevice against the pseudo-terminal of PtyPair: the test holds the master side and
 * plays the device, while CSerialDevice opens the slave path. The tests cover exclusive opening
 * and the reason given when opening fails, and the termios settings a DCB turns into. They also
 * cover modem-line and break calls, and writing, reading and waiting with deadlines, interruption
 * and cancellation. The last test covers how a device that vanished is seen. Each test makes its
 * own pair, and a device is closed by resetting the pointer Open returned.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "platform/devices/SerialDevice.h"
#include "tests/platform/devices/PtyPair.h"
#include "tests/support/TestSupport.h"

using plat::CSerialDevice;
using plat::SerialOpenError;

namespace {

// 8 data bits, no parity, one stop bit, and DTR and RTS enabled, at the given rate. Tests change
// parity, stop bits, flow control or byte size on top of this.
DCB Dcb8N1(DWORD rate) {
    DCB dcb;
    dcb.BaudRate = rate;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    return dcb;
}

// Whole milliseconds since `since`, truncated toward zero.
long ElapsedMs(std::chrono::steady_clock::time_point since) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since)
            .count());
}

}  // namespace

TEST(SerialDevice, OpensExclusivelyAndNamesWhyItCannot) {
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    auto first = CSerialDevice::Open(pty.SlavePath());
    ASSERT_NE(first, nullptr);

    SerialOpenError why = SerialOpenError::None;
    int err = 0;
    // While the first handle is open, a second open of the same slave fails with InUse.
    EXPECT_EQ(CSerialDevice::Open(pty.SlavePath(), &why, &err), nullptr);
    EXPECT_EQ(why, SerialOpenError::InUse);

    // A missing path is NotFound, while a regular file that is no terminal is Other; the reason
    // and errno outputs are optional.
    EXPECT_EQ(CSerialDevice::Open("/dev/no-such-port", &why), nullptr);
    EXPECT_EQ(why, SerialOpenError::NotFound);
    const std::string file = (testsupport::TestHome() / "not-a-terminal").string();
    std::ofstream(file) << "text\n";
    EXPECT_EQ(CSerialDevice::Open(file, &why), nullptr);
    EXPECT_EQ(why, SerialOpenError::Other);

    first.reset();
    EXPECT_NE(CSerialDevice::Open(pty.SlavePath()), nullptr) << "closing gives the device up";
}

// A test opens no device of the machine as a port: a character device that is no pseudo-terminal is
// not there for it, and is not opened (opening a serial port alone raises its modem lines). The node
// made here stands for a port of the machine; it is the null device's, which takes no harm should a
// fault open it after all, and lives in the test's own folder.
TEST(SerialDevice, ATestOpensNoDeviceButAPseudoTerminal) {
    const std::string node = (testsupport::TestHome() / "ttyS-stand-in").string();
    // Making a device node may be denied without privilege, so the test is skipped rather than
    // failed.
    if (::mknod(node.c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0)
        GTEST_SKIP() << "a device node cannot be made here: " << std::strerror(errno);
    SerialOpenError why = SerialOpenError::None;
    int err = 0;
    EXPECT_EQ(CSerialDevice::Open(node, &why, &err), nullptr);
    // NotFound with errno ENODEV: a node that is no pseudo-terminal is treated as absent.
    EXPECT_EQ(why, SerialOpenError::NotFound) << "errno " << err << ": opened, and then found no terminal";
    EXPECT_EQ(err, ENODEV);

    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    EXPECT_NE(CSerialDevice::Open(pty.SlavePath()), nullptr);
}

TEST(SerialDevice, ConfiguresRawSettingsTheDeviceSideCanSee) {
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    auto dev = CSerialDevice::Open(pty.SlavePath());
    ASSERT_NE(dev, nullptr);

    struct Case {
        DWORD rate;
        BYTE parity;
        BYTE stopBits;
        speed_t speed;
        tcflag_t parityBits;
        tcflag_t stopBit;
    };
    // Each case pairs a DCB rate, parity and stop bits with the termios speed and flags expected
    // on the slave. parityBits is 0 for even and odd parity because of the pseudo-terminal
    // behaviour noted below.
    const Case cases[] = {
        {115200, NOPARITY, ONESTOPBIT, B115200, 0, 0},
        {230400, NOPARITY, ONESTOPBIT, B230400, 0, 0},
        // A pseudo-terminal keeps 8 data bits without parity whatever it is told; a real port
        // takes the parity.
        {9600, EVENPARITY, TWOSTOPBITS, B9600, 0, CSTOPB},
        {57600, ODDPARITY, ONESTOPBIT, B57600, 0, 0},
    };
    for (const auto& c : cases) {
        DCB dcb = Dcb8N1(c.rate);
        dcb.Parity = c.parity;
        dcb.StopBits = c.stopBits;
        ASSERT_TRUE(dev->Configure(dcb)) << c.rate;
        const termios t = pty.SlaveSettings();
        EXPECT_EQ(cfgetospeed(&t), c.speed) << c.rate;
        EXPECT_EQ(t.c_cflag & PARENB, c.parityBits) << c.rate;
        EXPECT_EQ(t.c_cflag & CSTOPB, c.stopBit) << c.rate;
        // Every case must also give 8 data bits and raw mode: no line editing, echo or signal
        // characters on input, and no output processing.
        EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
        EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u) << "raw";
        EXPECT_EQ(t.c_oflag & OPOST, 0u) << "raw";
    }

    // CTS output flow control shows as CRTSCTS, and fOutX and fInX show as IXON and IXOFF.
    DCB flow = Dcb8N1(115200);
    flow.fOutxCtsFlow = 1;
    flow.fOutX = flow.fInX = 1;
    ASSERT_TRUE(dev->Configure(flow));
    const termios t = pty.SlaveSettings();
    EXPECT_NE(t.c_cflag & CRTSCTS, 0u);
    EXPECT_NE(t.c_iflag & IXON, 0u);
    EXPECT_NE(t.c_iflag & IXOFF, 0u);

    // 12345 matches no termios speed constant, so Configure fails; a byte size of 9 is refused as
    // well.
    EXPECT_FALSE(dev->Configure(Dcb8N1(12345))) << "not a rate the driver knows";
    DCB nineBits = Dcb8N1(9600);
    nineBits.ByteSize = 9;
    EXPECT_FALSE(dev->Configure(nineBits));
}

TEST(SerialDevice, ModemLinesAndBreakOnAPseudoTerminalCountAsDone) {
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    auto dev = CSerialDevice::Open(pty.SlavePath());
    ASSERT_NE(dev, nullptr);
    // On a pseudo-terminal these line, break, status, purge and drain calls all report success;
    // the status value itself is not checked.
    EXPECT_TRUE(dev->SetRts(true));
    EXPECT_TRUE(dev->SetDtr(false));
    EXPECT_TRUE(dev->SetBreak(true));
    EXPECT_TRUE(dev->SetBreak(false));
    DWORD status = 0xFFFF;
    EXPECT_TRUE(dev->GetModemStatus(&status));
    EXPECT_TRUE(dev->PurgeRx());
    EXPECT_TRUE(dev->Drain(1000));
}

TEST(SerialDevice, WritesReadsAndWaits) {
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    auto dev = CSerialDevice::Open(pty.SlavePath());
    ASSERT_NE(dev, nullptr);
    ASSERT_TRUE(dev->Configure(Dcb8N1(230400)));

    // Four bytes including a zero byte, so the length is given explicitly rather than taken from
    // the literal.
    const std::string out("\x02\x00\x42\xFF", 4);
    ASSERT_TRUE(dev->Write({reinterpret_cast<const BYTE*>(out.data()), out.size()}, 5000));
    EXPECT_EQ(pty.Read(out.size()), out);

    BYTE buffer[16];
    // With nothing queued, ReadAvailable returns 0 at once, and WaitInput gives Timeout after its
    // 50 ms.
    EXPECT_EQ(dev->ReadAvailable(buffer), 0) << "nothing queued";
    EXPECT_EQ(dev->WaitInput(true, 50), CSerialDevice::Wake::Timeout);
    ASSERT_TRUE(pty.Write(std::string("abc")));
    EXPECT_EQ(dev->WaitInput(true, 5000), CSerialDevice::Wake::Input);
    std::string in;
    // Loops because one ReadAvailable may return fewer bytes than the master wrote.
    while (in.size() < 3) {
        const long n = dev->ReadAvailable(buffer);
        ASSERT_GE(n, 0);
        in.append(reinterpret_cast<char*>(buffer), static_cast<std::size_t>(n));
    }
    EXPECT_EQ(in, "abc");

    // Interrupt from another thread wakes the waiter with Interrupted well before its 5000 ms
    // timeout.
    std::thread waker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        dev->Interrupt();
    });
    EXPECT_EQ(dev->WaitInput(true, 5000), CSerialDevice::Wake::Interrupted);
    waker.join();
}

TEST(SerialDevice, AFullDeviceEndsAWriteAtItsDeadlineOrOnCancel) {
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    auto dev = CSerialDevice::Open(pty.SlavePath());
    ASSERT_NE(dev, nullptr);
    ASSERT_TRUE(dev->Configure(Dcb8N1(115200)));
    // Nobody reads the master side, so the terminal's buffers fill up.
    const std::vector<BYTE> block(1 << 20, 0x55);

    auto start = std::chrono::steady_clock::now();
    std::size_t written = 0;
    // A 1 MiB write with a 200 ms deadline fails part way through. It reports the bytes it wrote
    // and records ETIMEDOUT, and it must have waited at least 190 ms.
    EXPECT_FALSE(dev->Write(block, 200, &written));
    EXPECT_LT(written, block.size());
    EXPECT_GE(ElapsedMs(start), 190);
    EXPECT_EQ(dev->LastErrno(), ETIMEDOUT);

    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        dev->Cancel();
    });
    start = std::chrono::steady_clock::now();
    // A timeout of 0 means no deadline, so only the Cancel from the other thread ends this write;
    // the 60 s bound only tells a hang apart.
    EXPECT_FALSE(dev->Write(block, 0));
    EXPECT_LT(ElapsedMs(start), 60'000) << "the cancel ends a write without a deadline";
    canceller.join();
    // The cancel holds for later writes until ResetCancel clears it.
    EXPECT_FALSE(dev->Write(block, 0)) << "stays cancelled";
    dev->ResetCancel();
    EXPECT_FALSE(dev->IsCancelled());
}

TEST(SerialDevice, AVanishedDeviceIsSeenAsItsEnd) {
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    auto dev = CSerialDevice::Open(pty.SlavePath());
    ASSERT_NE(dev, nullptr);
    ASSERT_TRUE(dev->Configure(Dcb8N1(115200)));
    // Closing the master is the device vanishing.
    pty.CloseMaster();

    EXPECT_NE(dev->WaitInput(false, 2000), CSerialDevice::Wake::Timeout)
        << "a wait that does not ask for input sees the end too";
    const auto wake = dev->WaitInput(true, 2000);
    ASSERT_NE(wake, CSerialDevice::Wake::Timeout);
    BYTE buffer[16];
    // Once the device is gone, ReadAvailable returns -1 rather than 0, and a one-byte write fails.
    EXPECT_EQ(dev->ReadAvailable(buffer), -1);
    BYTE byte = 0;
    EXPECT_FALSE(dev->Write({&byte, 1}, 1000));
}
