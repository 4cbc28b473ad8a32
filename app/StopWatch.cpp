/*
 * Implements CStopWatch over a counter callback, by default steady_clock read in microseconds.
 * Each Lap reads the counter, gives the seconds since the previous successful read, and stores the
 * new reading as the start of the next lap.
 */
#include "app/StopWatch.h"

#include <chrono>

namespace {

constexpr std::int64_t kMicrosecondsPerSecond = 1'000'000;

CStopWatch::Counter SteadyMicroseconds() {
    return {[](std::int64_t* ticks) {
                *ticks = std::chrono::duration_cast<std::chrono::microseconds>(
                             std::chrono::steady_clock::now().time_since_epoch())
                             .count();
                return true;
            },
            kMicrosecondsPerSecond};
}

}  // namespace

CStopWatch::CStopWatch() : CStopWatch(SteadyMicroseconds()) {}

CStopWatch::CStopWatch(Counter counter) : m_counter(std::move(counter)) {}

double CStopWatch::Lap() {
    std::int64_t now = 0;
    // A read that is absent or fails stops the watch and reports 0.0, leaving the last count as it
    // was.
    if (!m_counter.read || !m_counter.read(&now)) {
        m_bRunning = false;
        m_dLapSeconds = 0.0;
        return 0.0;
    }
    const auto low = [](std::int64_t value) { return static_cast<std::uint32_t>(value & 0xFFFFFFFF); };
    const std::uint32_t frequency = low(m_counter.frequency);
    // A zero last count marks the first lap. A zero frequency gives 0.0 instead of a division by
    // zero.
    if (low(m_nLastCount) == 0 || frequency == 0) {
        m_dLapSeconds = 0.0;
    } else {
        // The unsigned subtraction absorbs a wrap of the low word: last 4294967290 and now 6 give
        // 12 ticks.
        const std::uint32_t ticks = low(now) - low(m_nLastCount);  // modulo 2^32
        m_dLapSeconds = static_cast<double>(ticks) / static_cast<double>(frequency);
    }
    m_nLastCount = now;
    m_bRunning = true;
    return m_dLapSeconds;
}
