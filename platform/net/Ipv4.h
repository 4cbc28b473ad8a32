// IPv4 addresses and TCP targets as text, read strictly: exactly four decimal parts of 0 to 255,
// separated by single dots, nothing before, between or after. A leading zero is refused ("010"
// reads as 8 in some libraries and as 10 in others), so a text never names another host than the
// one the user sees.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

// Addresses are kept in host byte order: 192.168.1.10 is 0xC0A8010A.
std::optional<std::uint32_t> ParseIpv4(std::string_view text);
std::string FormatIpv4(std::uint32_t address);

// An address a connection may go to: not 0.0.0.0, not the broadcast address, not multicast.
bool IsHostAddress(std::uint32_t address);

struct TcpTarget {
    std::uint32_t address = 0;
    std::uint16_t port = 0;
    bool operator==(const TcpTarget&) const = default;
};

// "A.B.C.D:PORT" with a host address and a port of 1 to 65535.
std::optional<TcpTarget> ParseTcpTarget(std::string_view text);
std::string FormatTcpTarget(const TcpTarget& target);

}  // namespace plat
