#pragma once
// The clock panes at the right end of the status bar: weekday, date and time of day in the UI
// language. Each refresh pass updates them in pane order; the time pane stores the reference time
// that the date pane of the next pass reads. The date pane is re-texted at start-up, after a
// language change and whenever the day of the reference time is not the day it shows, so the date
// follows midnight even when nothing happens around it; the weekday follows one pass later.

#include <cstdint>
#include <optional>
#include <string>

class CStatusClock {
public:
    // The panes' texts before the first pass.
    static constexpr const char* kInitialWeekday = " XXX ";
    static constexpr const char* kInitialDate = " TT.MM.JJJJ ";
    static constexpr const char* kInitialTime = " 00:00 Uhr ";

    // The texts a pass changed; a pane without a text keeps what it shows.
    struct Pass {
        std::optional<std::string> weekday;
        std::optional<std::string> date;
        std::optional<std::string> time;
    };

    // now: the reference time at the creation of the window (seconds since 1970, UTC).
    explicit CStatusClock(std::int64_t now);

    // One refresh pass at time now in the language of the offset (0, 1000, 2000).
    Pass Refresh(std::int64_t now, int languageOffset);
    // The language changed: the reference time goes back to 00:00:00 of its day, so the next pass
    // re-texts the date, and the one after it the weekday, in the new language.
    void OnLanguageChange();

    // " 14:05 Uhr", " 02:05 PM", " 14.05" for the local time of day.
    static std::string TimeText(std::int64_t time, int languageOffset);

    std::int64_t ReferenceTime() const { return m_tStatusClock; }
    bool IsWeekdayPending() const { return m_bWeekdayPending; }

private:
    std::optional<std::string> UpdateWeekday(std::int64_t now, int languageOffset);
    std::optional<std::string> UpdateDate(int languageOffset);
    std::string UpdateTime(std::int64_t now, int languageOffset);

    std::int64_t m_tStatusClock;
    bool m_bWeekdayPending = false;
    bool m_bDatePending = true;
    // The local day the date pane shows (year * 10000 + month * 100 + day), 0 for none yet.
    int m_nShownDay = 0;
};
