// The millisecond clock behind window timers. Tests install a manual clock and move time by hand,
// so long timer chains run in virtual time.
#pragma once

#include <cstdint>

#include "platform/WinTypes.h"

namespace plat {

class IClock {
public:
    virtual ~IClock() = default;
    virtual std::int64_t NowMs() const = 0;
};

// The installed clock's time; monotonic.
std::int64_t NowMs();
DWORD GetTickCount();

// nullptr restores the steady system clock. UI thread only.
void SetClock(IClock* clock);
bool IsManualClock();

class CManualClock : public IClock {
public:
    explicit CManualClock(std::int64_t startMs = 1'000'000) : m_nowMs(startMs) {}
    std::int64_t NowMs() const override { return m_nowMs; }

    // Moves time forward by ms, firing every timer that falls due on the way in time order (ties in
    // the order they were armed), each at its own due time.
    void Advance(std::int64_t ms);

private:
    std::int64_t m_nowMs;
};

// Installs a manual clock for the lifetime of the object, or until Release(): the steady system
// clock again, the timers keeping the time they had left. A test of the whole program starts it at
// the real clock's time (plat::NowMs()), so that the timers armed before go on where they were.
class CManualClockScope {
public:
    explicit CManualClockScope(std::int64_t startMs = 1'000'000);
    ~CManualClockScope();
    void Release();
    CManualClockScope(const CManualClockScope&) = delete;
    CManualClockScope& operator=(const CManualClockScope&) = delete;
    CManualClock& Clock() { return m_clock; }
    void Advance(std::int64_t ms) { m_clock.Advance(ms); }

private:
    CManualClock m_clock;
    bool m_held = true;
};

}  // namespace plat
