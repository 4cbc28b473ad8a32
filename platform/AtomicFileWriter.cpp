#include "platform/AtomicFileWriter.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

#include "platform/RegularFile.h"
#include "platform/UniqueFd.h"

namespace plat {

namespace {

constexpr std::size_t kWritebackBytes = 1 << 20;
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

CAtomicFileWriter::~CAtomicFileWriter() {
    Abort();
    if (!m_worker.joinable()) return;
    {
        const std::lock_guard lock(m_stepMutex);
        m_stopWorker = true;
    }
    m_stepChanged.notify_all();
    m_worker.join();
}

std::string CAtomicFileWriter::TemporaryTemplate(const std::filesystem::path& target) {
    const std::filesystem::path name = "." + target.filename().string() + std::string(kTempMarker) + "XXXXXX";
    return (target.parent_path() / name).string();
}

void CAtomicFileWriter::RemoveStaleTemporaries(const std::filesystem::path& folder) {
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

bool CAtomicFileWriter::Fail(std::string* error, const std::string& what, int err) {
    if (error) *error = what + ": " + std::strerror(err);
    m_failed = true;
    return false;
}

bool CAtomicFileWriter::Open(const std::filesystem::path& target, bool append, std::string* error,
                             LinkAtName links) {
    Abort();
    m_failed = false;
    m_apartFailure.clear();
    {
        const std::lock_guard lock(m_stepMutex);
        m_stepFailure.clear();
    }
    m_syncedBytes = static_cast<std::size_t>(-1);
    m_written = 0;
    m_writebackStart = 0;
    m_appendStart = 0;
    m_created = false;
    m_lost = LostName::No;
    m_append = append;
    m_target = target;
    m_earlier.reset();
    struct stat earlier {};
    if (append) {
        if (::lstat(target.c_str(), &earlier) == 0) m_earlier = Identity{earlier.st_dev, earlier.st_ino};
        RemoveStaleTemporaries(target.parent_path());
        return OpenForAppend(target, error);
    }
    if (!ChooseReplaced(target, links, error)) return false;
    if (!m_created && ::lstat(m_target.c_str(), &earlier) == 0)
        m_earlier = Identity{earlier.st_dev, earlier.st_ino};
    RemoveStaleTemporaries(m_target.parent_path());
    m_tempPath = TemporaryTemplate(m_target);
    m_fd = ::mkostemp(m_tempPath.data(), O_CLOEXEC);
    if (m_fd < 0) {
        const int err = errno;
        m_tempPath.clear();
        RemoveMade();
        return Fail(error, "cannot create a file in " + m_target.parent_path().string(), err);
    }
    // Held until the temporary is renamed or removed: another program's clean-up leaves it alone.
    ::flock(m_fd, LOCK_EX | LOCK_NB);
    ::fchmod(m_fd, 0644);
    return true;
}

bool CAtomicFileWriter::ChooseReplaced(const std::filesystem::path& target, LinkAtName links,
                                       std::string* error) {
    struct stat status {};
    if (::lstat(target.c_str(), &status) != 0) {
        if (errno == ENOENT) return true;
        return Fail(error, "cannot write " + target.string(), errno);
    }
    if (S_ISREG(status.st_mode) || (S_ISLNK(status.st_mode) && links == LinkAtName::Replace)) return true;
    if (S_ISLNK(status.st_mode)) return FollowLinks(target, error);
    if (S_ISDIR(status.st_mode)) return Fail(error, "cannot write " + target.string(), EISDIR);
    if (error) *error = "cannot write " + target.string() + ": not a regular file";
    m_failed = true;
    return false;
}

bool CAtomicFileWriter::FollowLinks(const std::filesystem::path& link, std::string* error) {
    // The system follows the links, with its own checks: a loop fails, and so does a link in a
    // shared folder that another user put there. A path only: a FIFO or a device is not opened.
    CUniqueFd end(::open(link.c_str(), O_PATH | O_CLOEXEC));
    if (!end && errno == ENOENT) {
        // A link to a name not taken yet: the file is made there, in a folder that must be there,
        // and replaced whole like any other.
        end.Reset(::open(link.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644));
        m_created = end.IsValid();
    }
    if (!end) return Fail(error, "cannot write " + link.string(), errno);
    struct stat status {};
    if (::fstat(end.Get(), &status) != 0) return Fail(error, "cannot write " + link.string(), errno);
    if (!S_ISREG(status.st_mode)) {
        if (error)
            *error = "cannot write " + link.string() + ": it leads to something that is not a regular file";
        m_failed = true;
        return false;
    }
    m_identity = {status.st_dev, status.st_ino};
    // The name of the file the links lead to: the same file, looked at again by that name.
    char* resolved = ::realpath(link.c_str(), nullptr);
    const int err = resolved ? EAGAIN : errno;
    struct stat named {};
    const bool same =
        resolved && ::stat(resolved, &named) == 0 && Identity{named.st_dev, named.st_ino} == m_identity;
    if (resolved) m_target = resolved;
    std::free(resolved);
    if (!same) {
        RemoveMade();
        return Fail(error, "cannot write " + link.string(), err);
    }
    return true;
}

bool CAtomicFileWriter::OpenForAppend(const std::filesystem::path& target, std::string* error) {
    // Only a regular file takes appended runs, reached through no symbolic link.
    RegularFile file = OpenRegularFile(target, FileOpenMode::Append);
    if (!file) {
        if (error) *error = "cannot open " + target.string() + ": " + file.Failure();
        m_failed = true;
        return false;
    }
    m_created = file.created;
    m_appendStart = m_writebackStart = static_cast<std::size_t>(file.size);
    struct stat status {};
    if (::fstat(file.fd.Get(), &status) == 0) m_identity = {status.st_dev, status.st_ino};
    m_fd = file.fd.Release();
    return true;
}

bool CAtomicFileWriter::Write(std::string_view bytes, std::string* error) {
    return Settle(error) && WriteNow(bytes, error);
}

bool CAtomicFileWriter::WriteNow(std::string_view bytes, std::string* error) {
    if (m_fd < 0 || m_failed) return Fail(error, "cannot write " + m_target.string(), EBADF);
    std::size_t done = 0;
    while (done < bytes.size()) {
        std::size_t chunk = bytes.size() - done;
        if (m_written >= m_failAfter) return Fail(error, "cannot write " + m_target.string(), m_failErrno);
        if (m_failAfter != static_cast<std::size_t>(-1)) chunk = std::min(chunk, m_failAfter - m_written);
        const ssize_t n = ::write(m_fd, bytes.data() + done, chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return Fail(error, "cannot write " + m_target.string(), n < 0 ? errno : ENOSPC);
        done += static_cast<std::size_t>(n);
        m_written += static_cast<std::size_t>(n);
    }
    // Starts the writeback of what has gathered without waiting for it.
    const std::size_t end = m_appendStart + m_written;
    if (end - m_writebackStart >= kWritebackBytes) {
        ::sync_file_range(m_fd, static_cast<off64_t>(m_writebackStart),
                          static_cast<off64_t>(end - m_writebackStart), SYNC_FILE_RANGE_WRITE);
        m_writebackStart = end;
    }
    return true;
}

bool CAtomicFileWriter::WriteApart(std::string& bytes, std::string* error) {
    if (!Settle(error)) return false;
    if (m_fd < 0 || m_failed) return Fail(error, "cannot write " + m_target.string(), EBADF);
    m_apartBytes.swap(bytes);
    bytes.clear();
    // Until it is through, only Busy() and Wait() look at this writer.
    RunApart([this] {
        std::string failure;
        WriteNow(m_apartBytes, &failure);
        return failure;
    });
    return true;
}

void CAtomicFileWriter::SyncApart() {
    if (!Settle(nullptr) || m_fd < 0) return;
    m_syncedBytes = m_written;
    RunApart([fd = m_fd, target = m_target.string()] {
        return ::fsync(fd) == 0 ? std::string() : "cannot write " + target + ": " + std::strerror(errno);
    });
}

void CAtomicFileWriter::RunApart(std::function<std::string()> step) {
    if (!m_worker.joinable()) m_worker = std::thread([this] { StepsApart(); });
    {
        const std::lock_guard lock(m_stepMutex);
        m_step = std::move(step);
    }
    m_stepChanged.notify_all();
}

void CAtomicFileWriter::StepsApart() {
    std::unique_lock lock(m_stepMutex);
    for (;;) {
        m_stepChanged.wait(lock, [this] { return m_step || m_stopWorker; });
        if (!m_step) return;
        const std::function<std::string()> step = std::move(m_step);
        m_step = nullptr;
        m_stepRunning = true;
        lock.unlock();
        std::string failure = step();
        lock.lock();
        m_stepFailure = std::move(failure);
        m_stepRunning = false;
        m_stepChanged.notify_all();
    }
}

bool CAtomicFileWriter::Busy() const {
    const std::lock_guard lock(m_stepMutex);
    return m_step || m_stepRunning;
}

void CAtomicFileWriter::Wait() {
    std::unique_lock lock(m_stepMutex);
    m_stepChanged.wait(lock, [this] { return !m_step && !m_stepRunning; });
}

bool CAtomicFileWriter::Settle(std::string* error) {
    Wait();
    {
        const std::lock_guard lock(m_stepMutex);
        if (!m_stepFailure.empty() && m_apartFailure.empty()) m_apartFailure = m_stepFailure;
        m_stepFailure.clear();
    }
    if (m_apartFailure.empty()) return true;
    m_failed = true;
    if (error) *error = m_apartFailure;
    return false;
}

bool CAtomicFileWriter::Commit(std::string* error) {
    if (!Settle(error)) {
        Abort();
        return false;
    }
    // A sync apart counts when nothing was written after it started.
    const bool inSync = m_syncedBytes == m_written;
    if (m_fd < 0 || m_failed) {
        Abort();
        return Fail(error, "cannot write " + m_target.string(), EBADF);
    }
    if (!inSync && ::fsync(m_fd) != 0) {
        const int err = errno;
        Abort();
        return Fail(error, "cannot write " + m_target.string(), err);
    }
    if (m_append && !StillNamed()) {
        // Its name went while it was written: the file was moved away or renamed (or its folder
        // was), and the bytes are in it under its new name; or it was deleted, and they are in no
        // file at all. Nothing is cut back or removed at the name, which is no longer this file.
        struct stat open {};
        m_lost = ::fstat(m_fd, &open) == 0 && open.st_nlink > 0 ? LostName::Moved : LostName::Removed;
        ::close(m_fd);
        m_fd = -1;
        m_created = false;
        if (error)
            *error = m_target.string() + (m_lost == LostName::Moved
                                              ? " was moved or renamed while it was being written"
                                              : " was removed while it was being written");
        m_failed = true;
        return false;
    }
    if (!m_append) {
        // Whatever has come to stand at the name meanwhile: only a file, a link or nothing is
        // replaced.
        struct stat status {};
        if (::lstat(m_target.c_str(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode)) {
            Abort();
            if (error) *error = "cannot write " + m_target.string() + ": not a regular file";
            m_failed = true;
            return false;
        }
    }
    if (::close(m_fd) != 0) {
        const int err = errno;
        m_fd = -1;
        Abort();
        return Fail(error, "cannot write " + m_target.string(), err);
    }
    m_fd = -1;
    if (m_append && !m_created) return true;
    if (!m_append && ::rename(m_tempPath.c_str(), m_target.c_str()) != 0) {
        const int err = errno;
        Abort();
        return Fail(error, "cannot replace " + m_target.string(), err);
    }
    m_tempPath.clear();
    m_created = false;
    // The new name itself is made durable.
    const std::string folder = m_target.parent_path().empty() ? "." : m_target.parent_path().string();
    if (const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

bool CAtomicFileWriter::StillNamed() const {
    struct stat named {};
    if (::lstat(m_target.c_str(), &named) != 0 || Identity{named.st_dev, named.st_ino} != m_identity)
        return false;
    struct stat open {};
    return m_fd < 0 || ::fstat(m_fd, &open) != 0 || open.st_nlink > 0;
}

bool CAtomicFileWriter::EarlierFileKept() const {
    struct stat now {};
    return m_earlier && ::lstat(m_target.c_str(), &now) == 0 &&
           Identity{now.st_dev, now.st_ino} == *m_earlier;
}

void CAtomicFileWriter::RemoveMade() {
    if (m_created && StillNamed()) ::unlink(m_target.c_str());
    m_created = false;
}

void CAtomicFileWriter::Abort() {
    // The descriptor stays until a step apart is through with it.
    Wait();
    // An appended file goes back to what it was: gone when it was made here, else its old length.
    if (m_append && m_fd >= 0 && !m_created) ::ftruncate(m_fd, static_cast<off_t>(m_appendStart));
    RemoveMade();
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_tempPath.empty()) {
        ::unlink(m_tempPath.c_str());
        m_tempPath.clear();
    }
}

void CAtomicFileWriter::InjectWriteFailure(std::size_t afterBytes, int errnoValue) {
    m_failAfter = afterBytes;
    m_failErrno = errnoValue;
}

}  // namespace plat
