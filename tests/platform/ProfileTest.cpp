#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/Folders.h"
#include "platform/Profile.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

TEST(Profile, ValuesOfEveryKindSurviveAReopen) {
    const fs::path file = testsupport::TestHome() / "p.ini";
    const std::vector<std::uint8_t> record = {0x01, 0x00, 0xFF, 0x00, 0x0A};
    {
        CProfile p(file);
        EXPECT_TRUE(p.WriteInt("COM Einstellungen", "007_State  ID", -11));
        EXPECT_TRUE(p.WriteString("DespiteReset", "Headline", " line 1\nline=2\\ "));
        EXPECT_TRUE(p.WriteBinary("DespiteReset", "MeasureDgrmStruct", record));
        EXPECT_TRUE(p.WriteString("AllViewState\\Configs\\WindowPos", "[odd=name", "x"));
        EXPECT_TRUE(p.WriteInt("Language", "Language", INT32_MIN));
    }
    CProfile p(file);
    EXPECT_EQ(p.GetInt("COM Einstellungen", "007_State  ID", 0), -11);
    EXPECT_EQ(p.GetInt("COM Einstellungen", "007_State ID", 99), 99);  // one blank is another name
    EXPECT_EQ(p.GetString("DespiteReset", "Headline"), " line 1\nline=2\\ ");
    EXPECT_EQ(p.GetBinary("DespiteReset", "MeasureDgrmStruct"), record);
    EXPECT_EQ(p.GetString("AllViewState\\Configs\\WindowPos", "[odd=name"), "x");
    EXPECT_EQ(p.GetInt("Language", "Language", 0), INT32_MIN);
    EXPECT_EQ(p.GetString("Nope", "Nope", "n.a."), "n.a.");
    EXPECT_FALSE(p.GetBinary("DespiteReset", "Headline").has_value());
}

TEST(Profile, NamesCompareWithoutCaseAndKeepTheirFirstSpelling) {
    CProfile p(testsupport::TestHome() / "p.ini");
    p.WriteInt("Settings", "SearchForOnlyUSBPorts", 1);
    p.WriteInt("settings", "searchforonlyusbports", 2);
    EXPECT_EQ(p.GetInt("SETTINGS", "SearchForOnlyUsbPorts", 0), 2);
    EXPECT_EQ(p.EnumValues("Settings"), std::vector<std::string>{"SearchForOnlyUSBPorts"});
}

TEST(Profile, DeleteValueAndWholeKeyTrees) {
    CProfile p(testsupport::TestHome() / "p.ini");
    p.WriteInt("AllViewState\\Configs", "ActivDisplayMenu", 135);
    p.WriteInt("AllViewState\\Configs\\WindowPos", "X", 10);
    p.WriteInt("AllViewStateX", "Keep", 1);  // a sibling whose name starts alike
    p.WriteString("Version", "Version", "1.06");
    EXPECT_EQ(p.EnumKeys(""), (std::vector<std::string>{"AllViewState", "AllViewStateX", "Version"}));
    EXPECT_EQ(p.EnumKeys("AllViewState"), std::vector<std::string>{"Configs"});

    EXPECT_TRUE(p.DeleteValue("Version", "Version"));
    EXPECT_FALSE(p.HasValue("Version", "Version"));
    EXPECT_TRUE(p.DeleteKey("AllViewState"));
    EXPECT_TRUE(p.DeleteKey("NeverThere"));
    EXPECT_FALSE(p.HasValue("AllViewState\\Configs\\WindowPos", "X"));
    EXPECT_FALSE(p.HasValue("AllViewState\\Configs", "ActivDisplayMenu"));
    EXPECT_EQ(p.GetInt("AllViewStateX", "Keep", 0), 1);

    CProfile reread(p.File());
    EXPECT_FALSE(reread.HasValue("AllViewState\\Configs", "ActivDisplayMenu"));
    EXPECT_TRUE(reread.DeleteAll());
    EXPECT_TRUE(CProfile(p.File()).EnumKeys("").empty());
}

TEST(Profile, ADamagedFileIsMovedAsideAndTheStoreStartsEmpty) {
    const fs::path file = testsupport::TestHome() / "p.ini";
    std::ofstream(file) << "[Language]\nLanguage=dword:1000\ngarbage without a type\n";
    CProfile p(file);
    EXPECT_EQ(p.GetInt("Language", "Language", 7), 7);
    bool movedAside = false;
    for (const auto& e : fs::directory_iterator(file.parent_path()))
        movedAside |= e.path().filename().string().rfind("p.ini.damaged-", 0) == 0;
    EXPECT_TRUE(movedAside);
    EXPECT_TRUE(p.WriteInt("Language", "Language", 0));
    EXPECT_EQ(CProfile(file).GetInt("Language", "Language", 7), 0);
}

TEST(Profile, BatchedWritesReachTheFileOnFlush) {
    const fs::path file = testsupport::TestHome() / "p.ini";
    CProfile p(file);
    p.SetAutoFlush(false);
    p.WriteInt("A", "B", 1);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(p.Flush());
    EXPECT_EQ(CProfile(file).GetInt("A", "B", 0), 1);
}

TEST(Profile, TheApplicationStoreLivesInTheConfigFolder) {
    plat::AppProfile().WriteString("Version", "Version", "1.06");
    EXPECT_TRUE(fs::exists(testsupport::TestHome() / ".config" / "Marvex" / "TRQ-K.ini"));
    plat::ResetAppProfile();
    EXPECT_EQ(plat::AppProfile().GetString("Version", "Version", "0.0"), "1.06");
}
