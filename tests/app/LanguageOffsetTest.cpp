/*
 * Checks CLanguageOffset: it starts at English, 1000, and adds the offset to a text number. Set
 * accepts 0, 1000 and 2000, turns any other request into 1000, and rewrites the process-wide copy
 * on every call.
 */
#include <gtest/gtest.h>

#include "app/LanguageOffset.h"
#include "common/Helpers.h"

namespace {

TEST(LanguageOffset, EnglishUntilTheSettingsAreRead) {
    CLanguageOffset language;
    EXPECT_EQ(language.Get(), 1000);
    // 5322 + 1000 = 6322.
    EXPECT_EQ(language.TextNumber(5322), 6322);
    EXPECT_EQ(language.LoadText(5322), "Channel");
}

TEST(LanguageOffset, SetValidatesAndRefreshesTheProcessWideCopy) {
    // requested, offset before, result, offset after
    const std::tuple<int, int, bool, int> cases[] = {
        {0, 1000, true, 0},        {2000, 0, true, 2000}, {3000, 0, true, 1000},  {3000, 1000, true, 1000},
        {1000, 1000, false, 1000}, {0, 0, false, 0},      {-5, 2000, true, 1000}, {1500, 0, true, 1000}};
    for (const auto& [requested, before, result, after] : cases) {
        CLanguageOffset language;
        language.Set(before);
        // The -1 spoils the global copy, so its later value proves Set wrote it. Set returns false
        // only when the valid value asked for is already set, as 1000 from 1000; 3000 from 1000
        // returns true though the offset stays 1000.
        SetGlobalLanguageOffset(-1);
        EXPECT_EQ(language.Set(requested), result) << requested << " from " << before;
        EXPECT_EQ(language.Get(), after) << requested << " from " << before;
        EXPECT_EQ(GetGlobalLanguageOffset(), after) << "refreshed even when nothing changed";
    }
}

TEST(LanguageOffset, MissingTextLeavesTheTargetAlone) {
    CLanguageOffset language;
    language.Set(CLanguageOffset::FRENCH);
    std::string text = "kept";
    EXPECT_FALSE(language.LoadText(5001, text));
    EXPECT_EQ(text, "kept");
    EXPECT_TRUE(language.LoadText(5111, text));
    EXPECT_EQ(text, "Capteur");
    EXPECT_FALSE(language.LoadText(5001).has_value());
}

}  // namespace
