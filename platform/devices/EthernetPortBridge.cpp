/*
 * Bridges a pseudo-terminal to a TCP connection for each "ADDRESS:PORT" target: the program opens
 * the terminal by the path given, and one thread per bridge copies bytes between the master side
 * and the socket. The registry makes a bridge on first request and keeps it until
 * RetireEthernetPorts drops it; a bridge's destructor stops and joins its thread. The connection
 * is made when the program opens the terminal and let go when it closes it. The thread publishes
 * whether the terminal is open, whether it is connected and how many connections were made, under
 * a mutex of its own.
 */
#include "platform/devices/EthernetPortBridge.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/CancelEvent.h"
#include "platform/UniqueFd.h"
#include "platform/net/TcpSocket.h"

namespace plat {

const char* const kEthernetPortDescription = "Lantronix CPR Port";

namespace {

constexpr int kConnectTimeoutMs = 3000;
constexpr int kRetryMs = 500;
// How often a closed terminal is looked at for the program opening it.
constexpr int kOpenCheckMs = 20;
// Each side stops reading its source while its buffer holds this many bytes, so a stalled peer
// cannot grow the other buffer without bound; one read adds at most 4096 more.
constexpr std::size_t kBufferLimit = 65536;

class CBridge {
public:
    explicit CBridge(TcpTarget target) : m_target(target) {}
    // Setting the stop event ends Run's loop and wakes its poll, which watches the event's
    // descriptor.
    ~CBridge() {
        m_stop.Set();
        if (m_thread.joinable()) m_thread.join();
    }

    bool Start() {
        // Non-blocking, so a read or write of the master in Run never stalls the loop.
        m_master.Reset(::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
        char name[128] = {};
        // On any failure no thread has started, so the destructor skips the join.
        if (!m_master || ::grantpt(m_master.Get()) != 0 || ::unlockpt(m_master.Get()) != 0 ||
            ::ptsname_r(m_master.Get(), name, sizeof name) != 0)
            return false;
        m_slavePath = name;
        // The master reports a hang-up only once its terminal has been closed: opened and closed
        // here once, the terminal reads as closed until the program opens it.
        if (const int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC); slave >= 0) ::close(slave);
        // Termios calls on the master reach the terminal the program opens: raw from the start, so
        // nothing from the module is echoed back or changed before the program sets its own mode.
        termios t{};
        if (::tcgetattr(m_master.Get(), &t) == 0) {
            ::cfmakeraw(&t);
            ::tcsetattr(m_master.Get(), TCSANOW, &t);
        }
        // Started last, once m_slavePath and the terminal mode are set.
        m_thread = std::thread([this] { Run(); });
        return true;
    }

    const std::string& SlavePath() const { return m_slavePath; }

    EthernetPortState State() {
        std::lock_guard lock(m_stateMutex);
        return m_state;
    }

private:
    void Run();
    bool SlaveIsOpen();
    void StartConnect(long long now);
    void Disconnect();
    // counted is passed only where a connection has just been made, adding one to connections.
    void SetState(bool slaveOpen, bool connected, bool counted) {
        std::lock_guard lock(m_stateMutex);
        m_state.slaveOpen = slaveOpen;
        m_state.connected = connected;
        if (counted) ++m_state.connections;
    }

    const TcpTarget m_target;
    CUniqueFd m_master;
    std::string m_slavePath;
    CCancelEvent m_stop;
    std::thread m_thread;
    std::mutex m_stateMutex;
    EthernetPortState m_state;

    // The thread's own.
    CTcpSocket m_tcp;
    // The fields below are touched only by Run and what it calls, so they need no lock.
    bool m_connecting = false;
    bool m_connected = false;
    bool m_wantConnection = false;
    long long m_connectDeadline = 0;
    long long m_nextConnect = 0;
    std::string m_toModule;
    std::string m_toProgram;
};

// POLLHUP on the master means no one holds the terminal open; a failed poll also counts as closed.
bool CBridge::SlaveIsOpen() {
    pollfd p{m_master.Get(), POLLIN, 0};
    return ::poll(&p, 1, 0) >= 0 && !(p.revents & POLLHUP);
}

// The next attempt comes no sooner than kRetryMs after this one, whatever its outcome.
void CBridge::StartConnect(long long now) {
    m_wantConnection = false;
    m_nextConnect = now + kRetryMs;
    const NetResult result = m_tcp.StartConnect(m_target.address, m_target.port);
    m_connected = result == NetResult::Ok;
    m_connecting = result == NetResult::InProgress;
    m_connectDeadline = now + kConnectTimeoutMs;
    if (m_connected) SetState(true, true, true);
    // Refused at once: what waited for the connection has nowhere to go.
    if (!m_connected && !m_connecting) m_toModule.clear();
}

// Bytes not yet sent to the module are dropped; the terminal is still reported open.
void CBridge::Disconnect() {
    m_tcp.Close();
    m_connected = m_connecting = false;
    m_toModule.clear();
    SetState(true, false, false);
}

void CBridge::Run() {
    bool slaveOpen = false;
    char buffer[4096];
    while (!m_stop.IsSet()) {
        long long now = MonotonicMs();
        if (!slaveOpen) {
            if (!SlaveIsOpen()) {
                m_stop.Sleep(kOpenCheckMs);
                continue;
            }
            // The program has opened the port: its connection is made now, so a sensor that
            // streams on its own is heard from the start.
            slaveOpen = true;
            m_wantConnection = true;
            m_nextConnect = now;
            SetState(true, false, false);
        }
        const bool idle = !m_connected && !m_connecting;
        // Due once after the program opens the terminal, then only while it has written bytes to
        // send. Example: refused at t=1000, the buffer is cleared, and the next write starts an
        // attempt no sooner than t=1500.
        const bool due = idle && (m_wantConnection || !m_toModule.empty());
        if (due && now >= m_nextConnect) StartConnect(now);
        // An attempt still pending after kConnectTimeoutMs is given up with its waiting bytes.
        if (m_connecting && now >= m_connectDeadline) Disconnect();

        // poll ignores the -1 descriptor while no socket is open, and reports POLLHUP on the
        // master even with no events asked.
        pollfd p[3] = {
            {m_master.Get(), 0, 0}, {m_tcp.IsOpen() ? m_tcp.Fd() : -1, 0, 0}, {m_stop.Fd(), POLLIN, 0}};
        if (m_toModule.size() < kBufferLimit) p[0].events |= POLLIN;
        if (!m_toProgram.empty()) p[0].events |= POLLOUT;
        if (m_connecting) p[1].events |= POLLOUT;
        if (m_connected && m_toProgram.size() < kBufferLimit) p[1].events |= POLLIN;
        if (m_connected && !m_toModule.empty()) p[1].events |= POLLOUT;
        // Waits at most 200 ms, less to wake at the connect deadline or the next attempt; a time
        // already past clamps to 0.
        long long wait = 200;
        if (m_connecting) wait = m_connectDeadline - now;
        if (due && !m_connected && !m_connecting) wait = m_nextConnect - now;
        ::poll(p, 3, static_cast<int>(std::clamp<long long>(wait, 0, 200)));
        now = MonotonicMs();

        // Read before the hang-up test, so bytes that came with it are taken.
        if (p[0].revents & POLLIN) {
            const ssize_t n = ::read(m_master.Get(), buffer, sizeof buffer);
            if (n > 0) m_toModule.append(buffer, static_cast<std::size_t>(n));
        }
        // A hang-up counts only on a round with nothing to read.
        if ((p[0].revents & POLLHUP) && !(p[0].revents & POLLIN)) {
            // The program has closed the port: the module's data port is let go.
            slaveOpen = false;
            Disconnect();
            m_toProgram.clear();
            SetState(false, false, false);
            continue;
        }
        // Any event on the socket ends the attempt; FinishConnect tells whether it succeeded.
        if (m_connecting && p[1].revents) {
            m_connecting = false;
            m_connected = m_tcp.FinishConnect() == NetResult::Ok;
            if (m_connected)
                SetState(true, true, true);
            else
                Disconnect();
        }
        if (m_connected && (p[1].revents & (POLLIN | POLLHUP | POLLERR))) {
            std::size_t got = 0;
            // A zero timeout: TimedOut means nothing is there yet, and the connection stays.
            const NetResult result = m_tcp.Receive(std::span(buffer, sizeof buffer), &got, 0);
            if (result == NetResult::Ok) {
                m_toProgram.append(buffer, got);
            } else if (result != NetResult::TimedOut) {
                // The module ended the connection (a reboot): made again when the program writes.
                Disconnect();
                m_nextConnect = now + kRetryMs;
            }
        }
        if (m_connected && !m_toModule.empty() && (p[1].revents & POLLOUT)) {
            // MSG_NOSIGNAL turns a closed peer into an error instead of a signal; a partial send
            // leaves the rest queued.
            const ssize_t n = ::send(m_tcp.Fd(), m_toModule.data(), m_toModule.size(), MSG_NOSIGNAL);
            if (n > 0) m_toModule.erase(0, static_cast<std::size_t>(n));
        }
        if (!m_toProgram.empty() && (p[0].revents & POLLOUT)) {
            const ssize_t n = ::write(m_master.Get(), m_toProgram.data(), m_toProgram.size());
            if (n > 0) m_toProgram.erase(0, static_cast<std::size_t>(n));
        }
    }
}

struct Registry {
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<CBridge>> bridges;  // by "ADDRESS:PORT"
};

Registry& Bridges() {
    static Registry registry;
    return registry;
}

}  // namespace

// The map's operator[] inserts an empty entry first; a bridge that fails to start is erased so a
// later call tries again, and the empty string is returned. A target already bridged returns the
// same path.
std::string EthernetPortPath(const TcpTarget& target) {
    Registry& r = Bridges();
    std::lock_guard lock(r.mutex);
    auto& bridge = r.bridges[FormatTcpTarget(target)];
    if (!bridge) {
        auto made = std::make_unique<CBridge>(target);
        if (!made->Start()) {
            r.bridges.erase(FormatTcpTarget(target));
            return {};
        }
        bridge = std::move(made);
    }
    return bridge->SlavePath();
}

// Targets are matched by their formatted text; the bridges taken out are destroyed after the lock
// is released, since each destruction joins a thread.
void RetireEthernetPorts(const std::vector<TcpTarget>& keep) {
    std::vector<std::unique_ptr<CBridge>> ending;
    {
        Registry& r = Bridges();
        std::lock_guard lock(r.mutex);
        for (auto it = r.bridges.begin(); it != r.bridges.end();) {
            const bool kept = std::any_of(keep.begin(), keep.end(), [&](const TcpTarget& t) {
                return FormatTcpTarget(t) == it->first;
            });
            if (kept) {
                ++it;
            } else {
                ending.push_back(std::move(it->second));
                it = r.bridges.erase(it);
            }
        }
    }
    // Joined outside the lock.
    ending.clear();
}

// Nothing for a target that has no bridge.
std::optional<EthernetPortState> EthernetPortStateOf(const TcpTarget& target) {
    Registry& r = Bridges();
    std::lock_guard lock(r.mutex);
    const auto it = r.bridges.find(FormatTcpTarget(target));
    if (it == r.bridges.end()) return std::nullopt;
    return it->second->State();
}

}  // namespace plat
