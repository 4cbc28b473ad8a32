// Names of files and what stands behind them, for every writer of files: a file as the system knows
// it whatever its name, the end of a chain of symbolic links, a rename that never takes a name
// another file holds, and a removal of only the file this program made. Each rule lives here once.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

namespace plat {

// A file as the system knows it, whatever its name.
struct FileId {
    dev_t dev = 0;
    ino_t ino = 0;
    bool operator==(const FileId&) const = default;
};

std::optional<FileId> IdOfOpen(int fd);
// What stands at the name itself: a link there is not followed.
std::optional<FileId> IdAtName(const std::filesystem::path& name);

// Removes the name while it still leads to the file `id`, one that this program made: a file that
// another program has put at the name meanwhile stays.
void RemoveIfStill(const std::filesystem::path& name, const FileId& id);

// Makes the names in the folder of `name` durable: a file just made, or renamed, there.
void SyncFolderOf(const std::filesystem::path& name);

// Gives the file at `from` the name `to` only while nothing stands there: false with errno (EEXIST
// when something does). Where the file system cannot rename so, the file gets the new name as a
// second one, which never replaces either, and loses the old.
bool RenameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

// Where the symbolic links at a name lead: the system follows them first, with its own checks (a
// loop, a link that another user put in a shared folder), and tells what stands at their end
// without opening it; the links are then read one by one for the name of that end, which must be
// the file the system found, or, when it found none, a free name in a folder that is there.
struct LinkEnd {
    std::filesystem::path name;  // the regular file at the end, or the free name there
    bool exists = false;         // a regular file stands there; else the name is free
    std::string failure;         // why they lead to neither; empty when they do
};
// A name that is no link is its own end.
LinkEnd FollowLinks(const std::filesystem::path& name);

}  // namespace plat
