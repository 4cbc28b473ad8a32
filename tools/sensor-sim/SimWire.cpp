/*
 * Builds and checks the sensor's wire format. A frame is kStx, a command, two address bytes, a
 * length and the data, followed by a two-byte check over everything after kStx. Stuff then doubles
 * each later kStx. A block is 28 bytes of id and content sealed by four sum bytes. The remaining
 * helpers encode floats into a 32-bit pattern, pack two six-character serials into nine bytes, and
 * put and get big-endian integers.
 */
#include "tools/sensor-sim/SimWire.h"

#include <cmath>
#include <string>

namespace sensorsim::wire {

// s1 wraps at 256, while s2 folds by subtracting 255; one subtraction suffices since s2 never
// exceeds 510. For bytes {1, 2}: s1=1, s2=1, then s1=3, s2=4, giving {3, 4}.
std::array<std::uint8_t, 2> FrameCheck(std::span<const std::uint8_t> bytes) {
    unsigned s1 = 0, s2 = 0;
    for (std::uint8_t b : bytes) {
        s1 = (s1 + b) % 256;
        s2 += s1;
        if (s2 > 255) s2 -= 255;
    }
    return {static_cast<std::uint8_t>(s1), static_cast<std::uint8_t>(s2)};
}

// Same scheme widened to 16 bits, with each sum returned high byte first.
std::array<std::uint8_t, 4> BlockSums(std::span<const std::uint8_t> idAndContent) {
    unsigned s1 = 0, s2 = 0;
    for (std::uint8_t b : idAndContent) {
        s1 = (s1 + b) % 65536;
        s2 += s1;
        if (s2 > 65535) s2 -= 65535;
    }
    return {static_cast<std::uint8_t>(s1 >> 8), static_cast<std::uint8_t>(s1),
            static_cast<std::uint8_t>(s2 >> 8), static_cast<std::uint8_t>(s2)};
}

// The block must hold at least 32 bytes: the sums of bytes 0..27 go into bytes 28..31.
void SealBlock(Block& block) {
    const auto sums = BlockSums(std::span(block).first(28));
    std::copy(sums.begin(), sums.end(), block.begin() + 28);
}

bool BlockSumsValid(const Block& block) {
    const auto sums = BlockSums(std::span(block).first(28));
    return std::equal(sums.begin(), sums.end(), block.begin() + 28);
}

Bytes BuildFrame(std::uint8_t command, std::uint8_t address0, std::uint8_t address1,
                 std::span<const std::uint8_t> data) {
    Bytes frame;
    frame.reserve(data.size() + 7);
    for (std::uint8_t b : {kStx, command, address0, address1, static_cast<std::uint8_t>(data.size())})
        frame.push_back(b);
    for (std::uint8_t b : data) frame.push_back(b);
    // The check covers command, addresses, length and data, skipping the leading kStx at index 0.
    const auto check = FrameCheck(std::span(frame).subspan(1));
    frame.push_back(check[0]);
    frame.push_back(check[1]);
    return frame;
}

// Only a kStx after the first byte is doubled, so {kStx, x, kStx} becomes {kStx, x, kStx, kStx}.
Bytes Stuff(std::span<const std::uint8_t> frame) {
    Bytes out;
    out.reserve(frame.size() + 4);
    for (std::size_t i = 0; i < frame.size(); ++i) {
        out.push_back(frame[i]);
        if (i > 0 && frame[i] == kStx) out.push_back(kStx);
    }
    return out;
}

std::array<std::uint8_t, 4> EncodeFloat(double value) {
    // Z, the smallest magnitude the format can tell from zero: mantissa 1, exponent field 0.
    const double zeroBand = std::ldexp(1.0 + std::ldexp(1.0, -23), -127);
    // Values within the zero band encode as all zero bytes; exponents above 128 saturate to the
    // largest positive pattern.
    if (std::fabs(value) <= zeroBand) return {0, 0, 0, 0};
    const double a = std::fabs(value);
    int exponent = static_cast<int>(std::floor(std::log2(a)));
    // log2 may land a hair off for exact powers of two; settle so that 1 <= a / 2^e < 2.
    if (std::ldexp(1.0, exponent) > a) --exponent;
    if (std::ldexp(1.0, exponent + 1) <= a) ++exponent;
    if (exponent > 128) return {0x7F, 0xFF, 0xFF, 0xFF};
    // The mantissa is truncated, not rounded. For 1.5 the exponent is 0, the mantissa is 0.5 ×
    // 2^23 = 0x400000 and the field is 127, giving 0x3FC00000.
    const auto mantissa = static_cast<std::uint32_t>((a / std::ldexp(1.0, exponent) - 1.0) * 8388608.0);
    const std::uint32_t field = static_cast<std::uint32_t>(exponent + 127) & 0xFF;
    const std::uint32_t pattern = (value < 0 ? 0x80000000u : 0u) | (field << 23) | (mantissa & 0x7FFFFF);
    return {static_cast<std::uint8_t>(pattern >> 24), static_cast<std::uint8_t>(pattern >> 16),
            static_cast<std::uint8_t>(pattern >> 8), static_cast<std::uint8_t>(pattern)};
}

std::uint8_t SixBitCode(char c) {
    static constexpr std::string_view kAlphabet =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ?";
    // A character outside the alphabet gets 63, the same code as '?'.
    const auto pos = kAlphabet.find(c);
    return pos == std::string_view::npos ? 63 : static_cast<std::uint8_t>(pos);
}

std::array<std::uint8_t, 9> PackSerials(std::string_view serialA, std::string_view serialB) {
    auto codes = [](std::string_view text) {
        std::array<std::uint8_t, 6> c{};
        // Short serials are padded with spaces (code 62), and only the first six characters count.
        for (std::size_t i = 0; i < 6; ++i) c[i] = SixBitCode(i < text.size() ? text[i] : ' ');
        return c;
    };
    const auto a = codes(serialA), b = codes(serialB);
    // Every code fits in six bits, leaving the top two bits of each output byte free for B's
    // characters 3 to 5.
    std::array<std::uint8_t, 9> out{};
    for (int i = 0; i < 6; ++i) out[i] = a[i];
    for (int i = 0; i < 3; ++i) out[6 + i] = b[i];
    // Characters 3..5 of B travel two bits at a time in the top bits of three bytes each.
    for (int ch = 0; ch < 3; ++ch)
        for (int pair = 0; pair < 3; ++pair)
            out[ch * 3 + pair] |= static_cast<std::uint8_t>(((b[3 + ch] >> (pair * 2)) & 0x3) << 6);
    return out;
}

void PutU16(std::span<std::uint8_t> at, std::uint16_t value) {
    at[0] = static_cast<std::uint8_t>(value >> 8);
    at[1] = static_cast<std::uint8_t>(value);
}

void PutU32(std::span<std::uint8_t> at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

// Reads at[0] as the high byte, so at must hold at least two bytes.
std::uint16_t GetU16(std::span<const std::uint8_t> at) {
    return static_cast<std::uint16_t>(at[0] << 8 | at[1]);
}

}  // namespace sensorsim::wire
