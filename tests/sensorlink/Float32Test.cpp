// The sensor's 4-byte float: golden patterns, the zero band, overflow and round trips.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "sensorlink/Float32.h"

namespace {

using Pattern = std::array<std::uint8_t, 4>;

Pattern Encoded(CFloat32& f, double v, bool* ok = nullptr) {
    const bool r = f.Encode(&v);
    if (ok) *ok = r;
    return f.GetWireBytes();
}

double Decoded(CFloat32& f, const Pattern& p) {
    return f.Decode(p[0], p[1], p[2], p[3]);
}

// The golden patterns are written most significant byte first. The 0.1 case shows truncation: its
// mantissa stays CC CC CC instead of rounding up to CC CD. Reusing one object across cases also
// checks that nothing from the previous value leaks into the next.
TEST(Float32, EncodesTheGoldenValuesWithTruncation) {
    struct Case {
        double value;
        Pattern pattern;
    };
    CFloat32 f;
    for (const auto& c : {Case{1.0, {0x3F, 0x80, 0x00, 0x00}}, Case{-10.0, {0xC1, 0x20, 0x00, 0x00}},
                          Case{100.0, {0x42, 0xC8, 0x00, 0x00}}, Case{0.1, {0x3D, 0xCC, 0xCC, 0xCC}},
                          Case{3.14159265, {0x40, 0x49, 0x0F, 0xDA}}, Case{2.0, {0x40, 0x00, 0x00, 0x00}},
                          Case{0.5, {0x3F, 0x00, 0x00, 0x00}}}) {
        bool ok = false;
        EXPECT_EQ(Encoded(f, c.value, &ok), c.pattern) << c.value;
        EXPECT_TRUE(ok) << c.value;
    }
    // Element 3 of the pattern bytes is the most significant one.
    f.Encode(nullptr);  // the last value again: 0.5
    EXPECT_EQ(f.GetPatternBytes(), (Pattern{0x00, 0x00, 0x00, 0x3F}));
    // GetPattern packs the same four bytes into one 32-bit word, so 0.5 reads 0x3F000000 just as
    // on the wire.
    EXPECT_EQ(f.GetPattern(), 0x3F000000u);
}

TEST(Float32, DecodesEveryExponentFieldAsOrdinary) {
    CFloat32 f;
    // These cases show that exponent field 255 is an ordinary exponent, not infinity or NaN, so
    // pattern 7F 80 00 00 decodes to 2^(255-127) = 2^128. Field 0 keeps the implied leading 1: 00
    // 40 00 00 has mantissa 0.5 and gives 1.5 * 2^(0-127) rather than a subnormal.
    EXPECT_EQ(Decoded(f, {0x7F, 0x80, 0x00, 0x00}), std::ldexp(1.0, 128));
    EXPECT_EQ(Decoded(f, {0x00, 0x80, 0x00, 0x00}), std::ldexp(1.0, -126));
    EXPECT_EQ(Decoded(f, {0x00, 0x40, 0x00, 0x00}), 1.5 * std::ldexp(1.0, -127));
    EXPECT_EQ(Decoded(f, {0x7F, 0xFF, 0xFF, 0xFF}), (2.0 - std::ldexp(1.0, -23)) * std::ldexp(1.0, 128));
    // Pattern 00 00 00 02 decodes to (1 + 2 * 2^-23) * 2^-127, which is just above the zero band
    // checked below, so it must stay nonzero.
    EXPECT_NEAR(Decoded(f, {0x00, 0x00, 0x00, 0x02}), 5.877473e-39, 1e-45);
    EXPECT_NE(Decoded(f, {0x00, 0x00, 0x00, 0x02}), 0.0);
    // Because 0.1 was truncated when encoded, reading it back lands below 0.1. GetLastValue
    // returns that same most recent Decode result.
    EXPECT_LT(Decoded(f, {0x3D, 0xCC, 0xCC, 0xCC}), 0.1);
    EXPECT_EQ(f.GetLastValue(), Decoded(f, {0x3D, 0xCC, 0xCC, 0xCC}));
}

TEST(Float32, ZeroBandReadsAndWritesAsZero) {
    CFloat32 f;
    // The smallest positive value is 2^-127, which is field 0 with an empty mantissa. The negative
    // limit mirrors it exactly.
    EXPECT_DOUBLE_EQ(f.GetMinPositive().dValue, 5.87747245476067e-39);
    EXPECT_EQ(f.GetMinNegative().dValue, -f.GetMinPositive().dValue);
    // With either sign bit, mantissa patterns 0 and 1 decode to 0.0 by default. Passing true as
    // the fifth argument returns the raw value instead.
    for (const Pattern& p : {Pattern{0x00, 0x00, 0x00, 0x00}, Pattern{0x00, 0x00, 0x00, 0x01},
                             Pattern{0x80, 0x00, 0x00, 0x00}, Pattern{0x80, 0x00, 0x00, 0x01}})
        EXPECT_EQ(Decoded(f, p), 0.0);
    EXPECT_NE(f.Decode(0x00, 0x00, 0x00, 0x01, true), 0.0);  // raw keeps it
    // Any magnitude up to the smallest positive value, -0.0 included, encodes to four zero bytes
    // and still reports success, so the sign of -0.0 is lost.
    for (double v : {1e-40, -1e-40, 0.0, -0.0, 5.87747245476067e-39}) {
        bool ok = false;
        EXPECT_EQ(Encoded(f, v, &ok), (Pattern{0, 0, 0, 0})) << v;
        EXPECT_TRUE(ok) << v;
    }
}

TEST(Float32, RefusesWhatItCannotHoldWithTheOverflowPattern) {
    CFloat32 f;
    // Magnitudes beyond range, both infinities and NaN all yield 7F FF FF FF with Encode returning
    // false. The negative inputs do not set the sign bit in that pattern.
    for (double v : {std::ldexp(1.0, 129), -1e39, std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        bool ok = true;
        EXPECT_EQ(Encoded(f, v, &ok), (Pattern{0x7F, 0xFF, 0xFF, 0xFF})) << v;
        EXPECT_FALSE(ok) << v;
    }
    // The largest pattern itself still fits.
    bool ok = false;
    // The decoded maximum encodes back to the same top pattern and succeeds. The negative maximum
    // differs from it only in the sign bit, giving FF.
    EXPECT_EQ(Encoded(f, f.GetMaxPositive().dValue, &ok), (Pattern{0x7F, 0xFF, 0xFF, 0xFF}));
    EXPECT_TRUE(ok);
    EXPECT_EQ(Encoded(f, f.GetMaxNegative().dValue, &ok), (Pattern{0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_TRUE(ok);
}

TEST(Float32, RoundTripsExactlyRepresentableValues) {
    CFloat32 f;
    // Each value fits in 24 significant bits with an exponent from -126 to 127, so encoding loses
    // nothing and the value decodes exactly.
    for (double v : {1.0, -10.0, 100.0, 0.25, -0.375, 1234.5, 65535.0, -3.0 / 1024, std::ldexp(1.0, -126),
                     std::ldexp(1.0, 127)}) {
        const Pattern p = Encoded(f, v);
        EXPECT_EQ(Decoded(f, p), v) << v;
    }
}

// Truncation: the decoded value never has a larger magnitude and is off by less than one unit of
// the 24-bit mantissa.
TEST(Float32, RoundTripTruncatesWithinOneMantissaStep) {
    CFloat32 f;
    // The fixed seed makes every run draw the same 20000 values.
    std::mt19937_64 rng(20240611);
    std::uniform_real_distribution<double> mantissa(1.0, 2.0);
    std::uniform_int_distribution<int> exponent(-120, 120);
    for (int i = 0; i < 20000; ++i) {
        // The sign alternates on each pass. A mantissa in [1, 2) with an exponent from -120 to 120
        // keeps every value clear of both the zero band and overflow.
        const double v = (i % 2 ? -1.0 : 1.0) * std::ldexp(mantissa(rng), exponent(rng));
        bool ok = false;
        const Pattern p = Encoded(f, v, &ok);
        ASSERT_TRUE(ok) << v;
        const double d = Decoded(f, p);
        // Truncation moves toward zero, so the magnitude never grows. The error stays under 2^-23
        // of the value, which is one step of the 23 stored mantissa bits.
        ASSERT_LE(std::fabs(d), std::fabs(v)) << v;
        ASSERT_LT(std::fabs(v - d), std::fabs(v) * std::ldexp(1.0, -23)) << v;
        ASSERT_EQ(std::signbit(d), std::signbit(v)) << v;
    }
}

TEST(Float32, OtherSplitsFollowTheirWidths) {
    const int e4 = 4;
    CFloat32 small(&e4, nullptr);
    EXPECT_EQ(small.GetExponentBits(), 4);
    EXPECT_EQ(small.GetMantissaBits(), 27);
    bool ok = false;
    EXPECT_EQ(Encoded(small, 1.0, &ok), (Pattern{0x38, 0x00, 0x00, 0x00}));  // field 7 = bias
    EXPECT_TRUE(ok);
    EXPECT_EQ(Decoded(small, {0x38, 0x00, 0x00, 0x00}), 1.0);
    Encoded(small, 512.0, &ok);  // exponent 9 is beyond a 4-bit field's reach
    EXPECT_FALSE(ok);

    // Passing only a mantissa width derives the exponent width as 32 - 1 - 20 = 11. An exponent
    // width of 40 cannot fit, so the object falls back to the 8/23 split.
    const int m20 = 20;
    CFloat32 byMantissa(nullptr, &m20);
    EXPECT_EQ(byMantissa.GetExponentBits(), 11);
    const int nonsense = 40;
    CFloat32 fallback(&nonsense, nullptr);
    EXPECT_EQ(fallback.GetExponentBits(), 8);
    EXPECT_EQ(fallback.GetMantissaBits(), 23);
}

}  // namespace
