// A request and its acknowledgement between a port's callers and its receive thread.
#pragma once

#include <atomic>
#include <functional>

#include "platform/Sync.h"

class CEventPair {
public:
    void ResetBoth();
    // Resets the acknowledgement, then sets the request.
    void Request();
    // Consumes a pending request. Costs one atomic exchange when there is none: the receive loop
    // asks after every wake-up.
    bool PollRequest();
    void Acknowledge();
    // Consumes a pending acknowledgement.
    bool TakeAcknowledge();
    // Waits for (and consumes) the acknowledgement; see WaitServingSends.
    bool WaitAcknowledge(DWORD timeoutMs);

    CEvent& RequestEvent() { return m_request; }

private:
    std::atomic<bool> m_bRequested{false};
    CEvent m_request{false, false};
    CEvent m_acknowledge{false, false};
};

// Waits until done() holds or the time-out (INFINITE: none) passes. On the UI thread, sends from
// other threads are served meanwhile: the thread being waited for may be inside a send to the UI
// thread.
bool WaitServingSends(const std::function<bool()>& done, DWORD timeoutMs);
