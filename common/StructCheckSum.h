#pragma once
// Check fields of the settings records stored as byte blocks: three little-endian unsigned 32-bit
// fields inside the record hold its size, the sum of its bytes and the sum of the running sums. All
// bytes of the record except the 12 field bytes are covered, also those behind the fields.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

enum : std::uint8_t {
    kCheckSumVerify = 0,  // true when all three fields match
    kCheckSumFill = 1,    // writes the three fields; answers false
};

// record: the record's first byte, length: its length (0 or less covers nothing); sizeField, sumField,
// weightedField: the record's own fields. A field that lies outside the record excludes nothing.
// Any mode other than verify and fill computes and changes nothing and answers false.
bool StructCheckSum(std::uint8_t* record, std::int32_t length, std::uint8_t* sizeField,
                    std::uint8_t* sumField, std::uint8_t* weightedField, std::uint8_t mode);

// The records that carry check fields, with their lengths and field offsets.
struct CheckedRecordLayout {
    std::string_view name;
    std::size_t length;
    std::size_t sizeOffset;
    std::size_t sumOffset;
    std::size_t weightedOffset;
};
inline constexpr CheckedRecordLayout kMeasureAdjustLayout{"MeasureAdjustStruct", 240, 224, 228, 232};
inline constexpr CheckedRecordLayout kMeasureDgrmLayout{"MeasureDgrmStruct", 16, 4, 8, 12};
inline constexpr CheckedRecordLayout kDocumentationLayout{"DocumentationStruct", 60, 48, 52, 56};
inline constexpr CheckedRecordLayout kTreeCtrlLayout{"TreeCtrlStruct", 104, 92, 96, 100};

// The same on a record of a known layout. Verifying a block of another length fails.
bool FillCheckFields(std::span<std::uint8_t> record, const CheckedRecordLayout& layout);
bool VerifyCheckFields(std::span<const std::uint8_t> record, const CheckedRecordLayout& layout);
