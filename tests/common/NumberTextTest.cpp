// Number texts in the notation of the UI language, independent of the process locale.

#include <gtest/gtest.h>

#include <array>
#include <clocale>

#include "common/NumberText.h"

// CNumberText takes a callback that returns a channel's configured decimals. Channel -1 uses the
// requested count, whereas channel 2, configured for 1 decimal, turns a request for 5 into "3.1".
TEST(NumberText, FormatDecimals) {
    // The display records' decimals of channels 0 to 3.
    const std::array<int, 4> decimals = {3, 3, 1, 3};
    const CNumberText numbers([&](int channel) { return decimals.at(static_cast<std::size_t>(channel)); });
    struct Case {
        double value;
        int channel, language, decimals;
        const char* text;
    };
    for (const Case& c : {
             // Values that round to zero lose their sign ("0,000", "0.00"), but -0.0006 keeps it
             // as "-0.001". Requests for 12 or -1 decimals print 8, like a request for 8. Offsets
             // 0 and 3000 use a comma, while 1000 and the unknown 777 use a point, and 1.5 at 0
             // decimals rounds to "2".
             Case{-0.0004, -1, 0, 3, "0,000"},
             Case{-0.0006, -1, 1000, 3, "-0.001"},
             Case{-0.0, -1, 1000, 2, "0.00"},
             Case{1.5, -1, 2000, 0, "2"},
             Case{3.14159265358, -1, 1000, 8, "3.14159265"},
             Case{3.14159265358, -1, 1000, 12, "3.14159265"},
             Case{3.14159265358, -1, 1000, -1, "3.14159265"},
             Case{3.14159, 2, 1000, 5, "3.1"},
             Case{-1234.5, -1, 0, 2, "-1234,50"},
             Case{2.5, -1, 3000, 1, "2,5"},
             Case{2.5, -1, 777, 1, "2.5"},
         }) {
        EXPECT_EQ(numbers.FormatDecimals(c.value, c.channel, c.language, c.decimals), c.text)
            << c.value << " " << c.language << " " << c.decimals;
    }
}

// The old locale name is copied into a string before switching, because the text that setlocale
// returns may be overwritten by the next setlocale call. The original locale is restored at the
// end.
TEST(NumberText, FormatDecimalsIgnoresTheProcessLocale) {
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = old ? old : "C";
    // Any comma locale the system has; without one the test still checks the C locale.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"})
        if (std::setlocale(LC_NUMERIC, name)) break;
    CNumberText numbers;
    EXPECT_EQ(numbers.FormatDecimals(1.25, -1, 1000, 2), "1.25");
    EXPECT_DOUBLE_EQ(CNumberText::ParseNumberText("1.5"), 1.5);
    std::setlocale(LC_NUMERIC, saved.c_str());
}

// Passing -1 as the language makes FormatDecimals use the offset stored by
// SetFormatLanguageOffset, so the same call gives "0,5" and then "0.5".
TEST(NumberText, FormatLanguageOffsetSteersCallsWithoutLanguage) {
    CNumberText numbers;
    numbers.SetFormatLanguageOffset(0);
    EXPECT_EQ(numbers.FormatDecimals(0.5, -1, -1, 1), "0,5");
    numbers.SetFormatLanguageOffset(1000);
    EXPECT_EQ(numbers.FormatDecimals(0.5, -1, -1, 1), "0.5");
}

// Offsets 0 and 2000 get a comma and 1000 a point, while 4000 leaves the text exactly as given.
TEST(NumberText, SwapDecimalSeparator) {
    EXPECT_EQ(CNumberText::SwapDecimalSeparator(0, "1.5"), "1,5");
    EXPECT_EQ(CNumberText::SwapDecimalSeparator(2000, "1.5"), "1,5");
    EXPECT_EQ(CNumberText::SwapDecimalSeparator(1000, "1,5"), "1.5");
    EXPECT_EQ(CNumberText::SwapDecimalSeparator(4000, "1,5"), "1,5");
}

// The text is checked as it stands after a keystroke, with the caret just behind the new
// character, and only that character is converted or removed. Separators follow the language, only
// one separator and only a leading sign are kept, a separator is never first, and characters
// outside the allowed set are dropped.
TEST(NumberText, FilterNumberInputTypingSequences) {
    const std::string signedDecimals = "0123456789.,-+";
    struct Case {
        const char* before;
        int caret;
        int language;
        const char* after;
    };
    for (const Case& c : {
             Case{"12.", 3, 0, "12,"},     // a point after 12 in German becomes a comma
             Case{"12,", 3, 1000, "12."},  // and a comma a point in English
             Case{"1,2,", 4, 0, "1,2"},    // a second separator is undone
             Case{"1,2.", 4, 0, "1,2"}, Case{"12-", 3, 1000, "12"},  // a sign only stands first
             Case{"-", 1, 1000, "-"}, Case{"-1-", 3, 1000, "-1"},
             Case{",5", 1, 0, "5"},       // never a separator first
             Case{"12a", 3, 1000, "12"},  // not allowed
         }) {
        const auto out =
            CNumberText::FilterNumberInput({c.before, c.caret}, true, signedDecimals, c.language);
        EXPECT_EQ(out.text, c.after) << c.before;
    }
    // With a selection nothing is checked.
    EXPECT_EQ(CNumberText::FilterNumberInput({"12a", 3}, false, signedDecimals, 0).text, "12a");
}

// ParseNumberText accepts either separator, skips leading blanks, stops at the first character it
// cannot use and gives 0 for empty or non-numeric text. ReadWholeNumber fails unless the whole
// text, blanks around it aside, is a number.
TEST(NumberText, ParseNumberText) {
    struct Case {
        const char* text;
        double value;
    };
    for (const Case& c : {Case{"1,5", 1.5}, Case{"1.5", 1.5}, Case{"", 0.0}, Case{"  -2,5e2x", -250.0},
                          Case{"abc", 0.0}, Case{"+3", 3.0}, Case{".5", 0.5}}) {
        EXPECT_DOUBLE_EQ(CNumberText::ParseNumberText(c.text), c.value) << c.text;
    }
    EXPECT_EQ(CNumberText::ReadWholeNumber(" 1,5 "), 1.5);
    EXPECT_FALSE(CNumberText::ReadWholeNumber("1,5 Nm"));
    EXPECT_FALSE(CNumberText::ReadWholeNumber("abc"));
    EXPECT_FALSE(CNumberText::ReadWholeNumber(""));
}

// Indices 0 to 9 give the matching single bit, and any index outside that range falls back to bit
// 0, value 1.
TEST(NumberText, IndexToBitMask) {
    EXPECT_EQ(CNumberText::IndexToBitMask(0), 1u);
    EXPECT_EQ(CNumberText::IndexToBitMask(1), 2u);
    EXPECT_EQ(CNumberText::IndexToBitMask(9), 512u);
    EXPECT_EQ(CNumberText::IndexToBitMask(10), 1u);
    EXPECT_EQ(CNumberText::IndexToBitMask(-1), 1u);
}
