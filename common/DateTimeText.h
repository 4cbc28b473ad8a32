#pragma once
// Dates, times of day, weekdays, run durations and decimal separators in the form of the UI
// language. Times are seconds since 1970-01-01 UTC, shown in local time.

#include <cstdint>
#include <string>
#include <string_view>

class CDateTimeText {
public:
    // Stores the five language codes for every CDateTimeText and its static functions, then takes
    // the current time.
    CDateTimeText(int germanCode, int englishCode, int frenchCode, int spanishCode, int currentCode,
                  int shortYear, bool amPmWithM);

    void SetToNow(int shortYear, bool amPmWithM);
    std::string MakeDateText(std::int64_t time, int shortYear);
    std::string FormatDateText(int day, int month, int year, int shortYear);
    std::string MakeTimeText(std::int64_t time, bool amPmWithM);
    // The abbreviation (full 0) or the full name of the weekday in the current code's language.
    std::string WeekdayText(std::int64_t time, int full);

    static std::string FormatTimeHMS(int hour, int minute, int second, bool amPmWithM);
    static std::string FormatTimeHM(int hour, int minute, bool amPmWithM);
    // 12-hour clock: hour becomes 1 to 12 and suffix " AM" or " PM" (" A"/" P" without M).
    static void ApplyAmPm(int& hour, std::string& suffix, bool amPmWithM);
    // The time of day in the given language; the current code stays as it was.
    static std::string FormatTimeOfDay(int languageCode, std::int64_t time, bool withSeconds, bool amPmWithM);

    static int CurrentCode() { return s_nCurrentCode; }

    std::string m_strTime = "06:06:06";
    std::string m_strDate = "06.06.06";
    std::int64_t m_tTime = 0;
    bool m_bAmPmWithM = false;
    bool m_bSet = false;
    int m_nShortYear = 0;

private:
    static inline int s_nGermanCode = 0;
    static inline int s_nEnglishCode = 1000;
    static inline int s_nFrenchCode = 2000;
    static inline int s_nSpanishCode = 3000;
    static inline int s_nCurrentCode = 1000;
};

// The frame's texts in the language of its offset (0, 1000 or 2000).

// " 05.03.2024 " (" 03/05/2024 " in English); an impossible date gives "n.a.".
std::string FormatDate(int languageOffset, int day, int month, int year);
// A run's length as " hh:mm:ss" (" hh.mm.ss" in French); hours go on counting past a day.
std::string FormatSecondsAsTime(int languageOffset, std::int64_t seconds);
// The number text with the language's decimal separator; a text holding "n.a." stays as it is.
std::string LocalizeDecimalSeparator(int languageOffset, std::string_view text);

// Whether day.month.year is a date of the Gregorian calendar between 1970 and 3000.
bool IsValidCalendarDate(int day, int month, int year);
