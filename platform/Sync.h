// Locks, events and sleeping for the threads of the port library and the timers.
#pragma once

#include <initializer_list>
#include <mutex>

#include "platform/WinTypes.h"

// A recursive lock: the thread that holds it may take it again (a close can re-enter through a
// wait that serves sends).
class CCriticalSection {
public:
    void Lock() { m_mutex.lock(); }
    void Unlock() { m_mutex.unlock(); }
    bool TryLock() { return m_mutex.try_lock(); }
    // For std::lock_guard and friends.
    void lock() { Lock(); }
    void unlock() { Unlock(); }
    bool try_lock() { return TryLock(); }

private:
    std::recursive_mutex m_mutex;
};

// A manual- or auto-reset event. An auto-reset event releases one waiter and resets itself.
class CEvent {
public:
    explicit CEvent(bool bManualReset = false, bool bInitiallySet = false);
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    void SetEvent();
    void ResetEvent();
    bool IsSet() const;
    // True when the event was (or became) set within the time-out; INFINITE waits for ever.
    bool Wait(DWORD timeoutMs = INFINITE);

private:
    friend DWORD WaitForMultipleEvents(std::initializer_list<CEvent*>, bool, DWORD);
    bool TakeLocked();
    const bool m_bManualReset;
    bool m_bSet;
};

// WAIT_OBJECT_0 + index of the first set event (all of them with bWaitAll), or WAIT_TIMEOUT.
DWORD WaitForMultipleEvents(std::initializer_list<CEvent*> events, bool bWaitAll, DWORD timeoutMs);

namespace plat {

void Sleep(DWORD ms);

// Best effort: raises or lowers the calling thread's scheduling priority (-2 lowest .. 2 highest).
// Unprivileged processes can only lower it; a refusal is not an error.
void SetCurrentThreadPriority(int level);

// Names the calling thread (at most 15 characters are kept), so profilers and the benchmarks tell
// the program's threads apart.
void SetCurrentThreadName(const char* name);

}  // namespace plat
