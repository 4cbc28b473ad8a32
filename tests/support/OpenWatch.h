// Tells whether any program opened a file, for tests of code that must look at a path before it
// opens it: a FIFO or a device may act on being opened, and another user's file is not to be opened
// for writing at all. The system reports each open of the file watched, whatever its kind.
#pragma once

#include <sys/inotify.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>

namespace testsupport {

class COpenWatch {
public:
    explicit COpenWatch(const std::filesystem::path& file) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        m_watching = m_fd >= 0 && ::inotify_add_watch(m_fd, file.c_str(), IN_OPEN | IN_DONT_FOLLOW) >= 0;
    }
    ~COpenWatch() {
        if (m_fd >= 0) ::close(m_fd);
    }
    COpenWatch(const COpenWatch&) = delete;
    COpenWatch& operator=(const COpenWatch&) = delete;

    bool Watching() const { return m_watching; }
    // The file was opened since the watch began (or since the last call).
    bool Opened() {
        alignas(inotify_event) char events[4096];
        bool opened = false;
        for (ssize_t n; (n = ::read(m_fd, events, sizeof events)) > 0;) {
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                opened = opened || (event->mask & IN_OPEN) != 0;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return opened;
    }

private:
    int m_fd;
    bool m_watching = false;
};

}  // namespace testsupport
