#pragma once
// Inputs of the configuration-block encoders. Every field is optional: a field that is not given
// leaves its bytes in the frame as they were read, so bytes this program does not interpret go back
// to the sensor unchanged. Text fields point at the caller's own string, which the encoder may
// normalise in place (trimmed unit texts, "n.a." serials).

#include <cstdint>
#include <optional>
#include <string>

// Stator operation block (ID 0x13).
struct StatorOperationWrite {
    std::optional<std::int64_t> tDate;  // seconds since 1970 UTC; must fit 32 bits
    std::optional<std::uint8_t> byOperation6;
    std::optional<std::uint8_t> byAddress;
    std::optional<int> nOperation9Bit0;  // only 1 sets the bit; any other value clears it
    std::optional<std::uint8_t> byBaudCode;
    std::optional<std::uint8_t> byOperation11;
    std::optional<std::uint8_t> byOperation12;
    std::optional<std::uint32_t> nLowPassA;  // Hz, at most 65535
    std::optional<std::uint32_t> nLowPassB;
};

// Stator software configuration block (ID 0x14).
struct StatorSoftwareConfigWrite {
    std::optional<std::uint8_t> byConfigMarker;
    std::optional<double> dScaleFactorA;  // must be representable in the sensor's float format
    std::optional<double> dScaleFactorB;
    std::string* pstrUnitA = nullptr;  // trimmed in place; the first five characters are written
    std::string* pstrUnitB = nullptr;
    std::optional<std::uint8_t> byUnitIndexA;  // bits 0-4 count
    std::optional<std::uint8_t> byUnitIndexB;
    std::optional<std::uint8_t> byDecimalsA;  // bits 0-2 count
    std::optional<std::uint8_t> byDecimalsB;
    std::optional<std::uint8_t> byAveragingA;  // bits 0-3 count
    std::optional<std::uint8_t> byAveragingB;
    std::optional<bool> bSignA;
    std::optional<bool> bSignB;
    std::optional<bool> bScalingOnA;
    std::optional<bool> bScalingOnB;
    std::optional<std::uint32_t> nReduceCount;  // at most 65535
    std::optional<std::uint8_t> byRateIndex;
    std::optional<std::uint8_t> byDisplaySwitchA;  // bits 0-1 count
    std::optional<std::uint8_t> byDisplaySwitchB;
};

// Rotor factory and user calibration blocks (IDs 0x41, 0x42).
struct RotorCalibWrite {
    std::optional<std::int64_t> tDate;
    std::optional<std::uint32_t> nGainA;   // unsigned fields: at most 65535
    std::optional<std::int32_t> nOffsetA;  // -32767 to 32767
    std::optional<std::uint32_t> nGainB;
    std::optional<std::int32_t> nOffsetB;
    std::optional<std::uint32_t> nControlA;
    std::optional<std::uint32_t> nControlB;
    std::optional<std::uint32_t> nNominalCountA;
    std::optional<std::uint32_t> nNominalCountB;
    std::optional<std::uint32_t> nUncertaintyA;
    std::optional<std::uint32_t> nUncertaintyB;
};

// Rotor operation block (ID 0x43).
struct RotorOperationWrite {
    std::optional<std::int64_t> tDate;
    std::string* pstrSerialA = nullptr;  // "n.a." is written as unset and becomes "??????"
    std::string* pstrSerialB = nullptr;
};
