// A file written whole, in several steps, that is either the new file or the old one: the bytes go to
// a hidden temporary in the target's folder, and Commit() syncs it and renames it over the target;
// until then, and after any failure, the file at the name stays as it was.
//
// Only a regular file or a free name is ever written: a folder, a FIFO, a socket or a device at the
// target (or at the end of the links it follows) is refused with "not a regular file", and stays
// as it was; so is one that comes to stand there while the file is written. A symbolic link at the
// name is replaced itself, unless the caller asks for it to be followed (LinkAtName::Follow). Nor is
// another user's file (or link) in a shared folder ever replaced (OthersFileInSharedFolder).
//
// A file that is replaced keeps its rights, and its owner and group where the system lets the user
// give them; a new one gets kNewFileMode less the umask. The temporary is never readable by more than
// that from the start, so a private file's new text is not readable by others on its way.
//
// A temporary is locked while it is written; temporaries of the user's own that a crashed program
// left behind are removed when a file is next written in their folder.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/FileNames.h"
#include "platform/FileWriter.h"

namespace plat {

// What a whole-file write does with a symbolic link at its target's name.
enum class LinkAtName {
    // The new file takes the link's place, and whatever it led to is not touched: a run's outputs,
    // whose folder may be shared with other users, never go where a link planted there leads.
    Replace,
    // The links are followed (FollowLinks) and the regular file at their end is replaced, or a file
    // is made at the free name they lead to, in a folder that is there: the user's own settings,
    // which a dotfile manager may keep elsewhere. No link is ever replaced, and a name that was free
    // is taken only while it still is: a file another program puts there meanwhile stays.
    Follow,
};

class CWholeFileWriter final : public CFileWriter {
public:
    CWholeFileWriter() = default;
    ~CWholeFileWriter() override;  // an uncommitted temporary is removed

    // Starts the file that replaces `target`, a link at its name as `links` says. The folder is not
    // created. False with *error when it is refused or the temporary cannot be made.
    bool Open(const std::filesystem::path& target, std::string* error = nullptr,
              LinkAtName links = LinkAtName::Replace);
    // Syncs the temporary and renames it over the target (its folder synced too). A temporary
    // removed meanwhile (or its folder) fails with Lost() Removed.
    bool Commit(std::string* error = nullptr) override;
    void Abort() override;

    // Makes a new temporary for a target, "." + its name + ".trqk-" and six random characters beside
    // it, with the rights given (less the umask), and locks it for as long as its descriptor is open,
    // so that the clean-up of temporaries leaves it alone. Its descriptor, with its name in `path`; -1
    // with errno when none can be made.
    static int MakeTemporaryFile(const std::filesystem::path& target, mode_t rights, std::string& path);
    // Removes the temporaries in `folder` that are the user's own regular files, that no writer
    // holds and that are older than a minute; each folder is looked at once per program run.
    static void RemoveStaleTemporaries(const std::filesystem::path& folder);

private:
    // Sets the target to the file that is replaced (the end of the links when they are followed),
    // or refuses it.
    bool ChooseReplaced(const std::filesystem::path& target, std::string* error);
    // What stands at the target now may be replaced: a regular file, a link when links are
    // replaced, or nothing; not another user's in a shared folder. With `earlier`, the regular
    // file that stands there.
    bool Replaceable(std::string* error, std::optional<struct stat>* earlier = nullptr);
    // Makes the temporary beside the target, with the rights of the file it replaces.
    bool MakeTemporary(const std::optional<struct stat>& earlier, std::string* error);
    // Gives the temporary the owner, group and rights of the file it replaces.
    void KeepOwnerAndRights();

    LinkAtName m_links = LinkAtName::Replace;
    bool m_onlyIfFree = false;  // the followed name was free: it is taken only while it is
    std::string m_tempPath;
    FileId m_temp;                          // the temporary, removed only while its name leads to it
    std::optional<struct stat> m_replaced;  // the regular file at the target when it was opened
};

}  // namespace plat
