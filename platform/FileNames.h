// Names of files and what stands behind them, for every writer of files: a file as the system knows
// it whatever its name, the end of a chain of symbolic links, a rename that never takes a name
// another file holds, a removal of only the file this program made, whose file may be written over
// and the rights a new file gets. Each rule lives here once.
#pragma once

#include <sys/stat.h>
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

// The rights a new file is made with: everyone may read and write it, less what the user's umask
// takes away (the system applies it as the file is made), as any program's new file. A file that is
// replaced keeps its own rights instead.
constexpr mode_t kNewFileMode = 0666;

// Another user's file (`status` of the name itself, a link too) in a folder that everyone may write
// to and that keeps each one's files their own (a sticky folder, such as /tmp), unless that user
// owns the folder too. The system lets no one but that user remove or replace such a file, nor make
// it by opening it; a program run by root, whom the system lets, leaves it alone too: it is never
// written into, replaced by a rename or removed, whichever writer would.
bool OthersFileInSharedFolder(const std::filesystem::path& name, const struct stat& status);
// Why such a file is refused, for a message.
inline constexpr const char* kOthersFileInSharedFolder =
    "another user's file in a folder that others may write to";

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
