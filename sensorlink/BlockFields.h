#pragma once
// Reading and writing the fields of a configuration block inside its 40-byte frame. Offsets count
// from the block ID, which stands at frame byte 6. Callers guarantee a frame of 40 bytes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "sensorlink/WireBytes.h"

namespace blockfield {

constexpr std::size_t kBlockStart = 6;
constexpr std::int64_t kMaxBlockDate = 0xFFFFFFFFLL;

inline std::uint8_t Byte(std::string_view frame, int offset) {
    return wire::At(frame, kBlockStart + offset);
}

inline unsigned U16(std::string_view frame, int offset) {
    return (unsigned{Byte(frame, offset)} << 8) | Byte(frame, offset + 1);
}

inline std::uint32_t U24(std::string_view frame, int offset) {
    return (std::uint32_t{Byte(frame, offset)} << 16) | U16(frame, offset + 1);
}

inline std::uint32_t U32(std::string_view frame, int offset) {
    return (std::uint32_t{Byte(frame, offset)} << 24) | U24(frame, offset + 1);
}

inline void SetByte(std::string& frame, int offset, std::uint8_t value) {
    wire::Put(frame, kBlockStart + offset, value);
}

// Replaces the bits of mask in the byte at offset by those of value.
inline void SetBits(std::string& frame, int offset, std::uint8_t mask, std::uint8_t value) {
    SetByte(frame, offset, static_cast<std::uint8_t>((Byte(frame, offset) & ~mask) | (value & mask)));
}

inline void SetU16(std::string& frame, int offset, unsigned value) {
    SetByte(frame, offset, static_cast<std::uint8_t>(value >> 8));
    SetByte(frame, offset + 1, static_cast<std::uint8_t>(value));
}

inline void SetU32(std::string& frame, int offset, std::uint32_t value) {
    SetU16(frame, offset, value >> 16);
    SetU16(frame, offset + 2, value & 0xFFFF);
}

// Range checks run before anything is written, so that a refused write changes nothing.
template <typename T>
bool Fits16(const std::optional<T>& value) {
    return !value || *value <= 65535;
}

inline bool FitsDate(const std::optional<std::int64_t>& date) {
    return !date || (*date >= 0 && *date <= kMaxBlockDate);
}

inline bool FitsOffset(const std::optional<std::int32_t>& offset) {
    return !offset || (*offset >= -32767 && *offset <= 32767);
}

}  // namespace blockfield
