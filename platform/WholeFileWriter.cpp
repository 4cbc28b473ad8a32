#include "platform/WholeFileWriter.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string_view>

namespace plat {

namespace {

constexpr std::string_view kTempMarker = ".trqk-";
constexpr std::size_t kTempRandomChars = 6;
constexpr auto kStaleAge = std::chrono::minutes(1);

bool IsTemporaryName(std::string_view name) {
    if (name.size() < 1 + kTempMarker.size() + kTempRandomChars || name.front() != '.') return false;
    const std::size_t marker = name.size() - kTempRandomChars - kTempMarker.size();
    return name.substr(marker, kTempMarker.size()) == kTempMarker;
}

// A temporary that no writer holds (its lock is free) and that was not just made.
bool IsStale(const std::filesystem::path& path) {
    std::error_code ec;
    const auto written = std::filesystem::last_write_time(path, ec);
    if (ec || std::filesystem::file_time_type::clock::now() - written < kStaleAge) return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

}  // namespace

CWholeFileWriter::~CWholeFileWriter() {
    Abort();
}

std::string CWholeFileWriter::TemporaryTemplate(const std::filesystem::path& target) {
    const std::filesystem::path name = "." + target.filename().string() + std::string(kTempMarker) + "XXXXXX";
    return (target.parent_path() / name).string();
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
         it.increment(ec)) {
        std::error_code typeError;
        if (!IsTemporaryName(it->path().filename().string()) || !it->is_regular_file(typeError)) continue;
        if (IsStale(it->path())) std::filesystem::remove(it->path(), typeError);
    }
}

bool CWholeFileWriter::Open(const std::filesystem::path& target, std::string* error, LinkAtName links) {
    Abort();
    Restart(target);
    m_links = links;
    m_onlyIfFree = false;
    m_earlier.reset();
    if (!ChooseReplaced(target, error)) return false;
    if (!m_onlyIfFree) m_earlier = IdAtName(Target());
    RemoveStaleTemporaries(Target().parent_path());
    m_tempPath = TemporaryTemplate(Target());
    const int fd = ::mkostemp(m_tempPath.data(), O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        m_tempPath.clear();
        return Fail(error, "cannot create a file in " + Target().parent_path().string(), err);
    }
    Adopt(fd, 0);
    if (const auto temp = IdOfOpen(fd)) m_temp = *temp;
    // Held until the temporary is renamed or removed: another program's clean-up leaves it alone.
    ::flock(fd, LOCK_EX | LOCK_NB);
    ::fchmod(fd, 0644);
    return true;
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

bool CWholeFileWriter::Replaceable(std::string* error) {
    struct stat status {};
    if (::lstat(Target().c_str(), &status) != 0) return true;
    if (S_ISREG(status.st_mode) || (S_ISLNK(status.st_mode) && m_links == LinkAtName::Replace)) return true;
    return FailWith(error, "cannot write " + Target().string() + ": not a regular file");
}

bool CWholeFileWriter::Commit(std::string* error) {
    // Whatever has come to stand at the name meanwhile is looked at again.
    if (!Sync(error) || !Replaceable(error) || !Close(error)) {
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

bool CWholeFileWriter::EarlierFileKept() const {
    return m_earlier && IdAtName(Target()) == *m_earlier;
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
