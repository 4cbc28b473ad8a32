/*
 * Computes, writes and checks a settings block's three check fields: its byte count, the sum of
 * its bytes and the running total of those sums. Fill and Verify both test that the 12 check bytes
 * fit in the block, then compute the values with the same routine. If the fields do not fit, Fill
 * writes nothing and Verify returns false.
 */
#include "measurement/SettingsCheck.h"

#include "measurement/RecordBytes.h"

namespace {
constexpr std::size_t kCheckBytes = 12;
}

SettingsCheckValues ComputeSettingsCheck(std::span<const std::uint8_t> block, std::size_t checkOffset) {
    SettingsCheckValues values;
    values.size = static_cast<std::uint32_t>(block.size());
    for (std::size_t i = 0; i < block.size(); ++i) {
        // The stored check bytes are skipped, so writing them cannot change the values they hold.
        // The size still counts them. Example: with bytes 1, 2, 3 outside the check fields, the
        // sum is 6 and the weighted sum is 1 + 3 + 6 = 10.
        if (i >= checkOffset && i < checkOffset + kCheckBytes) continue;
        values.sum += block[i];
        values.weightedSum += values.sum;
    }
    return values;
}

void FillSettingsCheck(std::span<std::uint8_t> block, std::size_t checkOffset) {
    if (checkOffset + kCheckBytes > block.size()) return;
    const SettingsCheckValues values = ComputeSettingsCheck(block, checkOffset);
    recordbytes::PutU32(block, checkOffset, values.size);
    recordbytes::PutU32(block, checkOffset + 4, values.sum);
    recordbytes::PutU32(block, checkOffset + 8, values.weightedSum);
}

bool VerifySettingsCheck(std::span<const std::uint8_t> block, std::size_t checkOffset) {
    if (checkOffset + kCheckBytes > block.size()) return false;
    const SettingsCheckValues values = ComputeSettingsCheck(block, checkOffset);
    return recordbytes::GetU32(block, checkOffset) == values.size &&
           recordbytes::GetU32(block, checkOffset + 4) == values.sum &&
           recordbytes::GetU32(block, checkOffset + 8) == values.weightedSum;
}
