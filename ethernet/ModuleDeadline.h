#pragma once
// The overall time limit of a module operation. Every wait of the operation (a connect, a receive,
// a pause) takes at most what is left of it, so a peer that trickles a byte now and then cannot
// hold the operation longer than its limit, however often each single wait starts anew. The time a
// message box waits for the user does not count.

#include <algorithm>

#include "platform/CancelEvent.h"

class CModuleDeadline {
public:
    // The limit runs from now for ms milliseconds.
    void Start(int ms) { m_end = plat::MonotonicMs() + std::max(ms, 0); }
    // No limit.
    void Clear() { m_end = 0; }
    bool IsSet() const { return m_end != 0; }
    bool Expired() const { return m_end != 0 && plat::MonotonicMs() >= m_end; }
    // A wait of ms, shortened to what is left.
    int Budget(int ms) const {
        if (m_end == 0) return ms;
        return static_cast<int>(std::clamp<long long>(m_end - plat::MonotonicMs(), 0, ms));
    }
    // The limit moves on by the time something outside the operation took (the user's answer).
    void Extend(long long ms) {
        if (m_end != 0) m_end += std::max(ms, 0LL);
    }

private:
    long long m_end = 0;  // monotonic milliseconds; 0: none
};
