// ICMP echo ("ping") without privileges: an ICMP datagram socket, which Linux offers to the groups
// named in net.ipv4.ping_group_range. Where the system forbids it the echo reports Unsupported and
// the caller decides without it (a TCP connect with its time-out tells the same about a host).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/UniqueFd.h"

namespace plat {

class CCancelEvent;

enum class EchoResult {
    Reply,        // the host answered within the time
    NoReply,      // it did not
    Unsupported,  // this system does not let the program send echoes
    Cancelled,
};

class CIcmpEcho {
public:
    // Opens the socket on first use; false (and Unsupported from then on) when the system refuses.
    bool Open();
    bool IsOpen() const { return m_fd.IsValid(); }
    void Close() { m_fd.Reset(); }

    // One echo request with payload as its data, waiting at most timeoutMs for the reply.
    EchoResult Echo(std::uint32_t address, std::span<const std::uint8_t> payload, int timeoutMs,
                    const CCancelEvent* cancel = nullptr);
    // One request to each address at once; the answers arrive in any order within timeoutMs.
    std::vector<EchoResult> EchoAll(const std::vector<std::uint32_t>& addresses,
                                    std::span<const std::uint8_t> payload, int timeoutMs,
                                    const CCancelEvent* cancel = nullptr);

private:
    CUniqueFd m_fd;
    bool m_refused = false;
    std::uint16_t m_sequence = 0;
};

}  // namespace plat
