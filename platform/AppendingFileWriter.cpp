#include "platform/AppendingFileWriter.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/RegularFile.h"
#include "platform/WholeFileWriter.h"

namespace plat {

CAppendingFileWriter::~CAppendingFileWriter() {
    Abort();
}

bool CAppendingFileWriter::Open(const std::filesystem::path& target, std::string* error) {
    Abort();
    Restart(target);
    m_created = false;
    m_lost = LostName::No;
    m_earlier = IdAtName(target);
    // The temporaries of whole-file writes that a crashed program left in the same folder.
    CWholeFileWriter::RemoveStaleTemporaries(target.parent_path());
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
        m_lost = ::fstat(Descriptor(), &open) == 0 && open.st_nlink > 0 ? LostName::Moved : LostName::Removed;
        Drop();
        m_created = false;
        return FailWith(error, Target().string() + (m_lost == LostName::Moved
                                                        ? " was moved or renamed while it was being written"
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

bool CAppendingFileWriter::EarlierFileKept() const {
    return m_earlier && IdAtName(Target()) == *m_earlier;
}

void CAppendingFileWriter::RemoveMade() {
    if (m_created && StillNamed()) ::unlink(Target().c_str());
    m_created = false;
}

void CAppendingFileWriter::Abort() {
    // The descriptor stays until a step apart is through with it.
    Wait();
    // The file goes back to what it was: gone when it was made here, else its old length.
    if (Descriptor() >= 0 && !m_created) ::ftruncate(Descriptor(), static_cast<off_t>(Start()));
    RemoveMade();
    Drop();
}

}  // namespace plat
