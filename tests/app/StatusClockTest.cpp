// The clock panes in virtual time: the texts of each language, start-up, midnight (also a quiet one)
// and a language change, and the frame's driver writing into a status bar.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <ctime>
#include <functional>

#include "app/FrameClock.h"
#include "app/FrameIds.h"
#include "app/StatusClock.h"
#include "platform/Clock.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/StatusBar.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr std::int64_t kMonday = 1709510400;  // 2024-03-04 00:00:00 UTC
// One day of 86400 seconds later, so the midnight between the two constants is the boundary the
// tests cross.
constexpr std::int64_t kTuesday = kMonday + 86400;

// Adds a clock time to a day's start. For example, At(kMonday, 23, 59, 58) is kMonday + 82800 +
// 3540 + 58, two seconds before kTuesday.
std::int64_t At(std::int64_t day, int h, int m, int s = 0) {
    return day + h * 3600 + m * 60 + s;
}

class StatusClock : public testing::Test {
protected:
    void SetUp() override {
        // Sets the process zone to UTC and has the C library re-read TZ, so texts expected for UTC
        // hours hold in any machine zone.
        setenv("TZ", "UTC", 1);
        tzset();
    }
};

TEST_F(StatusClock, TimeTextsInEachLanguage) {
    struct Case {
        int h, m;
        const char* german;
        const char* english;
        const char* french;
    };
    // Noon and the hour after midnight are the edge cases: 12:30 is PM, and 00:30 shows as 12:30
    // AM in English, while offset 0 and offset 2000 keep 24-hour texts.
    const Case cases[] = {
        {14, 5, " 14:05 Uhr", " 02:05 PM", " 14.05"},  {12, 30, " 12:30 Uhr", " 12:30 PM", " 12.30"},
        {0, 30, " 00:30 Uhr", " 12:30 AM", " 00.30"},  {12, 0, " 12:00 Uhr", " 12:00 PM", " 12.00"},
        {11, 59, " 11:59 Uhr", " 11:59 AM", " 11.59"}, {23, 9, " 23:09 Uhr", " 11:09 PM", " 23.09"},
        {1, 0, " 01:00 Uhr", " 01:00 AM", " 01.00"},
    };
    for (const Case& c : cases) {
        const std::int64_t t = At(kMonday, c.h, c.m);
        EXPECT_EQ(CStatusClock::TimeText(t, 0), c.german);
        EXPECT_EQ(CStatusClock::TimeText(t, 1000), c.english);
        EXPECT_EQ(CStatusClock::TimeText(t, 2000), c.french);
    }
}

TEST_F(StatusClock, StartUpShowsDateThenWeekday) {
    CStatusClock clock(At(kMonday, 14, 5));
    // The first pass after construction carries the date and the time but no weekday. The weekday
    // comes one pass later, so the two texts are spread over successive passes.
    CStatusClock::Pass first = clock.Refresh(At(kMonday, 14, 5, 1), 0);
    EXPECT_FALSE(first.weekday);
    EXPECT_EQ(first.date, " 04.03.2024 ");
    EXPECT_EQ(first.time, " 14:05 Uhr");
    CStatusClock::Pass second = clock.Refresh(At(kMonday, 14, 5, 2), 0);
    EXPECT_EQ(second.weekday, " Mo ");
    EXPECT_FALSE(second.date);
    // A new minute on the same day brings only the time. An empty date or weekday means that pane
    // keeps its text.
    CStatusClock::Pass third = clock.Refresh(At(kMonday, 14, 6), 0);
    EXPECT_FALSE(third.weekday);
    EXPECT_FALSE(third.date);
    EXPECT_EQ(third.time, " 14:06 Uhr");
}

TEST_F(StatusClock, DateAndWeekdayFollowMidnight) {
    // Passes every second, and passes far apart (nothing happened around midnight): the date and
    // then the weekday change with the first pass of the new day either way.
    for (int step : {1, 7, 3600}) {
        SCOPED_TRACE(step);
        CStatusClock clock(At(kMonday, 23, 0));
        // These two passes use up the start-up date and weekday, so the loop starts from the known
        // texts set just below.
        clock.Refresh(At(kMonday, 23, 0), 1000);
        clock.Refresh(At(kMonday, 23, 0, 1), 1000);
        std::int64_t t = At(kMonday, 23, 0, 1);
        std::string date = " 03/04/2024 ";
        std::string weekday = " Mon ";
        std::string time;
        while (t < At(kTuesday, 2, 0)) {
            t += step;
            const CStatusClock::Pass p = clock.Refresh(t, 1000);
            if (p.date) date = *p.date;
            if (p.weekday) weekday = *p.weekday;
            // Every pass is expected to carry a time text, because it is dereferenced without a
            // check.
            time = *p.time;
            // The new date comes on the first pass of the day and the weekday on the next, so
            // checks resume two steps after midnight. With step 3600, the passes at 00:00:01 and
            // 01:00:01 go unchecked and 02:00:01 is checked.
            if (t >= At(kTuesday, 0, 0) + 2 * step) {
                EXPECT_EQ(date, " 03/05/2024 ") << t;
                EXPECT_EQ(weekday, " Tue ") << t;
            } else if (t < At(kTuesday, 0, 0)) {
                EXPECT_EQ(date, " 03/04/2024 ") << t;
                EXPECT_EQ(weekday, " Mon ") << t;
            }
        }
        // The last pass's time must match the stateless TimeText for the same moment.
        EXPECT_EQ(time, CStatusClock::TimeText(t, 1000));
    }
}

TEST_F(StatusClock, LanguageChangeRetextsDateThenWeekday) {
    CStatusClock clock(At(kTuesday, 14, 5));
    clock.Refresh(At(kTuesday, 14, 5), 0);
    clock.Refresh(At(kTuesday, 14, 5, 1), 0);
    clock.OnLanguageChange();
    // After OnLanguageChange, the reference time is the start of the day, kTuesday, not the
    // construction time 14:05.
    EXPECT_EQ(clock.ReferenceTime(), kTuesday);
    // Offset 2000 retexts the date and time on the next pass and the weekday on the one after, in
    // the same order as at start-up.
    CStatusClock::Pass a = clock.Refresh(At(kTuesday, 14, 5, 2), 2000);
    EXPECT_EQ(a.date, " 05.03.2024 ");
    EXPECT_EQ(a.time, " 14.05");
    EXPECT_FALSE(a.weekday);
    CStatusClock::Pass b = clock.Refresh(At(kTuesday, 14, 5, 3), 2000);
    EXPECT_EQ(b.weekday, " Ma ");
    EXPECT_FALSE(b.date);
}

TEST_F(StatusClock, FrameDriverWritesThePanes) {
    // The driver's timers run on a clock the test moves.
    plat::CManualClockScope timers;
    // The passes of the driver's own timer until done holds (a few at most).
    auto passesUntil = [&](UINT stepMs, const std::function<bool()>& done) {
        // Advances the manual clock by stepMs up to ten times, stopping once done holds, and
        // reports whether it finally holds.
        for (int pass = 0; pass < 10 && !done(); ++pass) timers.Advance(stepMs);
        return done();
    };
    CMsgWnd target;
    CFrameWnd frame;
    ASSERT_TRUE(frame.CreateFrame(target, "clock"));
    CStatusBar bar;
    ASSERT_TRUE(bar.Create(frame, 59393));
    // The pane order fixes the indices used below: 1 weekday, 2 date, 3 time.
    const std::array<UINT, 4> ids{ID_SEPARATOR, frameid::TIMER_STATUS_WEEKDAY, frameid::TIMER_STATUS_DATE,
                                  frameid::TIMER_STATUS_TIME};
    ASSERT_TRUE(bar.SetIndicators(ids));
    // Two seconds before midnight, so moving now a little past midnight is enough to cross into
    // the next day.
    std::int64_t now = At(kMonday, 23, 59, 58);
    int offset = 0;
    // offset and now are read through the lambdas on each pass, so assigning them changes the
    // language and the time the driver sees.
    CFrameClock clock(
        bar, [&] { return offset; }, [&] { return now; });
    clock.Start();
    // Start writes these placeholder texts before any timer pass.
    EXPECT_EQ(bar.GetPaneText(1), " XXX ");
    EXPECT_EQ(bar.GetPaneText(2), " TT.MM.JJJJ ");
    EXPECT_EQ(bar.GetPaneText(3), " 00:00 Uhr ");
    // The passes come from the driver's own timer.
    ASSERT_TRUE(passesUntil(CFrameClock::REFRESH_MS, [&] { return bar.GetPaneText(1) == " Mo "; }));
    EXPECT_EQ(bar.GetPaneText(2), " 04.03.2024 ");
    EXPECT_EQ(bar.GetPaneText(3), " 23:59 Uhr");
    // Midnight is crossed by setting now directly, not by the timer steps.
    now = At(kTuesday, 0, 0, 30);
    ASSERT_TRUE(passesUntil(CFrameClock::REFRESH_MS, [&] { return bar.GetPaneText(1) == " Di "; }));
    EXPECT_EQ(bar.GetPaneText(2), " 05.03.2024 ");
    EXPECT_EQ(bar.GetPaneText(3), " 00:00 Uhr");
    offset = 1000;
    // The offset is changed before OnLanguageChange, so the retexting already uses the English
    // texts.
    clock.OnLanguageChange();
    // Shortly after the change, before the next pass of the second.
    timers.Advance(CFrameClock::LANGUAGE_MS);
    // One LANGUAGE_MS step after the change is enough to retext all three panes.
    EXPECT_EQ(bar.GetPaneText(1), " Tue ");
    EXPECT_EQ(bar.GetPaneText(2), " 03/05/2024 ");
    EXPECT_EQ(bar.GetPaneText(3), " 12:00 AM");
}

}  // namespace
