// Dates as the chart keeps them: days since 30 December 1899, the time of day as the fraction,
// counted in UTC without daylight saving.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class COleDateTime {
public:
    COleDateTime() = default;
    explicit COleDateTime(double days) : m_dt(days) {}
    COleDateTime(int year, int month, int day, int hour, int minute, int second);

    double GetDate() const { return m_dt; }
    int GetYear() const { return Parts().year; }
    int GetMonth() const { return Parts().month; }
    int GetDay() const { return Parts().day; }
    int GetHour() const { return Parts().hour; }
    int GetMinute() const { return Parts().minute; }
    int GetSecond() const { return Parts().second; }

    // strftime-like: %a %A %b %B %d %H %I %j %m %M %p %S %y %Y %%, "#" drops leading zeros; any
    // other sequence is copied as it stands.
    std::string Format(std::string_view format) const;

    // Whole seconds of a span of days, rounded to the nearest second.
    static std::int64_t SpanSeconds(double days);

private:
    struct PartsT {
        int year, month, day, hour, minute, second, dayOfWeek, dayOfYear;
    };
    PartsT Parts() const;

    double m_dt = 0.0;
};
