/*
 * Computes and checks three check fields of a byte record: its length, the plain byte sum and the
 * sum of the running sums, skipping the twelve field bytes. FillCheckFields and VerifyCheckFields
 * check the span length against a layout, then turn its offsets into field pointers for
 * StructCheckSum.
 */
#include "common/StructCheckSum.h"

#include <vector>

namespace {

bool InField(const std::uint8_t* byte, const std::uint8_t* field) {
    // Compared as addresses: a field pointer outside the record simply never matches.
    const auto b = reinterpret_cast<std::uintptr_t>(byte);
    const auto f = reinterpret_cast<std::uintptr_t>(field);
    // A null field excludes nothing; otherwise each field covers four bytes from its start.
    return field && b >= f && b < f + 4;
}

std::uint32_t ReadLe(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

void WriteLe(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

bool StructCheckSum(std::uint8_t* record, std::int32_t length, std::uint8_t* sizeField,
                    std::uint8_t* sumField, std::uint8_t* weightedField, std::uint8_t mode) {
    std::uint32_t sum = 0;
    std::uint32_t weighted = 0;
    for (std::int32_t i = 0; i < length; ++i) {
        const std::uint8_t* byte = record + i;
        if (InField(byte, sizeField) || InField(byte, sumField) || InField(byte, weightedField)) continue;
        sum += *byte;
        // Bytes 1, 2, 3 give running sums 1, 3, 6, so sum is 6 and weighted is 10; both wrap
        // modulo 2^32.
        weighted += sum;
    }
    if (mode == kCheckSumVerify) {
        return ReadLe(sumField) == sum && ReadLe(weightedField) == weighted &&
               ReadLe(sizeField) == static_cast<std::uint32_t>(length);
    }
    // Fill writes all three fields little-endian but still answers false, so its result says
    // nothing about success.
    if (mode == kCheckSumFill) {
        WriteLe(sizeField, static_cast<std::uint32_t>(length));
        WriteLe(sumField, sum);
        WriteLe(weightedField, weighted);
    }
    return false;
}

bool FillCheckFields(std::span<std::uint8_t> record, const CheckedRecordLayout& layout) {
    if (record.size() != layout.length) return false;
    std::uint8_t* p = record.data();
    StructCheckSum(p, static_cast<std::int32_t>(layout.length), p + layout.sizeOffset, p + layout.sumOffset,
                   p + layout.weightedOffset, kCheckSumFill);
    // The result reports only the length match, since fill mode always answers false.
    return true;
}

bool VerifyCheckFields(std::span<const std::uint8_t> record, const CheckedRecordLayout& layout) {
    if (record.size() != layout.length) return false;
    // Verifying writes nothing; a copy keeps the interface honest about that.
    std::vector<std::uint8_t> copy(record.begin(), record.end());
    // StructCheckSum takes non-const pointers, so the read-only span is copied before the call.
    std::uint8_t* p = copy.data();
    return StructCheckSum(p, static_cast<std::int32_t>(layout.length), p + layout.sizeOffset,
                          p + layout.sumOffset, p + layout.weightedOffset, kCheckSumVerify);
}
