#pragma once
// The developer's value simulation of the multi-sensor streams. While it is on, the readings of
// every port's records are replaced by a count of the port's records since the stream started
// (0, 1, 2 ...), so what the displays and the file show can be checked value by value. Gaps can be
// cut into a sensor's stream as well: from a given value number on, a given number of bytes of
// that sensor's stream is dropped once, as if the line had lost them. Three bytes are one whole
// record, which the decoder bridges and counts as a missing value; fewer or more bytes break the
// record order, which ends the run.
//
// The receive entry runs it on a port's buffer after each reception, before the stream decoder.

#include <array>
#include <cstdint>
#include <span>

class CMultiPortBuffer;

// One gap: the bytes a sensor's stream loses.
struct SimulatedGap {
    int nSensor = 0;  // port slot 0 to 3
    int nBytes = 0;   // bytes dropped; a gap of 0 bytes or of a slot outside is no gap
    bool operator==(const SimulatedGap&) const = default;
};

class CValueSimulation {
public:
    static constexpr int SLOTS = 4;
    static constexpr int MAX_GAPS = 2;
    static constexpr int RECORD_LENGTH = 3;

    // The gaps to cut from value number fromValue on; earlier gaps are forgotten, and these are
    // cut once each, in this run or, when set before it, in the next.
    void SetGaps(std::span<const SimulatedGap> gaps, std::uint32_t fromValue);
    // The stream has not started yet: the counts begin at 0 and every gap is cut anew.
    void BeginStream();
    // Rewrites the whole records held in the buffer of slot, and drops the bytes of a gap that is
    // due there.
    void Apply(int slot, CMultiPortBuffer& buffer);

    std::uint32_t Count(int slot) const { return m_anCount.at(static_cast<std::size_t>(slot)); }

private:
    struct Gap {
        SimulatedGap gap;
        bool bCut = false;
    };
    // The gap of slot due at the record with the slot's current count, or null.
    Gap* DueGap(int slot);

    std::array<std::uint32_t, SLOTS> m_anCount{};
    std::array<Gap, MAX_GAPS> m_aGaps{};
    int m_nGaps = 0;
    std::uint32_t m_nFromValue = 0;
};
