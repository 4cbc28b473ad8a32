#include "platform/AppendingFileWriter.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/RegularFile.h"

namespace plat {

CAppendingFileWriter::~CAppendingFileWriter() {
    Abort();
}

bool CAppendingFileWriter::Open(const std::filesystem::path& target, std::string* error) {
    Abort();
    Restart(target);
    m_created = false;
    NoteEarlierFile(target);
    RegularFile file = OpenRegularFile(target, FileOpenMode::Append);
    if (!file) return FailWith(error, "cannot open " + target.string() + ": " + file.Failure());
    m_created = file.created;
    if (const auto identity = IdOfOpen(file.fd.Get())) m_identity = *identity;
    Adopt(file.fd.Release(), static_cast<std::size_t>(file.size));
    return true;
}

bool CAppendingFileWriter::Commit(std::string* error) {
    if (!Sync(error)) {
        Abort();
        return false;
    }
    if (!StillNamed()) {
        // Its name went while it was written: the file was moved away or renamed (or its folder
        // was), and the bytes are in it under its new name; or it was deleted, and they are in no
        // file at all. Nothing is cut back or removed at the name, which is no longer this file.
        struct stat open {};
        const bool moved = ::fstat(Descriptor(), &open) == 0 && open.st_nlink > 0;
        SetLost(moved ? LostName::Moved : LostName::Removed);
        Drop();
        m_created = false;
        return FailWith(error, Target().string() + (moved ? " was moved or renamed while it was being written"
                                                          : " was removed while it was being written"));
    }
    if (!Close(error)) {
        Abort();
        return false;
    }
    if (m_created) SyncFolderOf(Target());
    m_created = false;
    return true;
}

bool CAppendingFileWriter::StillNamed() const {
    if (IdAtName(Target()) != m_identity) return false;
    struct stat open {};
    return Descriptor() < 0 || ::fstat(Descriptor(), &open) != 0 || open.st_nlink > 0;
}

void CAppendingFileWriter::Abort() {
    // The descriptor stays until a step apart is through with it.
    Wait();
    // The file goes back to what it was: gone when it was made here, else its old length.
    if (Descriptor() >= 0 && !m_created) ::ftruncate(Descriptor(), static_cast<off_t>(Start()));
    if (m_created) RemoveIfStill(Target(), m_identity);
    m_created = false;
    Drop();
}

}  // namespace plat
