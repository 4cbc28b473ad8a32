/*
 * Parses and formats dotted IPv4 addresses and address:port targets; ParseDecimal is the one
 * number reader both parsers share, so address parts and ports follow the same leading-zero and
 * range rules.
 */
#include "platform/net/Ipv4.h"

namespace plat {

namespace {

// A decimal number of 1 to maxDigits digits without a leading zero (but "0" itself), at most max.
std::optional<std::uint32_t> ParseDecimal(std::string_view text, std::size_t maxDigits, std::uint32_t max) {
    // The digit limit also keeps value from overflowing: at most 5 digits means at most 99999
    // before the range check.
    if (text.empty() || text.size() > maxDigits) return std::nullopt;
    if (text.size() > 1 && text[0] == '0') return std::nullopt;
    std::uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    if (value > max) return std::nullopt;
    return value;
}

}  // namespace

std::optional<std::uint32_t> ParseIpv4(std::string_view text) {
    std::uint32_t address = 0;
    for (int part = 0; part < 4; ++part) {
        const auto dot = text.find('.');
        const bool last = part == 3;
        // Parts 0 to 2 must end at a dot and part 3 must not, so "1.2.3" and "1.2.3.4.5" both
        // fail.
        if (last != (dot == std::string_view::npos)) return std::nullopt;
        const auto value = ParseDecimal(last ? text : text.substr(0, dot), 3, 255);
        if (!value) return std::nullopt;
        address = (address << 8) | *value;
        if (!last) text.remove_prefix(dot + 1);
    }
    return address;
}

std::string FormatIpv4(std::uint32_t address) {
    return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
           std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

bool IsHostAddress(std::uint32_t address) {
    const bool multicast = (address >> 28) == 0xE;
    return address != 0 && address != 0xFFFFFFFFu && !multicast;
}

std::optional<TcpTarget> ParseTcpTarget(std::string_view text) {
    const auto colon = text.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const auto address = ParseIpv4(text.substr(0, colon));
    const auto port = ParseDecimal(text.substr(colon + 1), 5, 65535);
    if (!address || !IsHostAddress(*address) || !port || *port == 0) return std::nullopt;
    return TcpTarget{*address, static_cast<std::uint16_t>(*port)};
}

std::string FormatTcpTarget(const TcpTarget& target) {
    return FormatIpv4(target.address) + ":" + std::to_string(target.port);
}

}  // namespace plat
