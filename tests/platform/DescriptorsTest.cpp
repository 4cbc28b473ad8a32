// The descriptor owner, and whole-file writes that let go of their descriptor on every failure.
// This program stands in for fsync, so a failing flush can be tried on a real file system.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/Folders.h"
#include "platform/UniqueFd.h"
#include "tests/support/FileText.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using plat::CUniqueFd;

namespace {

// Set by each call to the fsync defined below, so a test can check afterwards that the descriptor
// it flushed has been closed.
int g_failFsyncWith = 0;  // errno for the next flushes, 0 for the real one
int g_lastFsyncFd = -1;

bool IsOpen(int fd) {
    // F_GETFD fails on a descriptor that is not open, so -1 here means the descriptor is closed.
    return ::fcntl(fd, F_GETFD) != -1;
}

int OpenNull() {
    return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

}  // namespace

extern "C" int fsync(int fd) {
    g_lastFsyncFd = fd;
    if (g_failFsyncWith) {
        errno = g_failFsyncWith;
        return -1;
    }
    using Fsync = int (*)(int);
    // RTLD_NEXT finds the next fsync in the search order after this one; it is looked up once, on
    // the first flush that is not made to fail.
    static const auto real = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
    return real(fd);
}

TEST(UniqueFd, ClosesOnceWhicheverWayItsOwnershipEnds) {
    int fd = OpenNull();
    ASSERT_GE(fd, 0);
    { CUniqueFd owner(fd); }
    EXPECT_FALSE(IsOpen(fd)) << "closed at the end of the scope";

    fd = OpenNull();
    CUniqueFd first(fd);
    CUniqueFd second(std::move(first));
    EXPECT_FALSE(first.IsValid());
    EXPECT_EQ(second.Get(), fd);
    const int other = OpenNull();
    CUniqueFd third(other);
    // Move assignment closes the descriptor that third held before it takes fd.
    third = std::move(second);
    EXPECT_FALSE(IsOpen(other)) << "the descriptor it held before the move";
    EXPECT_TRUE(IsOpen(fd));

    const int released = third.Release();
    EXPECT_FALSE(third.IsValid());
    EXPECT_TRUE(IsOpen(released)) << "given up, not closed";
    // Reset with a descriptor takes ownership back; Reset with no argument then closes it.
    third.Reset(released);
    third.Reset();
    EXPECT_FALSE(IsOpen(released));

    CUniqueFd stale(OpenNull());
    ASSERT_TRUE(stale);
    ::close(stale.Get());  // someone else closed it: the owner's own close then fails
    // Cleared so the check below sees only the errno that Close sets.
    errno = 0;
    EXPECT_FALSE(stale.Close());
    EXPECT_EQ(errno, EBADF);
    EXPECT_FALSE(stale.IsValid()) << "a failed close is not repeated";
    // Closing an owner that holds nothing reports success.
    EXPECT_TRUE(stale.Close());
}

TEST(Folders, AFailedFlushLeavesTheOldFileAndNoDescriptorOrTemporaryBehind) {
    const fs::path file = testsupport::TestHome() / "settings" / "f.ini";
    ASSERT_TRUE(plat::WriteFileAtomic(file, std::string_view("old")));

    // Every flush fails with EIO until this is cleared again after the write.
    g_failFsyncWith = EIO;
    std::string error;
    const bool written = plat::WriteFileAtomic(file, std::string_view("new"), &error);
    g_failFsyncWith = 0;

    EXPECT_FALSE(written);
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    EXPECT_NE(error.find(std::strerror(EIO)), std::string::npos) << error;
    // The recorded descriptor proves the write reached the flush before it failed.
    ASSERT_GE(g_lastFsyncFd, 0);
    EXPECT_FALSE(IsOpen(g_lastFsyncFd)) << "the temporary's descriptor is closed";
    EXPECT_EQ(testsupport::ReadFile(file), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1)
        << "the temporary is gone";

    // With the real fsync back, the same write succeeds, so the failed attempt left nothing in its
    // way.
    EXPECT_TRUE(plat::WriteFileAtomic(file, std::string_view("new")));
    EXPECT_EQ(testsupport::ReadFile(file), "new");
}
