/*
 * Checks that every string number the displays and shared helpers ask for loads as non-empty text
 * in the German, English and French blocks, which sit at the German number plus 0, 1000 and 2000.
 * It also checks that the block at +3000 holds none of them, and that unit names read the same in
 * all three languages except for two French ones.
 */
#include <gtest/gtest.h>

#include <set>

#include "common/Helpers.h"
#include "displays/DisplayHelper.h"
#include "displays/UnitTable.h"
#include "platform/StringTable.h"

namespace {

// The German string numbers the displays and the shared helpers load.
std::set<int> NumbersAskedFor() {
    // A set, so a number that comes from both the fixed list and the unit tables or measurand
    // names is checked only once.
    std::set<int> numbers = {CDisplayHelper::TEXT_MEGA_NEWTON_METRE, 5115, 5322, 5111};
    for (char letter : std::string("DKWdASTX"))
        for (const UnitTable::Unit& unit : UnitTable::ForLetter(letter)) numbers.insert(unit.nStringId);
    // The loop stops at the first negative id that MeasurandNameId returns.
    for (int i = 0; MeasurandNameId(i) >= 0; ++i) numbers.insert(MeasurandNameId(i));
    return numbers;
}

TEST(Strings, EveryNumberExistsInGermanEnglishAndFrench) {
    for (int number : NumbersAskedFor())
        for (int offset : {0, 1000, 2000}) {
            const auto text = plat::LoadStringOpt(static_cast<UINT>(number + offset));
            // ASSERT ends the test at the first missing text, so the dereference on the next line
            // only runs on a loaded value.
            ASSERT_TRUE(text.has_value()) << number + offset;
            EXPECT_FALSE(text->empty()) << number + offset;
        }
}

// The Spanish block is never selected, and has no texts.
TEST(Strings, NoSpanishBlock) {
    // The optional converts to bool, so this expects that no text exists at the +3000 offset.
    for (int number : NumbersAskedFor()) EXPECT_FALSE(plat::LoadStringOpt(static_cast<UINT>(number + 3000)));
}

TEST(Strings, UnitTextsAreTheSameInEveryLanguageExceptTwoFrenchOnes) {
    for (char letter : std::string("DKWdASTX"))
        for (const UnitTable::Unit& unit : UnitTable::ForLetter(letter)) {
            const std::string german = plat::LoadStringOrEmpty(static_cast<UINT>(unit.nStringId));
            EXPECT_EQ(plat::LoadStringOrEmpty(static_cast<UINT>(unit.nStringId + 1000)), german);
            const std::string french = plat::LoadStringOrEmpty(static_cast<UINT>(unit.nStringId + 2000));
            // These two French unit texts are compared with fixed text instead of the German one.
            if (unit.nStringId == 5534)
                EXPECT_EQ(french, "mv/v");
            else if (unit.nStringId == 5535)
                EXPECT_EQ(french, "v");
            else
                EXPECT_EQ(french, german) << unit.nStringId;
        }
}

}  // namespace
