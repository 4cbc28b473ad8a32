// Texts of values, units, accuracy classes, pulses, versions, stator types, low-pass filters,
// 6-bit codes and block dates.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "ProtocolTestHelpers.h"
#include "sensorlink/Talvik_Send.h"

namespace {

// Language codes passed to the text functions. In the tables below, kEnglish and 500 give English
// texts and a decimal point, while kGerman, kFrench and 3000 give a comma, and German names for
// the stator types.
constexpr int kGerman = 0;
constexpr int kEnglish = 1000;
constexpr int kFrench = 2000;

// One table row: the value as text, the quantity letter, the language, and the full text expected
// back.
struct ValueCase {
    const char* text;
    char letter;
    int language;
    const char* result;
};

// As the rows show, the prefix is chosen by magnitude and the decimals follow the shown number.
// 'D' text is scaled by 0.01 into N·m, so "5000" becomes 50,0 N·m and "1" becomes 10,0 mN·m. 'K'
// is in newtons and 'W' in grams. Numbers under 10 get two decimals and numbers under 1000 get
// one. Past the largest prefix the number is shown whole, as in "10000 MN·m". Zero, negatives,
// values under 0.01, 1e16, NaN and non-numbers give "n.a.". A comma, a sign or a trailing unit in
// the input is accepted.
TEST(FormatValueWithUnit, ChoosesUnitAndDecimalsByMagnitude) {
    const ValueCase cases[] = {
        {"5000", 'D', kGerman, "50,0 N·m"},
        {"5000", 'D', kEnglish, "50.0 N·m"},
        {"2500", 'K', kGerman, "2,50 kN"},
        {"2500", 'W', kGerman, "2,50 kg"},
        {"0,5", 'K', kGerman, "500,0 mN"},
        {"0,5", 'K', kEnglish, "500.0 mN"},
        {"1", 'D', kGerman, "10,0 mN·m"},
        {"0.01", 'D', kGerman, "0,10 mN·m"},
        {"0.05", 'D', kFrench, "0,50 mN·m"},
        {"5", 'D', kGerman, "5,00 cN·m"},
        {"99.99", 'D', kEnglish, "100.0 cN·m"},
        {"250", 'D', kEnglish, "2.50 N·m"},
        {"100000", 'D', kEnglish, "1.00 kN·m"},
        {"50000000", 'D', kEnglish, "500.0 kN·m"},
        {"1e9", 'D', kEnglish, "10.0 MN·m"},
        {"1e12", 'D', kEnglish, "10000 MN·m"},
        {"150", 'K', kEnglish, "150.0 N"},
        {"1000000", 'K', kEnglish, "1.00 MN"},
        {"1e10", 'K', kEnglish, "10000 MN"},
        {"0.02", 'W', kEnglish, "20.0 mg"},
        {"20000", 'W', kEnglish, "20.0 kg"},
        {"7e6", 'W', kEnglish, "7.00 t"},
        {"12345", 'X', kGerman, "12345 ADU"},
        {"2.5", 'd', kGerman, "2,500 mV/V"},
        {"10", 'A', kGerman, "10,00 V"},
        {"20", 'S', kEnglish, "20.00 mA"},
        {" +3 N", 'K', kEnglish, "3.00 N"},
        {"0.005", 'D', kGerman, "n.a."},
        {"0.005", 'X', kGerman, "n.a."},
        {"0", 'K', kGerman, "n.a."},
        {"-5", 'W', kGerman, "n.a."},
        {"1e16", 'D', kGerman, "n.a."},
        {"nan", 'D', kGerman, "n.a."},
        {"abc", 'd', kGerman, "n.a."},
        {"5000", 'T', kGerman, "n.a. TypeClass Unkonwn"},
        {"5000", 'Q', kGerman, "n.a. TypeClass Unkonwn"},
    };
    // The text and letter go into the failure message, so a failed row can be told apart from the
    // others.
    for (const auto& c : cases)
        EXPECT_EQ(CTalvik_Send::FormatValueWithUnit(c.text, c.letter, c.language), c.result)
            << c.text << " " << c.letter;
}

// The factor multiplies the input into the shown unit. For example, 5000·0.01 = 50.0 N·m, 1e6·1e-5
// = 10 kN·m, and 0.5 g·1000 = 500 mg. Each output pointer may be null on its own.
TEST(FormatValueWithUnit, GivesNumberUnitAndFactorSeparately) {
    std::string number, unit;
    double factor = 0;
    EXPECT_EQ(CTalvik_Send::FormatValueWithUnit("5000", 'D', kGerman, &number, &unit, &factor), "50,0 N·m");
    EXPECT_EQ(number, "50,0");
    EXPECT_EQ(unit, "N·m");
    EXPECT_EQ(factor, 0.01);
    CTalvik_Send::FormatValueWithUnit("1e6", 'D', kGerman, nullptr, nullptr, &factor);
    EXPECT_EQ(factor, 1e-5);
    CTalvik_Send::FormatValueWithUnit("0.5", 'W', kGerman, nullptr, nullptr, &factor);
    EXPECT_EQ(factor, 1000.0);
    CTalvik_Send::FormatValueWithUnit("2.5", 'd', kGerman, nullptr, nullptr, &factor);
    EXPECT_EQ(factor, 1.0);

    // Preset outputs show that an "n.a." value and an unknown letter both return without writing
    // number, unit or factor.
    number = unit = "untouched";
    factor = -1;
    CTalvik_Send::FormatValueWithUnit("0", 'D', kGerman, &number, &unit, &factor);
    CTalvik_Send::FormatValueWithUnit("5", 'T', kGerman, &number, &unit, &factor);
    EXPECT_EQ(number, "untouched");
    EXPECT_EQ(unit, "untouched");
    EXPECT_EQ(factor, -1);
}

// Only kEnglish turns a comma into a point. QuantityIndex is the letter's position in "dASDKWXT",
// and any other character, including NUL, gives -1.
TEST(Numbers, LocalizeAndQuantityIndex) {
    EXPECT_EQ(CTalvik_Send::LocalizeNumberText(kEnglish, "1,5"), "1.5");
    EXPECT_EQ(CTalvik_Send::LocalizeNumberText(kGerman, "1.5"), "1,5");
    EXPECT_EQ(CTalvik_Send::LocalizeNumberText(kFrench, "1.5"), "1,5");
    EXPECT_EQ(CTalvik_Send::LocalizeNumberText(3000, "1.5"), "1,5");
    const std::string letters = "dASDKWXT";
    for (std::size_t i = 0; i < letters.size(); ++i)
        EXPECT_EQ(CTalvik_Send::QuantityIndex(letters[i]), int(i));
    EXPECT_EQ(CTalvik_Send::QuantityIndex('x'), -1);
    EXPECT_EQ(CTalvik_Send::QuantityIndex(0), -1);
}

// Known codes run from 40 to 220 in steps of 20. Each gives the class text, its position in this
// list and the class as a number.
TEST(CodeTexts, AccuracyClasses) {
    const std::pair<int, const char*> known[] = {{40, "3.0"},  {60, "2.0"},   {80, "1.0"},  {100, "0.5"},
                                                 {120, "0.3"}, {140, "0.25"}, {160, "0.2"}, {180, "0.15"},
                                                 {200, "0.1"}, {220, "0.05"}};
    for (int i = 0; i < 10; ++i) {
        // The index is preset to -9 so that a call which never writes it fails the check.
        int index = -9;
        double value = 0;
        EXPECT_EQ(CTalvik_Send::AccuracyClassText(known[i].first, &index, &value), known[i].second);
        EXPECT_EQ(index, i);
        EXPECT_DOUBLE_EQ(value, std::atof(known[i].second));
    }
    // Every unknown code falls back to class 3.0 with index -1, and the text is marked "(def)".
    for (int code : {90, 255, 0}) {
        int index = 0;
        double value = 0;
        EXPECT_EQ(CTalvik_Send::AccuracyClassText(code, &index, &value), "(def) 3.0");
        EXPECT_EQ(index, -1);
        EXPECT_EQ(value, 3.0);
    }
}

// Codes 1 to 8 and 20 are known, and each one's index is its position in this list.
TEST(CodeTexts, PulsesPerRevolution) {
    const std::pair<int, int> known[] = {{1, 6},   {2, 30},  {3, 60},  {4, 90},   {5, 120},
                                         {6, 180}, {7, 360}, {8, 720}, {20, 1000}};
    for (int i = 0; i < 9; ++i) {
        int index = -9, pulses = 0;
        EXPECT_EQ(CTalvik_Send::PulsesPerRevolutionText(known[i].first, &index, &pulses),
                  std::to_string(known[i].second));
        EXPECT_EQ(index, i);
        EXPECT_EQ(pulses, known[i].second);
    }
    // Unknown code 9 falls back to 60 pulses. It is marked by index -2, not the -1 the accuracy
    // classes use.
    int index = 0, pulses = 0;
    EXPECT_EQ(CTalvik_Send::PulsesPerRevolutionText(9, &index, &pulses), "60");
    EXPECT_EQ(index, -2);
    EXPECT_EQ(pulses, 60);
}

// There are four filter steps, and index 4, which is outside them, gives the same 30 Hz as index
// 0.
TEST(CodeTexts, LowPassTable) {
    EXPECT_EQ(CTalvik_Send::LowPassIndexToHz(0), 30u);
    EXPECT_EQ(CTalvik_Send::LowPassIndexToHz(1), 300u);
    EXPECT_EQ(CTalvik_Send::LowPassIndexToHz(2), 1000u);
    EXPECT_EQ(CTalvik_Send::LowPassIndexToHz(3), 3000u);
    EXPECT_EQ(CTalvik_Send::LowPassIndexToHz(4), 30u);
    // A frequency maps to the smallest step at or above it: 31 Hz goes to step 1 (300 Hz).
    // Anything up to 65536 stays at step 3. Zero and frequencies above 65536 give step 0.
    const std::pair<unsigned, unsigned> hz[] = {{0, 0},     {30, 0},        {31, 1},   {300, 1},
                                                {301, 2},   {1000, 2},      {1001, 3}, {65536, 3},
                                                {65537, 0}, {0xFFFFFFFF, 0}};
    for (const auto& [f, i] : hz) EXPECT_EQ(CTalvik_Send::LowPassHzToIndex(f), i) << f;
}

// The top nibble picks the layout. With 0, the low byte follows a point as two hex digits ("1.05",
// "1.a5"), and "00" is dropped. With 1, the code is read as tenths ("12.3"). With 2, 3 and 5 it
// gives whole numbers times 1, 10 and 1000. Top nibble 4, 0xFFFF and codes above 16 bits give an
// empty text.
TEST(CodeTexts, VersionTexts) {
    const std::pair<unsigned, const char*> cases[] = {
        {0xFFFF, ""},    {70000, ""},      {0x0105, "1.05"},   {0x0100, "1"},    {0x1123, "12.3"},
        {0x2456, "456"}, {0x0012, "0.12"}, {0x0000, "0"},      {0x4000, ""},     {0x2100, "100"},
        {0x1500, "50"},  {0x3123, "1230"}, {0x5123, "123000"}, {0x01A5, "1.a5"}, {0x0001, "0.01"}};
    for (const auto& [code, text] : cases)
        EXPECT_EQ(CTalvik_Send::VersionText(code), text) << std::hex << code;
}

// For type 5, the name depends on the two flags and the revision. Other known types depend only on
// the language. Unknown types give "n.a." with the type and revision in brackets.
TEST(CodeTexts, StatorTypeNames) {
    struct Case {
        int type, revision;
        bool amxUsb, noDigitalInput;
        int language;
        const char* name;
    };
    const Case cases[] = {
        {5, 7, true, false, kEnglish, "AMX-USB2 with digital input"},
        {5, 7, true, false, kFrench, "OB-USB mit Digitaleingang"},
        {5, 5, true, true, kEnglish, "AMX-USB"},
        {5, 6, true, true, kEnglish, "AMX-USB2"},
        {5, 5, true, true, kGerman, "OB-USB"},
        {5, 9, false, false, kGerman, "IF-USB"},
        {5, 9, false, true, kEnglish, "IF-USB"},
        {1, 0, false, false, kGerman, "unbekannt"},
        {2, 0, false, false, kEnglish, "unknown"},
        {3, 0, false, false, kEnglish, "NX-VESTA"},
        {4, 0, false, false, kGerman, "NX-RS485"},
        {6, 0, false, false, kGerman, "NXE-DSP"},
        {7, 0, false, false, kEnglish, "NX-USB"},
        {8, 0, false, false, 3000, "RS485 Speicher"},
        {8, 0, false, false, 500, "RS485 memory"},
        {0, 3, false, false, kGerman, "n.a. [Stator Typ 0|Rev 3]322421234434"},
        {9, 12, true, true, kEnglish, "n.a. [Stator Typ 9|Rev 12]322421234435"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CTalvik_Send::StatorTypeName(c.type, c.revision, c.amxUsb, c.noDigitalInput, c.language),
                  c.name)
            << c.type << "/" << c.revision << "/" << c.language;
}

// The alphabet maps lowercase letters from 0, uppercase from 26, digits from 52 and space to 62.
// Every other character, including '?' and NUL, maps to 63, and codes of 64 and above decode to
// '?'.
TEST(CodeTexts, SixBitAlphabet) {
    EXPECT_EQ(CTalvik_Send::CharToSixBit('a'), 0);
    EXPECT_EQ(CTalvik_Send::CharToSixBit('A'), 26);
    EXPECT_EQ(CTalvik_Send::CharToSixBit('0'), 52);
    EXPECT_EQ(CTalvik_Send::CharToSixBit(' '), 62);
    EXPECT_EQ(CTalvik_Send::CharToSixBit('?'), 63);
    EXPECT_EQ(CTalvik_Send::CharToSixBit('#'), 63);
    EXPECT_EQ(CTalvik_Send::CharToSixBit('\0'), 63);
    EXPECT_EQ(CTalvik_Send::SixBitToChar(64), '?');
    EXPECT_EQ(CTalvik_Send::SixBitToChar(255), '?');
    // Every code from 0 to 63 must survive a decode and re-encode unchanged.
    for (int code = 0; code < 64; ++code)
        EXPECT_EQ(CTalvik_Send::CharToSixBit(CTalvik_Send::SixBitToChar(code)), code);
}

// The conversion works in local time, so each test sets TZ itself. TearDown puts UTC back so that
// no zone carries over into later tests.
class BlockDate : public ::testing::Test {
protected:
    void TearDown() override { UseZone("UTC"); }
    static void UseZone(const char* tz) {
        setenv("TZ", tz, 1);
        tzset();
    }
    // Builds a 40-byte answer holding the seconds high byte first at offsets 7 to 10, with every
    // other byte zero.
    static std::string Answer(std::uint32_t seconds) {
        std::string a(40, '\0');
        for (int i = 0; i < 4; ++i) a[7 + i] = static_cast<char>(seconds >> (24 - 8 * i));
        return a;
    }
};

TEST_F(BlockDate, ReadsAllOutputsInLocalTime) {
    UseZone("UTC");
    std::int64_t seconds = 0;
    unsigned seconds32 = 0;
    BlockCalendar cal;
    std::string text;
    // 0x55000000 is 1426063360 seconds. That is 16505 whole days plus 31360 seconds, which is
    // 08:42:40 UTC on 11 March 2015.
    CTalvik_Send::BlockDateToText(Answer(0x55000000), &seconds, &cal, &text, &seconds32);
    EXPECT_EQ(seconds, 0x55000000);
    EXPECT_EQ(seconds32, 0x55000000u);
    EXPECT_EQ(text, "11.03.2015 08:42:40 Uhr");
    // After year 2015 come the weekday, 3 for Wednesday, and 69, the zero-based day of the year
    // (31 + 28 + 10).
    EXPECT_EQ(cal, (BlockCalendar{40, 42, 8, 11, 3, 2015, 3, 69, 0}));

    // The POSIX zone "CET-1" is one hour ahead of UTC, so the same seconds read 09:42:40.
    UseZone("CET-1");
    CTalvik_Send::BlockDateToText(Answer(0x55000000), nullptr, nullptr, &text, nullptr);
    EXPECT_EQ(text, "11.03.2015 09:42:40 Uhr");

    UseZone("UTC");
    CTalvik_Send::BlockDateToText(Answer(0), nullptr, nullptr, &text, nullptr);
    EXPECT_EQ(text, "01.01.1970 00:00:00 Uhr");
    // The four bytes are read unsigned, so 0xFFFFFFFF lands in 2106 instead of before 1970.
    CTalvik_Send::BlockDateToText(Answer(0xFFFFFFFF), nullptr, &cal, &text, nullptr);
    EXPECT_EQ(cal.nYear, 2106);
    EXPECT_EQ(text, "07.02.2106 06:28:15 Uhr");
}

TEST_F(BlockDate, OutOfRangeOrMissingGivesTheErrorText) {
    // Bytes that give a time before 1970 in the local zone are rejected.
    UseZone("EST5");  // 0 seconds is still 1969 here
    std::string text;
    CTalvik_Send::BlockDateToText(Answer(0), nullptr, nullptr, &text, nullptr);
    EXPECT_EQ(text, "ERROR DATE TIME");

    std::int64_t seconds = -1;
    // A 10-byte answer is too short to hold offsets 7 to 10. It gives the error text and leaves
    // the seconds output at -1.
    CTalvik_Send::BlockDateToText(std::string(10, '\x55'), &seconds, nullptr, &text, nullptr);
    EXPECT_EQ(text, "ERROR DATE TIME");
    EXPECT_EQ(seconds, -1);
}

}  // namespace
