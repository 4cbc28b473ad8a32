#include "platform/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/FileNames.h"

namespace plat {

namespace {

bool Writes(FileOpenMode mode) {
    return mode == FileOpenMode::Append || mode == FileOpenMode::Shared;
}

constexpr mode_t kPrivateFileMode = 0600;

// What stands at the path, looked at without opening it: a link is followed only when reading.
// Missing is ENOENT; a regular file (or a link to one when reading) is 0. Something other than a
// regular file, or another user's file in a shared folder where the file is written, is refused
// before it is opened.
int LookBeforeOpening(const std::filesystem::path& path, FileOpenMode mode, RegularFile& file) {
    struct stat status {};
    const int result =
        mode == FileOpenMode::Read ? ::stat(path.c_str(), &status) : ::lstat(path.c_str(), &status);
    if (result != 0) return errno;
    file.notRegular = !S_ISREG(status.st_mode);
    file.othersFile = !file.notRegular && Writes(mode) && OthersFileInSharedFolder(path, status);
    return 0;
}

int OpenFlags(FileOpenMode mode) {
    // Without blocking, in case a FIFO or a device took the file's place since the look before.
    const int flags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    switch (mode) {
        case FileOpenMode::Read:
            return flags | O_RDONLY;
        case FileOpenMode::Append:
            return flags | O_WRONLY | O_APPEND | O_NOFOLLOW;
        case FileOpenMode::Lock:
            // Made when missing, by whichever holder comes first; never cut.
            return flags | O_RDONLY | O_CREAT | O_NOFOLLOW;
        case FileOpenMode::Shared:
            return flags | O_RDWR | O_CREAT | O_NOFOLLOW;
    }
    return flags;
}

}  // namespace

std::string RegularFile::Failure() const {
    if (notRegular) return "not a regular file";
    if (othersFile) return kOthersFileInSharedFolder;
    return std::strerror(error != 0 ? error : EBADF);
}

RegularFile OpenRegularFile(const std::filesystem::path& path, FileOpenMode mode) {
    RegularFile file;
    const int err = LookBeforeOpening(path, mode, file);
    if (file.notRegular || file.othersFile) return file;
    if (err != 0 && (err != ENOENT || mode == FileOpenMode::Read)) {
        file.error = err;
        return file;
    }
    const int flags = OpenFlags(mode);
    file.fd.Reset(::open(path.c_str(), flags, kPrivateFileMode));  // the rights apply when it is made
    if (!file.fd && errno == ENOENT && mode == FileOpenMode::Append) {
        file.fd.Reset(::open(path.c_str(), flags | O_CREAT | O_EXCL, kNewFileMode));
        file.created = file.fd.IsValid();
    }
    if (!file.fd) {
        file.error = errno;
        // A link (ELOOP), a FIFO no one reads (ENXIO), a folder (EISDIR).
        file.notRegular = file.error == ELOOP || file.error == ENXIO || file.error == EISDIR;
        return file;
    }
    // Looked at again, opened: something else may have come to stand at the name since.
    struct stat status {};
    int statusFlags = -1;
    if (::fstat(file.fd.Get(), &status) != 0) {
        file.error = errno;
    } else if (!S_ISREG(status.st_mode)) {
        file.notRegular = true;
    } else if (Writes(mode) && OthersFileInSharedFolder(path, status)) {
        file.othersFile = true;
    } else if ((statusFlags = ::fcntl(file.fd.Get(), F_GETFL)) == -1 ||
               ::fcntl(file.fd.Get(), F_SETFL, statusFlags & ~O_NONBLOCK) != 0) {
        file.error = errno;
    } else {
        file.size = static_cast<std::uint64_t>(status.st_size);
        return file;
    }
    // Nothing was read or written: a file made here goes again.
    if (file.created) RemoveIfStill(path, FileId{status.st_dev, status.st_ino});
    file.fd.Reset();
    file.created = false;
    return file;
}

bool WriteAll(const CUniqueFd& fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd.Get(), bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

FileRead ReadRegularFile(const std::filesystem::path& path, std::string& out, std::size_t maxBytes,
                         std::string* error) {
    out.clear();
    const RegularFile file = OpenRegularFile(path, FileOpenMode::Read);
    if (file.Missing()) return FileRead::Missing;
    if (file.notRegular) return FileRead::NotRegular;
    if (!file) {
        if (error) *error = file.Failure();
        return FileRead::Failed;
    }
    if (file.size > maxBytes) return FileRead::TooLarge;
    out.reserve(static_cast<std::size_t>(file.size));
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(file.fd.Get(), chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            if (error) *error = std::strerror(errno);
            out.clear();
            return FileRead::Failed;
        }
        if (n == 0) return FileRead::Read;
        if (out.size() + static_cast<std::size_t>(n) > maxBytes) {
            out.clear();
            return FileRead::TooLarge;
        }
        out.append(chunk, static_cast<std::size_t>(n));
    }
}

}  // namespace plat
