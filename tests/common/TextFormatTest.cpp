/*
 * Checks the text helpers: StrPrintf grows its buffer to fit any result, FixedText prints
 * fixed-point numbers of any size, and ReadDecimal reads a leading decimal that uses a point. When
 * the machine has a German numeric locale, a final test shows that FixedText and ReadDecimal
 * ignore it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "common/TextFormat.h"
#include "tests/app/GermanLocale.h"

namespace {

TEST(TextFormat, PrintfGrowsToTheText) {
    const std::string long_text(300, 'x');
    EXPECT_EQ(StrPrintf("%s|%d", long_text.c_str(), 7), long_text + "|7");
    EXPECT_EQ(StrPrintf("%s", ""), "");
}

TEST(TextFormat, FixedTextHasNoSizeLimit) {
    EXPECT_EQ(FixedText(8888888888.0, 8), "8888888888.00000000");
    EXPECT_EQ(FixedText(9.99e15, 3), "9990000000000000.000");
    const std::string huge = FixedText(-1e99, 2);
    EXPECT_GT(huge.size(), 100u);
    EXPECT_EQ(huge.substr(huge.size() - 3), ".00");
    EXPECT_EQ(FixedText(0.125, 0), "0");
    EXPECT_EQ(FixedText(2.5, 1), "2.5");
}

// ReadDecimal stops at the first character it cannot use, so a comma ends the number and "12,5"
// gives 12. An exponent that underflows gives 0, and one that overflows gives infinity.
TEST(TextFormat, ReadDecimal) {
    const std::pair<const char*, double> cases[] = {
        {"5000", 5000.0}, {" 12.5 N·m", 12.5}, {"+3", 3.0},    {"-5", -5.0},    {"1e16", 1e16},
        {"abc", 0.0},     {"", 0.0},           {"12,5", 12.0}, {"1e-999", 0.0}, {".5", 0.5}};
    for (const auto& [text, value] : cases) EXPECT_DOUBLE_EQ(ReadDecimal(text), value) << text;
    EXPECT_TRUE(std::isinf(ReadDecimal("1e999")));
}

// A process locale with a decimal comma changes nothing.
TEST(TextFormat, IndependentOfTheProcessLocale) {
    CGermanNumericLocale german;
    if (!german.IsActive()) GTEST_SKIP() << "no German locale on this machine";
    char printed[16];
    std::snprintf(printed, sizeof printed, "%.1f", 2.5);
    ASSERT_STREQ(printed, "2,5") << "the locale is in effect";
    EXPECT_EQ(FixedText(12.5, 2), "12.50");
    EXPECT_DOUBLE_EQ(ReadDecimal("12.5"), 12.5);
}

}  // namespace
