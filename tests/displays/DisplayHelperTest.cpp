/*
 * Checks how CDisplayHelper::FormatValue turns a value string and a quantity letter into display
 * text, with a fake frame supplying the language offset, sensor records and channel records. Mode
 * 1 auto-ranges the value into a unit and decimals. Mode 2 answers from the channel's sensor
 * record. Mode 0 appends the unit text the channel record has selected. The optional pointers
 * receive number, unit, an id, the unit's table index, decimals and scale factor, and stay
 * untouched when the result is "n.a.".
 */
#include <gtest/gtest.h>

#include "displays/DisplayHelper.h"
#include "tests/app/GermanLocale.h"
#include "tests/displays/FakeDisplayFrame.h"

namespace {

class DisplayHelper : public testing::Test {
protected:
    // The helper reads language, port count and records through m_pMainFrame, so each test steers
    // it by assigning fields of frame before formatting.
    DisplayHelper() { helper.m_pMainFrame = &frame; }
    // Formats channel 0 from the letter and mode alone, passing no output pointers; mode 1 is the
    // auto-ranging case.
    std::string Format(char letter, const std::string& value, int mode = 1) {
        return helper.FormatValue(0, value, &letter, mode);
    }
    CFakeDisplayFrame frame;
    CDisplayHelper helper;
};

// Auto-ranged upper range values in German: unit, decimals and shown number by magnitude.
TEST_F(DisplayHelper, UpperRangeValuesByMagnitude) {
    // Each row is letter, value and expected text at language offset 0, which gives a decimal
    // comma. Torque steps down a unit as the value shrinks: 5000 shows as 50,0 N·m, 10 as 10,0
    // cN·m and 1 as 10,0 mN·m. The last row shows that only the leading number of "12.5abc" is
    // read.
    const std::tuple<char, const char*, const char*> cases[] = {{'D', "5000", "50,0 N·m"},
                                                                {'D', "100", "1,00 N·m"},
                                                                {'D', "10", "10,0 cN·m"},
                                                                {'D', "5", "5,00 cN·m"},
                                                                {'D', "1", "10,0 mN·m"},
                                                                {'D', "0.1", "1,00 mN·m"},
                                                                {'D', "0.01", "0,10 mN·m"},
                                                                {'D', "0.5", "5,0 mN·m"},
                                                                {'D', "250000", "2,50 kN·m"},
                                                                {'D', "2e9", "20000 kN·m"},
                                                                {'D', "5e10", "500,0 MN·m"},
                                                                {'D', "9.99e15", "99900000 MN·m"},
                                                                {'K', "1e6", "1,00 MN"},
                                                                {'K', "0.5", "500,0 mN"},
                                                                {'K', "0.05", "50,0 mN"},
                                                                {'K', "0.01", "10,0 mN"},
                                                                {'K', "250", "250,0 N"},
                                                                {'K', "2000", "2,00 kN"},
                                                                {'K', "9.99e15", "9990000000 MN"},
                                                                {'W', "2.5e6", "2,50 t"},
                                                                {'W', "1500", "1,50 kg"},
                                                                {'W', "3", "3,00 g"},
                                                                {'W', "0.2", "200,0 mg"},
                                                                {'d', "2", "2,000 mV/V"},
                                                                {'A', "10", "10,00 V"},
                                                                {'S', "20", "20,00 mA"},
                                                                {'T', "860", "860,00 °C"},
                                                                {'X', "12345", "12345 UKN"},
                                                                {'?', "12345", "12345 UKN"},
                                                                {'D', "12.5abc", "12,5 cN·m"}};
    for (const auto& [letter, value, text] : cases)
        EXPECT_EQ(Format(letter, value), text) << letter << " " << value;
}

// 'X' and the letters no table knows share the "other" table: the unknown unit, its entry 0.
TEST_F(DisplayHelper, OtherQuantitiesShowTheUnknownUnit) {
    for (const char* letter : {"X", "?"}) {
        std::string number, unit;
        // The outputs start at 7, so the expected zeros prove they were written.
        int id = 0, index = 7, decimals = 7;
        double factor = 0.0;
        EXPECT_EQ(helper.FormatValue(0, "12345", letter, 1, &number, &unit, &id, &index, &decimals, &factor),
                  "12345 UKN")
            << letter;
        EXPECT_EQ(number + "|" + unit, "12345|UKN") << letter;
        EXPECT_EQ(id, 5361) << letter;
        EXPECT_EQ(index, 0) << letter;
        EXPECT_EQ(decimals, 0) << letter;
        EXPECT_EQ(factor, 1.0) << letter;
    }
}

TEST_F(DisplayHelper, OutsideTheRangeIsNotAvailableAndWritesNothing) {
    // 0.01 and 9.99e15 are still formatted above, so 0.005 and 1e16 fall just outside the accepted
    // span; the rest are a negative, zero, empty, non-numeric and NaN input.
    for (const char* value : {"0.005", "-5", "1e16", "", "abc", "0", "nan"}) {
        std::string number = "kept", unit = "kept";
        int id = 7, index = 7, decimals = 7;
        double factor = 7.0;
        EXPECT_EQ(helper.FormatValue(0, value, "D", 1, &number, &unit, &id, &index, &decimals, &factor),
                  "n.a.")
            << value;
        EXPECT_EQ(number + unit, "keptkept");
        // Three untouched sentinels of 7 sum to 21.
        EXPECT_EQ(id + index + decimals, 21);
        EXPECT_EQ(factor, 7.0);
    }
}

TEST_F(DisplayHelper, OutputsOfAnUpperRangeValue) {
    std::string number, unit;
    int id = 0, index = 0, decimals = 0;
    double factor = 0.0;
    EXPECT_EQ(helper.FormatValue(0, "5000", "D", 1, &number, &unit, &id, &index, &decimals, &factor),
              "50,0 N·m");
    EXPECT_EQ(number, "50,0");
    EXPECT_EQ(unit, "N·m");
    // Factor times input gives the shown number: 5000 × 0.01 = 50,0, at index 1 of the torque
    // units with one decimal.
    EXPECT_EQ(id, 5092);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(decimals, 1);
    EXPECT_EQ(factor, 0.01);

    // Beyond the torque table's units: index -1, factor 1.0.
    helper.FormatValue(0, "5e10", "D", 1, &number, &unit, &id, &index, &decimals, &factor);
    EXPECT_EQ(id, 5367);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(factor, 1.0);

    // Number and unit text come only in pairs.
    number = "kept";
    // Index and decimals are still written: 1500 becomes 1,50 kg, index 2, two decimals.
    helper.FormatValue(0, "1500", "W", 1, &number, nullptr, &id, &index, &decimals, &factor);
    EXPECT_EQ(number, "kept");
    EXPECT_EQ(index, 2);
    EXPECT_EQ(decimals, 2);

    // Even with no text outputs, a temperature reports index 0 and factor 1.0, as 860 shows
    // unscaled.
    helper.FormatValue(0, "860", "T", 1, nullptr, nullptr, &id, &index, &decimals, &factor);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(factor, 1.0);
}

TEST_F(DisplayHelper, LanguageDecidesDecimalSignAndUnitTexts) {
    // Offset 1000 gives a decimal point and 2000 a comma; under 2000 the strain and voltage units
    // also come out in lower case, in the unit output as well.
    frame.nLanguage = 1000;
    EXPECT_EQ(Format('K', "1e6"), "1.00 MN");
    frame.nLanguage = 2000;
    EXPECT_EQ(Format('K', "1e6"), "1,00 MN");
    EXPECT_EQ(Format('d', "2"), "2,000 mv/v");
    EXPECT_EQ(Format('A', "10"), "10,00 v");
    std::string number, unit;
    helper.FormatValue(0, "2", "d", 1, &number, &unit);
    EXPECT_EQ(number + "|" + unit, "2,000|mv/v");
}

TEST_F(DisplayHelper, ModeTwo) {
    // Mode 2 takes no notice of the value for T and answers from byStatorId. Id 2 gives T a range
    // text and A "n.a.". Id 5 gives S and d a name whose language follows the offset.
    SENSORRECORD& sensor = frame.sensors[0];
    sensor.byStatorId = 2;
    EXPECT_EQ(Format('T', "whatever", 2), "[-200 °C; 860 °C]");
    EXPECT_EQ(Format('A', "10", 2), "n.a.");
    sensor.byStatorId = 5;
    EXPECT_EQ(Format('S', "10", 2), "Strom");
    EXPECT_EQ(Format('d', "10", 2), "DMS");
    frame.nLanguage = 1000;
    EXPECT_EQ(Format('S', "10", 2), "Current");
    EXPECT_EQ(Format('D', "5000", 2), "50.0 N·m");

    // With several sensors the channel's own sensor is asked.
    frame.nActivePorts = 2;
    frame.sensors[1].byStatorId = 1;
    // Channel 1 reads sensors[1], and its id 1 gives "n.a." for S.
    EXPECT_EQ(helper.FormatValue(1, "10", "S", 2), "n.a.");

    // No outputs for T, A, S and d, even when asked for.
    int index = 9;
    std::string number = "kept", unit = "kept";
    helper.FormatValue(0, "10", "T", 2, &number, &unit, nullptr, &index);
    EXPECT_EQ(index, 9);
    EXPECT_EQ(number, "kept");
    // D keeps auto-ranging in mode 2 and fills the outputs; 100 gives index 1 and "1.00" with a
    // point, since the offset is still 1000.
    helper.FormatValue(0, "100", "D", 2, &number, &unit, nullptr, &index);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(number, "1.00");
}

TEST_F(DisplayHelper, MeasuredValueWithTheChannelsUnit) {
    ChannelDisplayRecord& record = frame.records.Record(2);
    record.astrUnitText[1] = "N·m";
    record.nSelectedUnit = 1;
    EXPECT_EQ(helper.FormatValue(2, "12,5", nullptr, 0), "12,5 N·m");
    // The "---" placeholder returns without a unit, and with no unit selected only a space follows
    // the number.
    EXPECT_EQ(helper.FormatValue(2, "---", nullptr, 0), "---");
    record.nSelectedUnit = -1;
    EXPECT_EQ(helper.FormatValue(2, "12,5", nullptr, 0), "12,5 ");
    // Without a letter the record's quantity is formatted.
    record.byQuantity = 'K';
    EXPECT_EQ(helper.FormatValue(2, "2000", nullptr, 1), "2,00 kN");
}

TEST_F(DisplayHelper, IndependentOfTheProcessLocale) {
    // Sets the process's numeric locale to German for this scope; the decimal sign must still
    // follow the frame's offset, a point for 1000 and a comma for 0.
    CGermanNumericLocale german;
    if (!german.IsActive()) GTEST_SKIP() << "no German locale on this machine";
    frame.nLanguage = 1000;
    EXPECT_EQ(Format('D', "5000"), "50.0 N·m");
    frame.nLanguage = 0;
    EXPECT_EQ(Format('D', "5000"), "50,0 N·m");
}

}  // namespace
