// A peer of the tests' own on a loopback address that answers every connection with a script of
// sends and pauses: a banner that repeats itself, a trickle of bytes that keeps each receive
// alive, a menu repeated without reading a byte, a flood, or nothing at all. It stands for a host of
// the local network that is no well-behaved module, or for a module's data port that floods.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace ethernettest {

class HostilePeer {
public:
    struct Part {
        std::string bytes;  // sent as one write
        int pauseMs = 0;    // before it
    };
    // What follows the script.
    enum class Ending {
        Hold,        // the connection is held open until the client closes it or the peer stops
        Close,       // the peer closes the connection
        RepeatLast,  // the script's last part is sent again and again until the client goes
    };

    // Listens on address:port (port 0: a free one) and plays script to each connection in turn.
    HostilePeer(const char* address, int port, std::vector<Part> script, Ending ending = Ending::Hold)
        : m_script(std::move(script)), m_ending(ending) {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int one = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(static_cast<std::uint16_t>(port));
        ::inet_pton(AF_INET, address, &at.sin_addr);
        if (::bind(m_listen, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 ||
            ::listen(m_listen, 8) != 0) {
            ::close(m_listen);
            m_listen = -1;
            return;
        }
        socklen_t length = sizeof at;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&at), &length);
        m_port = ntohs(at.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~HostilePeer() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        if (m_listen >= 0) ::close(m_listen);
    }
    HostilePeer(const HostilePeer&) = delete;
    HostilePeer& operator=(const HostilePeer&) = delete;

    bool Listening() const { return m_listen >= 0; }
    int Port() const { return m_port; }
    int Connections() const { return m_connections; }

    // A part sent byte by byte, each after a pause.
    static std::vector<Part> Trickle(const std::string& bytes, int pauseMs) {
        std::vector<Part> parts;
        for (char c : bytes) parts.push_back({std::string(1, c), pauseMs});
        return parts;
    }

private:
    void Serve() {
        while (!m_stop) {
            pollfd p{m_listen, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            ++m_connections;
            Play(fd);
            ::close(fd);
        }
    }
    // False once the client has gone or the peer stops.
    bool Pause(int fd, int ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        do {
            if (m_stop) return false;
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 5) > 0) {
                char sink[256];
                if (::recv(fd, sink, sizeof sink, MSG_DONTWAIT) == 0) return false;
            }
        } while (std::chrono::steady_clock::now() < end);
        return true;
    }
    bool Send(int fd, const Part& part) {
        if (!Pause(fd, part.pauseMs)) return false;
        std::size_t sent = 0;
        while (sent < part.bytes.size()) {
            // A client that does not read fills the line: the peer waits, and notices a client
            // that has gone or a stop.
            pollfd p{fd, POLLOUT, 0};
            if (m_stop || ::poll(&p, 1, 20) < 0) return false;
            if (!(p.revents & POLLOUT)) continue;
            const ssize_t n =
                ::send(fd, part.bytes.data() + sent, part.bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
            if (n > 0) sent += static_cast<std::size_t>(n);
        }
        return true;
    }
    void Play(int fd) {
        for (const Part& part : m_script)
            if (!Send(fd, part)) return;
        if (m_ending == Ending::Close) return;
        if (m_ending == Ending::RepeatLast && !m_script.empty()) {
            while (Send(fd, m_script.back())) {
            }
            return;
        }
        while (Pause(fd, 50)) {
        }
    }

    std::vector<Part> m_script;
    const Ending m_ending;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<int> m_connections{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

}  // namespace ethernettest
