// A cancel request that a worker's waits can see at once: it is set from any thread, and every wait
// that is given it (a sleep, a connect, a receive, a child process) ends as soon as it is set.
//
// Beside the flag it keeps a descriptor that becomes readable when the event is set, so waits in
// poll() watch it next to their sockets or pipes.
#pragma once

#include <atomic>

#include "platform/UniqueFd.h"

namespace plat {

class CCancelEvent {
public:
    CCancelEvent();
    CCancelEvent(const CCancelEvent&) = delete;
    CCancelEvent& operator=(const CCancelEvent&) = delete;

    void Set();
    // Clears a request, for the next job.
    void Reset();
    bool IsSet() const { return m_set.load(); }
    // Readable while the event is set (-1 when the system gave no descriptor; the flag still works).
    int Fd() const { return m_fd.Get(); }

    // Sleeps ms milliseconds unless the event is or becomes set: false when it was cancelled.
    bool Sleep(int ms) const;

private:
    std::atomic<bool> m_set{false};
    CUniqueFd m_fd;
};

// The monotonic clock in milliseconds, for deadlines.
long long MonotonicMs();

}  // namespace plat
