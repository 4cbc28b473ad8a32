#include "platform/FileNames.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/UniqueFd.h"

namespace fs = std::filesystem;

namespace plat {

namespace {

// As many links as the system follows in one name before it calls it a loop.
constexpr int kMaxLinks = 40;

std::optional<fs::path> ReadLink(const fs::path& link) {
    std::string target(PATH_MAX, '\0');
    const ssize_t n = ::readlink(link.c_str(), target.data(), target.size());
    if (n < 0) return std::nullopt;
    if (static_cast<std::size_t>(n) >= target.size()) {
        errno = ENAMETOOLONG;
        return std::nullopt;
    }
    target.resize(static_cast<std::size_t>(n));
    return fs::path(target);
}

LinkEnd Failed(const fs::path& name, const std::string& why) {
    return LinkEnd{name, false, why};
}

// The regular file at the name itself, if one stands there.
std::optional<FileId> RegularAtName(const fs::path& name) {
    struct stat status {};
    if (::lstat(name.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    return FileId{status.st_dev, status.st_ino};
}

}  // namespace

std::optional<FileId> IdOfOpen(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) return std::nullopt;
    return FileId{status.st_dev, status.st_ino};
}

std::optional<FileId> IdAtName(const fs::path& name) {
    struct stat status {};
    if (::lstat(name.c_str(), &status) != 0) return std::nullopt;
    return FileId{status.st_dev, status.st_ino};
}

void RemoveIfStill(const fs::path& name, const FileId& id) {
    if (IdAtName(name) == id) ::unlink(name.c_str());
}

bool OthersFileInSharedFolder(const fs::path& name, const struct stat& status) {
    if (status.st_uid == ::geteuid()) return false;
    struct stat folder {};
    const fs::path parent = name.parent_path().empty() ? fs::path(".") : name.parent_path();
    if (::stat(parent.c_str(), &folder) != 0) return false;
    return (folder.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH) && status.st_uid != folder.st_uid;
}

void SyncFolderOf(const fs::path& name) {
    const fs::path folder = name.parent_path().empty() ? fs::path(".") : name.parent_path();
    const CUniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd) ::fsync(fd.Get());
}

bool RenameWithoutReplacing(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A second name fails where the new one is taken, as the rename above does.
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    if (const auto moved = IdAtName(to)) RemoveIfStill(from, *moved);
    return true;
}

LinkEnd FollowLinks(const fs::path& name) {
    // The system's own following: a path only, so that nothing at the end (a FIFO, a device) is
    // opened.
    const CUniqueFd found(::open(name.c_str(), O_PATH | O_CLOEXEC));
    if (!found && errno != ENOENT) return Failed(name, std::strerror(errno));
    std::optional<FileId> foundId;
    if (found) {
        struct stat status {};
        if (::fstat(found.Get(), &status) != 0) return Failed(name, std::strerror(errno));
        if (!S_ISREG(status.st_mode)) return Failed(name, "not a regular file");
        foundId = FileId{status.st_dev, status.st_ino};
    }
    // The name of that end, as the links spell it.
    fs::path end = name;
    for (int hops = 0;; ++hops) {
        struct stat status {};
        if (::lstat(end.c_str(), &status) != 0) {
            if (errno == ENOENT) break;
            return Failed(end, std::strerror(errno));
        }
        if (!S_ISLNK(status.st_mode)) break;
        if (hops == kMaxLinks) return Failed(end, std::strerror(ELOOP));
        const std::optional<fs::path> target = ReadLink(end);
        if (!target) return Failed(end, std::strerror(errno));
        end = target->is_absolute() ? *target : end.parent_path() / *target;
    }
    if (foundId) {
        if (RegularAtName(end) != foundId) return Failed(end, "its links changed while they were followed");
        return LinkEnd{end, true, {}};
    }
    // None found: the last link names a free name (taken only while it is free), which must be in a
    // folder that is there.
    struct stat status {};
    const fs::path folder = end.parent_path().empty() ? fs::path(".") : end.parent_path();
    if (::stat(folder.c_str(), &status) != 0) return Failed(end, std::strerror(errno));
    return LinkEnd{end, false, {}};
}

}  // namespace plat
