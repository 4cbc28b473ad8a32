// A request and its acknowledgement between a port's callers and its receive thread.
#pragma once

#include <functional>

#include "platform/Sync.h"

class CEventPair {
public:
    void ResetBoth();
    // Resets the acknowledgement, then sets the request.
    void Request();
    // Consumes a pending request.
    bool PollRequest();
    void Acknowledge();
    // Consumes a pending acknowledgement.
    bool TakeAcknowledge();
    // Waits for (and consumes) the acknowledgement; see WaitServingSends.
    bool WaitAcknowledge(DWORD timeoutMs);

    CEvent& RequestEvent() { return m_request; }

private:
    CEvent m_request{false, false};
    CEvent m_acknowledge{false, false};
};

// Waits until done() holds or the time-out (INFINITE: none) passes. On the UI thread, sends from
// other threads are served meanwhile: the thread being waited for may be inside a send to the UI
// thread.
bool WaitServingSends(const std::function<bool()>& done, DWORD timeoutMs);
