// A message target on the UI thread: the stand-in for a window as far as messages and timers go.
// Visible windows derive from it as well; objects that only need messages and timers (the link, a
// port manager's watcher) use it directly.
#pragma once

#include <string_view>

#include "platform/WinTypes.h"

class CMsgWnd {
public:
    CMsgWnd();
    virtual ~CMsgWnd();
    CMsgWnd(const CMsgWnd&) = delete;
    CMsgWnd& operator=(const CMsgWnd&) = delete;

    HWND GetSafeHwnd() const { return m_hWnd; }

    // Every message for this target arrives here on the UI thread. The default passes WM_TIMER on
    // to OnTimer and answers everything else with 0.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual void OnTimer(UINT_PTR nIDEvent);

    // Window timers: periodic until killed; arming an armed id restarts it; ids are per target.
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse);
    BOOL KillTimer(UINT_PTR nIDEvent);
    bool IsTimerArmed(UINT_PTR nIDEvent) const;

    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;

    // The live target behind a handle, or nullptr. Only meaningful on the UI thread.
    static CMsgWnd* FromHandle(HWND hWnd);

protected:
    // Detaches the handle early: no message or timer reaches this object afterwards. Derived
    // destructors call it first so nothing is dispatched into a half-destroyed object.
    void ReleaseHandle();
    // The window behind this target is gone: its timers stop, and nothing posted or sent to the old
    // handle reaches this object any more. The object goes on under a new handle, so a window
    // created again gets its messages afresh.
    void RenewHandle();

private:
    HWND m_hWnd = nullptr;
};

// Queue a message for the target's UI thread; callable from any thread. False when the target no
// longer exists.
BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

// Deliver a message and return the handler's result. On the UI thread the handler runs at once; from
// any other thread the call blocks until the UI thread has run the handler. Answers 0 for a target
// that is gone, and once the UI has shut down.
LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

BOOL IsWindow(HWND hWnd);

// A process-wide message number for a name: stable for the life of the process, from 0xC000 up.
UINT RegisterWindowMessage(std::string_view name);
