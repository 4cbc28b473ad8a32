#include "platform/WholeFileWriter.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <mutex>
#include <random>
#include <set>
#include <string_view>

#include "platform/UniqueFd.h"

namespace plat {

namespace {

constexpr std::string_view kTempMarker = ".trqk-";
constexpr std::size_t kTempRandomChars = 6;
constexpr std::time_t kStaleSeconds = 60;
// Names tried for a temporary before giving up: each is free but for a one in a billion chance.
constexpr int kTemporaryNamesTried = 100;

bool IsTemporaryName(std::string_view name) {
    if (name.size() < 1 + kTempMarker.size() + kTempRandomChars || name.front() != '.') return false;
    const std::size_t marker = name.size() - kTempRandomChars - kTempMarker.size();
    return name.substr(marker, kTempMarker.size()) == kTempMarker;
}

// The last characters of a temporary's name, drawn anew for each one.
void DrawRandomChars(std::string& name) {
    static constexpr std::string_view kChars =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 engine{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, kChars.size() - 1);
    for (std::size_t i = name.size() - kTempRandomChars; i < name.size(); ++i) name[i] = kChars[pick(engine)];
}

// A temporary that a crashed program of this user left: the user's own regular file, not just made,
// that no writer holds (its lock is free). It goes while its name still leads to it; anything else
// (another user's, a link, a file being written) stays as it is.
void RemoveIfLeftBehind(const std::filesystem::path& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid() ||
        std::time(nullptr) - status.st_mtime < kStaleSeconds)
        return;
    const CUniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    const std::optional<FileId> id = fd ? IdOfOpen(fd.Get()) : std::nullopt;
    if (!id || *id != FileId{status.st_dev, status.st_ino} || ::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0)
        return;
    RemoveIfStill(path, *id);
}

}  // namespace

CWholeFileWriter::~CWholeFileWriter() {
    Abort();
}

int CWholeFileWriter::MakeTemporaryFile(const std::filesystem::path& target, mode_t rights, std::string& path) {
    const std::filesystem::path name = "." + target.filename().string() + std::string(kTempMarker) + "XXXXXX";
    for (int tries = 0; tries < kTemporaryNamesTried; ++tries) {
        path = (target.parent_path() / name).string();
        DrawRandomChars(path);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, rights);
        if (fd >= 0) {
            ::flock(fd, LOCK_EX | LOCK_NB);
            return fd;
        }
        if (errno != EEXIST) break;
    }
    path.clear();
    return -1;
}

void CWholeFileWriter::RemoveStaleTemporaries(const std::filesystem::path& folder) {
    static std::mutex mutex;
    static std::set<std::string> seen;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (!seen.insert(folder.lexically_normal().string()).second) return;
    }
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end;
         it.increment(ec))
        if (IsTemporaryName(it->path().filename().string())) RemoveIfLeftBehind(it->path());
}

bool CWholeFileWriter::Open(const std::filesystem::path& target, std::string* error, LinkAtName links) {
    Abort();
    Restart(target);
    m_links = links;
    m_onlyIfFree = false;
    m_replaced.reset();
    std::optional<struct stat> earlier;
    if (!ChooseReplaced(target, error) || !Replaceable(error, &earlier)) return false;
    if (!m_onlyIfFree) NoteEarlierFile(Target());
    RemoveStaleTemporaries(Target().parent_path());
    return MakeTemporary(earlier, error);
}

bool CWholeFileWriter::MakeTemporary(const std::optional<struct stat>& earlier, std::string* error) {
    // Never readable by more than the file it becomes, while it is written too: the umask applies,
    // as to any new file.
    const mode_t rights = earlier ? earlier->st_mode & 0777 : kNewFileMode;
    // Locked until it is renamed or removed.
    const int fd = MakeTemporaryFile(Target(), rights, m_tempPath);
    if (fd < 0) return Fail(error, "cannot create a file in " + Target().parent_path().string(), errno);
    Adopt(fd, 0);
    if (const auto temp = IdOfOpen(fd)) m_temp = *temp;
    m_replaced = earlier;
    return true;
}

void CWholeFileWriter::KeepOwnerAndRights() {
    if (!m_replaced) return;
    // The replaced file's owner and group, where the system lets this user give them (root; a
    // group of the user's own), then its rights exactly, which the umask may have narrowed.
    const bool ownersKept = (m_replaced->st_uid == ::geteuid() && m_replaced->st_gid == ::getegid()) ||
                            ::fchown(Descriptor(), m_replaced->st_uid, m_replaced->st_gid) == 0 ||
                            ::fchown(Descriptor(), static_cast<uid_t>(-1), m_replaced->st_gid) == 0;
    static_cast<void>(ownersKept);  // else the file is the user's, in the user's group
    ::fchmod(Descriptor(), m_replaced->st_mode & 0777);
}

bool CWholeFileWriter::ChooseReplaced(const std::filesystem::path& target, std::string* error) {
    struct stat status {};
    if (::lstat(target.c_str(), &status) != 0) {
        if (errno != ENOENT) return Fail(error, "cannot write " + target.string(), errno);
        m_onlyIfFree = m_links == LinkAtName::Follow;
        return true;
    }
    if (S_ISREG(status.st_mode) || (S_ISLNK(status.st_mode) && m_links == LinkAtName::Replace)) return true;
    if (S_ISDIR(status.st_mode)) return Fail(error, "cannot write " + target.string(), EISDIR);
    if (!S_ISLNK(status.st_mode))
        return FailWith(error, "cannot write " + target.string() + ": not a regular file");
    const LinkEnd end = FollowLinks(target);
    if (!end.failure.empty()) return FailWith(error, "cannot write " + target.string() + ": " + end.failure);
    SetTarget(end.name);
    m_onlyIfFree = !end.exists;
    return true;
}

bool CWholeFileWriter::Replaceable(std::string* error, std::optional<struct stat>* earlier) {
    struct stat status {};
    if (::lstat(Target().c_str(), &status) != 0) return true;
    if (!S_ISREG(status.st_mode) && !(S_ISLNK(status.st_mode) && m_links == LinkAtName::Replace))
        return FailWith(error, "cannot write " + Target().string() + ": not a regular file");
    if (OthersFileInSharedFolder(Target(), status))
        return FailWith(error, "cannot write " + Target().string() + ": " + kOthersFileInSharedFolder);
    if (earlier && S_ISREG(status.st_mode)) *earlier = status;
    return true;
}

bool CWholeFileWriter::Commit(std::string* error) {
    if (!Sync(error)) {
        Abort();
        return false;
    }
    // A temporary that has lost its name (removed, or its folder was) holds bytes that reach no file.
    struct stat open {};
    if (::fstat(Descriptor(), &open) == 0 && open.st_nlink == 0) {
        SetLost(LostName::Removed);
        Abort();
        return FailWith(error, "cannot write " + Target().string() +
                                   ": the file being written was removed (or its folder was)");
    }
    // Whatever has come to stand at the name meanwhile is looked at again.
    if (!Replaceable(error)) {
        Abort();
        return false;
    }
    KeepOwnerAndRights();
    if (!Close(error)) {
        Abort();
        return false;
    }
    const bool placed = m_onlyIfFree ? RenameWithoutReplacing(m_tempPath, Target())
                                     : ::rename(m_tempPath.c_str(), Target().c_str()) == 0;
    if (!placed) {
        const int err = errno;
        Abort();
        return Fail(error, (m_onlyIfFree ? "cannot write " : "cannot replace ") + Target().string(), err);
    }
    m_tempPath.clear();
    // The new name itself is made durable.
    SyncFolderOf(Target());
    return true;
}

void CWholeFileWriter::Abort() {
    // The descriptor stays until a step apart is through with it.
    Wait();
    Drop();
    if (m_tempPath.empty()) return;
    RemoveIfStill(m_tempPath, m_temp);
    m_tempPath.clear();
}

}  // namespace plat
