#include "platform/UserFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <functional>
#include <limits>
#include <thread>

#include "platform/FileNames.h"
#include "platform/Folders.h"
#include "platform/UniqueFd.h"
#include "platform/WholeFileWriter.h"

namespace fs = std::filesystem;

namespace plat {

namespace {

// Names tried for the copies of one second before giving up.
constexpr int kNamesPerSecond = 1000;

std::string Stamp() {
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    return stamp;
}

fs::path FolderOf(const fs::path& file) {
    return file.parent_path().empty() ? fs::path(".") : file.parent_path();
}

std::string CopyPrefix(const fs::path& file) {
    return file.filename().string() + ".damaged-";
}

// The file's name followed by ".damaged-", the date and time, and from the second one in a second
// on, a number.
fs::path CopyName(const fs::path& file, const std::string& stamp, int number) {
    fs::path name = file.parent_path() / (CopyPrefix(file) + stamp);
    if (number > 1) name += "-" + std::to_string(number);
    return name;
}

CUserFile::Kept Failed(int err) {
    return {{}, std::strerror(err)};
}

// A copy with exactly these bytes at the name: a regular file there, not a link.
bool IsSameCopy(const fs::path& name, std::string_view bytes) {
    struct stat status {};
    if (::lstat(name.c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
        static_cast<std::size_t>(status.st_size) != bytes.size())
        return false;
    std::string kept;
    return ReadRegularFile(name, kept) == FileRead::Read && kept == bytes;
}

// A copy with exactly these bytes beside the file already, kept at an earlier start or earlier in
// this one.
std::optional<fs::path> SameCopy(const fs::path& file, std::string_view bytes) {
    const std::string prefix = CopyPrefix(file);
    std::error_code ec;
    for (fs::directory_iterator it(FolderOf(file), ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().filename().string().rfind(prefix, 0) != 0) continue;
        if (IsSameCopy(it->path(), bytes)) return it->path();
    }
    return std::nullopt;
}

// The keepers of copies in one folder take turns, in this program and in others: the look for a
// copy with the same bytes and the naming of a new one are one step, so that two starts at once
// keep one content once even where their copies' names would differ (a second passed between
// them). The turn is the folder's own lock (flock), so nothing is made for it. A folder that cannot
// be locked (a network file system may not lock folders), or whose lock is held longer than a
// keeper holds it, is kept in without a turn: a copy has its name only once it is whole there too,
// and one with the same bytes at the name is the copy.
class CFolderTurn {
public:
    explicit CFolderTurn(const fs::path& folder)
        : m_fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        const auto until = std::chrono::steady_clock::now() + kTurnWait;
        while (m_fd && ::flock(m_fd.Get(), LOCK_EX | LOCK_NB) != 0) {
            // Another keeper's turn lasts as long as it takes to write a copy: a wait at a start.
            if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() > until)
                m_fd.Reset();
            else
                std::this_thread::sleep_for(kTurnPoll);
        }
    }

private:
    static constexpr auto kTurnWait = std::chrono::seconds(5);
    static constexpr auto kTurnPoll = std::chrono::milliseconds(5);
    CUniqueFd m_fd;  // the turn ends with the descriptor
};

// The bytes in a hidden temporary beside `file`, made as the whole-file writer makes its own (so
// that one a crash left behind is cleaned up with theirs), synced; removed again unless it was given
// another name.
class CTemporaryCopy {
public:
    CTemporaryCopy(const fs::path& file, std::string_view bytes, mode_t mode) {
        // Locked while it is written: another program's clean-up of temporaries leaves it alone.
        std::string path;
        CUniqueFd fd(CWholeFileWriter::MakeTemporaryFile(file, mode, path));
        if (!fd) {
            m_error = errno;
            return;
        }
        m_path = path;
        m_made = IdOfOpen(fd.Get());
        if (!m_made || !WriteAll(fd, bytes) || ::fsync(fd.Get()) != 0 || !fd.Close())
            m_error = errno ? errno : EIO;
    }
    ~CTemporaryCopy() {
        if (m_made) RemoveIfStill(m_path, *m_made);
    }
    CTemporaryCopy(const CTemporaryCopy&) = delete;
    CTemporaryCopy& operator=(const CTemporaryCopy&) = delete;

    const fs::path& Path() const { return m_path; }
    // Why it could not be made whole; 0 when it is.
    int Error() const { return m_error; }

private:
    fs::path m_path;
    std::optional<FileId> m_made;
    int m_error = 0;
};

std::function<void(const fs::path&)>& BeforeCopyNamedHook() {
    static std::function<void(const fs::path&)> hook;
    return hook;
}

// A new file beside `file` with the bytes, with the rights of the file it keeps (settings may be
// private to their user). It is written whole under a temporary name first and then given its name,
// which never replaces another file: a name that another file holds is passed by, unless that file
// has these very bytes, since a copy at a name is always whole: another start's copy of the same
// content, made at the same time, is the copy.
CUserFile::Kept CopyBeside(const fs::path& file, std::string_view bytes) {
    const CFolderTurn turn(FolderOf(file));
    if (const auto same = SameCopy(file, bytes)) return {*same, {}};
    struct stat status {};
    const mode_t mode = ::stat(file.c_str(), &status) == 0 ? (status.st_mode & 0666) : 0600;
    const CTemporaryCopy temporary(file, bytes, mode);
    if (temporary.Error() != 0) return Failed(temporary.Error());
    const std::string stamp = Stamp();
    if (BeforeCopyNamedHook()) BeforeCopyNamedHook()(CopyName(file, stamp, 1));
    for (int number = 1; number <= kNamesPerSecond; ++number) {
        const fs::path copy = CopyName(file, stamp, number);
        if (RenameWithoutReplacing(temporary.Path(), copy)) {
            SyncFolderOf(copy);
            return {copy, {}};
        }
        if (errno != EEXIST) return Failed(errno);
        if (IsSameCopy(copy, bytes)) return {copy, {}};
    }
    return Failed(EEXIST);
}

// The file moved aside whole, never over another file.
CUserFile::Kept MoveAside(const fs::path& file) {
    const std::string stamp = Stamp();
    for (int number = 1; number <= kNamesPerSecond; ++number) {
        const fs::path aside = CopyName(file, stamp, number);
        if (RenameWithoutReplacing(file, aside)) return {aside, {}};
        if (errno != EEXIST) return Failed(errno);
    }
    return Failed(EEXIST);
}

}  // namespace

void SetBeforeCopyNamed(std::function<void(const fs::path& firstName)> hook) {
    BeforeCopyNamedHook() = std::move(hook);
}

std::string CUserFile::Kept::Refusal() const {
    return "it did not read whole and cannot be kept beside it (" + failure + ")";
}

CUserFile::CUserFile(fs::path name) : m_name(std::move(name)) {}

CUserFile::CUserFile(fs::path name, std::string text)
    : m_name(std::move(name)), m_read(FileRead::Read), m_text(std::move(text)) {}

FileRead CUserFile::Read(std::string* error) {
    m_leftOut = false;
    m_kept.reset();
    m_read = ReadRegularFile(m_name, m_text, std::numeric_limits<std::size_t>::max(), error);
    return m_read;
}

bool CUserFile::Whole() const {
    return (m_read == FileRead::Read || m_read == FileRead::Missing) && !m_leftOut;
}

CUserFile::Kept CUserFile::Keep() {
    if (Whole() || m_read == FileRead::NotRegular) return {};
    if (!m_kept) m_kept = KeepNow();
    return *m_kept;
}

CUserFile::Kept CUserFile::KeepNow() const {
    // Beside the file where it is: a link is never what is kept.
    const LinkEnd end = FollowLinks(m_name);
    if (!end.failure.empty()) return {{}, end.failure};
    if (m_read == FileRead::Read) return CopyBeside(end.name, m_text);
    // What could not be read and is gone by now needs no keeping.
    return end.exists ? MoveAside(end.name) : Kept{};
}

bool CUserFile::Write(std::string_view text, std::string* error) {
    const Kept kept = Keep();
    if (!kept.failure.empty()) {
        if (error) *error = kept.Refusal();
        return false;
    }
    return WriteFileAtomic(m_name, text, error, LinkAtName::Follow);
}

}  // namespace plat
