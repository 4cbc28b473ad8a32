/*
 * Implements the request and acknowledgement handshake between a port's callers and its receive
 * loop, and a wait that keeps serving cross-thread sends while on the UI thread.
 */
#include "ports/EventPair.h"

#include <chrono>

#include "platform/MessageLoop.h"

void CEventPair::ResetBoth() {
    m_bRequested = false;
    m_request.ResetEvent();
    m_acknowledge.ResetEvent();
}

void CEventPair::Request() {
    // The acknowledgement is reset before the request is raised, so one left over from an earlier
    // round cannot satisfy the next wait.
    m_acknowledge.ResetEvent();
    m_bRequested = true;
    m_request.SetEvent();
}

// The flag is the request for pollers; the event serves a thread that blocks on the request.
bool CEventPair::PollRequest() {
    // The exchange clears the flag, so only one poll sees a given request; the event reset stops a
    // blocked waiter from waking for it again.
    if (!m_bRequested.exchange(false)) return false;
    m_request.ResetEvent();
    return true;
}

void CEventPair::Acknowledge() {
    m_acknowledge.SetEvent();
}

bool CEventPair::TakeAcknowledge() {
    return m_acknowledge.Wait(0);
}

bool CEventPair::WaitAcknowledge(DWORD timeoutMs) {
    return WaitServingSends([this] { return TakeAcknowledge(); }, timeoutMs);
}

bool WaitServingSends(const std::function<bool()>& done, DWORD timeoutMs) {
    // Each UI-thread wait is capped at 2^30 ms so it fits an int; an INFINITE wait repeats such
    // slices until done.
    constexpr int kSlice = 1 << 30;
    if (plat::IsUiThread()) {
        if (timeoutMs != INFINITE)
            return plat::WaitServicingSends(done, static_cast<int>(std::min<DWORD>(timeoutMs, kSlice)));
        while (!plat::WaitServicingSends(done, kSlice)) {
        }
        return true;
    }
    const auto start = std::chrono::steady_clock::now();
    while (!done()) {
        if (timeoutMs != INFINITE &&
            std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(timeoutMs))
            return done();
        plat::Sleep(1);
    }
    return true;
}
