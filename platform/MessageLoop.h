// The UI thread's side of messaging: who the UI thread is, how foreign threads' sends are served,
// and pumping for tests and waits.
#pragma once

#include <functional>

namespace plat {

// Marks the calling thread as the UI thread. Needs a Qt application object on that thread.
void InitUiThread();
bool IsUiThread();

// After this, pending and future sends from other threads return 0 at once, so no worker can stay
// blocked on a UI thread that no longer serves it. InitUiThread() starts serving again.
void ShutdownUi();

// Waits on the UI thread until done() holds or the time-out passes, serving sends from other
// threads meanwhile and nothing else (no posted messages, no timers). Returns done()'s last value.
// A port can thus stop its receive thread while that thread is blocked in a send to the UI thread.
bool WaitServicingSends(const std::function<bool()>& done, int timeoutMs);

// Runs all pending work (posted messages, sends, due timers) for up to maxMs milliseconds.
void ProcessEvents(int maxMs = 0);

}  // namespace plat
