/*
 * Takes, tests and waits for an exclusive flock on a lock file, and starts this program again.
 * TryAcquire keeps the locked descriptor in m_fd until Release or the destructor closes it; IsFree
 * takes a throwaway lock on a descriptor of its own and drops it by closing. WaitForFreeLock polls
 * IsFree from a Qt timer, so the thread that calls it needs a running event loop.
 */
#include "platform/RestartLock.h"

#include <sys/file.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>

#include "platform/RegularFile.h"

namespace plat {

namespace {

// A regular file reached through no link (OpenRegularFile); the descriptor does not reach a started
// program, where the lock would live on. Without a runtime folder there is no lock file. -1 with
// *why when it cannot be opened.
int OpenLockFile(const std::filesystem::path& path, std::string* why = nullptr) {
    if (path.empty()) {
        if (why) *why = "there is no runtime folder";
        return -1;
    }
    std::error_code ec;
    // The runtime folder may not exist yet; a failure here is ignored, since the open below then
    // fails and says why.
    std::filesystem::create_directories(path.parent_path(), ec);
    RegularFile lock = OpenRegularFile(path, FileOpenMode::Lock);
    if (!lock && why) *why = lock.Failure();
    return lock.fd.Release();
}

}  // namespace

CRestartLock::CRestartLock(std::filesystem::path path) : m_path(std::move(path)) {}

CRestartLock::~CRestartLock() {
    Release();
}

bool CRestartLock::TryAcquire(std::string* why) {
    // Already held: a second descriptor's flock would conflict with this one's, so taking it again
    // would fail against itself.
    if (m_fd >= 0) return true;
    const int fd = OpenLockFile(m_path, why);
    if (fd < 0) return false;
    // LOCK_NB returns at once with EWOULDBLOCK instead of waiting for the holder.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (why) *why = errno == EWOULDBLOCK ? "another program holds it" : std::strerror(errno);
        ::close(fd);
        return false;
    }
    // The lock lasts as long as this descriptor stays open.
    m_fd = fd;
    return true;
}

void CRestartLock::Release() {
    // With m_fd at -1 for no lock, a second Release, or the destructor after Release, does
    // nothing.
    if (m_fd < 0) return;
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
}

bool CRestartLock::IsFree(const std::filesystem::path& path) {
    std::error_code ec;
    // Checked first so that testing a missing name does not create the file, which the open in
    // Lock mode would do.
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return true;
    const int fd = OpenLockFile(path);
    // A name that cannot be opened counts as free, so a waiter is never held up by it.
    if (fd < 0) return true;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);  // drops the test lock with it
    return free;
}

void WaitForFreeLock(const std::filesystem::path& path, int timeoutMs, std::function<void(bool)> done) {
    if (CRestartLock::IsFree(path)) {
        // Even when free at once, done runs from the event loop rather than inside this call, so
        // callers see the same order either way.
        QTimer::singleShot(0, [done = std::move(done)] { done(true); });
        return;
    }
    // The timer has no parent; the lambda stops it and has it deleted once it ends.
    auto* timer = new QTimer;
    // Shared so that the clock lives on in the lambda held by the connection.
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    timer->setInterval(50);
    QObject::connect(timer, &QTimer::timeout, [timer, clock, path, timeoutMs, done = std::move(done)] {
        const bool free = CRestartLock::IsFree(path);
        // With timeoutMs 1000, a lock still held keeps polling every 50 ms; the first tick at or
        // past 1000 ms calls done(false).
        if (!free && clock->elapsed() < timeoutMs) return;
        // Stopped before done runs, so no later tick can call done again.
        timer->stop();
        timer->deleteLater();
        done(free);
    });
    timer->start();
}

bool StartProgramAgain(const std::vector<std::string>& arguments) {
    QStringList args;
    for (const std::string& a : arguments) args << QString::fromStdString(a);
    return QProcess::startDetached(QCoreApplication::applicationFilePath(), args);
}

}  // namespace plat
