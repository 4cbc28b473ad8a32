/*
 * Opens or creates a fixed-size file in a private per-user runtime folder and maps it shared into
 * memory. Open checks the folder and the file, grows the file to the requested size under an
 * exclusive flock, then maps it; the object keeps the descriptor and the mapping until it is
 * destroyed. Write and Read each take the in-process mutex and then the exclusive file lock, so
 * copies from different threads and different programs never overlap.
 */
#include "platform/devices/SharedMemory.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/Folders.h"
#include "platform/RegularFile.h"

namespace plat {

namespace {

// Holds the file lock shared by every program for as long as it lives.
class FileLock {
public:
    // Blocks until the exclusive lock is held, retrying only when a signal interrupts the wait;
    // any other error ends the loop with no lock taken.
    explicit FileLock(int fd) : m_fd(fd) {
        while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~FileLock() { ::flock(m_fd, LOCK_UN); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int m_fd;
};

}  // namespace

std::string PrivateRuntimeFolder(const std::string& channel) {
    const std::filesystem::path runtime = RuntimeDir();
    // An empty channel, or one with a slash, which would name a folder more than one level down,
    // is refused.
    if (runtime.empty() || channel.empty() || channel.find('/') != std::string::npos) return {};
    const std::string folder = (runtime / channel).string();
    // EEXIST is accepted because another program may have made the folder first; IsPrivateFolder
    // then decides whether it can be used.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
    if (!IsPrivateFolder(folder)) return {};
    return folder;
}

std::unique_ptr<CSharedMemory> CSharedMemory::Open(const std::string& channel, const std::string& name,
                                                   std::size_t size) {
    const std::string folder = PrivateRuntimeFolder(channel);
    if (folder.empty() || name.empty() || name.find('/') != std::string::npos || size == 0) return nullptr;
    // Looked at before it is opened: a FIFO or a device put there is never opened.
    RegularFile file = OpenRegularFile(folder + "/" + name, FileOpenMode::Shared);
    if (!file) return nullptr;
    CUniqueFd fd = std::move(file.fd);
    struct stat st {};
    bool ok = ::fstat(fd.Get(), &st) == 0 && IsPrivate(st);
    // The first program to open the file finds it shorter than size and extends it with zeros,
    // under the lock that reads and writes also take. A file already at least size bytes long is
    // left as it is, and only its first size bytes are mapped.
    if (ok && static_cast<std::size_t>(st.st_size) < size) {
        FileLock lock(fd.Get());
        ok = ::ftruncate(fd.Get(), static_cast<off_t>(size)) == 0;
    }
    void* view = ok ? ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd.Get(), 0) : MAP_FAILED;
    if (view == MAP_FAILED) return nullptr;
    return std::unique_ptr<CSharedMemory>(new CSharedMemory(std::move(fd), view, size));
}

CSharedMemory::CSharedMemory(CUniqueFd fd, void* view, std::size_t size)
    : m_fd(std::move(fd)), m_view(view), m_size(size) {}

CSharedMemory::~CSharedMemory() {
    ::munmap(m_view, m_size);
}

std::size_t CSharedMemory::Write(std::span<const BYTE> bytes) {
    // Copies are clipped to the mapped size: a 100-byte span on a 64-byte buffer copies 64 and
    // returns 64. A 10-byte Write leaves bytes 10 to 63 with their old values.
    const std::size_t n = std::min(bytes.size(), m_size);
    std::lock_guard guard(m_mutex);
    FileLock lock(m_fd.Get());
    if (n) std::memcpy(m_view, bytes.data(), n);
    return n;
}

std::size_t CSharedMemory::Read(std::span<BYTE> bytes) {
    const std::size_t n = std::min(bytes.size(), m_size);
    std::lock_guard guard(m_mutex);
    FileLock lock(m_fd.Get());
    if (n) std::memcpy(bytes.data(), m_view, n);
    return n;
}

}  // namespace plat
