// Opening a path that the program reads, appends to, shares or locks as a file. Only a regular file
// (or nothing) is taken: a FIFO would hold the caller until another program came to its other end, a
// device may do anything when it is opened, and a folder reads as nothing. Such a path is refused
// without waiting, and without opening it at all when it is seen beforehand. Where the file is
// written or locked, a symbolic link is refused as well, since it could lead anywhere; a file that is
// only read may be reached through one. Nor is another user's file written into in a folder that
// everyone may write to and that keeps each one's files their own (a sticky folder, such as /tmp;
// OthersFileInSharedFolder): a run added to it would go to that user. It is refused before it is
// opened.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>

#include "platform/UniqueFd.h"

namespace plat {

enum class FileOpenMode {
    Read,
    Append,  // written at its end; a missing file is created
    Lock,    // held for its lock alone (flock), never written; a missing file is created
    Shared,  // read and written in place (mapped); a missing file is created, private to the user
};

struct RegularFile {
    CUniqueFd fd;             // open (and blocking again) when the path is a regular file
    int error = 0;            // the errno of a failure; ENOENT when nothing stands at the path
    bool notRegular = false;  // something else stands there: a folder, a FIFO, a device, a link
    bool othersFile = false;  // written: another user's file in a shared folder
    bool created = false;     // appending: the file was made by this open
    std::uint64_t size = 0;   // its length when opened

    explicit operator bool() const { return fd.IsValid(); }
    bool Missing() const { return !fd.IsValid() && error == ENOENT && !notRegular; }
    // Why the open failed, for a message: "not a regular file", that it is another user's, or the
    // system's text.
    std::string Failure() const;
};

RegularFile OpenRegularFile(const std::filesystem::path& path, FileOpenMode mode);

// Writes all bytes at the descriptor; false with errno on failure.
bool WriteAll(const CUniqueFd& fd, std::string_view bytes);

enum class FileRead {
    Read,
    Missing,     // nothing at the path
    NotRegular,  // a folder, a FIFO or a device stands there
    TooLarge,    // longer than the caller takes
    Failed,      // it could not be opened or read (*error says why)
};

// The whole file into `out` (emptied first).
FileRead ReadRegularFile(const std::filesystem::path& path, std::string& out,
                         std::size_t maxBytes = std::numeric_limits<std::size_t>::max(),
                         std::string* error = nullptr);

}  // namespace plat
