#pragma once
// The sensor's 4-byte floating-point pattern, most significant byte first on the wire.
//
// It looks like an IEEE single but is not one: every exponent field is an ordinary exponent (no
// subnormals, infinities or NaN), magnitudes up to the pattern 00 00 00 01 read and write as zero,
// and the mantissa is truncated, never rounded. The exponent/mantissa split is configurable.

#include <array>
#include <cstdint>

class CFloat32 {
public:
    // One limit of the format: its pattern (most significant byte first) and its value.
    struct Limit {
        double dValue = 0.0;
        std::array<std::uint8_t, 4> abyPattern{};
    };

    // exponentBits wins when given and at least 1; otherwise mantissaBits when given and at least 1;
    // otherwise 8 and 23. A width that leaves the other one negative falls back to 8 and 23.
    explicit CFloat32(const int* exponentBits = nullptr, const int* mantissaBits = nullptr);

    // Reads b0 (most significant) to b3. Unless raw, a value inside the zero band becomes 0.0.
    double Decode(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, bool raw = false);

    // Encodes *value (the last value when null) into the pattern. False, with the pattern
    // 7F FF FF FF, for a magnitude the format cannot hold (NaN included); true otherwise.
    bool Encode(const double* value);

    double GetLastValue() const { return m_dLastValue; }
    std::uint32_t GetPattern() const { return m_uPattern; }
    // Element 3 holds the most significant byte, so the wire order is 3, 2, 1, 0.
    const std::array<std::uint8_t, 4>& GetPatternBytes() const { return m_abyPattern; }
    // The four pattern bytes in wire order, most significant first.
    std::array<std::uint8_t, 4> GetWireBytes() const;

    int GetExponentBits() const { return m_nExponentBits; }
    int GetMantissaBits() const { return m_nMantissaBits; }
    const Limit& GetMaxPositive() const { return m_sMaxPositive; }
    const Limit& GetMaxNegative() const { return m_sMaxNegative; }
    const Limit& GetMinPositive() const { return m_sMinPositive; }
    const Limit& GetMinNegative() const { return m_sMinNegative; }

private:
    void InitLimits();
    void SetPattern(std::uint32_t pattern);
    std::uint32_t ExponentMask() const;
    std::uint32_t MantissaMask() const;

    double m_dLastValue = 0.0;
    std::uint32_t m_uPattern = 0;
    std::array<std::uint8_t, 4> m_abyPattern{};
    std::int32_t m_nExponentBits = 8;
    std::int32_t m_nExponentOffset = 128;
    std::int32_t m_nMantissaBits = 23;
    Limit m_sMaxPositive;
    Limit m_sMaxNegative;
    Limit m_sMinPositive;
    Limit m_sMinNegative;
};
