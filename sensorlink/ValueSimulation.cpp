/*
 * Replaces each port's reading bytes with a running record count and cuts configured byte gaps
 * into a slot's stream. SetGaps stores up to MAX_GAPS valid gaps and a start value number,
 * BeginStream zeroes the per-slot counts and re-arms every gap, and Apply walks a reception's
 * whole records, asking DueGap before each one.
 */
#include "sensorlink/ValueSimulation.h"

#include <algorithm>

#include "sensorlink/MultiPortBuffer.h"

void CValueSimulation::SetGaps(std::span<const SimulatedGap> gaps, std::uint32_t fromValue) {
    m_nGaps = 0;
    for (const SimulatedGap& gap : gaps) {
        if (m_nGaps == MAX_GAPS) break;
        // Gaps with a slot outside 0 to 3 or no bytes are skipped; any beyond the first two valid
        // ones are dropped.
        if (gap.nSensor < 0 || gap.nSensor >= SLOTS || gap.nBytes <= 0) continue;
        m_aGaps[static_cast<std::size_t>(m_nGaps++)] = Gap{gap, false};
    }
    m_nFromValue = fromValue;
}

void CValueSimulation::BeginStream() {
    m_anCount.fill(0);
    for (Gap& gap : m_aGaps) gap.bCut = false;
}

CValueSimulation::Gap* CValueSimulation::DueGap(int slot) {
    // A gap is due only once the slot's count reaches fromValue. Gaps on the same slot are found
    // in order, so a second one comes due right after the first is cut.
    if (m_anCount[static_cast<std::size_t>(slot)] < m_nFromValue) return nullptr;
    for (int g = 0; g < m_nGaps; ++g) {
        Gap& gap = m_aGaps[static_cast<std::size_t>(g)];
        if (!gap.bCut && gap.gap.nSensor == slot) return &gap;
    }
    return nullptr;
}

void CValueSimulation::Apply(int slot, CMultiPortBuffer& buffer) {
    if (slot < 0 || slot >= SLOTS) return;
    std::uint32_t& count = m_anCount[static_cast<std::size_t>(slot)];
    std::size_t i = 0;
    while (i + RECORD_LENGTH <= buffer.Size()) {
        if (Gap* gap = DueGap(slot)) {
            // The record here and what follows it is lost, as far as this reception reaches; the
            // whole records lost take their value numbers along.
            const auto bytes = std::min(static_cast<std::size_t>(gap->gap.nBytes), buffer.Size() - i);
            buffer.Erase(i, bytes);
            // Worked example: fromValue 5, nBytes 3. The record counted 5 is erased and the count
            // becomes 6, so value 5 is missing. With 4 bytes, one extra byte shifts the record
            // order.
            count += static_cast<std::uint32_t>(bytes / RECORD_LENGTH);
            gap->bCut = true;
            continue;
        }
        const auto value = static_cast<std::uint16_t>(count++);
        std::span<std::uint8_t> bytes = buffer.MutableBytes();
        // Byte 0 of each record is kept; bytes 1 and 2 carry the low 16 bits of the count, high
        // byte first.
        bytes[i + 1] = static_cast<std::uint8_t>(value >> 8);
        bytes[i + 2] = static_cast<std::uint8_t>(value);
        i += RECORD_LENGTH;
    }
}
