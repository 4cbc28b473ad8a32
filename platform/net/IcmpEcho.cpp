/*
 * Sends ICMP echo requests over an unprivileged datagram socket and waits for all the replies
 * together. Open creates the socket on first use and remembers a refusal. EchoAll sends one
 * request per address, each with its own sequence number. It then polls until every address has
 * answered, the deadline passes or the cancel event is set. Echo is EchoAll for a single address.
 */
#include "platform/net/IcmpEcho.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/CancelEvent.h"

namespace plat {

bool CIcmpEcho::Open() {
    if (m_fd) return true;
    if (m_refused) return false;
    m_fd.Reset(::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP));
    // EACCES: the user's group is outside ping_group_range; EPROTONOSUPPORT and friends: no such
    // socket here. Either way the answer stays the same for the life of the program.
    if (!m_fd) m_refused = true;
    return m_fd.IsValid();
}

EchoResult CIcmpEcho::Echo(std::uint32_t address, std::span<const std::uint8_t> payload, int timeoutMs,
                           const CCancelEvent* cancel) {
    // One address yields a one-element result vector, so front exists.
    return EchoAll({address}, payload, timeoutMs, cancel).front();
}

std::vector<EchoResult> CIcmpEcho::EchoAll(const std::vector<std::uint32_t>& addresses,
                                           std::span<const std::uint8_t> payload, int timeoutMs,
                                           const CCancelEvent* cancel) {
    // Addresses start as NoReply, and any still marked so when the loop ends have timed out.
    std::vector<EchoResult> results(addresses.size(), EchoResult::NoReply);
    if (!Open()) {
        results.assign(addresses.size(), EchoResult::Unsupported);
        return results;
    }
    // The kernel fills in the identifier and the checksum of a datagram echo; the sequence number
    // tells the replies apart.
    std::vector<std::uint16_t> sequences(addresses.size());
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        std::vector<std::uint8_t> packet(sizeof(icmphdr) + payload.size());
        icmphdr header{};
        header.type = ICMP_ECHO;
        // Sequences are 16-bit, so they wrap after 65535. They also keep counting across calls, so
        // a late reply to an earlier call carries an old number.
        sequences[i] = ++m_sequence;
        header.un.echo.sequence = htons(sequences[i]);
        std::memcpy(packet.data(), &header, sizeof header);
        if (!payload.empty()) std::memcpy(packet.data() + sizeof header, payload.data(), payload.size());
        sockaddr_in to{};
        to.sin_family = AF_INET;
        // Addresses arrive in host byte order and are converted for sending; reply sources are
        // converted back the same way before comparing.
        to.sin_addr.s_addr = htonl(addresses[i]);
        ::sendto(m_fd.Get(), packet.data(), packet.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                 sizeof to);
    }
    std::size_t open = addresses.size();
    // A timeout of zero or less puts the deadline at now, so the loop ends at its first check
    // after sending unless the cancel event is already set.
    const long long deadline = MonotonicMs() + (timeoutMs > 0 ? timeoutMs : 0);
    while (open > 0) {
        if (cancel && cancel->IsSet()) {
            for (auto& r : results)
                if (r == EchoResult::NoReply) r = EchoResult::Cancelled;
            break;
        }
        const long long left = deadline - MonotonicMs();
        if (left <= 0) break;
        // With no cancel event, the second descriptor is -1, which poll ignores. A set event wakes
        // poll early so the loop head marks the rest Cancelled.
        pollfd p[2] = {{m_fd.Get(), POLLIN, 0}, {cancel ? cancel->Fd() : -1, POLLIN, 0}};
        // A timeout or error returns to the loop head, which checks the cancel event and the
        // deadline again.
        if (::poll(p, 2, static_cast<int>(left)) <= 0) continue;
        if (!(p[0].revents & POLLIN)) continue;
        std::uint8_t reply[1500];
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t n =
            ::recvfrom(m_fd.Get(), reply, sizeof reply, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (n < static_cast<ssize_t>(sizeof(icmphdr))) continue;
        icmphdr header{};
        std::memcpy(&header, reply, sizeof header);
        if (header.type != ICMP_ECHOREPLY) continue;
        const std::uint16_t sequence = ntohs(header.un.echo.sequence);
        const std::uint32_t source = ntohl(from.sin_addr.s_addr);
        for (std::size_t i = 0; i < addresses.size(); ++i) {
            // A reply counts once, and only for the address matching both its sequence and its
            // source; duplicates leave open unchanged.
            if (sequences[i] == sequence && addresses[i] == source && results[i] == EchoResult::NoReply) {
                results[i] = EchoResult::Reply;
                --open;
            }
        }
    }
    return results;
}

}  // namespace plat
