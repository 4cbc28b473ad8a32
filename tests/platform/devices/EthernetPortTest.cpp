// A declared Ethernet interface port: listed as a serial port with the description the program
// recognises, opened like any terminal, its bytes carried over a TCP connection to the declared
// target that follows the port's opening and closing and is made again after the module ended it.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/DeviceMap.h"
#include "platform/devices/EthernetPortBridge.h"
#include "platform/devices/SerialDevice.h"
#include "platform/devices/SerialEnumeration.h"

namespace {

constexpr std::uint32_t kLoopback = 0x7F000001;

struct Listener {
    Listener() {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(kLoopback);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd, 4);
        socklen_t length = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
        port = ntohs(a.sin_port);
    }
    ~Listener() { ::close(fd); }
    // The next connection, or -1 after timeoutMs.
    int Accept(int timeoutMs) const {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) return -1;
        return ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
    }
    int fd = -1;
    std::uint16_t port = 0;
};

// How long a wait for what must come may take: it only tells a hang from a loaded machine.
constexpr int kWaitMs = 30000;

std::string ReadSome(int fd, std::size_t want, int timeoutMs) {
    std::string out;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (out.size() < want && std::chrono::steady_clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        char buffer[256];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
}

std::string ReadDevice(plat::CSerialDevice& device, std::size_t want, int timeoutMs) {
    std::string out;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (out.size() < want && std::chrono::steady_clock::now() < end) {
        device.WaitInput(true, 20);
        BYTE buffer[256];
        const long n = device.ReadAvailable(buffer);
        if (n > 0) out.append(reinterpret_cast<char*>(buffer), static_cast<std::size_t>(n));
    }
    return out;
}

bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST(EthernetPort, IsListedOpenedAndBridgedToItsTarget) {
    Listener module;
    const plat::TcpTarget target{kLoopback, module.port};
    const std::string declaration = "tcp:" + plat::FormatTcpTarget(target);
    ASSERT_TRUE(plat::AddMappedDevice(declaration, ""));
    // A declaration that is not a strict target names no port.
    ASSERT_TRUE(plat::AddMappedDevice("tcp:127.0.0.1:99999", ""));

    const auto devices = plat::EnumerateSerialDevices();
    const auto it =
        std::find_if(devices.begin(), devices.end(), [](const auto& d) { return d.ethernet.has_value(); });
    ASSERT_NE(it, devices.end());
    EXPECT_EQ(
        std::count_if(devices.begin(), devices.end(), [](const auto& d) { return d.ethernet.has_value(); }),
        1);
    EXPECT_EQ(*it->ethernet, target);
    EXPECT_EQ(it->description, "Lantronix CPR Port (" + plat::FormatTcpTarget(target) + ")");
    EXPECT_EQ(it->comName, plat::ComNameFor(declaration));
    EXPECT_EQ(plat::EthernetPortTarget(it->comName), target);

    // Nothing connects before the program opens the port.
    EXPECT_EQ(module.Accept(100), -1);
    auto port = plat::CSerialDevice::Open(it->path);
    ASSERT_NE(port, nullptr);
    DCB dcb;
    dcb.BaudRate = 115200;
    dcb.ByteSize = 8;
    ASSERT_TRUE(port->Configure(dcb));
    const int peer = module.Accept(kWaitMs);
    ASSERT_GE(peer, 0) << "the open port connects to its module";
    const std::string request = "\x02request\x03";
    ASSERT_TRUE(port->Write(std::span(reinterpret_cast<const BYTE*>(request.data()), request.size()), 1000));
    EXPECT_EQ(ReadSome(peer, request.size(), kWaitMs), request);
    const std::string answer(200, '\x55');
    ASSERT_EQ(::send(peer, answer.data(), answer.size(), 0), static_cast<ssize_t>(answer.size()));
    EXPECT_EQ(ReadDevice(*port, answer.size(), kWaitMs), answer);

    // The module ends the connection (a reboot): the port stays, and the next write connects anew.
    ::close(peer);
    ASSERT_TRUE(WaitFor([&] { return !plat::EthernetPortStateOf(target)->connected; }, kWaitMs));
    EXPECT_TRUE(port->WaitInput(true, 50) != plat::CSerialDevice::Wake::HangUp);
    ASSERT_TRUE(port->Write(std::span(reinterpret_cast<const BYTE*>(request.data()), request.size()), 1000));
    const int again = module.Accept(kWaitMs);
    ASSERT_GE(again, 0) << "a write after the module came back connects again";
    EXPECT_EQ(ReadSome(again, request.size(), kWaitMs), request);
    EXPECT_EQ(plat::EthernetPortStateOf(target)->connections, 2);

    // Closing the port lets the module's data port go.
    port.reset();
    EXPECT_EQ(ReadSome(again, 1, 3000), "") << "the connection ends with the port";
    ::close(again);

    // A declaration taken back ends its bridge with the next listing.
    ASSERT_TRUE(plat::RemoveMappedDevice(declaration));
    plat::EnumerateSerialDevices();
    EXPECT_FALSE(plat::EthernetPortStateOf(target));
}

}  // namespace
