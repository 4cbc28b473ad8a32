#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Folders.h"
#include "platform/Profile.h"
#include "tests/support/FifoWatchdog.h"
#include "tests/support/FileText.h"
#include "tests/support/NoReadOverride.h"
#include "tests/support/SpecialFiles.h"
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

// A line that does not read costs only itself: every other value is kept, the lines left out are
// named, and the file as it was is kept beside it, as the next save writes only what was read.
TEST(Profile, ADamagedFileKeepsEveryValueThatReadsAndACopyIsSetAside) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<int> skipped;
        const char* language;  // Language\Language after reading, as text ("" for none)
    };
    const Case cases[] = {
        {"a value without its type",
         "[Language]\nLanguage=dword:1000\n[EthernetModules]\nAddressCommand=/opt/tool\n",
         {4},
         "1000"},
        {"a file cut in a line", "[Language]\nLanguage=dword:1000\n[Other]\nValue=dwo", {4}, "1000"},
        {"a file cut in its last section header", "[Language]\nLanguage=dword:1000\n[Oth", {3}, "1000"},
        {"a section header cut",
         "[Lang\nLanguage=dword:7\n[Language]\nLanguage=dword:2000\n",
         {1, 2},
         "2000"},
        {"garbage", "\x01\x02\n[Language]\nLanguage=dword:0\nname without value\n=hex:zz\n", {1, 4, 5}, "0"},
        {"a value before any section", "Language=dword:5\n", {1}, ""},
    };
    for (const Case& c : cases) {
        const fs::path file = testsupport::TestHome() / "p.ini";
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.text;
        for (const fs::path& kept : testsupport::KeptBeside(file)) fs::remove(kept);
        CProfile p(file);
        EXPECT_TRUE(p.WasDamaged()) << c.name;
        EXPECT_EQ(p.SkippedLines(), c.skipped) << c.name;
        EXPECT_EQ(p.GetString("Language", "Language", ""), c.language) << c.name;
        ASSERT_FALSE(p.DamagedCopy().empty()) << c.name;
        std::ifstream copy(p.DamagedCopy(), std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), {}), c.text) << c.name;
        // The next save keeps what was read.
        EXPECT_TRUE(p.WriteInt("Other", "Saved", 1));
        CProfile reread(file);
        EXPECT_FALSE(reread.WasDamaged()) << c.name;
        EXPECT_EQ(reread.GetString("Language", "Language", ""), c.language) << c.name;
    }
    // The README's example, with its type.
    const fs::path file = testsupport::TestHome() / "q.ini";
    std::ofstream(file) << "[EthernetModules]\nAddressCommand=sz:/path/to/tool args\n";
    EXPECT_EQ(CProfile(file).GetString("EthernetModules", "AddressCommand"), "/path/to/tool args");
    EXPECT_FALSE(CProfile(file).WasDamaged());
}

// The store writes the file whole and atomically, so a last line without its line end was added by
// hand (printf, or an editor that adds none): it is taken when it reads, and the next save keeps it.
// One that does not read is left out like any other.
TEST(Profile, ALastLineWithoutItsLineEndIsTakenWhenItReads) {
    struct Case {
        const char* name;
        std::string text;
        const char* key;
        const char* value;
        std::string expected;  // "" when it is left out
        bool bytes = false;    // read as bytes, else as text
    };
    const Case cases[] = {
        {"a number", "[A]\nC=dword:7\nB=dword:12345", "A", "B", "12345"},
        {"the README's command", "[EthernetModules]\nAddressCommand=sz:/path/to/tool args", "EthernetModules",
         "AddressCommand", "/path/to/tool args"},
        {"a line ending in a carriage return", "[A]\nB=dword:12\r", "A", "B", "12"},
        {"bytes", "[A]\nB=hex:0a0b", "A", "B", "\x0a\x0b", true},
        {"a value without its type", "[A]\nC=dword:7\nB=12", "A", "B", ""},
        {"a byte cut in two", "[A]\nC=dword:7\nB=hex:0a0", "A", "B", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = testsupport::TestHome() / "hand.ini";
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.text;
        CProfile p(file);
        const auto read = [&](const CProfile& profile) {
            if (!c.bytes) return profile.GetString(c.key, c.value, "");
            const auto bytes = profile.GetBinary(c.key, c.value);
            return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
        };
        EXPECT_EQ(read(p), c.expected);
        EXPECT_EQ(p.WasDamaged(), c.expected.empty());
        EXPECT_EQ(p.SkippedLines().empty(), !c.expected.empty());
        // The next save keeps what was read.
        EXPECT_TRUE(p.WriteInt("Other", "Saved", 1));
        CProfile reread(file);
        EXPECT_FALSE(reread.WasDamaged());
        EXPECT_EQ(read(reread), c.expected);
        EXPECT_EQ(reread.GetInt("Other", "Saved", 0), 1);
    }
}

// A folder, a FIFO or a device in the settings file's place is not read, nor waited for: the store
// starts empty and says why. A link to a settings file elsewhere is read.
TEST(Profile, ASettingsFileThatIsNoRegularFileIsNotReadNorWaitedFor) {
    const fs::path folder = testsupport::TestHome() / "config";
    fs::create_directories(folder / "folder.ini");
    const fs::path fifo = folder / "fifo.ini";
    ASSERT_TRUE(testsupport::CFifoWatchdog::Make(fifo));
    testsupport::CFifoWatchdog watchdog(fifo);
    std::ofstream(folder / "elsewhere.ini") << "[A]\nB=dword:5\n";
    fs::create_symlink(folder / "elsewhere.ini", folder / "link.ini");
    std::vector<fs::path> files = {folder / "folder.ini", fifo};
    for (const testsupport::SpecialFile& file : testsupport::MakeSpecialFiles(folder, ".ini"))
        if (file.kind != "FIFO") files.push_back(file.path);
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        CProfile p(file);
        EXPECT_TRUE(p.WasDamaged());
        EXPECT_EQ(p.FileReadResult(), plat::FileRead::NotRegular);
        EXPECT_TRUE(p.SkippedLines().empty());
        EXPECT_TRUE(p.DamagedCopy().empty());
        EXPECT_TRUE(p.EnumKeys("").empty());
    }
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_FALSE(watchdog.Disarm()) << "the settings file's FIFO was waited on";
    const CProfile linked(folder / "link.ini");
    EXPECT_FALSE(linked.WasDamaged());
    EXPECT_EQ(linked.FileReadResult(), plat::FileRead::Read);
    EXPECT_EQ(linked.GetInt("A", "B", 0), 5);
    const CProfile none(folder / "none.ini");
    EXPECT_FALSE(none.WasDamaged());
    EXPECT_EQ(none.FileReadResult(), plat::FileRead::Missing);
}

// A settings file that is there but does not read at all holds settings no one can see: it is moved
// aside whole before any save could write over it, the store starts empty and says where the file
// went, and the save writes a new file in its place. A second such start in the same second keeps a
// second file.
TEST(Profile, ASettingsFileThatDoesNotReadIsMovedAsideBeforeASaveWritesOverIt) {
    const fs::path folder = testsupport::TestHome() / "config";
    fs::create_directories(folder);
    const fs::path file = folder / "p.ini";
    std::vector<fs::path> kept;
    for (const char* text : {"[Language]\nLanguage=dword:2000\n", "[Language]\nLanguage=dword:0\n"}) {
        SCOPED_TRACE(text);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        testsupport::CNoReadOverride::DenyReading(file);
        {
            const testsupport::CNoReadOverride noOverride;
            ASSERT_FALSE(std::ifstream(file).is_open()) << "the file reads all the same";
            CProfile p(file);
            EXPECT_TRUE(p.WasDamaged());
            EXPECT_EQ(p.FileReadResult(), plat::FileRead::Failed);
            EXPECT_TRUE(p.EnumKeys("").empty());
            ASSERT_FALSE(p.DamagedCopy().empty());
            EXPECT_EQ(p.DamagedCopy().parent_path(), folder);
            EXPECT_EQ(p.DamagedCopy().filename().string().rfind("p.ini.damaged-", 0), 0u);
            EXPECT_TRUE(p.WriteInt("Language", "Language", 1000));
            kept.push_back(p.DamagedCopy());
        }
        EXPECT_EQ(CProfile(file).GetInt("Language", "Language", 0), 1000);
        fs::permissions(kept.back(), fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(testsupport::ReadFile(kept.back()), text);
    }
    EXPECT_NE(kept[0], kept[1]);
    EXPECT_EQ(testsupport::ReadFile(kept[0]), "[Language]\nLanguage=dword:2000\n");

    // A read that fails once the file is open, with an I/O error: a link to the process's own
    // memory, whose address 0 is never mapped. A link is never what is kept, and what it leads to
    // cannot be moved aside: nothing is written, and the link stays as it was.
    const fs::path failing = folder / "eio.ini";
    fs::create_symlink("/proc/self/mem", failing);
    CProfile p(failing);
    EXPECT_TRUE(p.WasDamaged());
    EXPECT_EQ(p.FileReadResult(), plat::FileRead::Failed);
    EXPECT_TRUE(p.DamagedCopy().empty());
    EXPECT_FALSE(p.KeepFailure().empty());
    EXPECT_TRUE(p.SavesRefused());
    EXPECT_FALSE(p.WriteInt("A", "B", 1));
    EXPECT_EQ(fs::read_symlink(failing), "/proc/self/mem");
}

// A value of another type than the program stores (a text where it saved a number, written by hand
// or by another tool) is a line that did not read: asked for, it is left out and named, the file as
// it was is kept beside it once, and the next save writes the program's own value in its place. A
// number stored as text still reads as that number, and any value as text.
TEST(Profile, AValueOfAnotherTypeIsALineThatDidNotRead) {
    const fs::path file = testsupport::TestHome() / "typed.ini";
    const std::string text = "[Language]\nLanguage=sz:" + std::string(200000, 'x') +
                             "\n[A]\nN=dword:5\nB=hex:0102\nT=sz:text\nS=sz:12\n";
    std::ofstream(file, std::ios::binary) << text;
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);  // private to its user
    CProfile p(file);
    EXPECT_FALSE(p.WasDamaged()) << "the file reads";
    testing::internal::CaptureStderr();
    EXPECT_EQ(p.GetInt("Language", "Language", 1000), 1000);
    EXPECT_EQ(p.GetString("A", "B", "none"), "none") << "bytes asked for as text";
    EXPECT_FALSE(p.GetBinary("A", "T")) << "text asked for as bytes";
    EXPECT_EQ(p.GetInt("A", "S", 0), 12);
    EXPECT_EQ(p.GetString("A", "N", ""), "5");
    EXPECT_EQ(p.GetInt("Language", "Language", 2000), 2000) << "asked again";
    const std::vector<std::string> said = testsupport::Lines(testing::internal::GetCapturedStderr());
    EXPECT_TRUE(p.WasDamaged());
    EXPECT_EQ(p.SkippedLines(), (std::vector<int>{2, 5, 6}));
    EXPECT_FALSE(p.HasValue("Language", "Language"));
    const std::vector<fs::path> kept = testsupport::KeptBeside(file);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(p.DamagedCopy(), kept[0]);
    EXPECT_EQ(testsupport::ReadFile(kept[0]), text);
    EXPECT_EQ(fs::status(kept[0]).permissions(), fs::perms::owner_read | fs::perms::owner_write)
        << "the copy is as private as the file";
    ASSERT_EQ(said.size(), 3u) << "once for each line";
    EXPECT_NE(
        said[0].find("holds a value of another type in line 2 (Language\\Language); it is left out; the "
                     "file as it was is at " +
                     kept[0].string()),
        std::string::npos)
        << said[0];

    EXPECT_TRUE(p.WriteInt("Language", "Language", 2000));
    const CProfile reread(file);
    EXPECT_FALSE(reread.WasDamaged());
    EXPECT_EQ(reread.GetInt("Language", "Language", 0), 2000);
    EXPECT_EQ(reread.GetInt("A", "N", 0), 5);
    EXPECT_FALSE(reread.HasValue("A", "B")) << "left out as a line that did not read";
    EXPECT_EQ(testsupport::ReadFile(file).find("xxx"), std::string::npos);
}

// Something other than a regular file in the settings file's place, or at the end of its link, is
// never written over: every save fails, which is said once.
TEST(Profile, ASaveNeverWritesOverAnythingButARegularFile) {
    const fs::path folder = testsupport::TestHome() / "nodes";
    fs::create_directories(folder);
    for (const testsupport::SpecialFile& node : testsupport::MakeSpecialFiles(folder)) {
        SCOPED_TRACE(node.kind);
        const fs::path link = folder / (node.kind + ".ini");
        fs::create_symlink(node.path, link);
        for (const fs::path& file : {node.path, link}) {
            CProfile p(file);
            EXPECT_EQ(p.FileReadResult(), plat::FileRead::NotRegular);
            testing::internal::CaptureStderr();
            EXPECT_FALSE(p.WriteInt("A", "B", 1));
            EXPECT_FALSE(p.WriteInt("A", "C", 2));
            std::string why;
            EXPECT_FALSE(p.Flush(&why));
            const std::vector<std::string> said = testsupport::Lines(testing::internal::GetCapturedStderr());
            EXPECT_NE(why.find("not a regular file"), std::string::npos) << why;
            ASSERT_EQ(said.size(), 1u) << "said once";
            EXPECT_NE(said[0].find("settings not saved: "), std::string::npos) << said[0];
        }
        EXPECT_TRUE(node.Intact());
        EXPECT_TRUE(fs::is_symlink(link));
    }
}

// A save that fails says why once, however many changes try again; once a save has gone through,
// the next failure is said again.
TEST(Profile, AFailedSaveIsSaidOnceUntilASaveGoesThrough) {
    const fs::path folder = testsupport::TestHome() / "closed";
    fs::create_directories(folder);
    const auto close = [&](bool closed) {
        fs::permissions(folder, closed ? fs::perms::owner_read | fs::perms::owner_exec : fs::perms::owner_all,
                        fs::perm_options::replace);
    };
    CProfile p(folder / "p.ini");
    std::vector<std::string> said;
    {
        const testsupport::CNoReadOverride noOverride;  // root may write there all the same
        testing::internal::CaptureStderr();
        close(true);
        EXPECT_FALSE(p.WriteInt("A", "B", 1));
        EXPECT_FALSE(p.WriteInt("A", "C", 2));
        close(false);
        EXPECT_TRUE(p.WriteInt("A", "D", 3));
        close(true);
        EXPECT_FALSE(p.WriteInt("A", "E", 4));
        EXPECT_FALSE(p.WriteInt("A", "F", 5));
        close(false);
        said = testsupport::Lines(testing::internal::GetCapturedStderr());
    }
    ASSERT_EQ(said.size(), 2u) << testing::PrintToString(said);
    EXPECT_NE(said[0].find("settings not saved: "), std::string::npos) << said[0];
    EXPECT_EQ(said[1], said[0]);
    const CProfile reread(folder / "p.ini");
    EXPECT_EQ(reread.GetInt("A", "D", 0), 3);
    EXPECT_FALSE(reread.HasValue("A", "E"));
}

TEST(Profile, TextsWithEveryByteSurviveAReopen) {
    const fs::path file = testsupport::TestHome() / "p.ini";
    const std::string text("a\0b\\0\n\r=[;\x7f\xff end", 16);
    {
        CProfile p(file);
        ASSERT_TRUE(p.WriteString("Key", std::string("na\0me=", 6), text));
    }
    CProfile reread(file);
    EXPECT_FALSE(reread.WasDamaged());
    EXPECT_EQ(reread.GetString("Key", std::string("na\0me=", 6)), text);
    // A zero byte escaped by hand reads as one.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << std::string("[K]\nV=sz:x\\\0y\\0z\n", 17);
    EXPECT_EQ(CProfile(file).GetString("K", "V"), std::string("x\0y\0z", 5));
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
