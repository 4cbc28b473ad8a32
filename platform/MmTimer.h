// Periodic high-resolution timer events on a thread of their own, for polled measuring and the
// calibration read-in. The callback runs on the timer's thread: it should only post to the UI thread
// (a send from it could wait for a UI thread that is itself stopping this timer).
#pragma once

#include <functional>

#include "platform/WinTypes.h"

namespace plat {

struct TIMECAPS {
    UINT wPeriodMin;
    UINT wPeriodMax;
};

constexpr UINT TIMERR_NOERROR = 0;
constexpr UINT TIMERR_NOCANDO = 97;
constexpr UINT TIME_ONESHOT = 0;
constexpr UINT TIME_PERIODIC = 1;

using TimerCallback = std::function<void(UINT timerId)>;

// The supported range of periods: 1 ms to 1,000,000 ms.
UINT timeGetDevCaps(TIMECAPS* caps);
// Linux timers already run at millisecond precision; these only check the argument.
UINT timeBeginPeriod(UINT periodMs);
UINT timeEndPeriod(UINT periodMs);

// Starts a timer event: the callback first runs delayMs after the call and then, with TIME_PERIODIC,
// every delayMs on absolute deadlines (no drift). Returns its id, or 0 when delayMs is out of range.
UINT timeSetEvent(UINT delayMs, UINT resolutionMs, TimerCallback callback, UINT flags);

// Stops a timer event. Called from outside its callback, no callback runs after it returns; called
// from inside, the running callback is the last. Unknown ids answer TIMERR_NOCANDO.
UINT timeKillEvent(UINT timerId);

}  // namespace plat
