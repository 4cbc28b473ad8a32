/*
 * Produces the weekday, date and time texts of the status bar clock panes. Refresh runs the panes
 * in the order weekday, date, time. The date check reads the reference time that the time update
 * of the previous pass stored. When the date is re-texted, the weekday is marked pending, so the
 * weekday changes on the following pass. Local breaks a time into local calendar fields, and
 * DayKey packs its day into one integer, so a change of day is a single comparison.
 */
#include "app/StatusClock.h"

#include <ctime>

#include "common/DateTimeText.h"

namespace {

// The time is converted with localtime_r. A time that cannot be broken down gives no value, and
// callers turn that into " n.a." or into no update.
std::optional<std::tm> Local(std::int64_t time) {
    const std::time_t t = static_cast<std::time_t>(time);
    std::tm local{};
    if (!localtime_r(&t, &local)) return std::nullopt;
    return local;
}

// tm_year counts from 1900 and tm_mon counts from 0, hence the corrections. Keys sort like the
// days they stand for, so unequal keys mean another day.
int DayKey(const std::tm& local) {
    return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

// "%2i:%2i" with blanks as zeros.
std::string TwoByTwo(int a, int b, char separator) {
    // Only the last two digits of each number are written: a=7, b=5 with ':' gives "07:05".
    std::string out(5, '0');
    out[0] = static_cast<char>('0' + a / 10 % 10);
    out[1] = static_cast<char>('0' + a % 10);
    out[2] = separator;
    out[3] = static_cast<char>('0' + b / 10 % 10);
    out[4] = static_cast<char>('0' + b % 10);
    return out;
}

}  // namespace

CStatusClock::CStatusClock(std::int64_t now) : m_tStatusClock(now) {}

std::string CStatusClock::TimeText(std::int64_t time, int languageOffset) {
    const std::optional<std::tm> local = Local(time);
    if (!local) return " n.a.";
    const int h = local->tm_hour;
    const int m = local->tm_min;
    if (languageOffset == 1000) {
        // The 12-hour form shows hour 0 as 12 AM, hour 12 as 12 PM and hour 13 as 01 PM.
        const int hour = h == 0 ? 12 : (h > 12 ? h - 12 : h);
        return " " + TwoByTwo(hour, m, ':') + (h < 12 ? " AM" : " PM");
    }
    if (languageOffset == 2000) return " " + TwoByTwo(h, m, '.');
    // Any offset other than 1000 and 2000, 0 included, gets the 24-hour form with " Uhr".
    return " " + TwoByTwo(h, m, ':') + " Uhr";
}

CStatusClock::Pass CStatusClock::Refresh(std::int64_t now, int languageOffset) {
    Pass pass;
    pass.weekday = UpdateWeekday(now, languageOffset);
    pass.date = UpdateDate(languageOffset);
    pass.time = UpdateTime(now, languageOffset);
    return pass;
}

void CStatusClock::OnLanguageChange() {
    // If the reference time cannot be broken down, it is left as it is. The pending flag still
    // forces the next date update.
    if (const std::optional<std::tm> local = Local(m_tStatusClock))
        m_tStatusClock -= local->tm_hour * 3600 + local->tm_min * 60 + local->tm_sec;
    m_bDatePending = true;
}

std::optional<std::string> CStatusClock::UpdateWeekday(std::int64_t now, int languageOffset) {
    if (!m_bWeekdayPending) return std::nullopt;
    CDateTimeText texts(0, 1000, 2000, 1000, languageOffset, 0, true);
    m_bWeekdayPending = false;
    return " " + texts.WeekdayText(now, 0) + " ";
}

std::optional<std::string> CStatusClock::UpdateDate(int languageOffset) {
    const std::optional<std::tm> local = Local(m_tStatusClock);
    if (!local) return std::nullopt;
    // The date is re-texted when a re-text is pending, when the day key differs from the one
    // shown, or during the first six seconds after local midnight.
    const bool firstSecondsOfDay = local->tm_hour == 0 && local->tm_min == 0 && local->tm_sec < 6;
    if (!m_bDatePending && !firstSecondsOfDay && DayKey(*local) == m_nShownDay) return std::nullopt;
    m_nShownDay = DayKey(*local);
    // The weekday text comes out on the next Refresh, because UpdateWeekday runs before UpdateDate
    // within a pass.
    m_bWeekdayPending = true;
    m_bDatePending = false;
    return FormatDate(languageOffset, local->tm_mday, local->tm_mon + 1, local->tm_year + 1900);
}

std::string CStatusClock::UpdateTime(std::int64_t now, int languageOffset) {
    // The next pass's UpdateDate checks this stored time, so the date lags the time by one pass.
    m_tStatusClock = now;
    return TimeText(now, languageOffset);
}
