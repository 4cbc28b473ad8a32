/*
 * Writes a file's bytes through one descriptor, either all of them or a failure that sticks: after
 * any failure every later write or sync fails too. A subclass calls Restart(), then Adopt() with
 * the opened descriptor, then finishes with Sync() and Close() or Drop(). WriteApart() and
 * SyncApart() hand a single step to a worker thread made at first use. Every other call first
 * settles that step, waiting for it and keeping its failure.
 */
#include "platform/FileWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace plat {

namespace {

// Writeback is started once this many bytes gather past the last start: writes of 600000 and then
// 500000 bytes from offset 0 start the range [0, 1100000) after the second write.
constexpr std::size_t kWritebackBytes = 1 << 20;
// Marks "none yet": no sync apart is counted, and no injected failure applies unless one is set.
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

}  // namespace

// The stop flag is set under the mutex so the worker's wait sees it. A step already queued still
// runs before the worker returns, so the descriptor is closed only after the join.
CFileWriter::~CFileWriter() {
    if (m_worker.joinable()) {
        {
            const std::lock_guard lock(m_stepMutex);
            m_stopWorker = true;
        }
        m_stepChanged.notify_all();
        m_worker.join();
    }
    Drop();
}

// Clears the sync mark so that the next Sync() cannot skip its fsync on a count left over from the
// earlier file.
void CFileWriter::Restart(const std::filesystem::path& target) {
    Drop();
    m_target = target;
    m_earlier.reset();
    m_lost = LostName::No;
    m_failed = false;
    m_apartFailure.clear();
    {
        const std::lock_guard lock(m_stepMutex);
        m_stepFailure.clear();
    }
    m_syncedBytes = kNone;
    m_written = 0;
    m_start = 0;
    m_writebackStart = 0;
}

// False when no earlier file was noted, or when the name now shows another file or none.
bool CFileWriter::EarlierFileKept() const {
    return m_earlier && IdAtName(m_target) == *m_earlier;
}

// Writeback counts from `start`, so the bytes already in the file are never counted in this
// writer's first megabyte.
void CFileWriter::Adopt(int fd, std::size_t start) {
    m_fd = fd;
    m_start = m_writebackStart = start;
}

// Builds the message as "what: strerror text".
bool CFileWriter::Fail(std::string* error, const std::string& what, int err) {
    return FailWith(error, what + ": " + std::strerror(err));
}

bool CFileWriter::FailWith(std::string* error, const std::string& text) {
    if (error) *error = text;
    m_failed = true;
    return false;
}

// Settling first keeps the bytes in order behind a write apart and brings its failure out here.
bool CFileWriter::Write(std::string_view bytes, std::string* error) {
    return Settle(error) && WriteNow(bytes, error);
}

// Retries on EINTR, and treats a write that returns 0 as ENOSPC. With an injected limit each chunk
// stops at that limit: at limit 100 with 60 written, 70 bytes give one 40-byte write, and the next
// pass fails with the injected errno.
bool CFileWriter::WriteNow(std::string_view bytes, std::string* error) {
    if (m_fd < 0 || m_failed) return Fail(error, "cannot write " + m_target.string(), EBADF);
    std::size_t done = 0;
    while (done < bytes.size()) {
        std::size_t chunk = bytes.size() - done;
        if (m_written >= m_failAfter) return Fail(error, "cannot write " + m_target.string(), m_failErrno);
        if (m_failAfter != kNone) chunk = std::min(chunk, m_failAfter - m_written);
        const ssize_t n = ::write(m_fd, bytes.data() + done, chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return Fail(error, "cannot write " + m_target.string(), n < 0 ? errno : ENOSPC);
        done += static_cast<std::size_t>(n);
        m_written += static_cast<std::size_t>(n);
    }
    // Starts the writeback of what has gathered without waiting for it.
    const std::size_t end = m_start + m_written;
    if (end - m_writebackStart >= kWritebackBytes) {
        ::sync_file_range(m_fd, static_cast<off64_t>(m_writebackStart),
                          static_cast<off64_t>(end - m_writebackStart), SYNC_FILE_RANGE_WRITE);
        m_writebackStart = end;
    }
    return true;
}

// The step writes from m_apartBytes. The caller gets back the buffer of the step before, emptied.
bool CFileWriter::WriteApart(std::string& bytes, std::string* error) {
    if (!Settle(error)) return false;
    if (m_fd < 0 || m_failed) return Fail(error, "cannot write " + m_target.string(), EBADF);
    m_apartBytes.swap(bytes);
    bytes.clear();
    // Until it is through, only Busy() and Wait() look at this writer.
    RunApart([this] {
        std::string failure;
        // The failure text is stored by the worker in m_stepFailure, and Settle() then picks it
        // up.
        WriteNow(m_apartBytes, &failure);
        return failure;
    });
    return true;
}

// Records the count at the start of the sync, so that Sync() skips its fsync when nothing was
// written since then.
void CFileWriter::SyncApart() {
    if (!Settle(nullptr) || m_fd < 0) return;
    m_syncedBytes = m_written;
    RunApart([fd = m_fd, target = m_target.string()] {
        return ::fsync(fd) == 0 ? std::string() : "cannot write " + target + ": " + std::strerror(errno);
    });
}

// Every caller settles first, so no earlier step is still queued when this one is put in m_step.
void CFileWriter::RunApart(std::function<std::string()> step) {
    if (!m_worker.joinable()) m_worker = std::thread([this] { StepsApart(); });
    {
        const std::lock_guard lock(m_stepMutex);
        m_step = std::move(step);
    }
    m_stepChanged.notify_all();
}

// Runs each step with the mutex released, so Busy() and Wait() can run meanwhile. The notify wakes
// Wait() once the result is stored.
void CFileWriter::StepsApart() {
    std::unique_lock lock(m_stepMutex);
    for (;;) {
        m_stepChanged.wait(lock, [this] { return m_step || m_stopWorker; });
        // Woken with no step means the stop flag is set.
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

bool CFileWriter::Busy() const {
    const std::lock_guard lock(m_stepMutex);
    return m_step || m_stepRunning;
}

void CFileWriter::Wait() {
    std::unique_lock lock(m_stepMutex);
    m_stepChanged.wait(lock, [this] { return !m_step && !m_stepRunning; });
}

// Only the first failure apart is kept. It is cleared only by Restart(), so every later settle
// fails with the same text.
bool CFileWriter::Settle(std::string* error) {
    Wait();
    {
        const std::lock_guard lock(m_stepMutex);
        if (!m_stepFailure.empty() && m_apartFailure.empty()) m_apartFailure = m_stepFailure;
        m_stepFailure.clear();
    }
    if (m_apartFailure.empty()) return true;
    return FailWith(error, m_apartFailure);
}

// The fsync is skipped only when a sync apart started with the current count of bytes written.
bool CFileWriter::Sync(std::string* error) {
    if (!Settle(error)) return false;
    if (m_fd < 0 || m_failed) return Fail(error, "cannot write " + m_target.string(), EBADF);
    if (m_syncedBytes != m_written && ::fsync(m_fd) != 0)
        return Fail(error, "cannot write " + m_target.string(), errno);
    return true;
}

// The descriptor is given up before the close, so it is not closed a second time even when the
// close reports an error.
bool CFileWriter::Close(std::string* error) {
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) == 0) return true;
    return Fail(error, "cannot write " + m_target.string(), errno);
}

void CFileWriter::Drop() {
    if (m_fd < 0) return;
    ::close(m_fd);
    m_fd = -1;
}

// The limit counts bytes across all writes since Restart(), and Restart() does not reset it.
void CFileWriter::InjectWriteFailure(std::size_t afterBytes, int errnoValue) {
    m_failAfter = afterBytes;
    m_failErrno = errnoValue;
}

}  // namespace plat
