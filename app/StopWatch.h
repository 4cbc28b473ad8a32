#pragma once
// The frame's stopwatch: the time between two laps, from a fine counter. Only the low 32 bits of
// the counter and of its frequency are used, so a lap longer than 2^32 ticks (more than an hour
// at the counter's microseconds) comes out wrapped, short.

#include <cstdint>
#include <functional>

class CStopWatch {
public:
    // The counter: ticks and ticks per second; nothing when the system has none.
    struct Counter {
        std::function<bool(std::int64_t* ticks)> read;
        std::int64_t frequency = 0;
    };
    CStopWatch();
    explicit CStopWatch(Counter counter);

    // Seconds since the previous lap (0.0 at the first, and without a counter).
    double Lap();
    bool IsRunning() const { return m_bRunning; }

private:
    Counter m_counter;
    bool m_bRunning = false;
    double m_dLapSeconds = 0.0;
    std::int64_t m_nLastCount = 0;
};
