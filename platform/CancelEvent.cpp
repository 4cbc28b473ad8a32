/*
 * Set() and Reset() move the atomic flag and the eventfd counter together, so a waiter may watch
 * either one. Sleep() checks the flag before its deadline, so a set event gives false even for
 * zero ms.
 */
#include "platform/CancelEvent.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace plat {

// The descriptor is non-blocking, so Reset() on an event that is not set returns at once rather
// than hanging in read().
CCancelEvent::CCancelEvent() : m_fd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

void CCancelEvent::Set() {
    m_set = true;
    if (m_fd) {
        const std::uint64_t one = 1;
        // A full counter is still readable, which is all a waiter needs.
        [[maybe_unused]] const auto n = ::write(m_fd.Get(), &one, sizeof one);
    }
}

void CCancelEvent::Reset() {
    m_set = false;
    if (m_fd) {
        std::uint64_t value = 0;
        [[maybe_unused]] const auto n = ::read(m_fd.Get(), &value, sizeof value);
    }
}

bool CCancelEvent::Sleep(int ms) const {
    // A negative ms counts as zero.
    const long long deadline = MonotonicMs() + (ms > 0 ? ms : 0);
    for (;;) {
        if (IsSet()) return false;
        const long long left = deadline - MonotonicMs();
        if (left <= 0) return true;
        pollfd p{m_fd.Get(), POLLIN, 0};
        // Without a descriptor the flag is looked at every 20 ms.
        const int wait = m_fd ? static_cast<int>(left) : static_cast<int>(left < 20 ? left : 20);
        // Any poll failure other than EINTR ends the sleep.
        if (::poll(m_fd ? &p : nullptr, m_fd ? 1 : 0, wait) < 0 && errno != EINTR) return !IsSet();
    }
}

long long MonotonicMs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // For example, 5 s and 250,000,000 ns give 5250 ms.
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

}  // namespace plat
