// The sensor's side of the wire format, written for the simulator alone: frame check, block check,
// byte stuffing, the sensor float and the 6-bit text code. It deliberately shares nothing with the
// program's own codec, so that a mistake there cannot hide behind the same mistake here.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace sensorsim {

using Bytes = std::vector<std::uint8_t>;
using Block = std::array<std::uint8_t, 32>;  // ID, 27 content bytes, s1 (2 bytes), s2 (2 bytes)

namespace wire {

constexpr std::uint8_t kStx = 0x02;
constexpr std::uint8_t kAck = 0x06;
constexpr std::uint8_t kNak = 0x15;
constexpr std::uint8_t kHello = 0x40;

// Two check bytes over the given bytes (everything after the start byte up to the data's end):
// s1 is the byte sum modulo 256, s2 the running sum of s1 with an end-around carry.
std::array<std::uint8_t, 2> FrameCheck(std::span<const std::uint8_t> bytes);

// The four block sums over the block ID and its 27 content bytes (s1 high, s1 low, s2 high, s2 low).
std::array<std::uint8_t, 4> BlockSums(std::span<const std::uint8_t> idAndContent);

// Writes the block sums into bytes 28..31 of the block.
void SealBlock(Block& block);
bool BlockSumsValid(const Block& block);

// An unstuffed frame: start byte, command, the two address bytes, length, data, check.
Bytes BuildFrame(std::uint8_t command, std::uint8_t address0, std::uint8_t address1,
                 std::span<const std::uint8_t> data);

// The frame as it goes on the wire: every 0x02 after the start byte sent twice.
Bytes Stuff(std::span<const std::uint8_t> frame);

// The sensor's 4-byte float, most significant byte first: sign, 8-bit exponent (bias 127), 23-bit
// mantissa with an always implied leading one, truncated; tiny magnitudes become all zero.
std::array<std::uint8_t, 4> EncodeFloat(double value);

// Position of the character in the 64-character block alphabet; '?' (63) for anything else.
std::uint8_t SixBitCode(char c);

// Packs two six-character serial texts into the nine serial bytes of the rotor operation block.
std::array<std::uint8_t, 9> PackSerials(std::string_view serialA, std::string_view serialB);

void PutU16(std::span<std::uint8_t> at, std::uint16_t value);
void PutU32(std::span<std::uint8_t> at, std::uint32_t value);
std::uint16_t GetU16(std::span<const std::uint8_t> at);

}  // namespace wire
}  // namespace sensorsim
