/*
 * Reads and writes fixed-width little-endian fields in byte spans, with the lowest byte at the
 * lowest offset, so 0x11223344 is stored as 44 33 22 11. Signed values go through their unsigned
 * type, and doubles through the bit pattern of a 64-bit integer. The caller must keep offset plus
 * width inside the span.
 */
#pragma once
// Little-endian fields of the stored settings blocks, read and written byte by byte so the layout
// on disk never depends on how the compiler lays out a struct.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace recordbytes {

inline void PutU32(std::span<std::uint8_t> block, std::size_t offset, std::uint32_t value) {
    // Byte i takes bits 8i to 8i+7 of the value.
    for (int i = 0; i < 4; ++i)
        block[offset + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}
inline std::uint32_t GetU32(std::span<const std::uint8_t> block, std::size_t offset) {
    std::uint32_t value = 0;
    // Widening to uint32_t first keeps a byte of 0x80 or more shifted by 24 out of signed int.
    for (int i = 0; i < 4; ++i)
        value |= std::uint32_t{block[offset + static_cast<std::size_t>(i)]} << (8 * i);
    return value;
}
inline void PutI32(std::span<std::uint8_t> block, std::size_t offset, std::int32_t value) {
    // The unsigned conversion is modular, so -1 is stored as FF FF FF FF and read back as -1.
    PutU32(block, offset, static_cast<std::uint32_t>(value));
}
inline std::int32_t GetI32(std::span<const std::uint8_t> block, std::size_t offset) {
    return static_cast<std::int32_t>(GetU32(block, offset));
}
inline void PutU64(std::span<std::uint8_t> block, std::size_t offset, std::uint64_t value) {
    for (int i = 0; i < 8; ++i)
        block[offset + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}
inline std::uint64_t GetU64(std::span<const std::uint8_t> block, std::size_t offset) {
    std::uint64_t value = 0;
    // Widened to 64 bits before shifts of up to 56.
    for (int i = 0; i < 8; ++i)
        value |= std::uint64_t{block[offset + static_cast<std::size_t>(i)]} << (8 * i);
    return value;
}
inline void PutI64(std::span<std::uint8_t> block, std::size_t offset, std::int64_t value) {
    PutU64(block, offset, static_cast<std::uint64_t>(value));
}
inline std::int64_t GetI64(std::span<const std::uint8_t> block, std::size_t offset) {
    return static_cast<std::int64_t>(GetU64(block, offset));
}
// IEEE-754 binary64, little-endian.
inline void PutF64(std::span<std::uint8_t> block, std::size_t offset, double value) {
    // The double's bit pattern is stored, so NaN payloads and -0.0 round-trip exactly.
    PutU64(block, offset, std::bit_cast<std::uint64_t>(value));
}
inline double GetF64(std::span<const std::uint8_t> block, std::size_t offset) {
    return std::bit_cast<double>(GetU64(block, offset));
}

}  // namespace recordbytes
