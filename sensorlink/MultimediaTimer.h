#pragma once
// A periodic high-resolution timer for polled measuring and the calibration read-in. It fixes the
// timer resolution for its lifetime and runs at most one timer event at a time.
//
// The timer event itself runs on a thread of its own, but the link and the panes are not
// thread-safe: every tick is therefore handed to the UI thread and the callback runs there. Ticks
// never pile up: while one waits for the UI thread, further ones are left out, as a timer that
// fires late would do. After Stop() no callback runs any more, even for a tick already on its way.

#include <atomic>
#include <memory>

#include "platform/MmTimer.h"
#include "platform/WinTypes.h"

// The tick callback, run on the UI thread with the id Start() returned and the user value.
using MultimediaTimerProc = void (*)(UINT timerId, void* user);

class CMultimediaTimer {
public:
    // 0 asks for the device's finest resolution; anything else is clamped into the device's range.
    explicit CMultimediaTimer(UINT resolution);
    ~CMultimediaTimer();
    CMultimediaTimer(const CMultimediaTimer&) = delete;
    CMultimediaTimer& operator=(const CMultimediaTimer&) = delete;

    // False while a timer event runs (stop first to change the period), or when the event could not
    // be started. flags: plat::TIME_PERIODIC or plat::TIME_ONESHOT.
    bool Start(UINT delay, MultimediaTimerProc callback, void* user, UINT flags);
    // Stops the running event; nothing happens when none runs. Allowed inside the callback.
    void Stop();

    bool IsRunning() const { return m_nTimerId != 0; }
    UINT GetResolution() const { return m_nResolution; }
    bool IsPeriodBegun() const { return m_bPeriodBegun; }

private:
    class CTickTarget;
    void OnTick(UINT timerId);

    UINT m_nResolution;
    UINT m_nTimerId = 0;
    bool m_bPeriodBegun = false;
    plat::TIMECAPS m_caps{};
    MultimediaTimerProc m_pfnCallback = nullptr;
    void* m_pUser = nullptr;
    bool m_bPeriodic = true;
    std::unique_ptr<CTickTarget> m_pTarget;
    std::shared_ptr<std::atomic<bool>> m_pTickPending;
};
