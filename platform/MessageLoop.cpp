// Messages, sends and window timers over Qt's event loop.
//
// Posted messages travel as Qt events to one dispatcher object on the UI thread, so they keep their
// order. A send from another thread is queued in a list of its own and the sender blocks until the UI
// thread has run the handler; the UI thread serves that list whenever it handles the wake-up event or
// waits in WaitServicingSends. Timers are a table of due times served by one Qt timer armed for the
// earliest, or by a manual clock in tests. Work handed over in batches (the ports' receptions) wakes
// the UI thread with one event however often it is signalled, at most once per hand-over interval,
// and is drained before anything else is dispatched.
#include "platform/MessageLoop.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/Clock.h"
#include "platform/MsgWnd.h"

namespace {

const QEvent::Type kPostedType = static_cast<QEvent::Type>(QEvent::User + 100);
const QEvent::Type kWakeType = static_cast<QEvent::Type>(QEvent::User + 101);
const QEvent::Type kHandOverType = static_cast<QEvent::Type>(QEvent::User + 102);

struct PostedEvent : QEvent {
    PostedEvent(HWND h, UINT m, WPARAM w, LPARAM l)
        : QEvent(kPostedType), hWnd(h), msg(m), wParam(w), lParam(l) {}
    HWND hWnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

struct PendingSend {
    PendingSend(HWND h, UINT m, WPARAM w, LPARAM l) : hWnd(h), msg(m), wParam(w), lParam(l) {}
    HWND hWnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result = 0;
    bool done = false;
    // Each sender waits on its own: waking every waiting sender for each answer made the UI
    // thread wait in the wake-up until all of them had been scheduled.
    std::condition_variable answered;
};
// Shared by the sender and the UI thread, so the sender is woken after the lock is released
// without its record going away under the wake-up.
using PendingSendPtr = std::shared_ptr<PendingSend>;

// ---- handle table -------------------------------------------------------------------------------

std::mutex g_handleMutex;
std::unordered_map<std::uintptr_t, CMsgWnd*> g_handles;
std::uintptr_t g_nextHandle = 1;

CMsgWnd* LookUp(HWND h) {
    std::lock_guard lock(g_handleMutex);
    auto it = g_handles.find(reinterpret_cast<std::uintptr_t>(h));
    return it == g_handles.end() ? nullptr : it->second;
}

LRESULT Dispatch(HWND h, UINT msg, WPARAM w, LPARAM l) {
    CMsgWnd* wnd = LookUp(h);
    return wnd ? wnd->WindowProc(msg, w, l) : 0;
}

// ---- sends from other threads -------------------------------------------------------------------

std::mutex g_sendMutex;
std::condition_variable g_uiWake;  // a send was queued
std::deque<PendingSendPtr> g_sends;
bool g_serving = false;
std::atomic<std::thread::id> g_uiThread{};

// ---- hand-over in batches -----------------------------------------------------------------------

std::mutex g_sinkMutex;
std::vector<plat::IHandOverSink*> g_sinks;
// Something waits in a sink.
std::atomic<bool> g_handOverSignalled{false};
// A wake-up for the hand-over is on its way: while this is set, an event is queued or being
// handled, or the interval's timer is armed, so a signal need not post another.
std::atomic<bool> g_handOverWakePending{false};
std::chrono::steady_clock::time_point g_lastHandOver{};
// Drains under way on the UI thread: a handler of handed-over work is running.
int g_drainDepth = 0;

void DrainHandOver() {
    struct Depth {
        Depth() { ++g_drainDepth; }
        ~Depth() { --g_drainDepth; }
    } depth;
    g_handOverSignalled = false;
    g_lastHandOver = std::chrono::steady_clock::now();
    std::vector<plat::IHandOverSink*> sinks;
    {
        std::lock_guard lock(g_sinkMutex);
        sinks = g_sinks;
    }
    for (plat::IHandOverSink* sink : sinks) {
        {
            // A handler may have unregistered a sink meanwhile.
            std::lock_guard lock(g_sinkMutex);
            if (std::find(g_sinks.begin(), g_sinks.end(), sink) == g_sinks.end()) continue;
        }
        sink->DrainHandOver();
    }
}

// Serves the sends queued by other threads. In the event loop what was handed over in batches
// goes first; a wait that serves sends only (a port stopping its receive thread) delivers nothing
// else.
void ServiceSends(bool drainFirst) {
    for (;;) {
        PendingSendPtr ps;
        {
            std::lock_guard lock(g_sendMutex);
            if (g_sends.empty()) return;
            ps = g_sends.front();
            g_sends.pop_front();
        }
        if (drainFirst) plat::DrainHandOverIfSignalled();
        LRESULT result = Dispatch(ps->hWnd, ps->msg, ps->wParam, ps->lParam);
        {
            std::lock_guard lock(g_sendMutex);
            ps->result = result;
            ps->done = true;
        }
        ps->answered.notify_one();
    }
}

// ---- timers -------------------------------------------------------------------------------------

struct TimerEntry {
    std::int64_t due;
    UINT period;
    std::uint64_t seq;
};
using TimerKey = std::pair<std::uintptr_t, UINT_PTR>;

std::mutex g_timerMutex;
std::map<TimerKey, TimerEntry> g_timers;
std::uint64_t g_timerSeq = 0;

class SteadyClock : public plat::IClock {
public:
    std::int64_t NowMs() const override {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
};
SteadyClock g_steadyClock;
std::atomic<plat::IClock*> g_clock{&g_steadyClock};

std::optional<std::pair<TimerKey, TimerEntry>> EarliestTimer() {
    std::lock_guard lock(g_timerMutex);
    std::optional<std::pair<TimerKey, TimerEntry>> best;
    for (const auto& [key, e] : g_timers) {
        if (!best || e.due < best->second.due || (e.due == best->second.due && e.seq < best->second.seq))
            best = std::make_pair(key, e);
    }
    return best;
}

// Fires every timer due at or before now, earliest first. A periodic timer's next expiry counts from
// its own due time on a manual clock (exact virtual time) and from now on the real clock (a late
// timer does not fire in a burst to catch up).
void FireDue(std::int64_t now, bool manual) {
    for (;;) {
        // What was handed over goes first, and may re-arm or kill the very timer that is due now
        // (the stream's watchdog is re-armed by every reception).
        plat::DrainHandOverIfSignalled();
        auto next = EarliestTimer();
        if (!next || next->second.due > now) return;
        const auto& [key, entry] = *next;
        {
            std::lock_guard lock(g_timerMutex);
            auto it = g_timers.find(key);
            if (it == g_timers.end() || it->second.seq != entry.seq) continue;
            it->second.due = (manual ? entry.due : now) + std::max<UINT>(entry.period, 1);
        }
        Dispatch(reinterpret_cast<HWND>(key.first), WM_TIMER, key.second, 0);
    }
}

// Timers changed from another thread since the UI thread last armed its Qt timer.
std::atomic<bool> g_timersChanged{false};

class Dispatcher : public QObject {
public:
    Dispatcher() {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_armed = false;
            if (!plat::IsManualClock()) FireDue(plat::NowMs(), false);
            Reschedule();
        });
        m_handOverTimer.setSingleShot(true);
        m_handOverTimer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_handOverTimer, &QTimer::timeout, [this] { OnHandOverWake(); });
    }

    // Arms the Qt timer for the earliest window timer. A Qt timer already armed no later than that
    // stays: it costs one early wake-up at most, where re-arming on every change would cost a
    // timer registration for each.
    void Reschedule() {
        g_timersChanged = false;
        if (plat::IsManualClock()) {
            Disarm();
            return;
        }
        auto next = EarliestTimer();
        if (!next) {
            Disarm();
            return;
        }
        const std::int64_t due = next->second.due;
        if (m_armed && m_timer.isActive() && m_armedDue <= due) return;
        std::int64_t wait = std::max<std::int64_t>(0, due - plat::NowMs());
        m_timer.start(static_cast<int>(std::min<std::int64_t>(wait, 1 << 30)));
        m_armed = true;
        m_armedDue = due;
    }

protected:
    bool event(QEvent* e) override {
        if (e->type() == kPostedType) {
            plat::DrainHandOverIfSignalled();
            auto* p = static_cast<PostedEvent*>(e);
            Dispatch(p->hWnd, p->msg, p->wParam, p->lParam);
            return true;
        }
        if (e->type() == kWakeType) {
            ServiceSends(true);
            if (g_timersChanged) Reschedule();
            return true;
        }
        if (e->type() == kHandOverType) {
            OnHandOverWake();
            return true;
        }
        return QObject::event(e);
    }

private:
    void Disarm() {
        m_timer.stop();
        m_armed = false;
    }

    // However often the workers signal, the drain comes at most once per interval. The flag is
    // cleared first, so a signal from now on posts a wake-up of its own unless this one stays on
    // its way.
    void OnHandOverWake() {
        g_handOverWakePending = false;
        if (!g_handOverSignalled) return;
        using namespace std::chrono;
        const auto since = steady_clock::now() - g_lastHandOver;
        const auto interval = milliseconds(plat::kHandOverIntervalMs);
        if (since >= interval) {
            DrainHandOver();
            return;
        }
        g_handOverWakePending = true;
        if (!m_handOverTimer.isActive())
            m_handOverTimer.start(static_cast<int>(duration_cast<milliseconds>(interval - since).count()) +
                                  1);
    }

    QTimer m_timer;
    bool m_armed = false;
    std::int64_t m_armedDue = 0;
    QTimer m_handOverTimer;
};

Dispatcher* g_dispatcher = nullptr;

void WakeUi() {
    if (g_dispatcher) QCoreApplication::postEvent(g_dispatcher, new QEvent(kWakeType));
}

void TimersChanged() {
    if (!g_dispatcher) return;
    if (plat::IsUiThread()) {
        g_dispatcher->Reschedule();
        return;
    }
    g_timersChanged = true;
    WakeUi();
}

}  // namespace

// ---- plat:: --------------------------------------------------------------------------------------

namespace plat {

void InitUiThread() {
    g_uiThread = std::this_thread::get_id();
    if (!g_dispatcher) g_dispatcher = new Dispatcher;  // lives as long as the process
    std::lock_guard lock(g_sendMutex);
    g_serving = true;
}

bool IsUiThread() {
    return std::this_thread::get_id() == g_uiThread.load();
}

void ShutdownUi() {
    std::lock_guard lock(g_sendMutex);
    g_serving = false;
    for (const PendingSendPtr& ps : g_sends) {
        ps->result = 0;
        ps->done = true;
        ps->answered.notify_one();
    }
    g_sends.clear();
}

bool WaitServicingSends(const std::function<bool()>& done, int timeoutMs) {
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + milliseconds(std::max(0, timeoutMs));
    for (;;) {
        ServiceSends(false);
        if (done()) return true;
        if (steady_clock::now() >= deadline) return done();
        // The condition may change on another thread without telling us, so wake up often.
        std::unique_lock lock(g_sendMutex);
        g_uiWake.wait_for(lock, milliseconds(1), [] { return !g_sends.empty(); });
    }
}

void RegisterHandOver(IHandOverSink* sink) {
    std::lock_guard lock(g_sinkMutex);
    if (std::find(g_sinks.begin(), g_sinks.end(), sink) == g_sinks.end()) g_sinks.push_back(sink);
}

void UnregisterHandOver(IHandOverSink* sink) {
    std::lock_guard lock(g_sinkMutex);
    g_sinks.erase(std::remove(g_sinks.begin(), g_sinks.end(), sink), g_sinks.end());
}

void SignalHandOver() {
    g_handOverSignalled = true;
    if (g_handOverWakePending.exchange(true)) return;
    if (g_dispatcher) QCoreApplication::postEvent(g_dispatcher, new QEvent(kHandOverType));
}

// Not from inside a handler of handed-over work: a message it sends (a control's notification)
// must not hand it the next batch before it has finished with this one. An event loop of its own
// (a message box) still drains, through the wake-up.
void DrainHandOverIfSignalled() {
    if (g_handOverSignalled.load(std::memory_order_relaxed) && g_drainDepth == 0 && IsUiThread())
        DrainHandOver();
}

void ProcessEvents(int maxMs) {
    QCoreApplication::sendPostedEvents();
    ServiceSends(true);
    if (maxMs <= 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        return;
    }
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < maxMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 1);
        ServiceSends(true);
    }
}

std::int64_t NowMs() {
    return g_clock.load()->NowMs();
}
DWORD GetTickCount() {
    return static_cast<DWORD>(NowMs());
}

void SetClock(IClock* clock) {
    IClock* next = clock ? clock : &g_steadyClock;
    {
        // Each armed timer keeps the time it has left: its due time moves with the clock's reading.
        // (Left where it was, a timer armed before a manual clock took over would fire at once or
        // never, and one armed under it at once or long after it ends, as the readings of the two
        // clocks happen to lie: on the real clock the reading is the machine's time since boot.)
        std::lock_guard lock(g_timerMutex);
        const std::int64_t shift = next->NowMs() - g_clock.load()->NowMs();
        for (auto& [key, entry] : g_timers) entry.due += shift;
        g_clock = next;
    }
    if (g_dispatcher) g_dispatcher->Reschedule();
}

bool IsManualClock() {
    return g_clock.load() != &g_steadyClock;
}

void CManualClock::Advance(std::int64_t ms) {
    const std::int64_t target = m_nowMs + std::max<std::int64_t>(ms, 0);
    for (;;) {
        auto next = EarliestTimer();
        if (!next || next->second.due > target) break;
        m_nowMs = std::max(m_nowMs, next->second.due);
        FireDue(m_nowMs, true);
    }
    m_nowMs = target;
}

CManualClockScope::CManualClockScope(std::int64_t startMs) : m_clock(startMs) {
    SetClock(&m_clock);
}
CManualClockScope::~CManualClockScope() {
    Release();
}
void CManualClockScope::Release() {
    if (m_held) SetClock(nullptr);
    m_held = false;
}

}  // namespace plat

// ---- CMsgWnd -------------------------------------------------------------------------------------

CMsgWnd::CMsgWnd() {
    std::lock_guard lock(g_handleMutex);
    m_hWnd = reinterpret_cast<HWND>(g_nextHandle++);
    g_handles.emplace(reinterpret_cast<std::uintptr_t>(m_hWnd), this);
}

CMsgWnd::~CMsgWnd() {
    ReleaseHandle();
}

void CMsgWnd::ReleaseHandle() {
    if (!m_hWnd) return;
    const auto id = reinterpret_cast<std::uintptr_t>(m_hWnd);
    {
        std::lock_guard lock(g_handleMutex);
        g_handles.erase(id);
    }
    {
        std::lock_guard lock(g_timerMutex);
        for (auto it = g_timers.begin(); it != g_timers.end();)
            it = it->first.first == id ? g_timers.erase(it) : std::next(it);
    }
    m_hWnd = nullptr;
    TimersChanged();
}

void CMsgWnd::RenewHandle() {
    ReleaseHandle();
    std::lock_guard lock(g_handleMutex);
    m_hWnd = reinterpret_cast<HWND>(g_nextHandle++);
    g_handles.emplace(reinterpret_cast<std::uintptr_t>(m_hWnd), this);
}

LRESULT CMsgWnd::WindowProc(UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_TIMER) OnTimer(wParam);
    return 0;
}

void CMsgWnd::OnTimer(UINT_PTR) {}

UINT_PTR CMsgWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse) {
    if (!m_hWnd) return 0;
    {
        std::lock_guard lock(g_timerMutex);
        g_timers[{reinterpret_cast<std::uintptr_t>(m_hWnd), nIDEvent}] =
            TimerEntry{plat::NowMs() + std::max<UINT>(nElapse, 1), std::max<UINT>(nElapse, 1), ++g_timerSeq};
    }
    TimersChanged();
    return nIDEvent;
}

BOOL CMsgWnd::KillTimer(UINT_PTR nIDEvent) {
    if (!m_hWnd) return FALSE;
    bool erased;
    {
        std::lock_guard lock(g_timerMutex);
        erased = g_timers.erase({reinterpret_cast<std::uintptr_t>(m_hWnd), nIDEvent}) > 0;
    }
    if (erased) TimersChanged();
    return erased ? TRUE : FALSE;
}

bool CMsgWnd::IsTimerArmed(UINT_PTR nIDEvent) const {
    std::lock_guard lock(g_timerMutex);
    return g_timers.count({reinterpret_cast<std::uintptr_t>(m_hWnd), nIDEvent}) > 0;
}

BOOL CMsgWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::PostMessage(m_hWnd, message, wParam, lParam);
}

LRESULT CMsgWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::SendMessage(m_hWnd, message, wParam, lParam);
}

CMsgWnd* CMsgWnd::FromHandle(HWND hWnd) {
    return LookUp(hWnd);
}

// ---- free functions ------------------------------------------------------------------------------

BOOL IsWindow(HWND hWnd) {
    return LookUp(hWnd) ? TRUE : FALSE;
}

BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!g_dispatcher || !LookUp(hWnd)) return FALSE;
    QCoreApplication::postEvent(g_dispatcher, new PostedEvent(hWnd, message, wParam, lParam));
    return TRUE;
}

LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (plat::IsUiThread()) return Dispatch(hWnd, message, wParam, lParam);
    if (!LookUp(hWnd)) return 0;
    auto ps = std::make_shared<PendingSend>(hWnd, message, wParam, lParam);
    {
        std::lock_guard lock(g_sendMutex);
        if (!g_serving) return 0;
        g_sends.push_back(ps);
    }
    g_uiWake.notify_all();
    WakeUi();
    std::unique_lock lock(g_sendMutex);
    ps->answered.wait(lock, [&] { return ps->done; });
    return ps->result;
}

UINT RegisterWindowMessage(std::string_view name) {
    static std::mutex mutex;
    static std::map<std::string, UINT, std::less<>> numbers;
    std::lock_guard lock(mutex);
    auto it = numbers.find(name);
    if (it != numbers.end()) return it->second;
    UINT number = kFirstRegisteredMessage + static_cast<UINT>(numbers.size());
    numbers.emplace(std::string(name), number);
    return number;
}
