#pragma once
// The measuring pane's stored setting, 16 bytes in "DespiteReset" / "MeasureDgrmStruct": the
// trigger's auto-repeat, whether the trigger starts by the system time, and the three check fields
// of the settings check. Serialised field by field, never by casting.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

struct MeasureDgrmStruct {
    static constexpr std::size_t SIZE = 16;

    std::uint8_t bTriggerAutoRepeat = 0;
    std::uint8_t bStartBySystemTime = 0;
    std::array<std::uint8_t, 2> byReserved{};

    // The 16 bytes with filled check fields.
    std::vector<std::uint8_t> ToBytes() const;
    // Takes the first four bytes of a block of exactly 16 bytes; false leaves the record as it was.
    bool FromBytes(std::span<const std::uint8_t> bytes);
};
