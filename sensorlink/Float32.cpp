#include "sensorlink/Float32.h"

#include <cmath>

namespace {

constexpr int kDefaultExponentBits = 8;
constexpr int kMaxExponentBits = 31;  // the sign takes the 32nd bit

// The log2 estimate can land the exponent one step off next to a power of two; the mantissa
// field then comes out a hair outside its range, and it must not spill into the exponent.
std::uint32_t TruncateMantissa(double scaled, std::uint32_t mask) {
    if (!(scaled > 0.0)) return 0;
    const double t = std::trunc(scaled);
    return t >= static_cast<double>(mask) ? mask : static_cast<std::uint32_t>(t);
}

}  // namespace

CFloat32::CFloat32(const int* exponentBits, const int* mantissaBits) {
    int e = kDefaultExponentBits;
    if (exponentBits && *exponentBits >= 1 && *exponentBits <= kMaxExponentBits)
        e = *exponentBits;
    else if (mantissaBits && *mantissaBits >= 1 && *mantissaBits < kMaxExponentBits)
        e = kMaxExponentBits - *mantissaBits;
    m_nExponentBits = e;
    m_nMantissaBits = kMaxExponentBits - e;
    m_nExponentOffset = static_cast<std::int32_t>(std::uint32_t{1} << (e - 1));
    InitLimits();
}

std::uint32_t CFloat32::ExponentMask() const {
    return static_cast<std::uint32_t>((std::uint64_t{1} << m_nExponentBits) - 1);
}

std::uint32_t CFloat32::MantissaMask() const {
    return static_cast<std::uint32_t>((std::uint64_t{1} << m_nMantissaBits) - 1);
}

void CFloat32::SetPattern(std::uint32_t pattern) {
    m_uPattern = pattern;
    for (int i = 0; i < 4; ++i) m_abyPattern[i] = static_cast<std::uint8_t>(pattern >> (8 * i));
}

std::array<std::uint8_t, 4> CFloat32::GetWireBytes() const {
    return {m_abyPattern[3], m_abyPattern[2], m_abyPattern[1], m_abyPattern[0]};
}

void CFloat32::InitLimits() {
    m_sMaxPositive.abyPattern = {0x7F, 0xFF, 0xFF, 0xFF};
    m_sMaxNegative.abyPattern = {0xFF, 0xFF, 0xFF, 0xFF};
    m_sMinPositive.abyPattern = {0x00, 0x00, 0x00, 0x00};
    m_sMinNegative.abyPattern = {0x80, 0x00, 0x00, 0x00};
    m_sMaxPositive.dValue = Decode(0x7F, 0xFF, 0xFF, 0xFF, true);
    m_sMaxNegative.dValue = Decode(0xFF, 0xFF, 0xFF, 0xFF, true);
    // The zero band reaches up to the pattern with only the lowest mantissa bit set.
    m_sMinPositive.dValue = Decode(0x00, 0x00, 0x00, 0x01, true);
    m_sMinNegative.dValue = Decode(0x80, 0x00, 0x00, 0x01, true);
    m_dLastValue = 0.0;
    SetPattern(0);
}

double CFloat32::Decode(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, bool raw) {
    const std::uint32_t p =
        (std::uint32_t{b0} << 24) | (std::uint32_t{b1} << 16) | (std::uint32_t{b2} << 8) | std::uint32_t{b3};
    SetPattern(p);
    const double sign = (p & 0x80000000u) ? -1.0 : 1.0;
    const std::uint32_t field = (p >> m_nMantissaBits) & ExponentMask();
    const int exponent = static_cast<int>(field) - (m_nExponentOffset - 1);
    // Every exponent field, 0 included, carries the implied leading 1.
    const double mantissa = static_cast<double>((std::uint64_t{1} << m_nMantissaBits) | (p & MantissaMask()));
    double value = std::ldexp(mantissa * sign, exponent - m_nMantissaBits);
    if (!raw && value >= m_sMinNegative.dValue && value <= m_sMinPositive.dValue) value = 0.0;
    m_dLastValue = value;
    return value;
}

bool CFloat32::Encode(const double* value) {
    const double v = value ? *value : m_dLastValue;
    m_dLastValue = v;
    if (std::isnan(v)) {
        SetPattern(0x7FFFFFFFu);
        return false;
    }
    if (v >= m_sMinNegative.dValue && v <= m_sMinPositive.dValue) {
        SetPattern(0);
        return true;
    }
    const double a = std::fabs(v);
    const double e2 = std::log(a) / std::log(2.0);
    if (e2 >= static_cast<double>(m_nExponentOffset) + 1.0) {
        SetPattern(0x7FFFFFFFu);  // whatever the sign
        return false;
    }
    // Floor of e2, except that a value within 1e-11 of a negative integer keeps that integer.
    const int e = e2 >= 0.0 ? static_cast<int>(e2) : static_cast<int>(e2 - 0.99999999999);
    const std::int64_t field = static_cast<std::int64_t>(e) + m_nExponentOffset - 1;
    const std::uint32_t mantissa =
        TruncateMantissa(std::ldexp(std::ldexp(a, -e) - 1.0, m_nMantissaBits), MantissaMask());
    const std::uint32_t sign = v < 0.0 ? 0x80000000u : 0u;
    const std::uint32_t exponent = (static_cast<std::uint32_t>(field) & ExponentMask()) << m_nMantissaBits;
    SetPattern(sign | exponent | mantissa);
    return true;
}
