/*
 * Runs each timer event on a std::thread of its own. timeSetEvent stores a shared TimerEvent in
 * g_events under a fresh id and starts Run, which sleeps to absolute monotonic deadlines and then
 * calls the callback. timeKillEvent takes the entry out of the map, sets stop under the event's
 * mutex, wakes it, and then joins the thread, or detaches it when called from that timer's own
 * callback. The period functions only check the range.
 */
#include "platform/MmTimer.h"

#include <time.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace plat {

namespace {

constexpr UINT kMinPeriod = 1;
constexpr UINT kMaxPeriod = 1'000'000;

struct TimerEvent {
    std::thread thread;
    std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;
};

std::mutex g_mutex;
std::map<UINT, std::shared_ptr<TimerEvent>> g_events;
UINT g_nextId = 1;
// Set once on each timer thread, so timeKillEvent can tell it is running inside that timer's
// callback, where it cannot join its own thread.
thread_local UINT t_runningId = 0;

// The part below one second adds at most 999,999,999 ns, so one carry is enough: 900,000,000 ns
// plus 1500 ms gives sec+2 and 400,000,000 ns.
void AddMs(timespec& t, UINT ms) {
    t.tv_sec += ms / 1000;
    t.tv_nsec += static_cast<long>(ms % 1000) * 1'000'000L;
    if (t.tv_nsec >= 1'000'000'000L) {
        t.tv_nsec -= 1'000'000'000L;
        ++t.tv_sec;
    }
}

void Run(UINT id, std::shared_ptr<TimerEvent> ev, UINT delayMs, TimerCallback callback, bool periodic) {
    t_runningId = id;
    timespec due{};
    clock_gettime(CLOCK_MONOTONIC, &due);
    for (;;) {
        // The deadline moves on from the last deadline, not from now, so a slow callback does not
        // push later ticks back; an overrun gives left <= 0 and the next call comes at once.
        AddMs(due, delayMs);
        {
            // Sleep to the absolute deadline, but wake at once for a stop.
            std::unique_lock lock(ev->mutex);
            for (;;) {
                if (ev->stop) return;
                timespec now{};
                clock_gettime(CLOCK_MONOTONIC, &now);
                const long long left = (due.tv_sec - now.tv_sec) * 1'000'000'000LL + (due.tv_nsec - now.tv_nsec);
                if (left <= 0) break;
                ev->wake.wait_for(lock, std::chrono::nanoseconds(left));
            }
        }
        callback(id);
        if (!periodic) break;
    }
    std::lock_guard lock(g_mutex);
    // A one-shot event ends itself; nobody joins it any more.
    auto it = g_events.find(id);
    // The entry is removed only while it is still this event; if timeKillEvent removed it first,
    // that call joins the thread.
    if (it != g_events.end() && it->second == ev) {
        // The entry holds the only std::thread object, so it is detached first; destroying a
        // joinable thread would terminate the program.
        it->second->thread.detach();
        g_events.erase(it);
    }
}

}  // namespace

UINT timeGetDevCaps(TIMECAPS* caps) {
    if (!caps) return TIMERR_NOCANDO;
    caps->wPeriodMin = kMinPeriod;
    caps->wPeriodMax = kMaxPeriod;
    return TIMERR_NOERROR;
}

UINT timeBeginPeriod(UINT periodMs) {
    return periodMs >= kMinPeriod && periodMs <= kMaxPeriod ? TIMERR_NOERROR : TIMERR_NOCANDO;
}

UINT timeEndPeriod(UINT periodMs) { return timeBeginPeriod(periodMs); }

UINT timeSetEvent(UINT delayMs, UINT, TimerCallback callback, UINT flags) {
    if (delayMs < kMinPeriod || delayMs > kMaxPeriod || !callback) return 0;
    auto ev = std::make_shared<TimerEvent>();
    std::lock_guard lock(g_mutex);
    const UINT id = g_nextId++;
    // Zero is skipped on wrap-around because timeSetEvent returns 0 to mean failure.
    if (g_nextId == 0) g_nextId = 1;
    g_events.emplace(id, ev);
    ev->thread = std::thread(Run, id, ev, delayMs, std::move(callback), (flags & TIME_PERIODIC) != 0);
    return id;
}

UINT timeKillEvent(UINT timerId) {
    std::shared_ptr<TimerEvent> ev;
    {
        std::lock_guard lock(g_mutex);
        auto it = g_events.find(timerId);
        if (it == g_events.end()) return TIMERR_NOCANDO;
        ev = it->second;
        g_events.erase(it);
    }
    {
        std::lock_guard lock(ev->mutex);
        ev->stop = true;
    }
    ev->wake.notify_all();
    if (t_runningId == timerId)
        ev->thread.detach();  // inside our own callback: the loop ends when it returns
    else if (ev->thread.joinable())
        ev->thread.join();
    return TIMERR_NOERROR;
}

}  // namespace plat
