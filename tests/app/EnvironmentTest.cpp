/*
 * Tests of CEnvironment: the user, domain and temporary-folder queries read from environment
 * variables, the language table and locale mapping, the separator ids, the data folder, the
 * first-start marker kept in a profile, and the system record with its information text. Tests
 * that need fixed monitors set them with plat::SetMonitorsForTest and reset them to the running
 * system's with std::nullopt.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "app/Environment.h"
#include "platform/DialogService.h"
#include "platform/Folders.h"
#include "platform/Profile.h"
#include "platform/SystemQueries.h"
#include "tests/support/EnvironmentVariable.h"
#include "tests/support/TestSupport.h"

namespace {
using EnvironmentVariable = testsupport::CEnvironmentVariable;
}  // namespace

// With true the name is trimmed and all lower case; with false it is trimmed and only its first
// letter keeps upper case. The domain and logon server are not available here, so each query gives
// its variable's name followed by "n.a.".
TEST(Environment, UserNameIsTrimmedAndLowerCased) {
    EnvironmentVariable user("USER", " Anna.Berg ");
    const CEnvironment env;
    std::string name;
    env.GetUserName(name, true);
    EXPECT_EQ(name, "anna.berg");
    env.GetUserName(name, false);
    EXPECT_EQ(name, "Anna.berg");
    env.GetUserDomain(name);
    EXPECT_EQ(name, "USERDOMAIN n.a.");
    env.GetLogonServer(name);
    EXPECT_EQ(name, "LOGONSERVER n.a.");
}

// The temporary folder as the environment names it, trimmed and with its spelling kept (folder
// names are case-sensitive here); with none named, the user-name query's "n.a." text.
TEST(Environment, TempFolderAsTheEnvironmentNamesIt) {
    // A path under the test home with a space in it, which must come back whole.
    const std::string own = (testsupport::TestHome() / "My Tmp").string();
    const struct {
        const char* value;
        std::string expected;
    } cases[] = {
        {nullptr, "USERNAME n.a."},
        {"relative/Tmp", "relative/Tmp"},
        {"  /var/Tmp \t", "/var/Tmp"},
        {own.c_str(), own},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        EnvironmentVariable tmp("TMPDIR", c.value);
        // Both flag values must give the same folder, because the flag never changes the folder's
        // spelling.
        for (bool keepLowerCase : {true, false}) {
            std::string folder;
            CEnvironment::GetTempFolder(folder, keepLowerCase);
            EXPECT_EQ(folder, c.expected);
        }
    }
}

TEST(Environment, LanguageTableAndLocaleMapping) {
    struct Case {
        std::uint16_t id;
        bool known;
        const char* name;
        const char* code;
        int offset;
    };
    // Each known id gives its name, a two-letter code and the language offset: 0 German, 1000
    // English, 2000 French, 3000 Spanish. The neutral id 0x0000 counts as known. An unknown id
    // returns false but still fills in the English default with offset 1000.
    const Case cases[] = {
        {0x0C07, true, "German (Austria)", "de", 0},
        {0x0809, true, "English (United Kingdom)", "en", 1000},
        {0x180C, true, "Windows 98/Me, Windows 2000/XP: French (Monaco)", "fr", 2000},
        {0x500A, true, "Spanish (Puerto Rico)", "es", 3000},
        {0x0000, true, "Language Neutral", "en", 1000},
        {0x0816, false, "english (default)", "en", 1000},
    };
    for (const Case& c : cases) {
        std::string name, code;
        int offset = -1;
        EXPECT_EQ(CEnvironment::GetLanguageInfo(c.id, name, code, offset), c.known) << c.id;
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(offset, c.offset);
    }
    // All 65536 ids are walked and exactly 45 are known, so adding a row to the table or removing
    // one means changing this count.
    int known = 0;
    for (int id = 0; id <= 0xFFFF; ++id) {
        std::string name, code;
        int offset = 0;
        known += CEnvironment::GetLanguageInfo(static_cast<std::uint16_t>(id), name, code, offset) ? 1 : 0;
    }
    EXPECT_EQ(known, 45);

    EXPECT_EQ(CEnvironment::LanguageIdOfLocale("de", "AT"), 0x0C07);
    EXPECT_EQ(CEnvironment::LanguageIdOfLocale("fr", "CA"), 0x0C0C);
    EXPECT_EQ(CEnvironment::LanguageIdOfLocale("en", "CA"), 0x1009);
    EXPECT_EQ(CEnvironment::LanguageIdOfLocale("es", "ES"), 0x0C0A);
    // The "C" locale maps to the neutral id, while a pair missing from the table maps to 0x0400.
    EXPECT_EQ(CEnvironment::LanguageIdOfLocale("C", ""), 0x0000);
    EXPECT_EQ(CEnvironment::LanguageIdOfLocale("pt", "BR"), 0x0400);  // not listed: English default
}

TEST(Environment, SeparatorCodes) {
    // Before any ids are set, every lookup gives -2. After the set calls, each listed separator
    // gives its id: for columns, tab 0, ";" 1 and space 4. Any other text, the empty one included,
    // gives -1.
    CEnvironment env;
    EXPECT_EQ(env.GetDecimalSeparatorId(","), -2);
    EXPECT_EQ(env.GetColumnSeparatorId(";"), -2);
    env.SetDecimalSeparatorIds(0, 1);
    env.SetColumnSeparatorIds(0, 1, 2, 3, 4);
    EXPECT_EQ(env.GetDecimalSeparatorId("."), 1);
    EXPECT_EQ(env.GetDecimalSeparatorId("'"), -1);
    EXPECT_EQ(env.GetColumnSeparatorId("\t"), 0);
    EXPECT_EQ(env.GetColumnSeparatorId(";"), 1);
    EXPECT_EQ(env.GetColumnSeparatorId(" "), 4);
    EXPECT_EQ(env.GetColumnSeparatorId("|"), -1);
    EXPECT_EQ(env.GetColumnSeparatorId(""), -1);

    // The list separator goes with the decimal sign of the locale.
    std::string decimal, list;
    ASSERT_TRUE(env.GetLocaleInfoText(LocaleItem::DecimalSeparator, decimal));
    ASSERT_TRUE(env.GetLocaleInfoText(LocaleItem::ListSeparator, list));
    EXPECT_EQ(list, decimal == "," ? ";" : ",");
}

// The first call creates the folder under AppDataDir and the second returns the same path without
// a dialog. A name whose parent folder is missing falls back to DataHome and shows exactly one
// error box.
TEST(Environment, DataFolderIsCreatedOnceAndAFailureFallsBackWithAMessage) {
    CEnvironment env;
    const std::string folder = env.CreateDataFolder("Marvex");
    EXPECT_EQ(folder, plat::AppDataDir().string());
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(env.CreateDataFolder("Marvex"), folder);
    EXPECT_TRUE(testsupport::ScriptedDialogs().ShownBoxes().empty());

    EXPECT_EQ(env.CreateDataFolder("missing/deeper"), plat::DataHome().string());
    EXPECT_EQ(testsupport::ScriptedDialogs().ShownTexts(),
              std::vector<std::string>{"Error: 84866 Path could not be found!"});
}

TEST(Environment, FirstStartMarkerCountsTheFirstStarts) {
    CProfile profile(testsupport::TestHome() / "p.ini");
    const bool expected[] = {true, false, false, false, false, false};
    // Each start moves the stored marker one step along kFirstStartMarkers, and only the first
    // start reports true. From the fifth start on, the marker stays at index 4.
    for (int start = 0; start < 6; ++start) {
        CEnvironment env;
        EXPECT_EQ(env.CheckFirstStart(&profile), expected[start]) << start;
        EXPECT_EQ(env.m_sEnvReg.bIsFirstTimeOfApp, expected[start]);
        EXPECT_EQ(env.m_sEnvReg.strIsFirstTimeOfApp, CEnvironment::kFirstStartMarkers[std::min(start, 4)]);
    }
    EXPECT_EQ(profile.GetString("Language", "IsFirstTimeOfApp"), "\"Hello World!\"STR_FIRST_T_NO_ITS_NOT");
    // Without a profile the check reports false and leaves the marker empty.
    CEnvironment none;
    EXPECT_FALSE(none.CheckFirstStart(nullptr));
    EXPECT_TRUE(none.m_sEnvReg.strIsFirstTimeOfApp.empty());
}

TEST(Environment, ReadingTheSystemFillsTheRecordAndTheInformationText) {
    // The primary monitor is listed second, yet the record puts it at index 0 and takes the work
    // area (bottom 1040) from it.
    plat::SetMonitorsForTest(
        std::vector<plat::MonitorInfo>{{CRect(1920, 0, 3200, 1024), CRect(1920, 0, 3200, 1024), false},
                                       {CRect(0, 0, 1920, 1080), CRect(0, 0, 1920, 1040), true}});
    EnvironmentVariable user("USER", "Tester");
    CProfile profile(testsupport::TestHome() / "p.ini");
    CEnvironment env;
    env.SetDecimalSeparatorIds(0, 1);
    env.SetColumnSeparatorIds(0, 1, 2, 3, 4);
    EXPECT_TRUE(env.ReadSystemEnvironment(&profile));
    CEnvironment second;
    // A second environment reading the same profile returns false.
    EXPECT_FALSE(second.ReadSystemEnvironment(&profile));
    // The monitors are reset right after reading, before any expectation can fail, so later tests
    // see the running system.
    plat::SetMonitorsForTest(std::nullopt);

    const SEnvReg& r = env.m_sEnvReg;
    EXPECT_EQ(r.iNumberOfMonitors, 2);
    EXPECT_EQ(r.rectSystemScreen[0].right, 1920);
    EXPECT_EQ(r.rectSystemScreen[1].left, 1920);
    EXPECT_EQ((std::array{r.rectVirtualScreen.left, r.rectVirtualScreen.right, r.rectVirtualScreen.bottom}),
              (std::array{0, 3200, 1024}));
    EXPECT_EQ(r.rectWorkArea.bottom, 1040);
    EXPECT_EQ(r.iWorkArea, 0);
    EXPECT_EQ(r.strUserName, "tester");
    EXPECT_GE(r.iIdOfDecSep, 0);
    EXPECT_GE(r.iIdOfColSep, 0);
    EXPECT_GT(r.iNumberOfProcessors, 0);
    EXPECT_EQ(r.iVersionOS, 0);
    EXPECT_FALSE(r.strVersionOS.empty());
    EXPECT_TRUE(r.iLanguageOffsetOfUser == 0 || r.iLanguageOffsetOfUser % 1000 == 0);
    EXPECT_FALSE(env.m_strPathUserNameAppdataLocalTemp.empty());
    EXPECT_FALSE(env.m_strPathApplicationWhereExecuted.empty());

    // The information text opens with a header between two lines of 148 dashes, each line after
    // two tabs, and ends with a dash line and a blank line.
    const std::string dashes = "\t\t" + std::string(148, '-');
    const std::string& text = env.SystemInfoText();
    EXPECT_EQ(text.rfind(dashes + "\n\t\tSystem Informationen\n" + dashes + "\n", 0), 0u);
    // Rectangles are printed as left, top, width and height, each padded to four places. For the
    // second monitor the width is 3200 - 1920 = 1280.
    EXPECT_NE(text.find("\t\tm_sEnvReg.rectSystemScreen[1]\t\t= (1920|   0|1280|1024)\n"), std::string::npos);
    EXPECT_NE(text.find("\t\tm_sEnvReg.strUserName\t\t\t= tester\n"), std::string::npos);
    EXPECT_NE(text.find("\n\n\t\tm_sEnvReg.strLocaleDecimalSeparator\t\t= '"), std::string::npos);
    const std::string tail = "\n" + dashes + "\n\n";
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

// Runs on the real monitors. The primary at index 0 must overlap the work area, and the work area
// must map back to monitor 0.
TEST(Environment, MonitorsOfTheRunningSystem) {
    CEnvironment env;
    ASSERT_GE(env.GetMonitorCount(), 1);
    const CRect primary = env.GetMonitorRect(0);
    EXPECT_FALSE(primary.IsRectEmpty());
    const CRect work = env.GetWorkArea();
    EXPECT_FALSE(work.IsRectEmpty());
    CRect common;
    EXPECT_TRUE(common.IntersectRect(primary, work));
    EXPECT_EQ(env.MonitorIndexOfRect(work), 0);
}
