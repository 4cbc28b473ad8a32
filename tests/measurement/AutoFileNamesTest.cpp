// Automatic output names: time stamp, index over existing files, and what a folder or prefix may be.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>

#include "measurement/AutoFileNames.h"
#include "measurement/DocumentationRecord.h"
#include "tests/support/TestSupport.h"

namespace {

class AutoFileNamesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Setting TZ to UTC and calling tzset makes the stamp built from kTime read the same on
        // every machine, so the expected names can be written out in full.
        setenv("TZ", "UTC", 1);
        tzset();
        folder = testsupport::TestHome() / "Data";
        std::filesystem::create_directories(folder);
        record.SetDefaults(0, -1, -1);
        record.SetDefaultFolders(testsupport::TestHome());
        // All three outputs share one folder, so each expected name is that folder plus "/" plus
        // its own prefix.
        record.m_strMWTargetDirectory = record.m_strIONIOTargetDirectory = record.m_strDMTargetDirectory =
            folder.string();
    }
    // Writing one byte makes the name exist on disk, which is all the index search looks at.
    void Touch(const std::string& path) { std::ofstream(path) << "x"; }

    static constexpr std::int64_t kTime = 1709647629;  // 2024-03-05 14:07:09 UTC
    std::filesystem::path folder;
    CDocumentationRecord record;
    CAutoFileNames names;
};

}  // namespace

TEST_F(AutoFileNamesTest, NamesOfARunStart) {
    names.MakeAutoSaveFileNames(0, record, kTime);
    const std::string base = folder.string() + "/";
    // An auto name is folder, prefix, the 14-digit stamp and a 4-digit index starting at 0000; the
    // fixed name stops after the prefix.
    EXPECT_EQ(names.m_strAutoNameMW, base + "TAB202403051407090000");
    EXPECT_EQ(names.m_strFixedNameMW, base + "TAB");
    EXPECT_EQ(names.m_strAutoNameIONIO, base + "ERG202403051407090000");
    EXPECT_EQ(names.m_strFixedNameDM, base + "DGM");
}

TEST_F(AutoFileNamesTest, IndexSkipsTakenNamesOfTheSameOutputOnly) {
    const std::string base = folder.string() + "/TAB20240305140709";
    Touch(base + "0000.csv");
    names.MakeAutoSaveFileNames(0, record, kTime);
    // One taken .csv at index 0000 moves the index to 0001; with 0000 to 0009 all taken, the next
    // free one is 0010.
    EXPECT_EQ(names.m_strAutoNameMW, base + "0001");
    for (int i = 1; i <= 9; ++i) Touch(base + "000" + std::to_string(i) + ".csv");
    names.MakeAutoSaveFileNames(0, record, kTime);
    EXPECT_EQ(names.m_strAutoNameMW, base + "0010");
    // An IO/NIO file of that stamp, or a bitmap, does not move the values index.
    EXPECT_EQ(names.m_strAutoNameIONIO, folder.string() + "/ERG202403051407090000");
    Touch(base + "0010.bmp");
    names.MakeAutoSaveFileNames(0, record, kTime);
    // A .bmp at 0010 leaves 0010 free for the values name.
    EXPECT_EQ(names.m_strAutoNameMW, base + "0010");
    // Anything at a name takes it: a link that leads nowhere (one planted in a shared folder) too.
    std::filesystem::create_symlink(folder / "nowhere" / "x.csv", base + "0010.csv");
    names.MakeAutoSaveFileNames(0, record, kTime);
    // The link target does not exist, yet 0010.csv counts as taken and the index moves to 0011.
    EXPECT_EQ(names.m_strAutoNameMW, base + "0011");
}

TEST_F(AutoFileNamesTest, EmptyPrefixAndModeOneBeforeAnyRun) {
    record.m_strDMPrefix = "";
    names.MakeAutoSaveFileNames(1, record, kTime);
    // With an empty prefix the name starts right at the stamp, and in mode 1 that stamp is
    // 19700101000000 rather than the one of kTime.
    EXPECT_EQ(names.m_strAutoNameDM, folder.string() +
                                         "/19700101000000"
                                         "0000");
    EXPECT_EQ(names.m_strAutoNameMW, "");  // mode 1 builds only the diagram name
    names.MakeAutoSaveFileNames(5, record, kTime);
    // Mode 5 leaves the stored auto-save time at zero.
    EXPECT_EQ(names.m_tAutoSaveTime, 0);
}

TEST_F(AutoFileNamesTest, UnusableFoldersAndPrefixesGiveNoName) {
    struct Case {
        const char* folder;
        const char* prefix;
    };
    // Each case spoils either the folder or the prefix: "n.a.", a relative or empty folder, or a
    // prefix with a path part, "..", "n.a." or a control character.
    for (const Case& c :
         {Case{"n.a.", "TAB"}, Case{"relative/dir", "TAB"}, Case{"", "TAB"}, Case{"/tmp", "../escape"},
          Case{"/tmp", "a/b"}, Case{"/tmp", ".."}, Case{"/tmp", "n.a."}, Case{"/tmp", "tab\x01"}}) {
        record.m_strMWTargetDirectory = c.folder;
        record.m_strMWPrefix = c.prefix;
        names.MakeAutoSaveFileNames(0, record, kTime);
        EXPECT_EQ(names.m_strAutoNameMW, "") << c.folder << " " << c.prefix;
        EXPECT_EQ(names.m_strFixedNameMW, "");
    }
    // An index wider than four digits is written whole, so 12345 adds five digits after the stamp.
    EXPECT_EQ(CAutoFileNames::Stamp(kTime, 12345), "2024030514070912345");
}
