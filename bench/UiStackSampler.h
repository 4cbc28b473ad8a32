// What the UI thread was doing while it did not come round to the program benchmark's probe timer:
// once the thread is late by a set time, a watcher thread interrupts it every millisecond with a
// signal whose handler takes its stack, until it comes round again. After the run, the stacks taken
// in a gap are told by function name, most frequent first. Only one sampler exists at a time.
#pragma once

#include <pthread.h>

#include <atomic>
#include <string>
#include <thread>

namespace benchsupport {

class UiStackSampler {
public:
    // lateSeconds: how long the UI thread must have been away before its stack is taken;
    // threadName: the watcher thread's name, so that its time can be told apart.
    UiStackSampler(double lateSeconds, const char* threadName);
    ~UiStackSampler();
    UiStackSampler(const UiStackSampler&) = delete;
    UiStackSampler& operator=(const UiStackSampler&) = delete;

    // Called on the UI thread: that thread is the one sampled.
    void Start();
    void Stop();
    // The UI thread came round (from its probe timer).
    void Seen();
    // The stacks taken within [from, to] on the monotonic clock: each distinct stack of the
    // program's frames (innermost first, at most `frames` of them) with its count, one per line.
    std::string Describe(double from, double to, int frames) const;

private:
    void Watch();

    const double m_late;
    const std::string m_threadName;
    pthread_t m_ui{};
    std::atomic<double> m_seen{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

}  // namespace benchsupport
