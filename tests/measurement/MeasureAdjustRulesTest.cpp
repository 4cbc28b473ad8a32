// The fixed rules of the measurement settings: the rate table, the rates a sensor offers, and the
// limit of 2,000,000 planned values with the texts that report it.
#include <gtest/gtest.h>

#include "measurement/DlgMeasureAdjustRules.h"

namespace {

using Rules = CDlgMeasureAdjustRules;

TEST(MeasureAdjustRules, RateTable) {
    struct Row {
        int index;
        int stringId;
        double period;
        int timeUnit;
    };
    const Row rows[] = {{0, 5169, 0.0002, 5190},    {3, 5172, 0.001, 5190},   {7, 5305, 1.0 / 185, 5190},
                        {10, 5306, 1.0 / 33, 5190}, {14, 5181, 1.0, 5190},    {15, 5182, 1.2, 5191},
                        {18, 5185, 60.0, 5191},     {19, 5186, 3600.0, 5192}, {20, 0, 1.0, 5190},
                        {-1, 0, 1.0, 5190}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.index);
        EXPECT_EQ(Rules::RateIndexToStringId(r.index), r.stringId);
        EXPECT_DOUBLE_EQ(Rules::PeriodOfRate(r.index), r.period);
        EXPECT_EQ(Rules::TimeUnitOfRate(r.index), r.timeUnit);
    }
    for (int i = 0; i < Rules::RATES; ++i)
        EXPECT_EQ(Rules::RateTable()[static_cast<std::size_t>(i)].index, i);
}

TEST(MeasureAdjustRules, FirstOfferedRate) {
    struct Row {
        int statorId, statorRev;
        bool several, a, b, at230400;
        int first;
    };
    const Row rows[] = {
        {4, 9, false, true, true, true, 13},   // cannot stream: "10/sec" first
        {5, 4, false, true, false, true, 13},  // an interface of revision 4 or older neither
        {5, 5, false, true, false, true, 0},   // one channel at 230400 baud: "5000/sec"
        {5, 5, false, true, false, false, 1},  // one channel at 115200 baud
        {5, 5, false, true, true, true, 1},    // two channels at 230400 baud
        {5, 5, false, true, true, false, 2},   // two channels at 115200 baud
        {5, 8, true, true, true, false, 1},    // several sensors
        {5, 8, true, true, true, true, 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(Rules::FirstRateIndex(r.statorId, r.statorRev, r.several, r.a, r.b, r.at230400), r.first);
    EXPECT_EQ(Rules::LastRateIndex(false), 18);
    EXPECT_EQ(Rules::LastRateIndex(true), 12);
}

// One channel at 1000/sec, reduction 1, seconds: 3000 s is cut back to the 2000 s of 2,000,000
// values; 2000 itself stands, and so does 1999.
TEST(MeasureAdjustRules, DurationLimit) {
    EXPECT_EQ(Rules::DurationOverLimit(3000, 1.0, 1, 0.001, 1), 2000);
    EXPECT_EQ(Rules::DurationOverLimit(2000, 1.0, 1, 0.001, 1), 2000);
    EXPECT_EQ(Rules::DurationOverLimit(1999, 1.0, 1, 0.001, 1), std::nullopt);
    // Two channels halve the limit; a reduction of 4 takes four times as long; minutes count 60 s.
    EXPECT_EQ(Rules::DurationOverLimit(1001, 1.0, 2, 0.001, 1), 1000);
    EXPECT_EQ(Rules::DurationOverLimit(8001, 1.0, 1, 0.001, 4), 8000);
    EXPECT_EQ(Rules::DurationOverLimit(34, 60.0, 1, 0.001, 1), 33);
    EXPECT_DOUBLE_EQ(Rules::LimitDuration(5000.0, 0.001, 1), 2000.0);
    EXPECT_DOUBLE_EQ(Rules::LimitDuration(1500.0, 0.001, 1), 1500.0);
    EXPECT_NEAR(Rules::LimitDuration(1500.0, 0.001, 3), 666.666, 1e-9);
    EXPECT_EQ(Rules::CountOverLimit(2'000'001, 1), 2'000'000);
    EXPECT_EQ(Rules::CountOverLimit(2'000'000, 1), std::nullopt);
    EXPECT_EQ(Rules::CountOverLimit(500'001, 4), 500'000);
}

TEST(MeasureAdjustRules, DurationAndCountTexts) {
    EXPECT_EQ(Rules::DurationInfoText(10.0, 0.001, 1, 1, 5190, 1000), "sec (10000 Measure points)");
    EXPECT_EQ(Rules::DurationInfoText(10.0, 0.001, 4, 1, 5190, 1000), "sec (2500 Measure points)");
    EXPECT_EQ(Rules::DurationInfoText(0.0, 0.001, 1, 1, 5190, 1000), "sec (0 Measure points)");
    EXPECT_EQ(Rules::DurationInfoText(2000.0, 0.001, 1, 1, 5190, 1000),
              "sec (2 millions Measure points\n      - upper limit)");
    EXPECT_EQ(Rules::DurationInfoText(2000.0, 0.001, 1, 1, 5190, 0),
              "sek (2 Mio. Messpunkte\n      - Obergrenze)");
    EXPECT_EQ(Rules::DurationInfoText(900.0, 0.001, 1, 2, 5190, 1000), "sec (900000 Measure points)");
    // At the limit the points shared by three or four channels are less than a million: their
    // number shows, and the stop limit is that number.
    struct Limit {
        int channels;
        long points;
        const char* english;
        const char* german;
    };
    for (const Limit& l :
         {Limit{1, 2'000'000, "2 millions", "2 Mio."}, Limit{2, 1'000'000, "1 millions", "1 Mio."},
          Limit{3, 666'666, "666666", "666666"}, Limit{4, 500'000, "500000", "500000"}}) {
        SCOPED_TRACE(l.channels);
        EXPECT_EQ(Rules::PlannedPoints(5000.0, 0.001, 1, l.channels), l.points);
        EXPECT_EQ(Rules::DurationInfoText(5000.0, 0.001, 1, l.channels, 5190, 1000),
                  std::string("sec (") + l.english + " Measure points\n      - upper limit)");
        EXPECT_EQ(Rules::DurationInfoText(5000.0, 0.001, 1, l.channels, 5190, 0),
                  std::string("sek (") + l.german + " Messpunkte\n      - Obergrenze)");
    }
    EXPECT_EQ(Rules::PlannedPoints(10.0, 0.001, 4, 4), 2500);
    EXPECT_EQ(Rules::PlannedPoints(0.0, 0.001, 1, 1), 0);

    // A run time of a little more than 1234 s is cut after four characters; a little above twelve
    // seconds keeps two decimals after the German comma.
    EXPECT_EQ(Rules::RunTimeText(1234.5678, 1000), "1234");
    EXPECT_EQ(Rules::RunTimeText(12.3456, 0), "12,34");
    EXPECT_EQ(Rules::RunTimeText(123456.5, 1000), "123456");
    EXPECT_EQ(Rules::RunTimeText(0.0125, 1000), "0.0125");
    EXPECT_EQ(Rules::CountInfoText(1000.0, 0.001, 1, 5190, 1000, 1, 1000), "Measure points (1 sec)");
    EXPECT_EQ(Rules::CountInfoText(2'000'000.0, 0.001, 1, 5190, 2'000'000, 1, 1000),
              "Measure points (2000 sec\n      - upper limit)");
    // "50/min": the stored seconds show in minutes.
    EXPECT_EQ(Rules::TrimmedNumber(90.0 / Rules::TimeUnitSeconds(5191), "%0.4f", 0), "1,5");
    EXPECT_EQ(Rules::TrimmedNumber(90.0 / Rules::TimeUnitSeconds(5191), "%0.4f", 1000), "1.5");
}

TEST(MeasureAdjustRules, ChoiceTexts) {
    EXPECT_EQ(Rules::StartSourceStringId(0), 5188);
    EXPECT_EQ(Rules::StartSourceStringId(3), 5325);
    EXPECT_EQ(Rules::StartSourceStringId(5), 5159);
    EXPECT_EQ(Rules::StartSourceStringId(6), 5129);
    EXPECT_EQ(Rules::StopSourceStringId(5), 5160);
    EXPECT_EQ(Rules::StopSourceStringId(6), 5161);
    EXPECT_EQ(Rules::StopSourceStringId(7), 5129);
    EXPECT_EQ(Rules::DirectionStringId(1), 5163);
    EXPECT_EQ(Rules::AxisSourceStringId(1), 5144);
    EXPECT_EQ(Rules::AxisSourceStringId(2), 5323);
    EXPECT_EQ(Rules::AxisSourceStringId(6), 5129);
    EXPECT_EQ(Rules::SignStringId(1), 5254);
    EXPECT_EQ(Rules::SignStringId(7), 5253);
}

}  // namespace
