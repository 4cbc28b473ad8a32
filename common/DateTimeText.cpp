/*
 * Turns epoch seconds and date or time fields into display texts for four UI languages, plus
 * frame-level helpers that take a language offset instead. The class keeps its language codes and
 * the current code in statics, so every instance and every static function formats by the code
 * that the last constructor or FormatTimeOfDay left there. Each text goes through LocalTime for
 * the local calendar fields and then through a Format function, which checks the ranges and
 * returns a fixed error text for any value outside them. Instance calls also record the last time
 * they were given in m_tTime.
 */
#include "common/DateTimeText.h"

#include <array>
#include <ctime>
#include <optional>

#include "common/TextFormat.h"

namespace {

// Both arrays are indexed by tm_wday, with 0 being Sunday, so each language table must keep that
// order.
struct WeekdayNames {
    std::array<const char*, 7> abbreviated;
    std::array<const char*, 7> full;
};

// Sunday first.
constexpr WeekdayNames kGerman = {
    {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"},
    {"Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag"}};
constexpr WeekdayNames kEnglish = {
    {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"},
    {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"}};
constexpr WeekdayNames kFrench = {{"Di", "Lu", "Ma", "Me", "Je", "Ve", "Sa"},
                                  {"Dimanche", "Lundi", "Mardi", "Mercredi", "Jeudi", "Vendredi", "Samedi"}};
constexpr WeekdayNames kSpanish = {
    {"Do", "Lu", "Ma", "Mi", "Ju", "Vi", "Sá"},
    {"Domingo", "Lunes", "Martes", "Miércoles", "Jueves", "Viernes", "Sábado"}};

// These fixed error texts are returned in place of a date, time or weekday that cannot be
// formatted; the caller gets them as the text itself, with no separate failure flag.
constexpr const char* kBadDate = "F:DATE234";
constexpr const char* kBadTime = "F:TIME654";
constexpr const char* kBadWeekday = "F:WDAY987";
// This is also the marker that LocalizeDecimalSeparator leaves untouched.
constexpr const char* kNotAvailable = "n.a.";

// localtime_r fills a caller-owned tm, so no shared static result is touched; a null return
// becomes an empty optional, which every caller turns into its error text.
std::optional<std::tm> LocalTime(std::int64_t time) {
    const std::time_t t = static_cast<std::time_t>(time);
    std::tm local{};
    if (!localtime_r(&t, &local)) return std::nullopt;
    return local;
}

// Lets "%2i" pad with a blank and then turns that blank into the leading zero, so " 5" becomes
// "05".
std::string BlanksToZeros(std::string text) {
    for (char& c : text)
        if (c == ' ') c = '0';
    return text;
}

struct TimeForm {
    char separator = ':';
    std::string amPm;
    std::string unit;
};

// The separator, AM/PM text and unit of the current code; hour may become a 12-hour value.
TimeForm FormOfCode(int code, int& hour, bool amPmWithM) {
    TimeForm form;
    // Switches on the literal codes 0, 1000, 2000 and 3000, not the stored statics; any other code
    // keeps ':' with no AM/PM text and no unit.
    switch (code) {
        case 0:
            form.unit = " Uhr";
            break;
        case 1000:
            // Only the English code changes hour: 0 becomes 12, and 13 to 23 become 1 to 11.
            CDateTimeText::ApplyAmPm(hour, form.amPm, amPmWithM);
            break;
        case 2000:
            form.separator = '.';
            form.unit = " h";
            break;
        case 3000:
            form.unit = " h";
            break;
        default:
            break;
    }
    return form;
}

void ReplaceAll(std::string& text, char from, char to) {
    for (char& c : text)
        if (c == from) c = to;
}

}  // namespace

bool IsValidCalendarDate(int day, int month, int year) {
    // Years outside 1970 to 3000 are refused, so the 0, 0, 0 passed for a failed local time also
    // fails here.
    if (month < 1 || month > 12 || year < 1970 || year > 3000 || day < 1) return false;
    static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian leap rule: 2000 is a leap year and 2100 is not, so 29.2.2100 is refused.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int last = kDays[static_cast<std::size_t>(month - 1)] + (month == 2 && leap ? 1 : 0);
    return day <= last;
}

CDateTimeText::CDateTimeText(int germanCode, int englishCode, int frenchCode, int spanishCode,
                             int currentCode, int shortYear, bool amPmWithM) {
    // These are statics, so each construction replaces the codes for all instances and for the
    // static formatters.
    s_nGermanCode = germanCode;
    s_nEnglishCode = englishCode;
    s_nFrenchCode = frenchCode;
    s_nSpanishCode = spanishCode;
    s_nCurrentCode = currentCode;
    m_nShortYear = shortYear;
    // Needs the codes above to be stored already, since the date order and the time form depend on
    // the current code.
    SetToNow(shortYear, amPmWithM);
}

void CDateTimeText::SetToNow(int shortYear, bool amPmWithM) {
    m_nShortYear = shortYear;
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    m_strDate = MakeDateText(now, shortYear);
    m_strTime = MakeTimeText(now, amPmWithM);
    // Set after the Make calls, which also write m_tTime with the same value.
    m_tTime = now;
    m_bAmPmWithM = amPmWithM;
    m_bSet = true;
}

std::string CDateTimeText::MakeDateText(std::int64_t time, int shortYear) {
    m_tTime = time;
    const std::optional<std::tm> local = LocalTime(time);
    // A failed conversion is sent through FormatDateText with zeros, so that the bad-date text
    // comes from one place.
    if (!local) return FormatDateText(0, 0, 0, shortYear);
    return FormatDateText(local->tm_mday, local->tm_mon + 1, local->tm_year + 1900, shortYear);
}

std::string CDateTimeText::FormatDateText(int day, int month, int year, int shortYear) {
    m_nShortYear = shortYear;
    if (!IsValidCalendarDate(day, month, year)) return kBadDate;
    std::string yearText = StrPrintf("%4i", year);
    // Only shortYear 1 shortens the year, so 2024 becomes "24"; any other value keeps four digits.
    if (shortYear == 1) yearText.erase(0, 2);
    // English gives month/day and all other codes give day.month: day 5, month 3, year 2024 become
    // " 5. 3.2024" and then "05.03.2024".
    const std::string text = s_nCurrentCode == s_nEnglishCode
                                 ? StrPrintf("%2i/%2i/%s", month, day, yearText.c_str())
                                 : StrPrintf("%2i.%2i.%s", day, month, yearText.c_str());
    return BlanksToZeros(text);
}

std::string CDateTimeText::MakeTimeText(std::int64_t time, bool amPmWithM) {
    m_tTime = time;
    const std::optional<std::tm> local = LocalTime(time);
    if (!local) return kBadTime;
    return FormatTimeHMS(local->tm_hour, local->tm_min, local->tm_sec, amPmWithM);
}

std::string CDateTimeText::WeekdayText(std::int64_t time, int full) {
    m_tTime = time;
    const WeekdayNames* names = s_nCurrentCode == s_nGermanCode    ? &kGerman
                                : s_nCurrentCode == s_nEnglishCode ? &kEnglish
                                : s_nCurrentCode == s_nFrenchCode  ? &kFrench
                                : s_nCurrentCode == s_nSpanishCode ? &kSpanish
                                                                   : nullptr;
    // A current code that matches none of the four languages gives the weekday error text before
    // any time conversion.
    if (!names) return kBadWeekday;
    const std::optional<std::tm> local = LocalTime(time);
    if (!local || local->tm_wday < 0 || local->tm_wday > 6) return kBadWeekday;
    const auto day = static_cast<std::size_t>(local->tm_wday);
    // Any nonzero value of full picks the full name.
    return full ? names->full[day] : names->abbreviated[day];
}

std::string CDateTimeText::FormatTimeHMS(int hour, int minute, int second, bool amPmWithM) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return kBadTime;
    const TimeForm form = FormOfCode(s_nCurrentCode, hour, amPmWithM);
    // The format starts with a blank and puts a blank between the AM/PM text and the unit: English
    // 13:05:09 gives " 01:05:09 PM ", and German gives " 13:05:09  Uhr".
    return StrPrintf(" %02i%c%02i%c%02i%s %s", hour, form.separator, minute, form.separator, second,
                     form.amPm.c_str(), form.unit.c_str());
}

std::string CDateTimeText::FormatTimeHM(int hour, int minute, bool amPmWithM) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59) return kBadTime;
    const TimeForm form = FormOfCode(s_nCurrentCode, hour, amPmWithM);
    return StrPrintf(" %02i%c%02i%s %s", hour, form.separator, minute, form.amPm.c_str(), form.unit.c_str());
}

void CDateTimeText::ApplyAmPm(int& hour, std::string& suffix, bool amPmWithM) {
    suffix = hour < 12 ? " AM" : " PM";
    // std::erase removes every 'M', so " AM" becomes " A".
    if (!amPmWithM) std::erase(suffix, 'M');
    if (hour >= 13) hour -= 12;
    // Midnight, hour 0, reads 12 AM; hour 12 stays 12 with PM.
    if (hour < 1) hour = 12;
}

std::string CDateTimeText::FormatTimeOfDay(int languageCode, std::int64_t time, bool withSeconds,
                                           bool amPmWithM) {
    // The static code is switched so that FormOfCode picks the requested language, then put back
    // so that other formatting keeps its code.
    const int previous = s_nCurrentCode;
    s_nCurrentCode = languageCode;
    const std::optional<std::tm> local = LocalTime(time);
    // A failed conversion passes -1, which the range checks turn into the time error text.
    const int hour = local ? local->tm_hour : -1;
    const int minute = local ? local->tm_min : -1;
    const std::string text = withSeconds ? FormatTimeHMS(hour, minute, local ? local->tm_sec : -1, amPmWithM)
                                         : FormatTimeHM(hour, minute, amPmWithM);
    s_nCurrentCode = previous;
    return text;
}

std::string FormatDate(int languageOffset, int day, int month, int year) {
    if (!IsValidCalendarDate(day, month, year)) return kNotAvailable;
    // Tests the offset 1000 directly, not the class's stored codes.
    const std::string text = languageOffset == 1000 ? StrPrintf("%2i/%2i/%4i", month, day, year)
                                                    : StrPrintf("%2i.%2i.%4i", day, month, year);
    // The date is padded with a blank on both sides, as in " 05.03.2024 ".
    return " " + BlanksToZeros(text) + " ";
}

std::string FormatSecondsAsTime(int languageOffset, std::int64_t seconds) {
    // Whole days count into the hours: a run of 25 hours reads 25:00:00.
    const std::int64_t hours = seconds / 3600;
    // 90061 seconds give 25 hours, 1501 % 60 = 1 minute and 1 second, so the text is " 25:01:01".
    const std::int64_t minutes = (seconds / 60) % 60;
    const std::int64_t rest = seconds % 60;
    // Only offset 2000 uses a point; every other offset uses a colon.
    const char separator = languageOffset == 2000 ? '.' : ':';
    return " " +
           BlanksToZeros(StrPrintf("%2lld%c%2lld%c%2lld", static_cast<long long>(hours), separator,
                                   static_cast<long long>(minutes), separator, static_cast<long long>(rest)));
}

std::string LocalizeDecimalSeparator(int languageOffset, std::string_view text) {
    std::string result(text);
    // Checked first because swapping separators would also turn the point of "n.a." into a comma.
    if (result.find(kNotAvailable) != std::string::npos) return result;
    switch (languageOffset) {
        case 0:
        case 2000:
            ReplaceAll(result, '.', ',');
            return result;
        case 1000:
            ReplaceAll(result, ',', '.');
            return result;
        // Any offset other than 0, 1000 and 2000, including 3000, returns a fixed error text
        // instead of the number.
        default:
            return "Language Fehler 34242334";
    }
}
