/*
 * Checks the unit tables from the outside. Each listed factor must turn one base unit of its table
 * into that many of the listed unit, checked against imperial definitions computed here. Each
 * table must have its expected length, first unit and closing raw-count entry, and unknown letters
 * must fall back to the 'X' table. Lookups by index and by string number must invert each other,
 * and the named wrappers must agree with the tables: -1 and a factor of 1.0 for anything not
 * found.
 */
#include <gtest/gtest.h>

#include "displays/UnitTable.h"

namespace {

// Conversions from the definitions of the imperial units, independent of the table.
constexpr double kPoundForce = 4.4482216152605;  // N
constexpr double kOunceForce = kPoundForce / 16;
constexpr double kInch = 0.0254;  // m
constexpr double kFoot = 0.3048;
// In grams, so the mass factors below, e.g. 1/kOunce, count ounces per gram.
constexpr double kPound = 453.59237;  // g
constexpr double kOunce = kPound / 16;

TEST(UnitTable, FactorsConvertFromTheBaseUnit) {
    // letter, string number, units per base unit
    const std::tuple<char, int, double> cases[] = {
        {'D', 5091, 1e-5},  // 1 cN·m in kN·m
        {'D', 5092, 0.01},
        {'D', 5093, 1.0},
        {'D', 5094, 10.0},
        {'D', 5095, 0.01 / (kOunceForce * kInch)},
        {'D', 5096, 0.01 / (kOunceForce * kFoot)},
        {'D', 5097, 0.01 / (kPoundForce * kInch)},
        {'D', 5098, 0.01 / (kPoundForce * kFoot)},
        {'K', 5529, 1000.0},
        {'K', 5530, 1e-3},
        {'K', 5537, 1e-6},
        {'K', 5363, 1.0 / kOunceForce},
        {'K', 5364, 1.0 / kPoundForce},
        {'W', 5538, 1000.0},
        {'W', 5532, 1e-3},
        {'W', 5533, 1e-6},
        {'W', 5365, 1.0 / kOunce},
        {'W', 5366, 1.0 / kPound},
    };
    for (const auto& [letter, id, factor] : cases) {
        double found = 0.0;
        const int index = UnitTable::IndexByLetter(letter, id, &found);
        ASSERT_GE(index, 0) << id;
        // The ratio uses one relative tolerance for factors from 1e-6 up to 1000; an absolute
        // tolerance of 1e-6 would pass any of the tiny factors.
        EXPECT_NEAR(found / factor, 1.0, 1e-6) << letter << " " << id;
    }
}

TEST(UnitTable, EveryTableEndsWithTheRawCountAndAnswersBeyondItsEnd) {
    // letter, number of units, first unit
    const std::tuple<char, int, int> cases[] = {
        {'D', 9, 5091}, {'K', 7, 5529}, {'W', 7, 5538}, {'d', 2, 5534}, {'A', 2, 5535},
        {'S', 2, 5536}, {'T', 2, 5539}, {'X', 2, 5361}, {'?', 2, 5361}, {0, 2, 5361}};
    for (const auto& [letter, count, first] : cases) {
        double factor = 0.0;
        EXPECT_EQ(UnitTable::UnitByLetter(letter, 0, &factor), first) << letter;
        // The last entry of every table is the raw count, with a factor of exactly 1.0.
        EXPECT_EQ(UnitTable::UnitByLetter(letter, count - 1, &factor), UnitTable::TEXT_RAW_COUNT) << letter;
        EXPECT_EQ(factor, 1.0);
        // Cleared to 0 so that the next check proves an out-of-range index itself writes 1.0.
        factor = 0.0;
        EXPECT_EQ(UnitTable::UnitByLetter(letter, count, &factor), -1) << letter;
        EXPECT_EQ(factor, 1.0) << "beyond the table";
        // A negative index returns -1 even with no factor pointer given.
        EXPECT_EQ(UnitTable::UnitByLetter(letter, -1, nullptr), -1);
        if (letter == 'T') continue;  // temperature has no lookup by number
        for (int i = 0; i < count; ++i) {
            // Round trip: the string number at index i must look up to index i again.
            EXPECT_EQ(UnitTable::IndexByLetter(letter, UnitTable::UnitByLetter(letter, i, nullptr), nullptr),
                      i);
        }
    }
}

TEST(UnitTable, NamedLookups) {
    double factor = 0.0;
    // The second torque entry, the same 0.01 as 5092 in the factor cases above.
    EXPECT_EQ(UnitTable::TorqueUnit(1, &factor), 5092);
    EXPECT_EQ(factor, 0.01);
    EXPECT_EQ(UnitTable::ForceUnitIndex(5528, &factor), 1);
    // A torque number in the mass lookup is not found, and the factor is still set to 1.0.
    EXPECT_EQ(UnitTable::MassUnitIndex(5092, &factor), -1);
    EXPECT_EQ(factor, 1.0);
    EXPECT_EQ(UnitTable::TorqueUnitIndex(5367, nullptr), -1) << "MN·m is no channel unit";
    EXPECT_EQ(UnitTable::VoltageUnitIndex(5535, nullptr), 0);
    EXPECT_EQ(UnitTable::CurrentUnitIndex(5536, nullptr), 0);
    EXPECT_EQ(UnitTable::BridgeUnitIndex(5319, nullptr), 1);
    EXPECT_EQ(UnitTable::OtherUnitIndex(5361, nullptr), 0);
    EXPECT_EQ(UnitTable::TemperatureUnit(0, nullptr), 5539);
    EXPECT_EQ(UnitTable::IndexByLetter('T', 5539, &factor), 0);

    EXPECT_EQ(UnitTable::TorqueUnitFactor(3), 10.0);
    // Index 9 lies past the nine torque entries and gives 1.0.
    EXPECT_EQ(UnitTable::TorqueUnitFactor(9), 1.0);
    EXPECT_EQ(UnitTable::ForceUnitFactor(2), 0.001);
    EXPECT_EQ(UnitTable::MassUnitFactor(0), 1000.0);
    EXPECT_EQ(UnitTable::SingleUnitFactor(5), 1.0);
    EXPECT_EQ(UnitTable::TorqueUnitFactorById(5091), 1e-5);
    EXPECT_EQ(UnitTable::ForceUnitFactorById(5537), 1e-6);
    EXPECT_EQ(UnitTable::MassUnitFactorById(5531), 1.0);
    // An unknown number gives the neutral factor 1.0.
    EXPECT_EQ(UnitTable::MassUnitFactorById(4711), 1.0);
    EXPECT_EQ(UnitTable::BridgeUnitFactorById(5534), 1.0);
    EXPECT_EQ(UnitTable::OtherUnitFactorById(5319), 1.0);
    EXPECT_EQ(UnitTable::SingleUnitFactorById(5092), 1.0);
}

}  // namespace
