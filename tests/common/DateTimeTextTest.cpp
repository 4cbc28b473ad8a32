/*
 * Checks the language-dependent date, time and weekday texts, the error text each gives for
 * impossible input, and the free helpers for dates, run durations and decimal separators. The
 * fixture switches the process time zone to UTC, so the fixed timestamp formats to the same clock
 * time on every machine. Constructing a CDateTimeText fills its texts from the current time and
 * sets the current language code. The static time formatters then read that code, so a case builds
 * an object before it calls them.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <ctime>

#include "common/DateTimeText.h"

namespace {

// Local time is UTC in these tests.
class DateTimeText : public testing::Test {
protected:
    void SetUp() override {
        // tzset makes the C library reread TZ, so every local-time conversion after this point
        // uses UTC.
        setenv("TZ", "UTC", 1);
        tzset();
    }
    // 2024-03-05 14:07:09 UTC, a Tuesday.
    static constexpr std::int64_t kTuesday = 1709647629;
    // Language codes as the program passes them, with the current one last.
    static CDateTimeText Make(int current, int spanish = 1000) {
        // The codes are always passed in the same order; only the Spanish slot and the current
        // code vary.
        return CDateTimeText(0, 1000, 2000, spanish, current, 0, true);
    }
};

TEST_F(DateTimeText, DatesInEachLanguage) {
    const std::tuple<int, int, const char*> cases[] = {
        {0, 0, "05.03.2024"}, {1000, 0, "03/05/2024"}, {2000, 0, "05.03.2024"}, {1000, 1, "03/05/24"}};
    // A short-year flag of 1 gives a two-digit year. Each call also stores its timestamp in
    // m_tTime.
    for (const auto& [code, shortYear, text] : cases) {
        CDateTimeText t = Make(code);
        EXPECT_EQ(t.MakeDateText(kTuesday, shortYear), text) << code;
        EXPECT_EQ(t.m_tTime, kTuesday);
    }
}

TEST_F(DateTimeText, ImpossibleDates) {
    CDateTimeText t = Make(0);
    // February has 29 days in 2024 but only 28 in 2023. The years 1969 and 3001, day 0 and month
    // 13 all return the same error text.
    EXPECT_EQ(t.FormatDateText(31, 2, 2024, 0), "F:DATE234");
    EXPECT_EQ(t.FormatDateText(29, 2, 2023, 0), "F:DATE234");
    EXPECT_EQ(t.FormatDateText(29, 2, 2024, 0), "29.02.2024");
    EXPECT_EQ(t.FormatDateText(1, 1, 1969, 0), "F:DATE234");
    EXPECT_EQ(t.FormatDateText(1, 1, 3001, 0), "F:DATE234");
    EXPECT_EQ(t.FormatDateText(0, 1, 2000, 0), "F:DATE234");
    EXPECT_EQ(t.FormatDateText(1, 13, 2000, 0), "F:DATE234");
}

TEST_F(DateTimeText, TimesOfDayInFourLanguages) {
    // Code 1000 uses a 12-hour clock: hour 0 reads 12 AM and hour 12 reads PM. With the flag off,
    // only A or P is appended. Hour 24, minute 60 and second -1 all fail.
    const std::tuple<int, int, int, int, bool, const char*> cases[] = {
        {0, 14, 7, 9, true, " 14:07:09  Uhr"},     {1000, 14, 7, 9, true, " 02:07:09 PM "},
        {1000, 0, 5, 0, true, " 12:05:00 AM "},    {1000, 12, 0, 0, false, " 12:00:00 P "},
        {1000, 11, 59, 59, false, " 11:59:59 A "}, {2000, 14, 7, 9, true, " 14.07.09  h"},
        {3000, 14, 7, 9, true, " 14:07:09  h"},    {4000, 14, 7, 9, true, " 14:07:09 "},
        {0, 24, 0, 0, true, "F:TIME654"},          {0, 1, 60, 0, true, "F:TIME654"},
        {0, 1, 0, -1, true, "F:TIME654"}};
    for (const auto& [code, h, m, s, withM, text] : cases) {
        // The object is discarded; it is built only to set the current code that the static
        // formatter reads.
        Make(code);
        EXPECT_EQ(CDateTimeText::FormatTimeHMS(h, m, s, withM), text) << code << " " << h;
    }
    Make(1000);
    EXPECT_EQ(CDateTimeText::FormatTimeHM(13, 5, true), " 01:05 PM ");
    Make(2000);
    EXPECT_EQ(CDateTimeText::FormatTimeHM(13, 5, true), " 13.05  h");
    EXPECT_EQ(CDateTimeText::FormatTimeHM(13, 60, true), "F:TIME654");
}

TEST_F(DateTimeText, AmPm) {
    const std::tuple<int, int, const char*> cases[] = {
        {0, 12, " AM"}, {12, 12, " PM"}, {13, 1, " PM"}, {11, 11, " AM"}};
    // The hour is rewritten in place as its 12-hour value, and the suffix is written into the
    // text.
    for (const auto& [in, out, suffix] : cases) {
        int hour = in;
        std::string text;
        CDateTimeText::ApplyAmPm(hour, text, true);
        EXPECT_EQ(hour, out);
        EXPECT_EQ(text, suffix);
    }
    int hour = 23;
    std::string text;
    CDateTimeText::ApplyAmPm(hour, text, false);
    EXPECT_EQ(text, " P");
}

TEST_F(DateTimeText, WeekdaysInFourLanguages) {
    const std::tuple<int, int, const char*, const char*> cases[] = {{0, 1000, "Di", "Dienstag"},
                                                                    {1000, 1000, "Tue", "Tuesday"},
                                                                    {2000, 1000, "Ma", "Mardi"},
                                                                    {3000, 3000, "Ma", "Martes"},
                                                                    {5000, 1000, "F:WDAY987", "F:WDAY987"}};
    // Code 5000 matches no language and gives the error text. The Spanish texts appear only when
    // the Spanish slot equals the current code, which is 3000 here.
    for (const auto& [code, spanish, abbreviation, full] : cases) {
        CDateTimeText t = Make(code, spanish);
        EXPECT_EQ(t.WeekdayText(kTuesday, 0), abbreviation) << code;
        EXPECT_EQ(t.WeekdayText(kTuesday, 1), full) << code;
    }
    // Spanish asked for with the English code: the first matching code wins.
    CDateTimeText t = Make(1000, 1000);
    // Four days after the Tuesday is a Saturday. With 1000 in both slots, the English match is
    // found first.
    EXPECT_EQ(t.WeekdayText(kTuesday + 4 * 86400, 1), "Saturday");
    CDateTimeText s = Make(3000, 3000);
    EXPECT_EQ(s.WeekdayText(kTuesday + 4 * 86400, 1), "Sábado");
}

TEST_F(DateTimeText, TimeOfDayLeavesTheCurrentCodeAlone) {
    CDateTimeText t = Make(2000);
    // FormatTimeOfDay takes its own code, so CurrentCode stays at 2000 and the weekday text of t
    // is unchanged.
    EXPECT_EQ(CDateTimeText::FormatTimeOfDay(1000, kTuesday, true, true), " 02:07:09 PM ");
    EXPECT_EQ(CDateTimeText::FormatTimeOfDay(0, kTuesday, false, true), " 14:07  Uhr");
    EXPECT_EQ(CDateTimeText::CurrentCode(), 2000);
    EXPECT_EQ(t.WeekdayText(kTuesday, 1), "Mardi");
}

TEST_F(DateTimeText, SetToNowFillsBothTexts) {
    const std::int64_t before = std::time(nullptr);
    CDateTimeText t = Make(0);
    EXPECT_TRUE(t.m_bSet);
    EXPECT_TRUE(t.m_bAmPmWithM);
    EXPECT_GE(t.m_tTime, before);
    // The date text is ten characters long, as in 05.03.2024.
    EXPECT_EQ(t.m_strDate.size(), 10u);
    EXPECT_NE(t.m_strTime.find("Uhr"), std::string::npos);
}

TEST(FrameTexts, FormatDate) {
    // FormatDate adds a blank on each side of the date and returns n.a. for impossible dates.
    EXPECT_EQ(FormatDate(0, 5, 3, 2024), " 05.03.2024 ");
    EXPECT_EQ(FormatDate(1000, 5, 3, 2024), " 03/05/2024 ");
    EXPECT_EQ(FormatDate(2000, 5, 3, 2024), " 05.03.2024 ");
    EXPECT_EQ(FormatDate(0, 31, 2, 2024), "n.a.");
    EXPECT_EQ(FormatDate(0, 1, 1, 1969), "n.a.");
    EXPECT_EQ(FormatDate(1000, 1, 1, 3001), "n.a.");
}

TEST(FrameTexts, RunDurationsCountWholeDaysIntoTheHours) {
    const std::tuple<int, std::int64_t, const char*> cases[] = {
        {0, 3723, " 01:02:03"},     {2000, 3723, " 01.02.03"}, {1000, 86399, " 23:59:59"},
        {1000, 86400, " 24:00:00"}, {0, 90000, " 25:00:00"},   {0, 0, " 00:00:00"},
        {0, 360000, " 100:00:00"}};
    // Hours do not wrap at a day: 86400 seconds reads 24 and 90000 reads 25, while 360000 needs
    // three hour digits.
    for (const auto& [offset, seconds, text] : cases)
        EXPECT_EQ(FormatSecondsAsTime(offset, seconds), text) << seconds;
}

TEST(FrameTexts, DecimalSeparatorOfTheLanguage) {
    // Codes 0 and 2000 turn every dot into a comma, and code 1000 turns commas into dots. Texts
    // containing n.a. are never altered, and an unknown code gives an error text.
    const std::tuple<int, const char*, const char*> cases[] = {
        {0, "12.5", "12,5"},        {2000, "1.234.5", "1,234,5"},
        {1000, "12,5", "12.5"},     {1000, "12.5", "12.5"},
        {0, "n.a.", "n.a."},        {1000, "n.a.", "n.a."},
        {2000, "x n.a.", "x n.a."}, {7, "1.5", "Language Fehler 34242334"}};
    for (const auto& [offset, in, out] : cases) EXPECT_EQ(LocalizeDecimalSeparator(offset, in), out) << in;
}

}  // namespace
