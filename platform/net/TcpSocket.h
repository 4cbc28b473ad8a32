// One TCP connection with bounded waits: the connect is non-blocking and ends after its time-out,
// every send and receive has its own time-out, and a cancel event given to a wait ends it at once.
// The socket is owned by the object and closed with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/UniqueFd.h"

namespace plat {

class CCancelEvent;

enum class NetResult {
    Ok,
    InProgress,   // a connect that has not finished yet
    Refused,      // nothing listens there (or the host said so)
    TimedOut,     // no answer within the time
    Unreachable,  // no route to the host or network
    Closed,       // the peer ended the connection
    Cancelled,    // the cancel event was set
    Failed,       // anything else (LastErrno tells)
};

class CTcpSocket {
public:
    CTcpSocket() = default;
    CTcpSocket(CTcpSocket&&) noexcept = default;
    CTcpSocket& operator=(CTcpSocket&&) noexcept = default;

    // Connects to address:port, waiting at most timeoutMs. Closes a connection held before.
    NetResult Connect(std::uint32_t address, std::uint16_t port, int timeoutMs,
                      const CCancelEvent* cancel = nullptr);
    // Starts a connect and returns at once: Ok when it is already made, InProgress when the socket
    // becomes writable once it is decided (FinishConnect then tells how).
    NetResult StartConnect(std::uint32_t address, std::uint16_t port);
    NetResult FinishConnect();

    // Sends all bytes within timeoutMs.
    NetResult Send(std::span<const std::uint8_t> bytes, int timeoutMs, const CCancelEvent* cancel = nullptr);
    NetResult Send(std::string_view text, int timeoutMs, const CCancelEvent* cancel = nullptr);
    // One receive: what one read gives once something has arrived, at most buffer.size() bytes.
    // Ok with *received > 0; Closed when the peer has ended the connection.
    NetResult Receive(std::span<char> buffer, std::size_t* received, int timeoutMs,
                      const CCancelEvent* cancel = nullptr);

    void Close() { m_fd.Reset(); }
    bool IsOpen() const { return m_fd.IsValid(); }
    int Fd() const { return m_fd.Get(); }
    int LastErrno() const { return m_lastErrno; }

    // Connects to every address at once (one port, one time-out): the connected sockets, closed
    // ones for the addresses that did not answer. Bounded by timeoutMs for all of them together.
    static std::vector<CTcpSocket> ConnectAll(const std::vector<std::uint32_t>& addresses, std::uint16_t port,
                                              int timeoutMs, const CCancelEvent* cancel = nullptr);

private:
    NetResult Fail(int error);
    // Waits for events on the socket; Ok when they came.
    NetResult WaitFor(short events, int timeoutMs, const CCancelEvent* cancel);

    CUniqueFd m_fd;
    int m_lastErrno = 0;
};

// A text for a result, for diagnostic lines.
const char* NetResultName(NetResult result);

}  // namespace plat
