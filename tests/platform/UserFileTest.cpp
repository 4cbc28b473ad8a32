// The user's own files (the settings, the port names, the device map) where they are links, where
// they did not read whole and where what did not read cannot be kept; and the program's lock and
// runtime files, which follow no link and live in a folder of the user's own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/DeviceMap.h"
#include "platform/Folders.h"
#include "platform/Profile.h"
#include "platform/RestartLock.h"
#include "platform/UniqueFd.h"
#include "platform/UserFile.h"
#include "tests/support/EnvironmentVariable.h"
#include "tests/support/FifoWatchdog.h"
#include "tests/support/FileText.h"
#include "tests/support/NoReadOverride.h"
#include "tests/support/SpecialFiles.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(folder)) found.push_back(e.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
}

std::size_t Times(const std::vector<std::string>& lines, const std::string& what) {
    return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(what) != std::string::npos;
    }));
}

// The name a copy of `file` kept at the given time takes first.
fs::path FirstCopyName(const fs::path& file, std::time_t at) {
    char stamp[32];
    std::tm tm{};
    localtime_r(&at, &tm);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    return file.parent_path() / (file.filename().string() + ".damaged-" + stamp);
}

constexpr fs::perms kOpen = fs::perms::owner_all;
constexpr fs::perms kClosed = fs::perms::owner_read | fs::perms::owner_exec;
constexpr fs::perms kPrivate = fs::perms::owner_read | fs::perms::owner_write;

}  // namespace

// The settings file a link into another folder, the link's own folder closed to writing; the file
// has a line that does not read, or cannot be read at all. What did not read is kept where the file
// is, never at the link, and the file is then written anew through the link. Where it cannot be
// kept (that folder closed too), it is not written: the start says so once, and no save says more.
TEST(UserFile, WhatDidNotReadIsKeptWhereTheLinksEndOrTheFileIsNotWritten) {
    const fs::path home = testsupport::TestHome();
    const fs::path config = home / "config";
    const fs::path store = home / "store";
    const std::string text = "[A]\nB=dword:5\nno value\n";
    struct Case {
        const char* name;
        bool readable;   // else no right to read it
        bool storeOpen;  // the folder of the file may be written
    };
    const Case cases[] = {
        {"a line that does not read", true, true},
        {"no right to read it", false, true},
        {"a line that does not read, in a closed folder", true, false},
        {"no right to read it, in a closed folder", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const fs::path& folder : {config, store})
            if (fs::exists(folder)) fs::permissions(folder, kOpen);
        fs::remove_all(config);
        fs::remove_all(store);
        fs::create_directories(config);
        fs::create_directories(store);
        std::ofstream(store / "x.ini") << text;
        fs::create_symlink(store / "x.ini", config / "TRQ-K.ini");
        if (!c.readable) testsupport::CNoReadOverride::DenyReading(store / "x.ini");
        fs::permissions(config, kClosed);
        if (!c.storeOpen) fs::permissions(store, kClosed);
        std::vector<std::string> said;
        {
            const testsupport::CNoReadOverride noOverride;
            testing::internal::CaptureStderr();
            CProfile p(config / "TRQ-K.ini");
            EXPECT_TRUE(p.WasDamaged());
            EXPECT_EQ(p.WriteInt("A", "C", 7), c.storeOpen);
            EXPECT_EQ(p.WriteInt("A", "D", 8), c.storeOpen);
            said = testsupport::Lines(testing::internal::GetCapturedStderr());
            EXPECT_EQ(p.SavesRefused(), !c.storeOpen);
            EXPECT_EQ(p.DamagedCopy().empty(), !c.storeOpen);
            EXPECT_EQ(p.KeepFailure().empty(), c.storeOpen) << p.KeepFailure();
            if (c.storeOpen) {
                EXPECT_EQ(p.DamagedCopy().parent_path(), store);
            }
        }
        fs::permissions(config, kOpen);
        fs::permissions(store, kOpen);
        ASSERT_EQ(said.size(), 1u) << "the start's word alone";
        EXPECT_NE(
            said[0].find(c.storeOpen ? (store / "x.ini.damaged-").string() : "cannot be kept beside it"),
            std::string::npos)
            << said[0];
        EXPECT_EQ(fs::read_symlink(config / "TRQ-K.ini"), store / "x.ini");
        EXPECT_EQ(Names(config), std::vector<std::string>{"TRQ-K.ini"}) << "nothing beside the link";
        const std::vector<fs::path> kept = testsupport::KeptBeside(store / "x.ini");
        if (c.storeOpen) {
            ASSERT_EQ(kept.size(), 1u);
            fs::permissions(kept[0], kPrivate);
            EXPECT_EQ(testsupport::ReadFile(kept[0]), text);
            const CProfile saved(config / "TRQ-K.ini");
            EXPECT_FALSE(saved.WasDamaged());
            EXPECT_EQ(saved.GetInt("A", "D", 0), 8);
            EXPECT_EQ(saved.GetInt("A", "B", 0), c.readable ? 5 : 0);
        } else {
            EXPECT_TRUE(kept.empty());
            fs::permissions(store / "x.ini", kPrivate);
            EXPECT_EQ(testsupport::ReadFile(store / "x.ini"), text) << "not written";
        }
    }
}

// A loop of links at the settings file and at the port names is left as it stands: nothing is read
// or kept, and no file is made in its place; the settings are not saved, the ports get names for
// the run, and each of that is said once.
TEST(UserFile, ALoopOfLinksIsLeftWholeAndNothingIsWrittenInItsPlace) {
    const fs::path config = plat::AppConfigDir();
    const fs::path loops = testsupport::TestHome() / "S";
    fs::create_directories(config);
    fs::create_directories(loops);
    const fs::path settings = config / "TRQ-K.ini";
    struct Loop {
        fs::path file, a, b;
    };
    std::vector<Loop> made;
    for (const fs::path& file : {settings, plat::ComNamesFile()}) {
        const Loop loop{file, loops / ("a-" + file.filename().string()),
                        loops / ("b-" + file.filename().string())};
        fs::create_symlink(loop.a, loop.file);
        fs::create_symlink(loop.b, loop.a);
        fs::create_symlink(loop.file, loop.b);
        made.push_back(loop);
    }
    testing::internal::CaptureStderr();
    CProfile p(settings);
    EXPECT_EQ(p.FileReadResult(), plat::FileRead::Failed);
    EXPECT_FALSE(p.WriteInt("A", "B", 1));
    EXPECT_FALSE(p.WriteInt("A", "C", 2));
    EXPECT_TRUE(p.SavesRefused());
    EXPECT_NE(p.KeepFailure().find("Too many levels of symbolic links"), std::string::npos)
        << p.KeepFailure();
    EXPECT_EQ(plat::ComNameFor("usb-A"), "COM1");
    EXPECT_EQ(plat::ComNameFor("usb-B"), "COM2");
    EXPECT_EQ(plat::ComNameFor("usb-A"), "COM1");
    const std::vector<std::string> said = testsupport::Lines(testing::internal::GetCapturedStderr());
    for (const Loop& loop : made) {
        SCOPED_TRACE(loop.file.string());
        EXPECT_EQ(fs::read_symlink(loop.file), loop.a);
        EXPECT_EQ(fs::read_symlink(loop.a), loop.b);
        EXPECT_EQ(fs::read_symlink(loop.b), loop.file);
        EXPECT_TRUE(testsupport::KeptBeside(loop.file).empty());
    }
    EXPECT_EQ(Names(loops).size(), 4u) << "nothing made at the links";
    EXPECT_EQ(Names(config), (std::vector<std::string>{"TRQ-K.ini", "comnames", "comnames.lock"}));
    for (const std::string& line : said)
        EXPECT_EQ(std::count(said.begin(), said.end(), line), 1) << "said more than once: " << line;
    EXPECT_EQ(Times(said, settings.string()), 1u);
    EXPECT_EQ(Times(said, "settings not saved"), 0u) << "the start said it";
    EXPECT_EQ(Times(said, plat::ComNamesFile().string()), 1u) << "one line for the port names";
    EXPECT_EQ(Times(said, plat::ComNamesFile().string() +
                              " could not be read whole (Too many levels of symbolic links) and cannot be "
                              "kept beside it (Too many levels of symbolic links); it is not written"),
              1u);
}

// One content is kept once, across starts too: a copy with the same bytes beside the file, from an
// earlier start, is the copy. A copy of the same length with other bytes, or a link of a copy's
// name, is none; a copy the user has deleted is made again.
TEST(UserFile, OneContentIsKeptOnceAcrossStarts) {
    const fs::path folder = testsupport::TestHome() / "config";
    fs::create_directories(folder);
    const fs::path file = folder / "p.ini";
    const std::string text = "[A]\nB=dword:5\nno value\n";
    std::string other = text;
    other[1] = 'Z';
    std::ofstream(file) << text;
    std::ofstream(folder / "p.ini.damaged-20200101-000000") << other;
    std::ofstream(folder / "elsewhere") << text;
    fs::create_symlink(folder / "elsewhere", folder / "p.ini.damaged-20200101-000001");

    // Each a start of its own, none of which saves.
    const fs::path first = CProfile(file).DamagedCopy();
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(first)));
    EXPECT_EQ(testsupport::ReadFile(first), text);
    EXPECT_EQ(CProfile(file).DamagedCopy(), first);
    EXPECT_EQ(CProfile(file).DamagedCopy(), first);
    EXPECT_EQ(testsupport::KeptBeside(file).size(), 3u);

    fs::remove(first);
    const fs::path again = CProfile(file).DamagedCopy();
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(testsupport::ReadFile(again), text) << "a copy the user deleted is made again";
    EXPECT_EQ(testsupport::KeptBeside(file).size(), 3u);
    EXPECT_EQ(testsupport::ReadFile(folder / "p.ini.damaged-20200101-000000"), other);
}

namespace {

// Sets what a copy's keeper does as it is about to name its copy, for the guard's lifetime.
class CBeforeCopyNamed {
public:
    explicit CBeforeCopyNamed(std::function<void(const fs::path&)> hook) {
        plat::SetBeforeCopyNamed(std::move(hook));
    }
    ~CBeforeCopyNamed() { plat::SetBeforeCopyNamed(nullptr); }
};

// The hidden files in a folder: temporaries left behind.
std::vector<std::string> Hidden(const fs::path& folder) {
    std::vector<std::string> hidden;
    for (const std::string& name : Names(folder))
        if (name.front() == '.') hidden.push_back(name);
    return hidden;
}

}  // namespace

// Two starts at once on one damaged file: the other start's copy comes to stand at the name that
// this one's copy is about to take, after this one looked for a copy of the same bytes. A copy at a
// name is whole (it is named only once it is written), so one with the same bytes there is the
// copy; one with other bytes, or only the first of them (as a program that writes its copies in
// place leaves it while it writes), is passed by and kept as it is. Meanwhile the folder is locked:
// another keeper of this program waits for its turn to look, and then finds the copy.
TEST(UserFile, ACopyOfTheSameBytesThatAnotherStartPutAtTheNameIsTheCopy) {
    const fs::path folder = testsupport::TestHome() / "config";
    fs::create_directories(folder);
    const std::string text = "[A]\nB=dword:5\nno value\n";
    std::string other = text;
    other[1] = 'Z';
    struct Case {
        const char* name;
        std::string atTheName;  // what the other start put there
        bool isTheCopy;
    };
    const Case cases[] = {
        {"the same bytes", text, true},
        {"other bytes of the same length", other, false},
        {"the first bytes only", text.substr(0, 9), false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const fs::path file = folder / ("p" + std::to_string(i) + ".ini");
        std::ofstream(file) << text;
        fs::path first;
        bool locked = false;
        fs::path kept;
        {
            const CBeforeCopyNamed other([&](const fs::path& name) {
                first = name;
                const plat::CUniqueFd own(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
                locked = ::flock(own.Get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
                std::ofstream(name) << c.atTheName;
            });
            kept = CProfile(file).DamagedCopy();
        }
        ASSERT_FALSE(first.empty()) << "no copy was named";
        EXPECT_TRUE(locked) << "another keeper could look meanwhile";
        EXPECT_EQ(testsupport::ReadFile(first), c.atTheName) << "the other start's file as it put it";
        EXPECT_EQ(testsupport::ReadFile(kept), text);
        EXPECT_EQ(kept == first, c.isTheCopy) << kept;
        EXPECT_EQ(testsupport::KeptBeside(file).size(), c.isTheCopy ? 1u : 2u);
        EXPECT_EQ(Hidden(folder), std::vector<std::string>{}) << "a temporary left";
        EXPECT_EQ(CProfile(file).DamagedCopy(), kept) << "the next start finds it";
    }
}

// Starts at once on one settings file with a line that does not read (the user starts the program
// twice): each keeps the file as it was, and they keep it once, in one copy.
TEST(UserFile, StartsAtOnceOnOneDamagedFileKeepItOnce) {
    constexpr int kRounds = 20;
    constexpr int kStarts = 4;
    const std::string text = "[A]\nB=dword:5\nno value\n";
    testing::internal::CaptureStderr();
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const fs::path folder = testsupport::TestHome() / ("round " + std::to_string(round));
        fs::create_directories(folder);
        const fs::path file = folder / "TRQ-K.ini";
        std::ofstream(file) << text;
        std::atomic<int> ready{0};
        std::vector<fs::path> kept(kStarts);
        std::vector<std::thread> starts;
        for (int i = 0; i < kStarts; ++i)
            starts.emplace_back([&, i] {
                ++ready;
                while (ready < kStarts) std::this_thread::yield();
                kept[i] = CProfile(file).DamagedCopy();
            });
        for (std::thread& start : starts) start.join();
        const std::vector<fs::path> copies = testsupport::KeptBeside(file);
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(testsupport::ReadFile(copies[0]), text);
        for (const fs::path& each : kept) EXPECT_EQ(each, copies[0]);
        EXPECT_EQ(Hidden(folder), std::vector<std::string>{});
    }
    testing::internal::GetCapturedStderr();
}

// The names a copy would take are held already (another program's copies, made in the same second
// or the seconds to come): each is passed by, never removed nor written over, whether the file is
// copied or, not readable, moved aside.
TEST(UserFile, AKeptCopyNeverTakesNorRemovesANameThatAnotherFileHolds) {
    const fs::path folder = testsupport::TestHome() / "config";
    fs::create_directories(folder);
    for (const bool readable : {true, false}) {
        SCOPED_TRACE(readable ? "copied" : "moved aside");
        const fs::path file = folder / (readable ? "lines.ini" : "unread.ini");
        const std::string text = "[A]\nB=dword:5\nno value\n";
        std::ofstream(file) << text;
        std::vector<fs::path> held;
        const std::time_t now = std::time(nullptr);
        for (std::time_t at = now - 1; at <= now + 120; ++at) {
            held.push_back(FirstCopyName(file, at));
            std::ofstream(held.back()) << "another program's copy";
        }
        if (!readable) testsupport::CNoReadOverride::DenyReading(file);
        fs::path kept;
        {
            const testsupport::CNoReadOverride noOverride;
            kept = CProfile(file).DamagedCopy();
        }
        ASSERT_FALSE(kept.empty());
        EXPECT_EQ(std::find(held.begin(), held.end(), kept), held.end()) << kept;
        for (const fs::path& name : held)
            EXPECT_EQ(testsupport::ReadFile(name), "another program's copy") << name;
        fs::permissions(kept, kPrivate);
        EXPECT_EQ(testsupport::ReadFile(kept), text);
        EXPECT_EQ(fs::exists(file), readable);
    }
}

// The lock files of the port names and of the restart are regular files reached through no link.
// A dangling link, a link to a file that another program holds locked, a FIFO or a device at the
// lock's name is left as it stands: nothing is made where a link leads, nothing opened or waited
// for; the names are given all the same, and that the lock is not taken is said once.
TEST(LockFiles, AreRegularFilesReachedThroughNoLink) {
    const fs::path home = testsupport::TestHome();
    const fs::path elsewhere = home / "elsewhere";
    const fs::path nodes = home / "nodes";
    fs::create_directories(elsewhere);
    fs::create_directories(nodes);
    fs::create_directories(plat::AppConfigDir());
    std::ofstream(elsewhere / "held") << "held";
    const plat::CUniqueFd holder(::open((elsewhere / "held").c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_EQ(::flock(holder.Get(), LOCK_EX | LOCK_NB), 0);
    // What stands at a lock's name: made there, taken away again, and looked at in between.
    struct Case {
        std::string name;
        std::function<void(const fs::path&)> make;
        std::function<void(const fs::path&)> take;
        std::function<bool(const fs::path&)> intact;
    };
    const auto remove = [](const fs::path& at) { fs::remove(at); };
    const auto link = [&](const std::string& name, const fs::path& target) {
        return Case{
            name, [target](const fs::path& at) { fs::create_symlink(target, at); }, remove,
            [target](const fs::path& at) { return fs::is_symlink(at) && fs::read_symlink(at) == target; }};
    };
    std::vector<Case> cases = {link("a dangling link", elsewhere / "made.lock"),
                               link("a link to a file held locked", elsewhere / "held")};
    for (const testsupport::SpecialFile& node : testsupport::MakeSpecialFiles(nodes))
        cases.push_back({"a " + node.kind, [node](const fs::path& at) { fs::rename(node.path, at); },
                         [node](const fs::path& at) { fs::rename(at, node.path); },
                         [node](const fs::path& at) {
                             return testsupport::SpecialFile{node.kind, at}.Intact();
                         }});
    const fs::path namesLock = plat::ComNamesFile().string() + ".lock";
    const fs::path restartLock = plat::RuntimeDir() / "restart.lock";
    testing::internal::CaptureStderr();
    int port = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make(namesLock);
        testsupport::CFifoWatchdog watch(namesLock);
        const std::string key = "usb-" + std::to_string(port);
        auto named = std::async(std::launch::async, [&] { return plat::ComNameFor(key); });
        if (named.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
            ::flock(holder.Get(), LOCK_UN);  // lets the waiting lookup end
            FAIL() << "the lock was waited for";
        }
        EXPECT_EQ(named.get(), "COM" + std::to_string(++port));
        EXPECT_FALSE(watch.Disarm());
        EXPECT_TRUE(c.intact(namesLock));
        c.take(namesLock);

        c.make(restartLock);
        plat::CRestartLock lock(restartLock);
        EXPECT_FALSE(lock.TryAcquire());
        EXPECT_TRUE(plat::CRestartLock::IsFree(restartLock));
        EXPECT_TRUE(c.intact(restartLock));
        c.take(restartLock);
    }
    const std::vector<std::string> said = testsupport::Lines(testing::internal::GetCapturedStderr());
    EXPECT_FALSE(fs::exists(fs::symlink_status(elsewhere / "made.lock"))) << "made through a link";
    EXPECT_EQ(Names(elsewhere), std::vector<std::string>{"held"});
    EXPECT_EQ(Times(said, namesLock.string() + " cannot be a lock file (not a regular file)"), 1u);
    const std::string names = testsupport::ReadFile(plat::ComNamesFile());
    for (int i = 0; i < port; ++i)
        EXPECT_NE(names.find("usb-" + std::to_string(i) + "\t"), std::string::npos);
}

// The runtime folder is a folder of this user's own that no one else may enter: $XDG_RUNTIME_DIR
// when it is one, else trqk-runtime-UID in the temporary folder, made so when missing. One that is
// not (open to others, a link, another user's) is not used, which is said once; without one, the
// program has none.
TEST(Folders, TheRuntimeFolderIsTheUsersOwnAndClosedToOthersOrThereIsNone) {
    const fs::path home = testsupport::TestHome();
    const fs::path own = home / "own run";
    const fs::path open = home / "open run";
    const fs::path group = home / "group run";
    fs::create_directories(own);
    fs::create_directories(open);
    fs::create_directories(group);
    // Closed to others, open to the group: another member could put links where the lock files go.
    fs::permissions(group, kOpen | fs::perms::group_read | fs::perms::group_exec, fs::perm_options::replace);
    fs::permissions(own, kOpen, fs::perm_options::replace);
    fs::permissions(open,
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                        fs::perms::others_read | fs::perms::others_exec,
                    fs::perm_options::replace);
    const auto made = [](fs::perms perms, uid_t owner) {
        return [=](const fs::path& fallback) {
            fs::create_directory(fallback);
            fs::permissions(fallback, perms, fs::perm_options::replace);
            ASSERT_EQ(::chown(fallback.c_str(), owner, owner), 0);
        };
    };
    struct Case {
        std::string name;
        const char* given;                             // XDG_RUNTIME_DIR, or unset
        std::function<void(const fs::path&)> prepare;  // what stands at the fallback's name
        bool usesFallback;                             // else the folder given, or none
        const char* said;                              // a part of what is said, or nothing
    };
    const auto nothing = [](const fs::path&) {};
    std::vector<Case> cases = {
        {"given, the user's own", own.c_str(), nothing, false, nullptr},
        {"not given: made", nullptr, nothing, true, nullptr},
        {"not given: made before", nullptr, made(kOpen, ::geteuid()), true, nullptr},
        {"given, open to others", open.c_str(), nothing, true, " is not a folder of this user's own"},
        {"given, open to its group", group.c_str(), nothing, true, " is not a folder of this user's own"},
        {"not given: the fallback open to its group", nullptr,
         made(kOpen | fs::perms::group_read | fs::perms::group_exec, ::geteuid()), false,
         "without a runtime folder"},
        {"not given: the fallback open to others", nullptr, made(kOpen | fs::perms::others_exec, ::geteuid()),
         false, "without a runtime folder"},
        {"not given: the fallback a link to the user's own", nullptr,
         [&](const fs::path& fallback) { fs::create_symlink(own, fallback); }, false,
         "without a runtime folder"},
    };
    if (::geteuid() == 0)
        cases.push_back({"not given: the fallback another user's", nullptr, made(kOpen, 65534), false,
                         "without a runtime folder"});
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const fs::path temporary = home / ("tmp " + std::to_string(i));
        fs::create_directories(temporary);
        fs::permissions(temporary, fs::perms::all | fs::perms::sticky_bit);
        const testsupport::CEnvironmentVariable tmpdir("TMPDIR", temporary.c_str());
        const testsupport::CEnvironmentVariable given("XDG_RUNTIME_DIR", c.given);
        const fs::path fallback = temporary / ("trqk-runtime-" + std::to_string(::getuid()));
        c.prepare(fallback);
        const fs::path used = c.usesFallback ? fallback : c.given ? fs::path(c.given) : fs::path();
        testing::internal::CaptureStderr();
        EXPECT_EQ(plat::RuntimeDir(), used);
        EXPECT_EQ(plat::RuntimeDir(), used);
        const std::vector<std::string> said = testsupport::Lines(testing::internal::GetCapturedStderr());
        if (c.said) {
            ASSERT_EQ(said.size(), 1u) << "said once";
            EXPECT_NE(said[0].find(c.said), std::string::npos) << said[0];
        } else {
            EXPECT_TRUE(said.empty()) << said.front();
        }
        if (c.usesFallback) {
            EXPECT_EQ(fs::status(fallback).permissions(), kOpen);
        }
    }
}
