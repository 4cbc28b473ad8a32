// A file written whole, in several steps, that is either the new file or the old one: the bytes go to
// a hidden temporary in the target's folder, and Commit() syncs it and renames it over the target;
// until then, and after any failure, the file at the name stays as it was.
//
// Only a regular file or a free name is ever written: a folder, a FIFO, a socket or a device at the
// target (or at the end of the links it follows) is refused with "not a regular file", and stays
// as it was; so is one that comes to stand there while the file is written. A symbolic link at the
// name is replaced itself, unless the caller asks for it to be followed (LinkAtName::Follow).
//
// A temporary is locked while it is written; temporaries that a crashed program left behind are
// removed when a file is next written in their folder.
#pragma once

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
    // Syncs the temporary and renames it over the target (its folder synced too).
    bool Commit(std::string* error = nullptr) override;
    void Abort() override;
    bool EarlierFileKept() const override;

    // The name of the temporary for a target, "." + its name + ".trqk-XXXXXX" beside it.
    static std::string TemporaryTemplate(const std::filesystem::path& target);
    // Removes the temporaries in `folder` that no writer holds and that are older than a minute;
    // each folder is looked at once per program run.
    static void RemoveStaleTemporaries(const std::filesystem::path& folder);

private:
    // Sets the target to the file that is replaced (the end of the links when they are followed),
    // or refuses it.
    bool ChooseReplaced(const std::filesystem::path& target, std::string* error);
    // What stands at the target now may be replaced: a regular file, a link when links are
    // replaced, or nothing.
    bool Replaceable(std::string* error);

    LinkAtName m_links = LinkAtName::Replace;
    bool m_onlyIfFree = false;  // the followed name was free: it is taken only while it is
    std::string m_tempPath;
    FileId m_temp;                    // the temporary, removed only while its name leads to it
    std::optional<FileId> m_earlier;  // what stood at the target's name when it was opened
};

}  // namespace plat
