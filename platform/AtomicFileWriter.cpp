#include "platform/AtomicFileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace plat {

namespace {
constexpr std::size_t kWritebackBytes = 1 << 20;
}  // namespace

CAtomicFileWriter::~CAtomicFileWriter() {
    Abort();
}

bool CAtomicFileWriter::Fail(std::string* error, const std::string& what, int err) {
    if (error) *error = what + ": " + std::strerror(err);
    m_failed = true;
    return false;
}

bool CAtomicFileWriter::Open(const std::filesystem::path& target, bool keepContents, std::string* error) {
    Abort();
    m_failed = false;
    m_written = 0;
    m_writebackStart = 0;
    m_target = target;
    m_tempPath = target.string() + ".XXXXXX";
    m_fd = ::mkstemp(m_tempPath.data());
    if (m_fd < 0) {
        const int err = errno;
        m_tempPath.clear();
        return Fail(error, "cannot create a file in " + target.parent_path().string(), err);
    }
    ::fchmod(m_fd, 0644);
    if (!keepContents) return true;
    const int in = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        if (errno == ENOENT) return true;
        const int err = errno;
        Abort();
        return Fail(error, "cannot read " + target.string(), err);
    }
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int err = errno;
            ::close(in);
            Abort();
            return Fail(error, "cannot read " + target.string(), err);
        }
        if (n == 0) break;
        if (!Write(std::string_view(buffer, static_cast<std::size_t>(n)), error)) {
            ::close(in);
            Abort();
            return false;
        }
    }
    ::close(in);
    return true;
}

bool CAtomicFileWriter::Write(std::string_view bytes, std::string* error) {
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
    if (m_written - m_writebackStart >= kWritebackBytes) {
        ::sync_file_range(m_fd, static_cast<off64_t>(m_writebackStart),
                          static_cast<off64_t>(m_written - m_writebackStart), SYNC_FILE_RANGE_WRITE);
        m_writebackStart = m_written;
    }
    return true;
}

bool CAtomicFileWriter::Commit(std::string* error) {
    if (m_fd < 0 || m_failed) {
        Abort();
        return Fail(error, "cannot write " + m_target.string(), EBADF);
    }
    if (::fsync(m_fd) != 0 || ::close(m_fd) != 0) {
        const int err = errno;
        m_fd = -1;
        Abort();
        return Fail(error, "cannot write " + m_target.string(), err);
    }
    m_fd = -1;
    if (::rename(m_tempPath.c_str(), m_target.c_str()) != 0) {
        const int err = errno;
        Abort();
        return Fail(error, "cannot replace " + m_target.string(), err);
    }
    m_tempPath.clear();
    const std::string folder = m_target.parent_path().empty() ? "." : m_target.parent_path().string();
    if (const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

void CAtomicFileWriter::Abort() {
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
