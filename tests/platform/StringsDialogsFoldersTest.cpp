#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/AppendingFileWriter.h"
#include "platform/DialogService.h"
#include "platform/Folders.h"
#include "platform/RegularFile.h"
#include "platform/StringTable.h"
#include "platform/WholeFileWriter.h"
#include "tests/support/FifoWatchdog.h"
#include "tests/support/FileText.h"
#include "tests/support/OpenWatch.h"
#include "tests/support/SpecialFiles.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

TEST(StringTable, EntriesLoadAndMissingOnesAreNotEmptyOnes) {
    std::string text = "old";
    EXPECT_TRUE(plat::LoadString(13136, text));
    EXPECT_EQ(text, "Device could not be opend.\nIs Com Port already in use?");
    text = "old";
    EXPECT_FALSE(plat::LoadString(0, text));
    EXPECT_EQ(text, "old");  // a failed load keeps the caller's text
    EXPECT_FALSE(plat::LoadStringOpt(1000).has_value());
    EXPECT_EQ(plat::LoadStringOrEmpty(13101), "115.2k");
}

TEST(StringTable, TableIsSortedWithoutDuplicates) {
    for (std::size_t i = 1; i < plat::detail::kStringEntryCount; ++i)
        EXPECT_LT(plat::detail::kStringEntries[i - 1].id, plat::detail::kStringEntries[i].id);
}

TEST(Dialogs, ScriptedBoxesRecordAndAnswer) {
    auto& dialogs = testsupport::ScriptedDialogs();
    EXPECT_EQ(AfxMessageBox("Reset?", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
    dialogs.Answer(IDOK);
    EXPECT_EQ(AfxMessageBox("Reset?", MB_OKCANCEL | MB_DEFBUTTON2), IDOK);
    EXPECT_EQ(AfxMessageBox("Info"), IDOK);
    ASSERT_EQ(dialogs.ShownBoxes().size(), 3u);
    EXPECT_EQ(dialogs.ShownBoxes()[2].text, "Info");
    EXPECT_EQ(dialogs.ShownBoxes()[2].caption, "TRQ-K");
    EXPECT_EQ(plat::DefaultAnswer(MB_YESNO), IDYES);
}

TEST(Folders, XdgVariablesAndDocumentsFolder) {
    const fs::path home = testsupport::TestHome();
    EXPECT_EQ(plat::ConfigHome(), home / ".config");
    EXPECT_EQ(plat::AppDataDir(), home / ".local/share" / "Marvex");
    EXPECT_EQ(plat::DocumentsDir(), home / "Documents");
    std::ofstream(home / ".config" / "user-dirs.dirs")
        << "# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n";
    EXPECT_EQ(plat::DocumentsDir(), home / "Dokumente");
    setenv("XDG_DATA_HOME", "relative/path", 1);  // relative values are ignored
    EXPECT_EQ(plat::DataHome(), home / ".local/share");
}

// A warning said once: the same text is not said again until what it was about is over; one said
// as part of another is not said on its own; the program's run has one set for all.
TEST(Folders, AWarningSaidOnceIsSaidAgainOnlyOnceItIsOver) {
    plat::CSaidOnce once;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(once.Warn("a"));
    EXPECT_FALSE(once.Warn("a"));
    EXPECT_TRUE(once.Warn("b"));
    once.Said("c");
    EXPECT_FALSE(once.Warn("c"));
    once.Forget();
    EXPECT_TRUE(once.Warn("a"));
    const std::string run = "said once in the run " + testsupport::TestHome().string();
    plat::WarnOnce(run);
    plat::WarnOnce(run);
    EXPECT_EQ(testsupport::Lines(testing::internal::GetCapturedStderr()),
              (std::vector<std::string>{"trqk: warning: a", "trqk: warning: b", "trqk: warning: a",
                                        "trqk: warning: " + run}));
}

TEST(Folders, AtomicWriteReplacesWholeFilesAndReportsFailure) {
    const fs::path file = testsupport::TestHome() / "deep" / "dir" / "f.txt";
    ASSERT_TRUE(plat::WriteFileAtomic(file, std::string_view("first")));
    ASSERT_TRUE(plat::WriteFileAtomic(file, std::string_view("2")));
    std::ifstream in(file);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "2");
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);

    std::string error;
    EXPECT_FALSE(plat::WriteFileAtomic("/proc/trqk-cannot-write/x", std::string_view("x"), &error));
    EXPECT_FALSE(error.empty());
}

// A file of several megabytes written in pieces, its writeback started on the way: every byte
// arrives in order, and an older file stays whole until the commit. Appended, the bytes follow the
// old ones in place, and an aborted append leaves the file as it was.
TEST(Folders, ALargeFileWrittenInPiecesArrivesWhole) {
    const fs::path file = testsupport::TestHome() / "large.csv";
    auto read = [&] {
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    auto writePieces = [](plat::CFileWriter& writer, std::string& expected) {
        for (int piece = 0; piece < 300; ++piece) {
            std::string text(12'345, static_cast<char>('a' + piece % 26));
            text += std::to_string(piece) + "\r\n";
            ASSERT_TRUE(writer.Write(text));
            expected += text;
        }
    };
    ASSERT_TRUE(plat::WriteFileAtomic(file, std::string_view("old")));
    std::string expected;
    {
        plat::CWholeFileWriter writer;
        ASSERT_TRUE(writer.Open(file));
        writePieces(writer, expected);
        EXPECT_EQ(read(), "old");
        ASSERT_TRUE(writer.Commit());
        EXPECT_EQ(read(), expected);
    }
    {
        plat::CAppendingFileWriter writer;
        ASSERT_TRUE(writer.Open(file));
        writePieces(writer, expected);
        ASSERT_TRUE(writer.Commit());
        EXPECT_EQ(read(), expected);
    }
    {
        plat::CAppendingFileWriter writer;
        ASSERT_TRUE(writer.Open(file));
        std::string more;
        writePieces(writer, more);
        writer.Abort();
        EXPECT_EQ(read(), expected) << "an aborted append is cut off";
        ASSERT_TRUE(writer.Open(testsupport::TestHome() / "new.csv"));
        ASSERT_TRUE(writer.Write("x"));
    }
    EXPECT_FALSE(fs::exists(testsupport::TestHome() / "new.csv")) << "an uncommitted new file goes again";
}

// The files being written are closed in every program started meanwhile (an add-on program), and
// the temporaries a crashed program left are removed, unless another writer still holds them.
TEST(Folders, WrittenFilesStayOutOfStartedProgramsAndLeftTemporariesGo) {
    const fs::path folder = testsupport::TestHome() / "out";
    fs::create_directories(folder);
    for (const bool append : {false, true}) {
        plat::CAppendingFileWriter appending;
        plat::CWholeFileWriter whole;
        ASSERT_TRUE(append ? appending.Open(folder / "run.csv") : whole.Open(folder / "run.csv"));
        int held = 0;
        for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
            std::error_code ec;
            const fs::path to = fs::read_symlink(fd.path(), ec);
            if (ec || to.parent_path() != folder) continue;
            ++held;
            EXPECT_NE(::fcntl(std::stoi(fd.path().filename().string()), F_GETFD) & FD_CLOEXEC, 0) << to;
        }
        EXPECT_EQ(held, 1) << append;
    }

    const fs::path left = testsupport::TestHome() / "left";
    fs::create_directories(left);
    const fs::path crashed = left / ".run.csv.trqk-Ab12Cd";
    const fs::path writing = left / ".other.csv.trqk-Xy34Zw";
    const fs::path young = left / ".young.csv.trqk-Qq56Rr";
    const fs::path users = left / "run.csv.backup";
    for (const fs::path& path : {crashed, writing, young, users}) std::ofstream(path) << "rows";
    const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(5);
    for (const fs::path& path : {crashed, writing, users}) fs::last_write_time(path, old);
    const int holder = ::open(writing.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    plat::CWholeFileWriter::RemoveStaleTemporaries(left);
    ::close(holder);
    EXPECT_FALSE(fs::exists(crashed));
    EXPECT_TRUE(fs::exists(writing)) << "held by its writer";
    EXPECT_TRUE(fs::exists(young)) << "just made, maybe not yet locked";
    EXPECT_TRUE(fs::exists(users)) << "not a temporary of this program";
}

// A file that runs are appended to must be a regular file, reached by its own name: anything else
// is refused at once (a FIFO would hold the caller until a reader came), and nothing is written,
// nor cut, nor removed.
TEST(Folders, AnAppendedFileIsARegularFileOrRefusedAtOnce) {
    const fs::path folder = testsupport::TestHome() / "targets";
    fs::create_directories(folder / "a folder");
    const fs::path kept = folder / "kept.csv";
    std::ofstream(kept) << "earlier runs";
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0644), 0);
    ASSERT_EQ(::mkfifo((folder / "read fifo").c_str(), 0644), 0);
    testsupport::CFifoWatchdog watchdog(folder / "fifo");
    const int reader = ::open((folder / "read fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    fs::create_symlink(kept, folder / "link.csv");
    std::vector<fs::path> targets = {folder / "fifo", folder / "read fifo", folder / "link.csv",
                                     folder / "a folder"};
    const std::vector<testsupport::SpecialFile> special = testsupport::MakeSpecialFiles(folder, " made");
    for (const testsupport::SpecialFile& file : special) targets.push_back(file.path);
    for (const fs::path& target : targets) {
        plat::CAppendingFileWriter writer;
        std::string error;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(writer.Open(target, &error)) << target;
        // At once, not when a reader comes (an open of a FIFO would wait for one for ever).
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60)) << target;
        EXPECT_NE(error.find("not a regular file"), std::string::npos) << target << ": " << error;
        EXPECT_FALSE(writer.IsOpen());
        EXPECT_FALSE(writer.Write("x"));
    }
    char byte = 0;
    EXPECT_LE(::read(reader, &byte, 1), 0) << "nothing went into the FIFO";
    ::close(reader);
    std::ifstream in(kept);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "earlier runs");
    EXPECT_TRUE(fs::is_symlink(folder / "link.csv"));
    EXPECT_TRUE(fs::is_fifo(folder / "fifo"));
    for (const testsupport::SpecialFile& file : special) EXPECT_TRUE(file.Intact()) << file.kind;
    EXPECT_FALSE(watchdog.Disarm()) << "the open waited for a reader";
}

// An appended file whose name went while it was written holds the bytes under another name, or
// nowhere: the commit fails and says which (its folder removed or the file deleted: removed; the
// file or its folder moved or renamed: moved, with the bytes in it), and a file that has taken the
// name meanwhile is left alone.
TEST(Folders, AnAppendedFileThatLostItsNameFailsItsCommit) {
    const fs::path home = testsupport::TestHome();
    const fs::path folder = home / "runs";
    enum class Loss { FolderRemoved, FileDeletedAndReplaced, FileMovedAndReplaced, FolderRenamed };
    struct Case {
        Loss loss;
        plat::LostName lost;
        const char* said;
        fs::path holdsTheRun;  // where the run's bytes are afterwards, or empty
    };
    const Case cases[] = {
        {Loss::FolderRemoved, plat::LostName::Removed, " was removed while it was being written", {}},
        {Loss::FileDeletedAndReplaced,
         plat::LostName::Removed,
         " was removed while it was being written",
         {}},
        {Loss::FileMovedAndReplaced, plat::LostName::Moved,
         " was moved or renamed while it was being written", folder / "moved.csv"},
        {Loss::FolderRenamed, plat::LostName::Moved, " was moved or renamed while it was being written",
         home / "archived" / "all.csv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        fs::remove_all(folder);
        fs::remove_all(home / "archived");
        fs::create_directories(folder);
        const fs::path file = folder / "all.csv";
        std::ofstream(file) << "earlier runs\n";
        plat::CAppendingFileWriter writer;
        std::string error;
        ASSERT_TRUE(writer.Open(file, &error)) << error;
        ASSERT_TRUE(writer.Write("this run\n", &error)) << error;
        switch (c.loss) {
            case Loss::FolderRemoved:
                fs::remove_all(folder);
                break;
            case Loss::FileDeletedAndReplaced:
                fs::remove(file);
                std::ofstream(file) << "another program's\n";
                break;
            case Loss::FileMovedAndReplaced:
                fs::rename(file, folder / "moved.csv");
                std::ofstream(file) << "another program's\n";
                break;
            case Loss::FolderRenamed:
                fs::rename(folder, home / "archived");
                break;
        }
        EXPECT_FALSE(writer.Commit(&error));
        EXPECT_EQ(writer.Lost(), c.lost);
        EXPECT_NE(error.find(file.string() + c.said), std::string::npos) << error;
        EXPECT_FALSE(writer.EarlierFileKept()) << "the file at the name is not the one appended to";
        if (!c.holdsTheRun.empty()) {
            EXPECT_EQ(testsupport::ReadFile(c.holdsTheRun), "earlier runs\nthis run\n");
        }
        if (c.loss == Loss::FileDeletedAndReplaced || c.loss == Loss::FileMovedAndReplaced) {
            EXPECT_EQ(testsupport::ReadFile(file), "another program's\n");
        }
    }
    // Appended to whole, it commits as before.
    fs::remove_all(folder);
    fs::create_directories(folder);
    plat::CAppendingFileWriter writer;
    ASSERT_TRUE(writer.Open(folder / "all.csv"));
    ASSERT_TRUE(writer.Write("a run\n"));
    EXPECT_TRUE(writer.Commit());
    EXPECT_EQ(writer.Lost(), plat::LostName::No);
    EXPECT_EQ(testsupport::ReadFile(folder / "all.csv"), "a run\n");
}

// A file this writer made and then gives up (an aborted run, a failed commit) is removed only while
// its name still leads to it: a file that another program has put at the name stays, at an appended
// file's name as at a whole file's temporary. One that was there before is cut back to what it
// held, and said to be kept.
TEST(Folders, AnAbortRemovesOnlyTheFileItMade) {
    const fs::path folder = testsupport::TestHome() / "abort";
    fs::create_directories(folder);
    const fs::path made = folder / "made.csv";
    {
        plat::CAppendingFileWriter writer;
        ASSERT_TRUE(writer.Open(made));
        ASSERT_TRUE(writer.Write("a run\n"));
        writer.Abort();
        EXPECT_FALSE(fs::exists(fs::symlink_status(made))) << "its own file goes";
    }
    for (const bool failedWrite : {false, true}) {
        SCOPED_TRACE(failedWrite ? "after a failed write" : "aborted");
        plat::CAppendingFileWriter writer;
        ASSERT_TRUE(writer.Open(made));
        if (failedWrite) writer.InjectWriteFailure(2, EIO);
        fs::remove(made);
        std::ofstream(made) << "another program's";
        if (failedWrite) {
            EXPECT_FALSE(writer.Write("a run\n"));
            EXPECT_FALSE(writer.Commit());
        } else {
            ASSERT_TRUE(writer.Write("a run\n"));
            writer.Abort();
        }
        EXPECT_EQ(testsupport::ReadFile(made), "another program's");
        EXPECT_FALSE(writer.EarlierFileKept());
        fs::remove(made);
    }
    const fs::path earlier = folder / "earlier.csv";
    std::ofstream(earlier) << "earlier runs\n";
    plat::CAppendingFileWriter writer;
    ASSERT_TRUE(writer.Open(earlier));
    ASSERT_TRUE(writer.Write("a run\n"));
    writer.Abort();
    EXPECT_TRUE(writer.EarlierFileKept());
    EXPECT_EQ(testsupport::ReadFile(earlier), "earlier runs\n");

    // A whole file's temporary whose name another program has taken meanwhile.
    plat::CWholeFileWriter whole;
    ASSERT_TRUE(whole.Open(earlier));
    ASSERT_TRUE(whole.Write("a run\n"));
    std::vector<fs::path> temporaries;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().rfind(".earlier.csv.trqk-", 0) == 0) temporaries.push_back(e.path());
    ASSERT_EQ(temporaries.size(), 1u);
    fs::remove(temporaries[0]);
    std::ofstream(temporaries[0]) << "another program's";
    whole.Abort();
    EXPECT_EQ(testsupport::ReadFile(temporaries[0]), "another program's");
    EXPECT_EQ(testsupport::ReadFile(earlier), "earlier runs\n");
}

// What a whole-file write does at its name. A run's output (links replaced): a link there is
// replaced by the new file, and nothing it leads to is touched, nor a folder made along it. The
// user's own settings (links followed): the links are followed, relative or not, to a regular file,
// which takes the new text while every link stays; a link to a free name in a folder that is there
// makes the file there. Never written into or replaced, in either way: a folder, a FIFO, a socket, a
// device, at the name or at the links' end; nor does a loop of links or a link into a folder that
// is not there write anything. Each refusal says why.
TEST(Folders, AWholeFileWriteReplacesOnlyAFileOrALinkAndFollowsLinksOnlyWhenAsked) {
    using plat::LinkAtName;
    const fs::path home = testsupport::TestHome();
    const fs::path config = home / "config";
    const fs::path dotfiles = home / "dotfiles" / "app";
    const fs::path nodes = home / "nodes";
    fs::create_directories(config);
    fs::create_directories(dotfiles);
    fs::create_directories(nodes / "a folder");
    const fs::path real = dotfiles / "settings.ini";
    const std::vector<testsupport::SpecialFile> special = testsupport::MakeSpecialFiles(nodes);
    ASSERT_GE(special.size(), 2u) << "a FIFO and a socket at least";
    const auto names = [](const fs::path& folder) {
        std::vector<std::string> found;
        for (const auto& e : fs::directory_iterator(folder)) found.push_back(e.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    };

    // Followed: a chain of links, relative and absolute.
    std::ofstream(real) << "old";
    fs::create_symlink("../dotfiles/app/settings.ini", config / "middle.ini");
    fs::create_symlink(config / "middle.ini", config / "settings.ini");
    std::string error;
    ASSERT_TRUE(
        plat::WriteFileAtomic(config / "settings.ini", std::string_view("new"), &error, LinkAtName::Follow))
        << error;
    EXPECT_TRUE(fs::is_symlink(config / "settings.ini"));
    EXPECT_TRUE(fs::is_symlink(config / "middle.ini"));
    EXPECT_EQ(testsupport::ReadFile(real), "new");
    EXPECT_EQ(names(dotfiles), std::vector<std::string>{"settings.ini"}) << "no temporary left beside it";
    // A link to a free name in a folder that is there makes the file there.
    fs::create_symlink(dotfiles / "later.ini", config / "later.ini");
    ASSERT_TRUE(
        plat::WriteFileAtomic(config / "later.ini", std::string_view("made"), &error, LinkAtName::Follow))
        << error;
    EXPECT_TRUE(fs::is_symlink(config / "later.ini"));
    EXPECT_EQ(testsupport::ReadFile(dotfiles / "later.ini"), "made");

    // Refused when followed: a loop, a folder that is not there, anything but a regular file.
    fs::create_symlink("loop2.ini", config / "loop1.ini");
    fs::create_symlink("loop3.ini", config / "loop2.ini");
    fs::create_symlink("loop1.ini", config / "loop3.ini");
    fs::create_symlink(home / "not there" / "deeper" / "x.ini", config / "nowhere.ini");
    fs::create_symlink(nodes / "a folder", config / "folder.ini");
    struct Refusal {
        std::string name;
        fs::path link;
        const char* said;
    };
    std::vector<Refusal> refusals = {
        {"a loop of three links", config / "loop1.ini", "Too many levels of symbolic links"},
        {"a link into a folder that is not there", config / "nowhere.ini", "No such file or directory"},
        {"a link to a folder", config / "folder.ini", "not a regular file"},
    };
    for (const testsupport::SpecialFile& file : special) {
        const fs::path link = config / (file.kind + ".ini");
        fs::create_symlink(file.path, link);
        refusals.push_back({"a link to a " + file.kind, link, "not a regular file"});
    }
    const std::vector<std::string> configBefore = names(config);
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        error.clear();
        EXPECT_FALSE(plat::WriteFileAtomic(r.link, std::string_view("x"), &error, LinkAtName::Follow));
        EXPECT_NE(error.find(r.link.string()), std::string::npos) << error;
        EXPECT_NE(error.find(r.said), std::string::npos) << error;
        EXPECT_TRUE(fs::is_symlink(r.link));
    }
    EXPECT_EQ(names(config), configBefore) << "nothing written beside the links";
    EXPECT_FALSE(fs::exists(home / "not there")) << "no folder made along a link";

    // Replaced: a link at a run's output name, whatever it leads to, and a dangling one.
    const fs::path runs = home / "runs";
    fs::create_directories(runs);
    std::ofstream(home / "other user's.csv") << "not to be touched";
    fs::create_symlink(home / "other user's.csv", runs / "TAB.csv");
    fs::create_symlink(home / "nowhere" / "deep" / "x.bmp", runs / "diagram.bmp");
    for (const fs::path& name : {runs / "TAB.csv", runs / "diagram.bmp"}) {
        SCOPED_TRACE(name.string());
        ASSERT_TRUE(plat::WriteFileAtomic(name, std::string_view("a run"), &error)) << error;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(name)));
        EXPECT_EQ(testsupport::ReadFile(name), "a run");
    }
    EXPECT_EQ(testsupport::ReadFile(home / "other user's.csv"), "not to be touched");
    EXPECT_FALSE(fs::exists(home / "nowhere")) << "no folder made along a link";

    // Never replaced nor written into, in either way: something other than a file at the name.
    std::vector<fs::path> atName = {nodes / "a folder"};
    for (const testsupport::SpecialFile& file : special) atName.push_back(file.path);
    for (const LinkAtName links : {LinkAtName::Replace, LinkAtName::Follow}) {
        for (const fs::path& name : atName) {
            SCOPED_TRACE(name.string());
            error.clear();
            // Refused at once, before a run's rows go anywhere.
            plat::CWholeFileWriter writer;
            EXPECT_FALSE(writer.Open(name, &error, links));
            const bool folder = name == nodes / "a folder";
            EXPECT_NE(error.find(name.string() + (folder ? ": Is a directory" : ": not a regular file")),
                      std::string::npos)
                << error;
        }
    }
    // Nor one that comes to stand at the name while the file is written.
    for (const testsupport::SpecialFile& file : special) {
        SCOPED_TRACE(file.kind + " made meanwhile");
        const fs::path name = nodes / ("meanwhile " + file.kind);
        plat::CWholeFileWriter writer;
        ASSERT_TRUE(writer.Open(name, &error)) << error;
        ASSERT_TRUE(writer.Write("x"));
        fs::rename(file.path, name);
        EXPECT_FALSE(writer.Commit(&error));
        EXPECT_NE(error.find(name.string() + ": not a regular file"), std::string::npos) << error;
        fs::rename(name, file.path);
    }
    for (const testsupport::SpecialFile& file : special) EXPECT_TRUE(file.Intact()) << file.kind;
    EXPECT_TRUE(fs::is_directory(nodes / "a folder"));
    std::vector<std::string> expectedNodes = {"a folder"};
    for (const testsupport::SpecialFile& file : special)
        expectedNodes.push_back(file.path.filename().string());
    std::sort(expectedNodes.begin(), expectedNodes.end());
    EXPECT_EQ(names(nodes), expectedNodes) << "no temporary left beside them";
}

// A link to a free name (the user's own settings, kept elsewhere): the file is made there at the
// commit, and only while the name is still free. What another program puts there meanwhile (a file,
// a FIFO, a socket, a device) stays as it is, and nothing of this write is left beside it; nor is a
// link that comes to stand at the end of the links later replaced.
TEST(Folders, AFreeNameALinkLeadsToIsTakenOnlyWhileItIsStillFree) {
    const fs::path home = testsupport::TestHome();
    const fs::path config = home / "config";
    const fs::path dotfiles = home / "dotfiles";
    const fs::path nodes = home / "nodes";
    fs::create_directories(config);
    fs::create_directories(dotfiles);
    fs::create_directories(nodes);
    const fs::path link = config / "later.ini";
    const fs::path end = dotfiles / "later.ini";
    fs::create_symlink(end, link);
    std::vector<testsupport::SpecialFile> planted = testsupport::MakeSpecialFiles(nodes);
    std::ofstream(nodes / "file") << "another program's";
    planted.push_back({"file", nodes / "file"});
    for (const testsupport::SpecialFile& other : planted) {
        SCOPED_TRACE(other.kind);
        plat::CWholeFileWriter writer;
        std::string error;
        ASSERT_TRUE(writer.Open(link, &error, plat::LinkAtName::Follow)) << error;
        ASSERT_TRUE(writer.Write("mine"));
        fs::rename(other.path, end);
        EXPECT_FALSE(writer.Commit(&error));
        EXPECT_NE(error.find(end.string()), std::string::npos) << error;
        if (other.kind == "file") {
            EXPECT_EQ(testsupport::ReadFile(end), "another program's");
        } else {
            EXPECT_TRUE((testsupport::SpecialFile{other.kind, end}.Intact()));
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(dotfiles), fs::directory_iterator()), 1)
            << "a temporary left";
        fs::rename(end, other.path);
    }
    std::string error;
    ASSERT_TRUE(plat::WriteFileAtomic(link, std::string_view("mine"), &error, plat::LinkAtName::Follow))
        << error;
    EXPECT_EQ(testsupport::ReadFile(end), "mine");
    EXPECT_EQ(fs::read_symlink(link), end);

    // Nor is a link that comes to stand at the file's place replaced.
    plat::CWholeFileWriter writer;
    ASSERT_TRUE(writer.Open(link, &error, plat::LinkAtName::Follow)) << error;
    ASSERT_TRUE(writer.Write("again"));
    fs::rename(end, dotfiles / "moved.ini");
    fs::create_symlink(dotfiles / "moved.ini", end);
    EXPECT_FALSE(writer.Commit(&error));
    EXPECT_NE(error.find(end.string() + ": not a regular file"), std::string::npos) << error;
    EXPECT_EQ(fs::read_symlink(end), dotfiles / "moved.ini");
    EXPECT_EQ(testsupport::ReadFile(dotfiles / "moved.ini"), "mine");
}

namespace {

// Folders that everyone may write to: one that keeps each one's files their own (sticky, as /tmp),
// one such of another user's (nobody), and one without that rule; and the files a writer is tried on
// there: another user's and the user's own in the first, the folder owner's in the second, another
// user's in the third. Only the first case is refused. Making them takes root.
struct SharedFolders {
    static constexpr uid_t kNobody = 65534;
    struct Case {
        fs::path file;
        uid_t owner;
        bool written;
    };
    SharedFolders() {
        for (const fs::path& folder : {shared, owned, open}) fs::create_directories(folder);
        fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
        fs::permissions(owned, fs::perms::all | fs::perms::sticky_bit);
        fs::permissions(open, fs::perms::all);
        EXPECT_EQ(::chown(owned.c_str(), kNobody, kNobody), 0);
    }
    const fs::path shared = testsupport::TestHome() / "shared";
    const fs::path owned = testsupport::TestHome() / "nobody's shared";
    const fs::path open = testsupport::TestHome() / "open";
    const std::vector<Case> cases = {
        {shared / "others.csv", kNobody, false},
        {shared / "own.csv", ::geteuid(), true},
        {owned / "owners.csv", kNobody, true},
        {open / "others.csv", kNobody, true},
    };
};

}  // namespace

// In a folder that everyone may write to and that keeps each one's files their own (sticky, as
// /tmp), another user's file is never appended to, as the system refuses to open it there: it is
// refused as such and stays as it was. The user's own file there, one of the folder's owner, and
// another user's file in a folder without that rule are appended to.
TEST(RegularFile, AnotherUsersFileInASharedFolderIsNotAppendedTo) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user (nobody) takes root";
    const SharedFolders folders;
    for (const SharedFolders::Case& c : folders.cases) {
        SCOPED_TRACE(c.file.string());
        std::ofstream(c.file) << "earlier runs\n";
        ASSERT_EQ(::chown(c.file.c_str(), c.owner, c.owner), 0);
        testsupport::COpenWatch watch(c.file);
        ASSERT_TRUE(watch.Watching());
        const plat::RegularFile file = plat::OpenRegularFile(c.file, plat::FileOpenMode::Append);
        EXPECT_EQ(static_cast<bool>(file), c.written) << file.Failure();
        EXPECT_EQ(file.othersFile, !c.written);
        EXPECT_EQ(watch.Opened(), c.written) << "refused before it is opened";
        plat::CAppendingFileWriter writer;
        std::string error;
        ASSERT_EQ(writer.Open(c.file, &error), c.written) << error;
        if (c.written) {
            ASSERT_TRUE(writer.Write("a run\n"));
            ASSERT_TRUE(writer.Commit());
        } else {
            EXPECT_NE(
                error.find(c.file.string() + ": another user's file in a folder that others may write to"),
                std::string::npos)
                << error;
        }
        EXPECT_EQ(testsupport::ReadFile(c.file), c.written ? "earlier runs\na run\n" : "earlier runs\n");
    }
}

// Nor does a whole-file write replace another user's file or link in such a folder, at the name, at
// the end of the links it follows, or when it comes to stand at the name meanwhile; the clean-up of
// temporaries that crashed programs left removes the user's own only, wherever they are. Where a file
// is replaced, it keeps its owner, group and rights.
TEST(Folders, AnotherUsersFileInASharedFolderIsNeitherReplacedNorRemoved) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user (nobody) takes root";
    constexpr uid_t kNobody = SharedFolders::kNobody;
    const fs::path home = testsupport::TestHome();
    const SharedFolders folders;
    const fs::path& shared = folders.shared;
    const auto temporaries = [](const fs::path& folder) {
        int found = 0;
        for (const auto& e : fs::directory_iterator(folder))
            found += e.path().filename().string().find(".trqk-") != std::string::npos;
        return found;
    };
    const std::string refusal = std::string(": ") + plat::kOthersFileInSharedFolder;
    for (const SharedFolders::Case& c : folders.cases) {
        SCOPED_TRACE(c.file.string());
        std::ofstream(c.file) << "earlier\n";
        ASSERT_EQ(::chown(c.file.c_str(), c.owner, c.owner), 0);
        ASSERT_EQ(::chmod(c.file.c_str(), 0640), 0);
        plat::CWholeFileWriter writer;
        std::string error;
        ASSERT_EQ(writer.Open(c.file, &error), c.written) << error;
        if (c.written) {
            ASSERT_TRUE(writer.Write("new\n"));
            ASSERT_TRUE(writer.Commit(&error)) << error;
        } else {
            EXPECT_NE(error.find(c.file.string() + refusal), std::string::npos) << error;
        }
        EXPECT_EQ(testsupport::ReadFile(c.file), c.written ? "new\n" : "earlier\n");
        struct stat status {};
        ASSERT_EQ(::stat(c.file.c_str(), &status), 0);
        EXPECT_EQ(status.st_uid, c.owner);
        EXPECT_EQ(status.st_gid, c.owner);
        EXPECT_EQ(status.st_mode & 07777, 0640u);
        EXPECT_EQ(temporaries(c.file.parent_path()), 0);
    }

    // A link of nobody's at the name, one that a user's settings lead through, and a file of
    // nobody's that comes to the name while the file is written.
    fs::create_symlink(home / "elsewhere.csv", shared / "link.csv");
    ASSERT_EQ(::lchown((shared / "link.csv").c_str(), kNobody, kNobody), 0);
    fs::create_symlink(shared / "others.csv", home / "settings.ini");
    std::string error;
    EXPECT_FALSE(plat::WriteFileAtomic(shared / "link.csv", std::string_view("x"), &error));
    EXPECT_NE(error.find((shared / "link.csv").string() + refusal), std::string::npos) << error;
    EXPECT_TRUE(fs::is_symlink(shared / "link.csv"));
    EXPECT_FALSE(plat::WriteFileAtomic(home / "settings.ini", std::string_view("x"), &error,
                                       plat::LinkAtName::Follow));
    EXPECT_NE(error.find((shared / "others.csv").string() + refusal), std::string::npos) << error;
    EXPECT_EQ(testsupport::ReadFile(shared / "others.csv"), "earlier\n");
    {
        plat::CWholeFileWriter writer;
        ASSERT_TRUE(writer.Open(shared / "later.csv", &error)) << error;
        ASSERT_TRUE(writer.Write("mine"));
        std::ofstream(shared / "nobody's.csv") << "nobody's";
        ASSERT_EQ(::chown((shared / "nobody's.csv").c_str(), kNobody, kNobody), 0);
        fs::rename(shared / "nobody's.csv", shared / "later.csv");
        EXPECT_FALSE(writer.Commit(&error));
        EXPECT_NE(error.find((shared / "later.csv").string() + refusal), std::string::npos) << error;
        EXPECT_EQ(testsupport::ReadFile(shared / "later.csv"), "nobody's");
    }
    EXPECT_EQ(temporaries(shared), 0);

    // Temporaries left ten minutes ago, unlocked, in folders not yet looked at: only the user's own
    // go, and another user's is not even opened.
    const fs::path leftShared = home / "left shared";
    const fs::path leftOpen = home / "left open";
    for (const fs::path& folder : {leftShared, leftOpen}) fs::create_directories(folder);
    fs::permissions(leftShared, fs::perms::all | fs::perms::sticky_bit);
    fs::permissions(leftOpen, fs::perms::all);
    const fs::path othersInShared = leftShared / ".diary.trqk-xyzxyz";
    const fs::path othersInOpen = leftOpen / ".TAB.csv.trqk-Ab12Cd";
    const fs::path own = leftOpen / ".run.csv.trqk-Qq56Rr";
    for (const fs::path& path : {othersInShared, othersInOpen, own}) {
        std::ofstream(path) << "rows";
        if (path != own) {
            ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0);
        }
        fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::minutes(10));
    }
    testsupport::COpenWatch watchShared(othersInShared);
    testsupport::COpenWatch watchOpen(othersInOpen);
    plat::CWholeFileWriter::RemoveStaleTemporaries(leftShared);
    plat::CWholeFileWriter::RemoveStaleTemporaries(leftOpen);
    EXPECT_TRUE(fs::exists(othersInShared));
    EXPECT_TRUE(fs::exists(othersInOpen));
    EXPECT_FALSE(fs::exists(own));
    EXPECT_FALSE(watchShared.Opened());
    EXPECT_FALSE(watchOpen.Opened());
}

// A new file, whichever writer makes it, gets the rights every program's new file gets: read and
// write for all, less the umask. A file written anew keeps its own rights, exactly (a private
// settings file stays private), and its temporary is never readable by more than the file it
// becomes.
TEST(Folders, ANewFileGetsTheUmasksRightsAndAReplacedOneKeepsItsOwn) {
    const fs::path folder = testsupport::TestHome() / "rights";
    fs::create_directories(folder);
    const auto rights = [](const fs::path& path) {
        struct stat status {};
        return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 07777u;
    };
    for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{002}}) {
        SCOPED_TRACE("umask " + std::to_string(mask));
        const mode_t before = ::umask(mask);
        const fs::path whole = folder / "whole.csv";
        const fs::path appended = folder / "appended.csv";
        ASSERT_TRUE(plat::WriteFileAtomic(whole, std::string_view("a run")));
        plat::CAppendingFileWriter appending;
        ASSERT_TRUE(appending.Open(appended));
        ASSERT_TRUE(appending.Write("a run"));
        ASSERT_TRUE(appending.Commit());
        EXPECT_EQ(rights(whole), 0666 & ~mask);
        EXPECT_EQ(rights(appended), 0666 & ~mask);

        for (const mode_t own : {mode_t{0600}, mode_t{0640}, mode_t{0664}, mode_t{0444}}) {
            SCOPED_TRACE("file of mode " + std::to_string(own));
            ASSERT_EQ(::chmod(whole.c_str(), own), 0);
            plat::CWholeFileWriter writer;
            ASSERT_TRUE(writer.Open(whole));
            ASSERT_TRUE(writer.Write("again"));
            for (const auto& e : fs::directory_iterator(folder)) {
                if (e.path().filename().string().find(".trqk-") != std::string::npos) {
                    EXPECT_EQ(rights(e.path()) & ~own, 0u) << "the temporary is wider than the file";
                }
            }
            ASSERT_TRUE(writer.Commit());
            EXPECT_EQ(rights(whole), own);
        }
        // A private settings file, reached through a link.
        ASSERT_EQ(::chmod(whole.c_str(), 0600), 0);
        fs::remove(folder / "settings.ini");
        fs::create_symlink(whole, folder / "settings.ini");
        ASSERT_TRUE(plat::WriteFileAtomic(folder / "settings.ini", std::string_view("[x]"), nullptr,
                                          plat::LinkAtName::Follow));
        EXPECT_EQ(rights(whole), 0600u);
        ::umask(before);
        fs::remove(whole);
        fs::remove(appended);
    }
}

// A whole file whose temporary lost its name while it was written (removed, or its folder was)
// fails its commit as removed: the bytes reached no file.
TEST(Folders, AWholeFileWhoseTemporaryWentFailsItsCommitAsRemoved) {
    const fs::path folder = testsupport::TestHome() / "whole";
    for (const bool folderRemoved : {false, true}) {
        SCOPED_TRACE(folderRemoved ? "folder removed" : "temporary removed");
        fs::create_directories(folder);
        std::ofstream(folder / "run.csv") << "earlier";
        plat::CWholeFileWriter writer;
        ASSERT_TRUE(writer.Open(folder / "run.csv"));
        ASSERT_TRUE(writer.Write("a run"));
        if (folderRemoved) {
            fs::remove_all(folder);
        } else {
            for (const auto& e : fs::directory_iterator(folder))
                if (e.path().filename().string().find(".trqk-") != std::string::npos) fs::remove(e.path());
        }
        std::string error;
        EXPECT_FALSE(writer.Commit(&error));
        EXPECT_EQ(writer.Lost(), plat::LostName::Removed) << error;
        if (!folderRemoved) {
            EXPECT_EQ(testsupport::ReadFile(folder / "run.csv"), "earlier");
            EXPECT_TRUE(writer.EarlierFileKept());
        }
    }
    fs::create_directories(folder);
    plat::CWholeFileWriter writer;
    ASSERT_TRUE(writer.Open(folder / "run.csv"));
    ASSERT_TRUE(writer.Write("a run"));
    EXPECT_TRUE(writer.Commit());
    EXPECT_EQ(writer.Lost(), plat::LostName::No);
}

// Every file the program reads or appends to is a regular file or nothing. A folder, a FIFO (with or
// without a program at its other end), a device, and for appending a symbolic link, are refused at
// once and named as such; nothing is read from them or written into them. A file that is only read
// may be reached through a link.
TEST(RegularFile, OnlyARegularFileIsOpenedAndNothingElseIsWaitedFor) {
    const fs::path folder = testsupport::TestHome() / "files";
    fs::create_directories(folder / "a folder");
    const fs::path text = folder / "settings.ini";
    std::ofstream(text) << "kept";
    const fs::path fifo = folder / "fifo";
    const fs::path fed = folder / "fed fifo";
    ASSERT_TRUE(testsupport::CFifoWatchdog::Make(fifo));
    ASSERT_TRUE(testsupport::CFifoWatchdog::Make(fed));
    testsupport::CFifoWatchdog fifoWatch(fifo);
    testsupport::CFifoWatchdog fedWatch(fed);
    // A program at the other end that has written something.
    const plat::CUniqueFd feeder(::open(fed.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
    ASSERT_TRUE(feeder.IsValid());
    ASSERT_EQ(::write(feeder.Get(), "x", 1), 1);
    fs::create_symlink(text, folder / "link.ini");
    fs::create_symlink(fifo, folder / "fifo link");

    enum class Outcome { Opened, Made, NotRegular, Missing };
    using plat::FileOpenMode;
    struct Case {
        fs::path path;
        FileOpenMode mode;
        Outcome outcome;
    };
    const Case cases[] = {
        {text, FileOpenMode::Read, Outcome::Opened},
        {text, FileOpenMode::Append, Outcome::Opened},
        {folder / "link.ini", FileOpenMode::Read, Outcome::Opened},
        {folder / "new.txt", FileOpenMode::Append, Outcome::Made},
        {folder / "none.txt", FileOpenMode::Read, Outcome::Missing},
        {folder / "link.ini", FileOpenMode::Append, Outcome::NotRegular},
        {folder / "a folder", FileOpenMode::Read, Outcome::NotRegular},
        {folder / "a folder", FileOpenMode::Append, Outcome::NotRegular},
        {fifo, FileOpenMode::Read, Outcome::NotRegular},
        {fifo, FileOpenMode::Append, Outcome::NotRegular},
        {fed, FileOpenMode::Read, Outcome::NotRegular},
        {fed, FileOpenMode::Append, Outcome::NotRegular},
        {folder / "fifo link", FileOpenMode::Read, Outcome::NotRegular},
    };
    std::vector<Case> all(std::begin(cases), std::end(cases));
    const std::vector<testsupport::SpecialFile> special = testsupport::MakeSpecialFiles(folder);
    for (const testsupport::SpecialFile& file : special)
        if (file.kind != "FIFO")
            for (const FileOpenMode mode : {FileOpenMode::Read, FileOpenMode::Append})
                all.push_back({file.path, mode, Outcome::NotRegular});
    for (const Case& c : all) {
        const bool append = c.mode == FileOpenMode::Append;
        SCOPED_TRACE(c.path.string() + (append ? " appended to" : " read"));
        const plat::RegularFile file = plat::OpenRegularFile(c.path, c.mode);
        const bool opened = c.outcome == Outcome::Opened || c.outcome == Outcome::Made;
        EXPECT_EQ(static_cast<bool>(file), opened) << file.Failure();
        EXPECT_EQ(file.notRegular, c.outcome == Outcome::NotRegular);
        EXPECT_EQ(file.Missing(), c.outcome == Outcome::Missing);
        EXPECT_EQ(file.created, c.outcome == Outcome::Made);
        if (c.outcome == Outcome::NotRegular) {
            EXPECT_EQ(file.Failure(), "not a regular file");
        }
        if (c.outcome == Outcome::Opened) {
            EXPECT_EQ(file.size, 4u);
        }
        if (!opened) continue;
        // Blocking again, as an ordinary file descriptor.
        EXPECT_EQ(::fcntl(file.fd.Get(), F_GETFL) & O_NONBLOCK, 0);
        if (append) {
            EXPECT_TRUE(plat::WriteAll(file.fd, ""));
        }
    }
    std::string read;
    EXPECT_EQ(plat::ReadRegularFile(folder / "link.ini", read), plat::FileRead::Read);
    EXPECT_EQ(read, "kept");
    EXPECT_EQ(plat::ReadRegularFile(text, read, 3), plat::FileRead::TooLarge);
    EXPECT_TRUE(read.empty());
    EXPECT_EQ(plat::ReadRegularFile(fed, read), plat::FileRead::NotRegular);
    EXPECT_EQ(plat::ReadRegularFile(folder / "a folder", read), plat::FileRead::NotRegular);
    EXPECT_EQ(plat::ReadRegularFile(folder / "none.txt", read), plat::FileRead::Missing);

    EXPECT_EQ(testsupport::ReadFile(text), "kept");
    EXPECT_TRUE(fs::is_symlink(folder / "link.ini"));
    EXPECT_TRUE(fs::is_fifo(fifo));
    for (const testsupport::SpecialFile& file : special) EXPECT_TRUE(file.Intact()) << file.kind;
    char byte = 0;
    EXPECT_EQ(::read(feeder.Get(), &byte, 1), 1) << "what was written into the FIFO is still in it";
    EXPECT_FALSE(fifoWatch.Disarm()) << "an open waited on the FIFO";
    EXPECT_FALSE(fedWatch.Disarm()) << "an open or a read waited on the fed FIFO";
}

// Where the system's file and folder dialogs open, and the filters they show.
TEST(Dialogs, StartFolderAndFilterAsTheSystemDialogShowsThem) {
    const fs::path home = testsupport::TestHome();
    fs::create_directories(home / "runs");
    std::ofstream(home / "runs" / "old.csv") << "x";
    struct Case {
        fs::path initial;
        bool fileName;
        fs::path opens;
    };
    for (const Case& c :
         {Case{home / "runs", false, home / "runs"}, Case{home / "runs", true, home / "runs"},
          Case{home / "runs" / "old.csv", true, home / "runs" / "old.csv"},
          Case{home / "runs" / "new.csv", true, home / "runs" / "new.csv"},
          Case{home / "runs" / "*.csv", true, home / "runs"},
          Case{home / "runs" / "not yet" / "deeper", false, home / "runs"},
          Case{home / "runs" / "not yet" / "run.csv", true, home / "runs"}, Case{{}, true, home}}) {
        EXPECT_EQ(fs::path(plat::DialogStartPath(c.initial.string(), c.fileName)), c.opens) << c.initial;
    }
    struct Filter {
        const char* given;
        const char* shown;
    };
    for (const Filter& f :
         {Filter{"(*.csv)|*.csv|", "(*.csv)"}, Filter{"(*.bmp)|*.bmp||", "(*.bmp)"},
          Filter{"All Files (*.*)|*.*||", "All Files (*)"},
          Filter{"Programs|*.sh;*.py|All Files (*.*)|*.*||", "Programs (*.sh *.py);;All Files (*)"}})
        EXPECT_EQ(plat::FileDialogFilter(f.given), f.shown) << f.given;
}

// Bytes written and synced apart (on a thread of their own) end as the same file as bytes written
// at once; a failure apart shows at the next call, and the file is then as it was.
TEST(Folders, BytesWrittenApartArriveInOrderAndAFailureApartKeepsTheOldFile) {
    const fs::path file = testsupport::TestHome() / "apart.csv";
    const auto read = [&] {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    ASSERT_TRUE(plat::WriteFileAtomic(file, std::string_view("earlier runs\n")));
    std::string expected = read();
    for (const bool append : {true, false}) {
        plat::CAppendingFileWriter appending;
        plat::CWholeFileWriter whole;
        plat::CFileWriter& writer = append ? static_cast<plat::CFileWriter&>(appending) : whole;
        ASSERT_TRUE(append ? appending.Open(file) : whole.Open(file));
        if (!append) expected.clear();
        std::string text;
        for (int slice = 0; slice < 20; ++slice) {
            text.assign(50'000, static_cast<char>('a' + slice));
            expected += text;
            ASSERT_TRUE(writer.WriteApart(text)) << slice;
            EXPECT_TRUE(text.empty()) << "an emptied buffer back";
        }
        ASSERT_TRUE(writer.Write("end\n"));
        expected += "end\n";
        writer.SyncApart();
        writer.Wait();
        EXPECT_FALSE(writer.Busy());
        ASSERT_TRUE(writer.Commit());
        EXPECT_EQ(read(), expected) << append;
    }

    plat::CAppendingFileWriter failing;
    ASSERT_TRUE(failing.Open(file));
    failing.InjectWriteFailure(100, ENOSPC);
    std::string bytes(1000, 'x');
    ASSERT_TRUE(failing.WriteApart(bytes));
    std::string error;
    bytes = "more";
    EXPECT_FALSE(failing.WriteApart(bytes, &error));
    EXPECT_NE(error.find("No space left"), std::string::npos) << error;
    EXPECT_FALSE(failing.Commit());
    EXPECT_EQ(read(), expected) << "cut back to its length before";
}
