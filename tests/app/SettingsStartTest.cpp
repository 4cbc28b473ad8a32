// What a start does with the stored settings: a stored version other than this program's starts
// every setting anew, a damaged settings file or one that cannot be read is set aside, and a stored bar
// layout that cannot be read is dropped without keeping the program from starting.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "app/MainFrame.h"
#include "app/TrqApp.h"
#include "platform/DialogService.h"
#include "platform/Folders.h"
#include "platform/Profile.h"
#include "tests/app/FrameTestSupport.h"
#include "tests/sensorlink/ComPortProbe.h"
#include "tests/support/FileText.h"
#include "tests/support/NoReadOverride.h"

namespace {

namespace fs = std::filesystem;

TEST(SettingsStart, AnotherStoredVersionStartsTheSettingsAnew) {
    struct Case {
        const char* stored;  // nullptr: none stored
        bool wiped;
    };
    for (const Case& c :
         {Case{"1.05", true}, Case{nullptr, true}, Case{"1.06", false}, Case{"1.060", true}}) {
        SCOPED_TRACE(c.stored ? c.stored : "none");
        CProfile& profile = plat::AppProfile();
        profile.DeleteAll();
        if (c.stored) profile.WriteString("Version", "Version", c.stored);
        profile.WriteInt("Language", "Language", 2000);
        profile.WriteString("DespiteReset", "LastUsedComPort", "COM3");
        EXPECT_EQ(CTrqApp::CheckSettingsVersion(), c.wiped);
        plat::ResetAppProfile();  // what is on disk counts
        EXPECT_EQ(plat::AppProfile().HasValue("Language", "Language"), !c.wiped);
        EXPECT_EQ(plat::AppProfile().HasValue("DespiteReset", "LastUsedComPort"), !c.wiped);
    }
}

TEST(SettingsStart, ADamagedSettingsFileIsSetAsideAndTheFrameStartsWithDefaults) {
    const fs::path file = plat::AppConfigDir() / "TRQ-K.ini";
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "[Language\n\"Language\"=dword:zz\n\x01\x02 garbage";
    plat::ResetAppProfile();
    EXPECT_TRUE(CTrqApp::CheckSettingsVersion());
    bool setAside = false;
    for (const auto& entry : fs::directory_iterator(file.parent_path()))
        setAside |= entry.path().filename().string().rfind("TRQ-K.ini.damaged-", 0) == 0;
    EXPECT_TRUE(setAside);

    apptest::FrameFixture f;
    ASSERT_TRUE(f.Load());
    ASSERT_TRUE(f.WaitSetUp());
    EXPECT_EQ(f.frame->GetLanguageOffset(), 1000);
    EXPECT_FALSE(f.frame->IsSensorLogOn());
    f.frame->DestroyWindow();
    plat::ResetAppProfile();
    EXPECT_EQ(plat::AppProfile().GetString("Version", "Version", ""), "1.06");
}

// A settings file that is there but cannot be read at all (no permission to read it) holds the
// user's settings all the same: it is moved aside before the start writes over it, the start's one
// box names it and says where it is kept, the program starts with defaults, and the save at the end
// writes a new file without touching the kept one.
TEST(SettingsStart, ASettingsFileThatCannotBeReadIsKeptBesideAndNamed) {
    const fs::path file = plat::AppConfigDir() / "TRQ-K.ini";
    fs::create_directories(file.parent_path());
    const std::string text = "[Version]\nVersion=sz:1.06\n[Language]\nLanguage=dword:2000\n";
    std::ofstream(file) << text;
    testsupport::CNoReadOverride::DenyReading(file);
    plat::ResetAppProfile();
    {
        const testsupport::CNoReadOverride noOverride;
        ASSERT_FALSE(std::ifstream(file).is_open()) << "the file reads all the same";
        EXPECT_TRUE(CTrqApp::CheckSettingsVersion());
    }
    const fs::path kept = plat::AppProfile().DamagedCopy();
    ASSERT_FALSE(kept.empty());
    testsupport::ScriptedDialogs().Clear();
    apptest::FrameFixture f;
    ASSERT_TRUE(f.Load());
    ASSERT_TRUE(f.WaitSetUp());
    EXPECT_TRUE(f.frame->IsSettingsDamaged());
    EXPECT_EQ(f.frame->GetLanguageOffset(), 1000);
    f.frame->RestoreWindowAndBarState();
    const auto shown = testsupport::ScriptedDialogs().ShownTexts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("The settings file " + file.string() +
                            " could not be read.\nThe file as it was is kept at " + kept.string() + "."),
              std::string::npos)
        << shown[0];
    f.frame->DestroyWindow();
    plat::ResetAppProfile();
    EXPECT_EQ(plat::AppProfile().GetString("Version", "Version", ""), "1.06");
    EXPECT_FALSE(plat::AppProfile().WasDamaged());
    fs::permissions(kept, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(testsupport::ReadFile(kept), text);
}

// One line the reader does not understand (the address command written without the type of its
// value) costs only that line: the language stays, and the message names the line and the copy.
TEST(SettingsStart, ALineThatDoesNotReadCostsOnlyItselfAndIsNamed) {
    // The settings a first run leaves, in French, and then the line written by hand.
    plat::AppProfile().DeleteAll();
    {
        apptest::FrameFixture first;
        ASSERT_TRUE(first.Load());
        ASSERT_TRUE(first.WaitSetUp());
        first.frame->DestroyWindow();
    }
    plat::AppProfile().WriteInt("Language", "Language", 2000);
    const fs::path file = plat::AppProfile().File();
    int lines = 0;
    {
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);) ++lines;
    }
    std::ofstream(file, std::ios::app) << "[EthernetModules]\nAddressCommand=/path/to/tool args\n";
    plat::ResetAppProfile();
    EXPECT_FALSE(CTrqApp::CheckSettingsVersion());
    testsupport::ScriptedDialogs().Clear();
    apptest::FrameFixture f;
    ASSERT_TRUE(f.Load());
    ASSERT_TRUE(f.WaitSetUp());
    EXPECT_EQ(f.frame->GetLanguageOffset(), 2000);
    EXPECT_TRUE(f.frame->IsSettingsDamaged());
    f.frame->RestoreWindowAndBarState();
    const auto shown = testsupport::ScriptedDialogs().ShownTexts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("Lignes du fichier de réglages qui n'ont pas pu être lues : " +
                            std::to_string(lines + 2) + "."),
              std::string::npos)
        << shown[0];
    EXPECT_NE(shown[0].find("Le fichier tel qu'il était est conservé sous " + file.string() + ".damaged-"),
              std::string::npos)
        << shown[0];
    f.frame->DestroyWindow();
}

TEST(SettingsStart, AnUnreadableBarLayoutIsDroppedAndTheSetUpGoesOn) {
    const std::vector<std::uint8_t> garbage{0xde, 0xad, 0xbe, 0xef, 0x00, 0x01};
    plat::AppProfile().WriteBinary("AllViewState\\BarState", "ViewBar", garbage);
    apptest::FrameFixture f;
    ASSERT_TRUE(f.Load());
    ASSERT_TRUE(f.WaitSetUp()) << "the set-up must not stop at the stored layout";
    EXPECT_EQ(f.pages.CountOf("ShowStartUpDialog"), 1);
    EXPECT_NE(In(*f.frame).m_pPort, nullptr);
    EXPECT_FALSE(plat::AppProfile().HasValue("AllViewState\\BarState", "ViewBar"));
}

TEST(SettingsStart, AReadableBarLayoutIsKept) {
    std::vector<std::uint8_t> layout;
    {
        apptest::FrameFixture f;
        ASSERT_TRUE(f.Load());
        layout = f.frame->SaveDockState();
    }
    ASSERT_FALSE(layout.empty());
    plat::AppProfile().WriteBinary("AllViewState\\BarState", "ViewBar", layout);
    apptest::FrameFixture f;
    ASSERT_TRUE(f.Load());
    ASSERT_TRUE(f.WaitSetUp());
    EXPECT_EQ(plat::AppProfile().GetBinary("AllViewState\\BarState", "ViewBar"), layout);
}

}  // namespace

// A value of another type than the program stored (the language as a long text where the program
// saved a number, as the frame reads it first; the last sensor's serial number, read once the panes
// are there) is a line that did not read: the start's box names it and the copy kept beside, the
// value starts from its default, and the close saves the program's own number in its place.
TEST(SettingsStart, AValueOfAnotherTypeIsNamedAsALineThatDidNotRead) {
    struct Case {
        const char* stored;   // the program's line, as it begins
        std::string written;  // the line written in its place
    };
    const Case cases[] = {
        {"Language=dword:", "Language=sz:" + std::string(200000, 'x')},
        {"LastUsedSerialNo=dword:", "LastUsedSerialNo=sz:xxxx-no-number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        plat::AppProfile().DeleteAll();
        for (const fs::path& kept : testsupport::KeptBeside(plat::AppProfile().File())) fs::remove(kept);
        {
            apptest::FrameFixture first;
            ASSERT_TRUE(first.Load());
            ASSERT_TRUE(first.WaitSetUp());
            first.frame->DestroyWindow();
        }
        const fs::path file = plat::AppProfile().File();
        std::string text = testsupport::ReadFile(file);
        const std::size_t at = text.find(c.stored);
        ASSERT_NE(at, std::string::npos) << text;
        const std::size_t line =
            static_cast<std::size_t>(std::count(text.begin(), text.begin() + at, '\n')) + 1;
        text.replace(at, text.find('\n', at) - at, c.written);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        plat::ResetAppProfile();
        EXPECT_FALSE(CTrqApp::CheckSettingsVersion());
        testsupport::ScriptedDialogs().Clear();
        {
            apptest::FrameFixture f;
            ASSERT_TRUE(f.Load());
            ASSERT_TRUE(f.WaitSetUp());
            f.frame->RestoreWindowAndBarState();
            EXPECT_TRUE(f.frame->IsSettingsDamaged());
            const auto shown = testsupport::ScriptedDialogs().ShownTexts();
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_NE(shown[0].find(
                          "Lines of the settings file that could not be read: " + std::to_string(line) + "."),
                      std::string::npos)
                << shown[0];
            const std::vector<fs::path> kept = testsupport::KeptBeside(file);
            ASSERT_EQ(kept.size(), 1u);
            EXPECT_NE(shown[0].find("The file as it was is kept at " + kept[0].string() + "."),
                      std::string::npos)
                << shown[0];
            EXPECT_EQ(testsupport::ReadFile(kept[0]), text);
            EXPECT_LT(shown[0].size(), 1000u);
            ::SendMessage(f.frame->GetSafeHwnd(), WM_CLOSE, 0, 0);
            EXPECT_FALSE(f.frame->IsFrameCreated());
        }
        plat::ResetAppProfile();
        EXPECT_FALSE(plat::AppProfile().WasDamaged());
        EXPECT_EQ(testsupport::ReadFile(file).find("xxxx"), std::string::npos);
    }
}
