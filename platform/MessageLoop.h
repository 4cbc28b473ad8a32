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

// Hand-over of work from other threads in batches: a worker keeps what it has for the UI thread in
// a queue of its own and signals; the UI thread then drains every registered sink at once. However
// often workers signal, the UI thread wakes for it at most once per kHandOverIntervalMs, and it
// always drains before it dispatches a posted message, a send from another thread or a timer, so
// nothing handed over before any of those is overtaken by it.
constexpr int kHandOverIntervalMs = 4;

class IHandOverSink {
public:
    virtual ~IHandOverSink() = default;
    // UI thread: delivers what the workers have handed over. May be entered again from a handler
    // that runs an event loop of its own.
    virtual void DrainHandOver() = 0;
};

// Any thread. A sink is drained until it is unregistered; it must not go away before that.
void RegisterHandOver(IHandOverSink* sink);
void UnregisterHandOver(IHandOverSink* sink);
// Any thread: something waits in a sink. Coalesced: one wake-up covers every signal until the drain.
void SignalHandOver();
// UI thread: drains now when anything was signalled since the last drain, unless a handler of
// handed-over work is running.
void DrainHandOverIfSignalled();

}  // namespace plat
