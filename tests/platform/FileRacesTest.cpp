// What another program may do between a look at a name and its use: change a link while the links
// are followed, take a name on a file system that cannot rename without replacing, hold the file
// in place so that a write cannot replace it. This program stands in for readlink, rename and
// renameat2 to act at that moment, on a real file system.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/DeviceMap.h"
#include "platform/Folders.h"
#include "platform/Profile.h"
#include "platform/WholeFileWriter.h"
#include "tests/support/FileText.h"
#include "tests/support/NoReadOverride.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

std::function<void()> g_beforeReadlink;  // done once, before the next link is read
int g_failRenameWith = 0;                // errno for renames that replace, 0 for the real one
int g_failRenameat2With = 0;             // errno for renames that never replace, 0 for the real one

template <typename Function>
Function Real(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(folder)) found.push_back(e.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace

extern "C" ssize_t readlink(const char* path, char* buffer, size_t size) {
    if (g_beforeReadlink) std::exchange(g_beforeReadlink, nullptr)();
    static const auto real = Real<ssize_t (*)(const char*, char*, size_t)>("readlink");
    return real(path, buffer, size);
}

extern "C" int rename(const char* from, const char* to) {
    if (g_failRenameWith) {
        errno = g_failRenameWith;
        return -1;
    }
    static const auto real = Real<int (*)(const char*, const char*)>("rename");
    return real(from, to);
}

extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) {
    if (g_failRenameat2With) {
        errno = g_failRenameat2With;
        return -1;
    }
    static const auto real = Real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
    return real(fromFolder, from, toFolder, to, flags);
}

// A link of the user's settings that another program points elsewhere after the system followed it
// and before its end is named: the file the system found and the one the links now name differ,
// and nothing is written, nor moved aside, through either; a settings file that could therefore not
// be kept is not written either.
TEST(FileRaces, LinksThatChangeWhileTheyAreFollowedAreNeitherWrittenNorKeptThrough) {
    const fs::path home = testsupport::TestHome();
    const fs::path config = home / "config";
    const fs::path dotfiles = home / "dotfiles";
    fs::create_directories(config);
    fs::create_directories(dotfiles);
    const fs::path link = config / "settings.ini";
    const fs::path mine = dotfiles / "mine.ini";
    const fs::path other = dotfiles / "other.ini";
    const auto repoint = [&] {
        fs::remove(link);
        fs::create_symlink(other, link);
    };

    std::ofstream(mine) << "[A]\nB=dword:5\n";
    std::ofstream(other) << "another program's";
    fs::create_symlink(mine, link);
    g_beforeReadlink = repoint;
    std::string error;
    EXPECT_FALSE(plat::WriteFileAtomic(link, std::string_view("new"), &error, plat::LinkAtName::Follow));
    EXPECT_NE(error.find("its links changed while they were followed"), std::string::npos) << error;
    EXPECT_EQ(testsupport::ReadFile(mine), "[A]\nB=dword:5\n");
    EXPECT_EQ(testsupport::ReadFile(other), "another program's");
    EXPECT_EQ(Names(dotfiles), (std::vector<std::string>{"mine.ini", "other.ini"}));

    // A settings file that cannot be read, to be moved aside where the links end.
    fs::remove(link);
    fs::create_symlink(mine, link);
    testsupport::CNoReadOverride::DenyReading(mine);
    {
        const testsupport::CNoReadOverride noOverride;
        g_beforeReadlink = repoint;
        CProfile profile(link);
        g_beforeReadlink = nullptr;
        EXPECT_EQ(profile.FileReadResult(), plat::FileRead::Failed);
        EXPECT_TRUE(profile.DamagedCopy().empty());
        EXPECT_NE(profile.KeepFailure().find("its links changed"), std::string::npos)
            << profile.KeepFailure();
        // Not kept, so not written: the link now leads to the other program's file.
        EXPECT_FALSE(profile.WriteInt("A", "C", 1));
    }
    EXPECT_EQ(Names(dotfiles), (std::vector<std::string>{"mine.ini", "other.ini"})) << "nothing moved aside";
    EXPECT_EQ(testsupport::ReadFile(other), "another program's");
}

// On a file system that cannot rename without replacing, a name is taken as a second name of the
// file, which never replaces either: a file that another program put at a free name that a link of
// the user's leads to, or at the name of a copy, stays; the file comes to its name when it is free.
TEST(FileRaces, WithoutARenameThatKeepsOthersNamesASecondNameNeverReplacesEither) {
    const fs::path home = testsupport::TestHome();
    fs::create_directories(home / "config");
    fs::create_directories(home / "dotfiles");
    const fs::path link = home / "config" / "later.ini";
    const fs::path end = home / "dotfiles" / "later.ini";
    fs::create_symlink(end, link);
    g_failRenameat2With = EINVAL;
    {
        plat::CWholeFileWriter writer;
        std::string error;
        ASSERT_TRUE(writer.Open(link, &error, plat::LinkAtName::Follow)) << error;
        ASSERT_TRUE(writer.Write("mine"));
        std::ofstream(end) << "another program's";
        EXPECT_FALSE(writer.Commit(&error));
        EXPECT_NE(error.find(std::strerror(EEXIST)), std::string::npos) << error;
    }
    EXPECT_EQ(testsupport::ReadFile(end), "another program's");
    EXPECT_EQ(Names(end.parent_path()), std::vector<std::string>{"later.ini"}) << "a temporary left";
    fs::remove(end);
    std::string error;
    EXPECT_TRUE(plat::WriteFileAtomic(link, std::string_view("mine"), &error, plat::LinkAtName::Follow))
        << error;
    EXPECT_EQ(testsupport::ReadFile(end), "mine");
    EXPECT_EQ(Names(end.parent_path()), std::vector<std::string>{"later.ini"}) << "the temporary's name left";

    // A settings file that cannot be read, moved aside past the names other files hold.
    const fs::path file = home / "config" / "unread.ini";
    std::ofstream(file) << "[A]\nB=dword:5\n";
    const std::time_t now = std::time(nullptr);
    std::vector<fs::path> held;
    for (std::time_t at = now - 1; at <= now + 120; ++at) {
        char stamp[32];
        std::tm tm{};
        localtime_r(&at, &tm);
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
        held.push_back(file.string() + ".damaged-" + stamp);
        std::ofstream(held.back()) << "another program's copy";
    }
    testsupport::CNoReadOverride::DenyReading(file);
    fs::path kept;
    {
        const testsupport::CNoReadOverride noOverride;
        kept = CProfile(file).DamagedCopy();
    }
    g_failRenameat2With = 0;
    ASSERT_FALSE(kept.empty());
    for (const fs::path& name : held)
        EXPECT_EQ(testsupport::ReadFile(name), "another program's copy") << name;
    EXPECT_FALSE(fs::exists(file));
    fs::permissions(kept, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(testsupport::ReadFile(kept), "[A]\nB=dword:5\n");
}

// A names file that did not read whole, kept beside it, but that cannot be written anew (the
// system refuses to replace it): however often names are given, one copy and one word; a copy the
// user deletes meanwhile is made again.
TEST(FileRaces, ACopyIsKeptOnceWhileTheFileCannotBeWrittenAndMadeAgainWhenDeleted) {
    fs::create_directories(plat::ComNamesFile().parent_path());
    const std::string text = "usb-A\t3\nno tab here\n";
    std::ofstream(plat::ComNamesFile()) << text;
    g_failRenameWith = EIO;
    testing::internal::CaptureStderr();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(plat::ComNameFor("usb-new"), "COM1");
    const std::vector<std::string> said = testsupport::Lines(testing::internal::GetCapturedStderr());
    const std::vector<fs::path> kept = testsupport::KeptBeside(plat::ComNamesFile());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(testsupport::ReadFile(kept[0]), text);
    ASSERT_EQ(said.size(), 1u) << "one word";
    EXPECT_NE(said[0].find("it is kept at " + kept[0].string() + "; it is not written (cannot replace"),
              std::string::npos)
        << said[0];

    fs::remove(kept[0]);
    testing::internal::CaptureStderr();
    EXPECT_EQ(plat::ComNameFor("usb-other"), "COM2");
    testing::internal::GetCapturedStderr();
    g_failRenameWith = 0;
    const std::vector<fs::path> again = testsupport::KeptBeside(plat::ComNamesFile());
    ASSERT_EQ(again.size(), 1u) << "made again";
    EXPECT_EQ(testsupport::ReadFile(again[0]), text);
    EXPECT_EQ(testsupport::ReadFile(plat::ComNamesFile()), text) << "nothing could be written";
}
