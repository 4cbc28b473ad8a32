// Networking on the loopback: strict address reading, TCP connects, sends and receives that keep
// their time-outs and end at a cancel, several connects at once, and the unprivileged echo.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/CancelEvent.h"
#include "platform/net/IcmpEcho.h"
#include "platform/net/Interfaces.h"
#include "platform/net/Ipv4.h"
#include "platform/net/TcpSocket.h"

namespace {

using plat::NetResult;

constexpr std::uint32_t kLoopback = 0x7F000001;

// A listening socket on 127.0.0.1 with a free port.
struct Listener {
    explicit Listener(int backlog = 4) {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(kLoopback);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd, backlog);
        socklen_t length = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
        port = ntohs(a.sin_port);
    }
    ~Listener() { ::close(fd); }
    int Accept() const { return ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC); }
    int fd = -1;
    std::uint16_t port = 0;
};

// A port where nothing listens: one that was just free.
std::uint16_t ClosedPort() {
    Listener l;
    return l.port;
}

long long ElapsedMs(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since)
        .count();
}

TEST(Ipv4Text, IsReadStrictly) {
    struct Case {
        const char* text;
        bool valid;
        std::uint32_t address;
    };
    const Case cases[] = {
        {"192.168.1.10", true, 0xC0A8010A},
        {"0.0.0.0", true, 0},
        {"255.255.255.255", true, 0xFFFFFFFF},
        {"1..2.3.4", false, 0},
        {"1.2.3", false, 0},
        {"1.2.300.4", false, 0},
        {"1.2.3.4.", false, 0},
        {".1.2.3.4", false, 0},
        {"1.2.3.4 ", false, 0},
        {" 1.2.3.4", false, 0},
        {"010.1.1.1", false, 0},
        {"1.2.3.-4", false, 0},
        {"1.2.3.4x", false, 0},
        {"", false, 0},
        {"1.2.3.1234", false, 0},
    };
    for (const Case& c : cases) {
        const auto parsed = plat::ParseIpv4(c.text);
        EXPECT_EQ(parsed.has_value(), c.valid) << c.text;
        if (parsed && c.valid) {
            EXPECT_EQ(*parsed, c.address) << c.text;
            EXPECT_EQ(plat::FormatIpv4(*parsed), c.text);
        }
    }
    EXPECT_FALSE(plat::IsHostAddress(0));
    EXPECT_FALSE(plat::IsHostAddress(0xFFFFFFFF));
    EXPECT_FALSE(plat::IsHostAddress(0xE0000001));
    EXPECT_TRUE(plat::IsHostAddress(kLoopback));
}

TEST(Ipv4Text, TcpTargetsNeedAHostAndAPort) {
    EXPECT_EQ(plat::ParseTcpTarget("127.0.0.5:10001"), (plat::TcpTarget{0x7F000005, 10001}));
    for (const char* bad : {"127.0.0.5", "127.0.0.5:", "127.0.0.5:0", "127.0.0.5:65536", "0.0.0.0:80",
                            "255.255.255.255:80", "host:80", "127.0.0.5:80 ", "127.0.0.5:+80"})
        EXPECT_FALSE(plat::ParseTcpTarget(bad)) << bad;
    EXPECT_EQ(plat::FormatTcpTarget({0x7F000005, 10001}), "127.0.0.5:10001");
}

TEST(TcpSocket, ConnectsSendsAndReceivesWithinItsTimes) {
    Listener listener;
    plat::CTcpSocket socket;
    ASSERT_EQ(socket.Connect(kLoopback, listener.port, 1000), NetResult::Ok);
    const int peer = listener.Accept();
    ASSERT_GE(peer, 0);
    ASSERT_EQ(socket.Send(std::string_view("hello"), 1000), NetResult::Ok);
    char buffer[16] = {};
    ASSERT_EQ(::recv(peer, buffer, sizeof buffer, 0), 5);
    EXPECT_EQ(std::string(buffer, 5), "hello");

    // Nothing comes: the receive ends at its time-out.
    std::size_t got = 0;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(socket.Receive(std::span(buffer, sizeof buffer), &got, 80), NetResult::TimedOut);
    EXPECT_GE(ElapsedMs(start), 70);
    EXPECT_EQ(got, 0u);

    ::send(peer, "abc", 3, 0);
    ASSERT_EQ(socket.Receive(std::span(buffer, sizeof buffer), &got, 1000), NetResult::Ok);
    EXPECT_EQ(std::string(buffer, got), "abc");
    // The peer ends the connection: a receive says so instead of waiting.
    ::close(peer);
    EXPECT_EQ(socket.Receive(std::span(buffer, sizeof buffer), &got, 1000), NetResult::Closed);
}

TEST(TcpSocket, ARefusedConnectEndsAtOnce) {
    plat::CTcpSocket socket;
    const auto start = std::chrono::steady_clock::now();
    // Refused, not timed out: the answer ends it long before its time (which only a hang reaches).
    EXPECT_EQ(socket.Connect(kLoopback, ClosedPort(), 60'000), NetResult::Refused);
    EXPECT_LT(ElapsedMs(start), 30'000);
    EXPECT_FALSE(socket.IsOpen());
}

// A listener whose one place in its queue is taken: further connects get no answer.
struct FullListener {
    FullListener() : listener(0) {
        EXPECT_EQ(first.Connect(kLoopback, listener.port, 1000), NetResult::Ok);
        // Linux takes one connection more than the backlog into the queue.
        second.Connect(kLoopback, listener.port, 200);
    }
    Listener listener;
    plat::CTcpSocket first;
    plat::CTcpSocket second;
};

TEST(TcpSocket, AConnectNobodyAnswersEndsAtItsTimeOutOrAtACancel) {
    FullListener full;
    plat::CTcpSocket socket;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(socket.Connect(kLoopback, full.listener.port, 150), NetResult::TimedOut);
    EXPECT_GE(ElapsedMs(start), 140);
    EXPECT_LT(ElapsedMs(start), 30'000) << "no hang";

    plat::CCancelEvent cancel;
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        cancel.Set();
    });
    start = std::chrono::steady_clock::now();
    // Cancelled, not timed out: the cancel ends it long before its time.
    EXPECT_EQ(socket.Connect(kLoopback, full.listener.port, 60'000, &cancel), NetResult::Cancelled);
    EXPECT_LT(ElapsedMs(start), 30'000);
    canceller.join();
}

TEST(TcpSocket, ConnectsToSeveralHostsAtOnce) {
    // Every 127.x address is this machine: a listener on one answers, the others refuse.
    Listener listener;
    const std::vector<std::uint32_t> hosts{kLoopback, 0x7F000002, 0x7F000003};
    auto sockets = plat::CTcpSocket::ConnectAll(hosts, listener.port, 1000);
    ASSERT_EQ(sockets.size(), 3u);
    EXPECT_TRUE(sockets[0].IsOpen());
    EXPECT_FALSE(sockets[1].IsOpen());
    EXPECT_FALSE(sockets[2].IsOpen());
}

TEST(IcmpEcho, AnswersOrSaysThatTheSystemForbidsIt) {
    plat::CIcmpEcho echo;
    const std::uint8_t data[] = {'D', 'a', 't', 'a'};
    const plat::EchoResult result = echo.Echo(kLoopback, data, 500);
    if (echo.Open()) {
        EXPECT_EQ(result, plat::EchoResult::Reply);
    } else {
        // net.ipv4.ping_group_range leaves this user out: nothing is sent, and it is said so.
        EXPECT_EQ(result, plat::EchoResult::Unsupported);
        EXPECT_EQ(
            echo.EchoAll({kLoopback, 0x7F000002}, data, 50),
            (std::vector<plat::EchoResult>{plat::EchoResult::Unsupported, plat::EchoResult::Unsupported}));
    }
}

TEST(Interfaces, ListTheLoopbackAsSuch) {
    bool loopbackSeen = false;
    for (const plat::InterfaceAddress& a : plat::Ipv4Interfaces())
        if (a.address == kLoopback) {
            loopbackSeen = true;
            EXPECT_TRUE(a.loopback);
            EXPECT_EQ(a.mask, 0xFF000000u);
        }
    EXPECT_TRUE(loopbackSeen);
}

}  // namespace
