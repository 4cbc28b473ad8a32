// A FIFO in a file's place, for tests of code that must refuse it at once. Should the code wait on
// the FIFO after all (a fault), the watchdog comes in after 30 s, a bound that only tells a hang
// from a prompt end, and plays the FIFO's other end until it is disarmed: the code under test gets
// its open and its end of file, the test fails on Fired(), and the suite goes on.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

namespace testsupport {

class CFifoWatchdog {
public:
    explicit CFifoWatchdog(std::filesystem::path fifo) : m_fifo(std::move(fifo)) {
        m_thread = std::thread([this] { Watch(); });
    }
    ~CFifoWatchdog() { Disarm(); }
    CFifoWatchdog(const CFifoWatchdog&) = delete;
    CFifoWatchdog& operator=(const CFifoWatchdog&) = delete;

    // Makes a FIFO at the path; false when it cannot.
    static bool Make(const std::filesystem::path& path) { return ::mkfifo(path.c_str(), 0644) == 0; }

    // Ends the watch; true when the watchdog had to come in (the code waited on the FIFO).
    bool Disarm() {
        {
            const std::lock_guard lock(m_mutex);
            m_disarmed = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable()) m_thread.join();
        return m_fired;
    }
    bool Fired() const { return m_fired; }

private:
    void Watch() {
        std::unique_lock lock(m_mutex);
        if (m_changed.wait_for(lock, std::chrono::seconds(30), [this] { return m_disarmed; })) return;
        m_fired = true;
        while (!m_disarmed) {
            lock.unlock();
            // A reader frees a writer that waits in its open; a writer that closes again frees a
            // reader that waits in its open or its read.
            const int reader = ::open(m_fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            const int writer = ::open(m_fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer >= 0) ::close(writer);
            char drained[4096];
            while (reader >= 0 && ::read(reader, drained, sizeof drained) > 0) {
            }
            lock.lock();
            m_changed.wait_for(lock, std::chrono::milliseconds(100), [this] { return m_disarmed; });
            lock.unlock();
            if (reader >= 0) ::close(reader);
            lock.lock();
        }
    }

    std::filesystem::path m_fifo;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_disarmed = false;
    std::atomic<bool> m_fired = false;
    std::thread m_thread;
};

}  // namespace testsupport
