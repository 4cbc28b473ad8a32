/*
 * Events built on one shared mutex and condition variable, plus thread sleep, priority and naming.
 * Every SetEvent wakes all waiters of all events; each waiter rechecks its own predicate, so
 * waking for another event is harmless. TakeLocked must run with g_eventMutex held, as Wait and
 * WaitForMultipleEvents do.
 */
#include "platform/Sync.h"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <thread>
#include <vector>

namespace {

// All events share one lock and one condition: waits on several events at once stay simple, and
// this program has only a handful of them.
std::mutex g_eventMutex;
std::condition_variable g_eventChanged;

// The predicate forms loop over spurious wakeups; wait_for returns the predicate's value at the
// end, so an event set just as time runs out still counts.
template <class Pred>
bool WaitUntil(std::unique_lock<std::mutex>& lock, DWORD timeoutMs, Pred pred) {
    if (timeoutMs == INFINITE) {
        g_eventChanged.wait(lock, pred);
        return true;
    }
    return g_eventChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), pred);
}

}  // namespace

CEvent::CEvent(bool bManualReset, bool bInitiallySet) : m_bManualReset(bManualReset), m_bSet(bInitiallySet) {}

void CEvent::SetEvent() {
    std::lock_guard lock(g_eventMutex);
    m_bSet = true;
    g_eventChanged.notify_all();
}

// No notify: no waiter waits for an event to become unset.
void CEvent::ResetEvent() {
    std::lock_guard lock(g_eventMutex);
    m_bSet = false;
}

bool CEvent::IsSet() const {
    std::lock_guard lock(g_eventMutex);
    return m_bSet;
}

// Auto-reset: the waiter that takes it clears it, so one SetEvent releases one waiter although all
// were woken.
bool CEvent::TakeLocked() {
    if (!m_bSet) return false;
    if (!m_bManualReset) m_bSet = false;
    return true;
}

bool CEvent::Wait(DWORD timeoutMs) {
    std::unique_lock lock(g_eventMutex);
    if (!WaitUntil(lock, timeoutMs, [this] { return m_bSet; })) return false;
    return TakeLocked();
}

DWORD WaitForMultipleEvents(std::initializer_list<CEvent*> events, bool bWaitAll, DWORD timeoutMs) {
    std::vector<CEvent*> list(events);
    std::unique_lock lock(g_eventMutex);
    size_t hit = list.size();
    auto ready = [&] {
        if (bWaitAll) {
            for (CEvent* e : list)
                if (!e->m_bSet) return false;
            hit = 0;
            return true;
        }
        // The lowest index wins: with events 0 and 2 both set, hit is 0 and only event 0 is taken.
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i]->m_bSet) {
                hit = i;
                return true;
            }
        return false;
    };
    if (!WaitUntil(lock, timeoutMs, ready)) return WAIT_TIMEOUT;
    if (bWaitAll) {
        // All are taken now, under the same lock, so no other waiter can take one in between.
        for (CEvent* e : list) e->TakeLocked();
    } else {
        list[hit]->TakeLocked();
    }
    return WAIT_OBJECT_0 + static_cast<DWORD>(hit);
}

namespace plat {

void Sleep(DWORD ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void SetCurrentThreadPriority(int level) {
    // Nice values per thread: -2 .. 2 map to 19, 10, 0, -5, -10.
    static const int kNice[] = {19, 10, 0, -5, -10};
    // Level 5 clamps to 2, index 4, nice -10; level -2 gives index 0, nice 19. On Linux,
    // setpriority with a thread id sets that thread alone.
    if (level < -2) level = -2;
    if (level > 2) level = 2;
    const auto tid = static_cast<id_t>(syscall(SYS_gettid));
    (void)setpriority(PRIO_PROCESS, tid, kNice[level + 2]);
}

void SetCurrentThreadName(const char* name) {
    // Linux thread names hold 15 characters plus the terminator; the copy stops at 15 or at the
    // name's end, and the zeroed buffer ends it.
    char shortName[16] = {};
    for (std::size_t i = 0; i + 1 < sizeof shortName && name[i]; ++i) shortName[i] = name[i];
    (void)pthread_setname_np(pthread_self(), shortName);
}

}  // namespace plat
