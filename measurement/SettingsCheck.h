#pragma once
// The check fields at the end of a stored settings block: its size, the sum of its bytes and the
// running sum of those sums, the three fields themselves left out. A block that was changed or cut
// short no longer matches and the program falls back to its defaults.

#include <cstddef>
#include <cstdint>
#include <span>

struct SettingsCheckValues {
    std::uint32_t size = 0;
    std::uint32_t sum = 0;
    std::uint32_t weightedSum = 0;
};

// The three values for the block whose 12 check bytes start at checkOffset (both sums wrap at 2^32).
SettingsCheckValues ComputeSettingsCheck(std::span<const std::uint8_t> block, std::size_t checkOffset);
// Write mode: stores size, sum and weighted sum at checkOffset.
void FillSettingsCheck(std::span<std::uint8_t> block, std::size_t checkOffset);
// Verify mode: true only when all three stored values match.
bool VerifySettingsCheck(std::span<const std::uint8_t> block, std::size_t checkOffset);
