// The maximum measuring durations offered at a rate, the progress of a run, and the stop limits of
// trigger runs.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "measurement/DurationOptions.h"

namespace {

std::vector<std::string> Texts(const CDurationOptions& d) {
    std::vector<std::string> texts;
    for (const DurationOption& o : d.Options()) texts.push_back(o.strText);
    return texts;
}

std::vector<int> Points(const CDurationOptions& d) {
    std::vector<int> points;
    for (const DurationOption& o : d.Options()) points.push_back(o.nPoints);
    return points;
}

}  // namespace

TEST(DurationOptions, FillTable) {
    struct Case {
        double period;
        int channels;
        int language;
        std::vector<std::string> texts;
        std::vector<int> points;
    };
    for (const Case& c : {
             // Five entries: N/16 points already last 2 minutes.
             Case{0.001,
                  1,
                  1000,
                  {"  32 min", "  16 min", "    8 min", "    4 min", "    2 min"},
                  {1'920'000, 960'000, 480'000, 240'000, 120'000}},
             // Four channels: N = 500,000; one halving needed, four entries of 8 to 1 minutes.
             Case{0.001,
                  4,
                  1000,
                  {"    8 min", "    4 min", "    2 min", "    1 min"},
                  {480'000, 240'000, 120'000, 60'000}},
             // Even N points last less than a minute: one entry of 1 minute, more points than N.
             Case{0.00001, 1, 1000, {"    1 min"}, {6'000'000}},
             Case{60.0,
                  1,
                  1000,
                  {"480 Days", "240 Days", "120 Days", "  60 Days", "  30 Days"},
                  {691'200, 345'600, 172'800, 86'400, 43'200}},
             Case{60.0,
                  1,
                  0,
                  {"480 Tage", "240 Tage", "120 Tage", "  60 Tage", "  30 Tage"},
                  {691'200, 345'600, 172'800, 86'400, 43'200}},
             // M = 156 minutes lowered to 120; the longest, 1920 minutes, shows its whole days.
             Case{0.075,
                  1,
                  1000,
                  {"    1 Day", "  16 Hours", "    8 Hours", "    4 Hours", "    2 Hours"},
                  {1'536'000, 768'000, 384'000, 192'000, 96'000}},
             Case{0.03,
                  1,
                  1000,
                  {"  16 Hours", "    8 Hours", "    4 Hours", "    2 Hours", "    1 Hour"},
                  {1'920'000, 960'000, 480'000, 240'000, 120'000}},
             // M = 1562 minutes lowered to whole days: the options double from one day.
             Case{0.75,
                  1,
                  1000,
                  {"  16 Days", "    8 Days", "    4 Days", "    2 Days", "    1 Day"},
                  {1'843'200, 921'600, 460'800, 230'400, 115'200}},
             // An entry of fewer than 10 points ends the list.
             Case{30.0, 200'000, 1000, {"    4 min"}, {8}},
         }) {
        CDurationOptions d;
        d.FillDurationOptions(c.period, c.channels, c.language);
        EXPECT_EQ(Texts(d), c.texts) << c.period << " " << c.channels;
        EXPECT_EQ(Points(d), c.points) << c.period << " " << c.channels;
        EXPECT_EQ(d.Selected(), 0);
        EXPECT_EQ(d.MaxPoints(), c.points.front());
        // The duration is the one the reserved points hold, the same a later choice of the entry gives.
        EXPECT_DOUBLE_EQ(d.MaxDuration(), c.points.front() * c.period);
    }
}

TEST(DurationOptions, MinutesRoundedDownToTheTable) {
    // period chosen so that N/16 = 125,000 points last exactly M minutes.
    struct Case {
        int m;
        const char* last;
    };
    for (const Case& c : {
             Case{7, "    7 min"},
             Case{9, "    8 min"},
             Case{14, "  12 min"},
             Case{19, "  15 min"},
             Case{37, "  30 min"},
             Case{61, "    1 Hour"},
             Case{500, "    8 Hours"},
             Case{1439, "  20 Hours"},
             Case{3000, "    2 Days"},
             Case{12000, "    8 Days"},
             Case{50000, "  30 Days"},
         }) {
        CDurationOptions d;
        d.FillDurationOptions(c.m * 60.0 / 125'000.0 + 1e-12, 1, 1000);
        ASSERT_EQ(d.OptionCount(), 5);
        EXPECT_EQ(d.Options().back().strText, c.last) << c.m;
    }
}

TEST(DurationOptions, ChoosingAndShowing) {
    CDurationOptions d;
    d.FillDurationOptions(0.001, 1, 1000);
    d.OnSelchangeDuration(2);
    EXPECT_EQ(d.MaxPoints(), 480'000);
    EXPECT_DOUBLE_EQ(d.MaxDuration(), 480.0);
    d.OnSelchangeDuration(9);  // no such entry
    EXPECT_EQ(d.Selected(), 2);

    // The trigger's count limit in place of the list, then the list again.
    EXPECT_EQ(d.ShowTriggerStopLimit(6, 0, 100.0), 100);
    EXPECT_EQ(d.MaxPoints(), 101);
    EXPECT_EQ(d.MaxPointsShown(), 480'000);
    d.ShowDurationLimit();
    EXPECT_EQ(d.MaxPoints(), 480'000);
    EXPECT_EQ(d.MaxPointsShown(), 101);
}

TEST(DurationOptions, TriggerStopLimits) {
    struct Case {
        int source;
        std::int64_t planned;
        double count;
        std::optional<std::int64_t> shown;
        std::int64_t maxPoints;
    };
    for (const Case& c : {
             Case{6, 0, 100.0, 100, 101},
             Case{6, 0, 99.9, 99, 100},
             Case{5, 12345, 0, 12345, 12346},
             Case{5, 2'000'000, 0, 2'000'000, 2'000'001},
             Case{5, 500'000, 0, 500'000, 500'001},
             Case{5, 0, 0, 0, 1},
             Case{2, 5, 10, std::nullopt, 0},
         }) {
        CDurationOptions d;
        EXPECT_EQ(d.ShowTriggerStopLimit(c.source, c.planned, c.count), c.shown) << c.planned;
        EXPECT_EQ(d.MaxPoints(), c.maxPoints) << c.planned;
    }
    EXPECT_EQ(CDurationOptions::TriggerPointLimit(6, 100.0, 0, 0.1, 1), 100);
    EXPECT_EQ(CDurationOptions::TriggerPointLimit(5, 0, 10.0, 0.1, 1), 101);
    EXPECT_EQ(CDurationOptions::TriggerPointLimit(5, 0, 10.05, 0.1, 1), 102);
    EXPECT_EQ(CDurationOptions::TriggerPointLimit(5, 0, 10.0, 0.1, 4), 26);
    EXPECT_EQ(CDurationOptions::TriggerPointLimit(1, 100.0, 10.0, 0.1, 1), 0);
    EXPECT_EQ(CDurationOptions::TextInParentheses("Run time (1 h 20 min) planned"), "1 h 20 min");
    EXPECT_EQ(CDurationOptions::TextInParentheses("none"), "");
}

TEST(DurationOptions, ProgressAndRunTime) {
    CDurationOptions d;
    // Never filled: no progress and no time limit.
    EXPECT_EQ(d.ProgressPosition(5000), 0);
    EXPECT_FALSE(d.IsRunTimeOver(0.0));
    EXPECT_FALSE(d.IsRunTimeOver(1e9));

    d.FillDurationOptions(0.001, 4, 1000);  // 480,000 points, 480 s
    struct Case {
        std::int64_t counter;
        int position;
    };
    for (const Case& c : {Case{0, 0}, Case{479, 0}, Case{480, 1}, Case{240'000, 500}, Case{479'999, 999},
                          Case{480'000, 1000}, Case{100'000'000, 1000}, Case{-5, 0}}) {
        EXPECT_EQ(d.ProgressPosition(c.counter), c.position) << c.counter;
    }
    EXPECT_FALSE(d.IsRunTimeOver(479.999));
    EXPECT_TRUE(d.IsRunTimeOver(480.0));
}

TEST(DurationOptions, RelabelInAnotherLanguage) {
    CDurationOptions d;
    d.FillDurationOptions(0.03, 1, 0);
    ASSERT_EQ(d.Options().back().strText, "    1 Stunde");
    d.OnSelchangeDuration(3);
    EXPECT_EQ(d.RelabelDurationOptions(2000), std::nullopt);
    // Narrower than after the fill: blanks only up to a width of three.
    EXPECT_EQ(Texts(d), (std::vector<std::string>{" 16 heures", "  8 heures", "  4 heures", "  2 heures",
                                                  "  1 heure"}));
    EXPECT_EQ(d.Selected(), 3);
    EXPECT_EQ(d.Options()[3].nPoints, 240'000);
    EXPECT_EQ(d.RelabelDurationOptions(1000), std::nullopt);
    EXPECT_EQ(d.Options().back().strText, "  1 Hour");

    CDurationOptions days;
    days.FillDurationOptions(60.0, 1, 2000);
    EXPECT_EQ(days.RelabelDurationOptions(0), std::nullopt);
    EXPECT_EQ(Texts(days).front(), "480 Tage");
    CDurationOptions minutes;
    minutes.FillDurationOptions(0.001, 1, 0);
    EXPECT_EQ(minutes.RelabelDurationOptions(1000), std::nullopt);
    EXPECT_EQ(Texts(minutes).back(), "  2 min");
}

TEST(DurationOptions, RelabelRefusesTextsItCannotRead) {
    struct Case {
        const char* text;
        const char* message;
    };
    for (const Case& c : {
             Case{"  1.5 Days", "Error. Duration option (1.5 Days) is not an integer."},
             Case{"2,0 min", "Error. Duration option (2,0 min) is not an integer."},
             Case{"  3 weeks", "Error. Duration option (3 weeks) is not plaan plausible."},
         }) {
        std::vector<DurationOption> options{{"  2 Tage", 10}, {c.text, 20}, {"  1 Tag", 30}};
        const std::vector<DurationOption> before = options;
        EXPECT_EQ(CDurationOptions::RelabelTexts(options, 3, 1000), c.message) << c.text;
        for (std::size_t i = 0; i < options.size(); ++i) EXPECT_EQ(options[i].strText, before[i].strText);
    }
    // Entries beyond the option count stay as they are; known units in any language are read.
    std::vector<DurationOption> options{{"2 Stunden", 1}, {"1 día", 2}, {"9 Min", 3}, {"x", 4}};
    EXPECT_EQ(CDurationOptions::RelabelTexts(options, 3, 1000), std::nullopt);
    EXPECT_EQ(options[0].strText, "  2 Hours");
    EXPECT_EQ(options[1].strText, "  1 Day");
    EXPECT_EQ(options[2].strText, "  9 min");
    EXPECT_EQ(options[3].strText, "x");
    EXPECT_EQ(options[3].nPoints, 4);
}
