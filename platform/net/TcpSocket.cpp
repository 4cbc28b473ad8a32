/*
 * Wraps a non-blocking TCP socket so that every wait is a poll on the socket together with the
 * optional cancel event's descriptor, bounded by a deadline from MonotonicMs. Connect is
 * StartConnect, a wait for writability, then FinishConnect reading the connect's outcome;
 * ConnectAll runs the same steps for many sockets with one poll per round. Send and Receive try
 * the system call first and wait only on EAGAIN. Errors pass through Fail, which keeps the errno
 * for LastErrno and maps it to a NetResult.
 */
#include "platform/net/TcpSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/CancelEvent.h"

namespace plat {

namespace {

sockaddr_in Endpoint(std::uint32_t address, std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(address);
    return a;
}

// ECONNRESET counts as Refused as well; any errno not listed becomes Failed, with LastErrno
// keeping the exact value.
NetResult FromErrno(int error) {
    switch (error) {
        case ECONNREFUSED:
        case ECONNRESET:
            return NetResult::Refused;
        case ETIMEDOUT:
            return NetResult::TimedOut;
        case ENETUNREACH:
        case EHOSTUNREACH:
        case ENETDOWN:
        case EHOSTDOWN:
            return NetResult::Unreachable;
        case EPIPE:
            return NetResult::Closed;
        default:
            return NetResult::Failed;
    }
}

// Milliseconds until deadline, never negative, so an expired deadline makes poll return at once.
int TimeLeft(long long deadline) {
    const long long left = deadline - MonotonicMs();
    return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

const char* NetResultName(NetResult result) {
    switch (result) {
        case NetResult::Ok:
            return "ok";
        case NetResult::InProgress:
            return "in progress";
        case NetResult::Refused:
            return "refused";
        case NetResult::TimedOut:
            return "timed out";
        case NetResult::Unreachable:
            return "unreachable";
        case NetResult::Closed:
            return "closed by the peer";
        case NetResult::Cancelled:
            return "cancelled";
        case NetResult::Failed:
            return "failed";
    }
    // Reached only for a value outside the enum's named cases.
    return "failed";
}

NetResult CTcpSocket::Fail(int error) {
    m_lastErrno = error;
    return FromErrno(error);
}

NetResult CTcpSocket::StartConnect(std::uint32_t address, std::uint16_t port) {
    // Reset closes any connection held before; the non-blocking flag is what makes connect return
    // EINPROGRESS instead of waiting.
    m_fd.Reset(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!m_fd) return Fail(errno);
    // Prompts and answers are a few bytes each: they go out as they are written.
    const int one = 1;
    ::setsockopt(m_fd.Get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    const sockaddr_in to = Endpoint(address, port);
    if (::connect(m_fd.Get(), reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) return NetResult::Ok;
    if (errno == EINPROGRESS) return NetResult::InProgress;
    // On any other error the socket is closed, so IsOpen is false after a failed start.
    const NetResult result = Fail(errno);
    m_fd.Reset();
    return result;
}

NetResult CTcpSocket::FinishConnect() {
    if (!m_fd) return NetResult::Failed;
    int error = 0;
    socklen_t length = sizeof error;
    // SO_ERROR holds the outcome of the pending connect; if getsockopt itself fails, its own errno
    // stands for the outcome.
    if (::getsockopt(m_fd.Get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
    if (error == 0) return NetResult::Ok;
    const NetResult result = Fail(error);
    m_fd.Reset();
    return result;
}

NetResult CTcpSocket::WaitFor(short events, int timeoutMs, const CCancelEvent* cancel) {
    // A zero or negative timeoutMs makes the deadline now: one poll without waiting.
    const long long deadline = MonotonicMs() + (timeoutMs > 0 ? timeoutMs : 0);
    for (;;) {
        if (cancel && cancel->IsSet()) return NetResult::Cancelled;
        // poll ignores a negative descriptor, so without a cancel event only the socket is
        // watched.
        pollfd p[2] = {{m_fd.Get(), events, 0}, {cancel ? cancel->Fd() : -1, POLLIN, 0}};
        const int n = ::poll(p, 2, TimeLeft(deadline));
        if (n < 0) {
            if (errno == EINTR) continue;
            return Fail(errno);
        }
        // Any event on the socket, error and hang-up included, counts as Ok; after a connect,
        // FinishConnect then tells the real outcome.
        if (p[0].revents) return NetResult::Ok;
        if (cancel && cancel->IsSet()) return NetResult::Cancelled;
        // A zero return with time still left loops for another round rather than reporting a
        // time-out.
        if (n == 0 && TimeLeft(deadline) == 0) {
            m_lastErrno = ETIMEDOUT;
            return NetResult::TimedOut;
        }
    }
}

NetResult CTcpSocket::Connect(std::uint32_t address, std::uint16_t port, int timeoutMs,
                              const CCancelEvent* cancel) {
    NetResult result = StartConnect(address, port);
    if (result != NetResult::InProgress) return result;
    result = WaitFor(POLLOUT, timeoutMs, cancel);
    // A connect cut off by time-out or cancel closes the half-open socket.
    if (result != NetResult::Ok) {
        m_fd.Reset();
        return result;
    }
    return FinishConnect();
}

NetResult CTcpSocket::Send(std::span<const std::uint8_t> bytes, int timeoutMs, const CCancelEvent* cancel) {
    if (!m_fd) return NetResult::Failed;
    const long long deadline = MonotonicMs() + (timeoutMs > 0 ? timeoutMs : 0);
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL makes a send to a closed peer fail with EPIPE, reported as Closed, instead
        // of raising SIGPIPE.
        const ssize_t n = ::send(m_fd.Get(), bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return Fail(errno);
        // The wait gets what remains of the one deadline, so all partial sends together stay
        // within timeoutMs.
        const NetResult waited = WaitFor(POLLOUT, TimeLeft(deadline), cancel);
        if (waited != NetResult::Ok) return waited;
    }
    return NetResult::Ok;
}

NetResult CTcpSocket::Send(std::string_view text, int timeoutMs, const CCancelEvent* cancel) {
    return Send(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), timeoutMs,
                cancel);
}

NetResult CTcpSocket::Receive(std::span<char> buffer, std::size_t* received, int timeoutMs,
                              const CCancelEvent* cancel) {
    *received = 0;
    if (!m_fd) return NetResult::Failed;
    for (;;) {
        const ssize_t n = ::recv(m_fd.Get(), buffer.data(), buffer.size(), 0);
        if (n > 0) {
            *received = static_cast<std::size_t>(n);
            return NetResult::Ok;
        }
        // recv returns 0 both at end of stream and for an empty buffer; only the first is Closed.
        if (n == 0) return buffer.empty() ? NetResult::Ok : NetResult::Closed;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return Fail(errno);
        // Each wait here gets the full timeoutMs afresh.
        const NetResult waited = WaitFor(POLLIN, timeoutMs, cancel);
        if (waited != NetResult::Ok) return waited;
    }
}

std::vector<CTcpSocket> CTcpSocket::ConnectAll(const std::vector<std::uint32_t>& addresses,
                                               std::uint16_t port, int timeoutMs,
                                               const CCancelEvent* cancel) {
    std::vector<CTcpSocket> sockets(addresses.size());
    if (cancel && cancel->IsSet()) return sockets;
    std::vector<std::size_t> pending;
    for (std::size_t i = 0; i < addresses.size(); ++i)
        if (sockets[i].StartConnect(addresses[i], port) == NetResult::InProgress) pending.push_back(i);
    const long long deadline = MonotonicMs() + (timeoutMs > 0 ? timeoutMs : 0);
    while (!pending.empty()) {
        // A set cancel event ends the loop, and the sockets still pending are closed below.
        if (cancel && cancel->IsSet()) break;
        std::vector<pollfd> p;
        for (std::size_t i : pending) p.push_back({sockets[i].Fd(), POLLOUT, 0});
        p.push_back({cancel ? cancel->Fd() : -1, POLLIN, 0});
        const int left = TimeLeft(deadline);
        const int n = ::poll(p.data(), p.size(), left);
        if (n < 0 && errno == EINTR) continue;
        // Zero means the deadline passed; a negative result other than EINTR also ends the wait.
        if (n <= 0) break;
        std::vector<std::size_t> still;
        for (std::size_t k = 0; k < pending.size(); ++k) {
            // p[k] belongs to pending[k]; FinishConnect closes a socket whose connect failed, so
            // only connected sockets stay open.
            if (p[k].revents)
                sockets[pending[k]].FinishConnect();
            else
                still.push_back(pending[k]);
        }
        pending = std::move(still);
    }
    // What has not answered in time is given up.
    for (std::size_t i : pending) sockets[i].Close();
    return sockets;
}

}  // namespace plat
