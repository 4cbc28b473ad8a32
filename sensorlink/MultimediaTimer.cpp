/*
 * Runs one high-resolution timer event whose thread only posts a tick message to a hidden message
 * window, so the user callback runs on the thread that owns that window. A shared atomic flag, set
 * by the timer thread and cleared by OnTick, lets at most one tick wait in the queue at a time.
 * OnTick drops any tick whose id no longer matches the running event.
 */
#include "sensorlink/MultimediaTimer.h"

#include <algorithm>

#include "platform/MsgWnd.h"

namespace {
constexpr UINT kTickMessage = WM_USER + 1;
}

// Receives the ticks that the timer thread posts, on the UI thread.
class CMultimediaTimer::CTickTarget : public CMsgWnd {
public:
    explicit CTickTarget(CMultimediaTimer& owner) : m_owner(owner) {}
    ~CTickTarget() override { ReleaseHandle(); }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message != kTickMessage) return CMsgWnd::WindowProc(message, wParam, lParam);
        m_owner.OnTick(static_cast<UINT>(wParam));
        return 0;
    }

private:
    CMultimediaTimer& m_owner;
};

CMultimediaTimer::CMultimediaTimer(UINT resolution)
    : m_nResolution(resolution),
      m_pTarget(std::make_unique<CTickTarget>(*this)),
      m_pTickPending(std::make_shared<std::atomic<bool>>(false)) {
    // When the device capabilities cannot be read, the resolution stays as requested and no period
    // is begun, so the destructor ends none.
    if (plat::timeGetDevCaps(&m_caps) != plat::TIMERR_NOERROR) return;
    m_nResolution =
        resolution == 0 ? m_caps.wPeriodMin : std::clamp(resolution, m_caps.wPeriodMin, m_caps.wPeriodMax);
    m_bPeriodBegun = plat::timeBeginPeriod(m_nResolution) == plat::TIMERR_NOERROR;
}

CMultimediaTimer::~CMultimediaTimer() {
    Stop();
    if (m_bPeriodBegun) plat::timeEndPeriod(m_nResolution);
}

bool CMultimediaTimer::Start(UINT delay, MultimediaTimerProc callback, void* user, UINT flags) {
    if (m_nTimerId != 0) return false;
    m_pfnCallback = callback;
    m_pUser = user;
    m_bPeriodic = (flags & plat::TIME_PERIODIC) != 0;
    m_pTickPending->store(false);
    const HWND target = m_pTarget->GetSafeHwnd();
    auto pending = m_pTickPending;
    m_nTimerId = plat::timeSetEvent(
        delay, m_nResolution,
        [target, pending](UINT id) {
            if (pending->exchange(true)) return;  // the previous tick has not been served yet
            // If posting fails, the flag is cleared so the next tick can try again instead of
            // being held back for good.
            if (!::PostMessage(target, kTickMessage, id, 0)) pending->store(false);
        },
        flags);
    return m_nTimerId != 0;
}

void CMultimediaTimer::Stop() {
    if (m_nTimerId == 0) return;
    const UINT id = m_nTimerId;
    // The id is cleared before the kill so that a tick already posted fails the id check in
    // OnTick.
    m_nTimerId = 0;
    plat::timeKillEvent(id);
}

void CMultimediaTimer::OnTick(UINT timerId) {
    m_pTickPending->store(false);
    // A tick of an event stopped (or replaced) after it was posted is stale.
    if (timerId == 0 || timerId != m_nTimerId) return;
    if (!m_bPeriodic) m_nTimerId = 0;
    if (m_pfnCallback) m_pfnCallback(timerId, m_pUser);
}
