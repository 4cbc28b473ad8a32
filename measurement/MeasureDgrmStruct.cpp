/*
 * Turns the record into its 16-byte block and back. Bytes 0 to 3 carry the two flags and the two
 * reserved bytes, FillCheckFields then writes the check fields by kMeasureDgrmLayout, and reading
 * takes back only bytes 0 to 3.
 */
#include "measurement/MeasureDgrmStruct.h"

#include "common/StructCheckSum.h"

std::vector<std::uint8_t> MeasureDgrmStruct::ToBytes() const {
    std::vector<std::uint8_t> bytes(SIZE, 0);
    bytes[0] = bTriggerAutoRepeat;
    bytes[1] = bStartBySystemTime;
    bytes[2] = byReserved[0];
    bytes[3] = byReserved[1];
    FillCheckFields(bytes, kMeasureDgrmLayout);
    return bytes;
}

bool MeasureDgrmStruct::FromBytes(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != SIZE) return false;
    bTriggerAutoRepeat = bytes[0];
    bStartBySystemTime = bytes[1];
    byReserved = {bytes[2], bytes[3]};
    return true;
}
