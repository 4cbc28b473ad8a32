// One of the user's own files: the settings, the port names, the device map. Each may be a symbolic
// link (dotfile managers keep them so), which is read and written through, to a regular file only;
// no link is ever renamed, replaced or removed.
//
// Such a file is written only after it was read whole. One that was not (a line that did not read,
// or the file could not be read at all) is kept first beside the file it is, where the links end:
// a copy of the file as it was read, or, when it could not be read, the file itself moved aside
// under the new name (which needs no right to read it), never over another file. One content is kept
// once, across starts too, and by starts at the same moment: a copy with the same bytes beside it
// already is the copy. A file that can be neither read whole nor kept is not written.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/RegularFile.h"

namespace plat {

class CUserFile {
public:
    explicit CUserFile(std::filesystem::path name);
    // A text for the file that came from elsewhere: it counts as read whole.
    CUserFile(std::filesystem::path name, std::string text);

    const std::filesystem::path& Name() const { return m_name; }

    // Reads the file, through its links when it is a regular file (a FIFO is not waited for); how
    // it went, *error why it could not be read.
    FileRead Read(std::string* error = nullptr);
    FileRead HowRead() const { return m_read; }
    // The file as it was read.
    const std::string& Text() const { return m_text; }
    // Something of what was read did not read (a line, a value of another type).
    void LeftOut() { m_leftOut = true; }
    // Everything in it was read, or there was nothing: a new file may take its place without loss.
    bool Whole() const;

    // Where the file as it was went, or why it could not be kept; both empty when nothing needed
    // keeping.
    struct Kept {
        std::filesystem::path copy;
        std::string failure;
        // Why the file is then not written.
        std::string Refusal() const;
    };
    // Keeps the file beside it when it was not read whole (something other than a regular file is
    // not kept: it is never written either). Tried once: the same is given again.
    Kept Keep();
    // Writes `text` in the file's place, once what was not read whole is kept; false with *error
    // when it cannot be kept, or written.
    bool Write(std::string_view text, std::string* error = nullptr);

private:
    Kept KeepNow() const;

    std::filesystem::path m_name;
    FileRead m_read = FileRead::Missing;
    std::string m_text;
    bool m_leftOut = false;
    std::optional<Kept> m_kept;
};

// For tests: called as a new copy is about to be given its first name, with that name, once the
// look for a copy with the same bytes found none (another start's copy may come to stand there).
void SetBeforeCopyNamed(std::function<void(const std::filesystem::path& firstName)> hook);

}  // namespace plat
