/*
 * Converts between the stored day count and calendar parts, and formats the parts. The constructor
 * and Parts both work through day numbers counted from 1970, shifted by kEpochOffsetDays, and use
 * a year that starts in March so the leap day falls last. Every getter and each Format call runs
 * Parts again, so all fields are rebuilt from m_dt each time.
 */
#include "chart/OleDateTime.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace {

constexpr std::int64_t kEpochOffsetDays = 25569;  // 1899-12-30 to 1970-01-01

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // January and February count as months of the year before, so February and its leap day end
    // the year. Traced for 1970-01-01: y becomes 1969, doy 306, yoe 369, doe 135080, and era 4
    // adds 584388, which gives 719468 before the subtraction, so that date is day 0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2));
}

constexpr std::array<const char*, 7> kDays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                              "Thursday", "Friday", "Saturday"};
constexpr std::array<const char*, 12> kMonths = {"January",   "February", "March",    "April",
                                                 "May",       "June",     "July",     "August",
                                                 "September", "October",  "November", "December"};

}  // namespace

COleDateTime::COleDateTime(int year, int month, int day, int hour, int minute, int second) {
    // 1899-12-29 12:00 gives days -1 and time 0.5, so m_dt is -1.5; 1899-12-30 itself is day 0,
    // and its time is added.
    const std::int64_t days =
        DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) + kEpochOffsetDays;
    const double time = (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
    // Before the epoch the day counts backwards while the time of day still counts forwards.
    m_dt = days >= 0 ? static_cast<double>(days) + time : static_cast<double>(days) - time;
}

std::int64_t COleDateTime::SpanSeconds(double days) {
    const double s = days * 86400.0;
    // A non-finite span gives 0, and the clamp keeps the product within std::int64_t for llround;
    // 1.5 days gives 129600 seconds.
    if (!std::isfinite(s)) return 0;
    return static_cast<std::int64_t>(std::llround(std::clamp(s, -9.0e18, 9.0e18)));
}

COleDateTime::PartsT COleDateTime::Parts() const {
    PartsT p{};
    double dt = std::isfinite(m_dt) ? std::clamp(m_dt, -657434.0, 2958465.0) : 0.0;  // years 100 to 9999
    double whole = std::trunc(dt);
    // The absolute value is used because the time of day counts forwards before the epoch too:
    // -1.5 gives whole -1 and 12:00:00.
    double fraction = std::fabs(dt - whole);
    std::int64_t seconds = std::llround(fraction * 86400.0);
    // Rounding to the second can reach a whole day, as a fraction of 0.9999999 gives 86400; that
    // becomes second 0, and the day count moves one further from zero.
    if (seconds >= 86400) {
        seconds -= 86400;
        whole += dt >= 0 ? 1 : -1;
    }
    const std::int64_t days = static_cast<std::int64_t>(whole) - kEpochOffsetDays;
    CivilFromDays(days, p.year, p.month, p.day);
    p.hour = static_cast<int>(seconds / 3600);
    p.minute = static_cast<int>(seconds / 60 % 60);
    p.second = static_cast<int>(seconds % 60);
    // % is negative for days before 1970, so 7 is added before the shift; day -1 gives (-1 + 7 +
    // 4) % 7 = 3, which is Wednesday in kDays.
    p.dayOfWeek = static_cast<int>(((days % 7) + 7 + 4) % 7);  // 1970-01-01 was a Thursday
    p.dayOfYear = static_cast<int>(days - DaysFromCivil(p.year, 1, 1)) + 1;
    return p;
}

std::string COleDateTime::Format(std::string_view f) const {
    const PartsT p = Parts();
    std::string out;
    char buf[32];
    for (std::size_t i = 0; i < f.size(); ++i) {
        if (f[i] != '%' || i + 1 >= f.size()) {
            out += f[i];
            continue;
        }
        std::size_t j = i + 1;
        // '#' counts as the flag only when something follows it; at the end of the format j stays
        // on it, and the default branch copies "%#".
        const bool noZeros = f[j] == '#';
        if (noZeros && j + 1 < f.size()) ++j;
        auto num = [&](int v, int width) {
            if (noZeros)
                std::snprintf(buf, sizeof buf, "%d", v);
            else
                std::snprintf(buf, sizeof buf, "%0*d", width, v);
            out += buf;
        };
        switch (f[j]) {
            case 'a':
                out += std::string(kDays[static_cast<std::size_t>(p.dayOfWeek)]).substr(0, 3);
                break;
            case 'A':
                out += kDays[static_cast<std::size_t>(p.dayOfWeek)];
                break;
            case 'b':
                out += std::string(kMonths[static_cast<std::size_t>(p.month - 1)]).substr(0, 3);
                break;
            case 'B':
                out += kMonths[static_cast<std::size_t>(p.month - 1)];
                break;
            case 'd':
                num(p.day, 2);
                break;
            case 'H':
                num(p.hour, 2);
                break;
            case 'I':
                // Hour 0 shows as 12 and hour 13 as 01, as on a 12-hour clock.
                num(p.hour % 12 == 0 ? 12 : p.hour % 12, 2);
                break;
            case 'j':
                num(p.dayOfYear, 3);
                break;
            case 'm':
                num(p.month, 2);
                break;
            case 'M':
                num(p.minute, 2);
                break;
            case 'p':
                out += p.hour < 12 ? "AM" : "PM";
                break;
            case 'S':
                num(p.second, 2);
                break;
            case 'y':
                num(p.year % 100, 2);
                break;
            case 'Y':
                num(p.year, 4);
                break;
            case '%':
                out += '%';
                break;
            default:
                // An unknown letter is copied with its '%' and any '#', so "%#q" stays "%#q".
                out.append(f.substr(i, j - i + 1));
                break;
        }
        // Steps past the letter and any '#'; a lone '%' at the very end was already copied by the
        // first branch.
        i = j;
    }
    return out;
}
