#pragma once
// Byte-string helpers shared by the protocol tests.

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>

#include "sensorlink/Talvik_Send.h"

namespace prototest {

inline std::string Bytes(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s += static_cast<char>(b);
    return s;
}

inline std::string Hex(std::string_view s) {
    std::string out;
    char buf[4];
    for (unsigned char c : s) {
        std::snprintf(buf, sizeof buf, "%02X ", c);
        out += buf;
    }
    if (!out.empty()) out.pop_back();
    return out;
}

inline std::uint8_t At(std::string_view s, std::size_t i) {
    return static_cast<std::uint8_t>(s[i]);
}

// Collapses every doubled 0x02 after the start byte, as the receive side does.
inline std::string Unstuff(std::string_view wire) {
    std::string out;
    for (std::size_t i = 0; i < wire.size(); ++i) {
        out += wire[i];
        if (i > 0 && At(wire, i) == 0x02 && i + 1 < wire.size() && At(wire, i + 1) == 0x02) ++i;
    }
    return out;
}

// A 40-byte 'D' answer from a sensor at address 1: block ID, the content bytes given by block
// offset (1 to 27, the rest 0), fresh block sums and frame check.
inline std::string MakeBlockFrame(std::uint8_t blockNumber, const std::map<int, int>& content = {}) {
    std::string f = Bytes({0x02, 'D', 0xFF, 0x01, 33, blockNumber});
    f += static_cast<char>(CTalvik_Send::BlockIdOf(blockNumber));
    f.resize(40, '\0');
    for (const auto& [offset, value] : content) f[6 + offset] = static_cast<char>(value);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(f.data());
    const auto sums = CTalvik_Send::ComputeBlockCheck(std::span<const std::uint8_t, 28>(bytes + 6, 28));
    for (int i = 0; i < 4; ++i) f[34 + i] = static_cast<char>(sums[i]);
    const auto check = CTalvik_Send::ComputeCheck(std::span<const std::uint8_t>(bytes + 1, 37));
    f[38] = static_cast<char>(check[0]);
    f[39] = static_cast<char>(check[1]);
    return f;
}

}  // namespace prototest
