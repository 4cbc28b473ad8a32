// Runs added at the end of a file of many runs, whole or not at all: a failure or an Abort() cuts the
// file back to its old length, so the file is never copied to add one run. Only a regular file,
// reached by its own name, takes them: a symbolic link, a folder, a FIFO, a socket or a device at
// the name is refused at once, and so is another user's file in a folder that everyone may write to
// and that keeps each one's files their own (a sticky folder, such as /tmp), as the system refuses
// to open it there. A missing file is made; a file this writer made goes again on an Abort(), unless
// its name leads elsewhere by then.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "platform/FileWriter.h"

namespace plat {

class CAppendingFileWriter final : public CFileWriter {
public:
    CAppendingFileWriter() = default;
    ~CAppendingFileWriter() override;  // an uncommitted append is undone

    // Starts adding to the end of `target` (made when missing; its folder is not). False with
    // *error when it is refused or cannot be opened.
    bool Open(const std::filesystem::path& target, std::string* error = nullptr);
    // Syncs and closes. A file that lost its name meanwhile fails, and Lost() tells where its bytes
    // went.
    bool Commit(std::string* error = nullptr) override;
    void Abort() override;

private:
    // The name still leads to the file this writer appends to, which is still named somewhere.
    bool StillNamed() const;

    FileId m_identity;       // of the file appended to
    bool m_created = false;  // the file did not exist before Open() and is this writer's own
};

}  // namespace plat
