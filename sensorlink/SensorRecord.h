#pragma once
// What is known of one sensor: the decoded long-status answer and the decoded contents of its
// eight configuration blocks. Plain value records; the link keeps four of them and one per port.

#include <cstdint>
#include <string>

// A block date in local time: month 1 to 12, the year in full.
struct BlockCalendar {
    std::int32_t nSecond = 0;
    std::int32_t nMinute = 0;
    std::int32_t nHour = 0;
    std::int32_t nDay = 0;
    std::int32_t nMonth = 0;
    std::int32_t nYear = 0;
    std::int32_t nWeekDay = 0;
    std::int32_t nYearDay = 0;
    std::int32_t nDaylightSaving = 0;

    bool operator==(const BlockCalendar&) const = default;
};

// Stator header block (ID 0x10).
struct StatorHeaderContent {
    std::uint32_t nTypeNumber = 0;
    std::uint32_t nSerialNumber = 0;  // 0: none
    std::uint8_t bySensorIndex = 0;   // position on a multi-sensor interface, 1 to 4
    std::uint8_t bySensorCount = 0;
    std::int32_t nReadResult = 0;

    bool operator==(const StatorHeaderContent&) const = default;
};

// Stator hardware block (ID 0x12).
struct StatorHardwareContent {
    std::int64_t tDate = 0;
    BlockCalendar tmDate;
    std::uint8_t byHardwareOption = 0;
    std::int32_t nHardwareOptionClass = 0;  // derived by the read chain
    std::uint8_t byPulseCode = 0;
    std::uint32_t nPulsesPerRevolution = 0;  // derived by the read chain
    std::int32_t nReadResult = 0;

    bool operator==(const StatorHardwareContent&) const = default;
};

// Stator operation block (ID 0x13).
struct StatorOperationContent {
    std::int64_t tDate = 0;
    BlockCalendar tmDate;
    std::uint8_t byOperation6 = 0;
    bool bOperation6Bit0 = false;
    std::uint8_t byAddress = 0;
    bool bOperation9Bit0 = false;
    std::uint8_t byBaudCode = 0;  // 9: 115200 baud, 16: 230400 baud
    std::uint8_t byOperation11 = 0;
    std::uint8_t byOperation12 = 0;
    std::uint32_t nLowPassA = 0;  // Hz
    std::uint32_t nLowPassB = 0;
    std::int32_t nReadResult = 0;

    bool operator==(const StatorOperationContent&) const = default;
};

// Stator software configuration block (ID 0x14): the channels' software scaling and display
// settings, which thus travel with the sensor. 0xFF in a byte field means "not set".
struct StatorSoftwareConfigContent {
    std::uint8_t byConfigMarker = 0xFF;
    double dScaleFactorA = 1.0;
    double dScaleFactorB = 1.0;
    std::string strUnitA;
    std::string strUnitB;
    std::uint8_t byUnitIndexA = 0xFF;
    std::uint8_t byUnitIndexB = 0xFF;
    std::uint8_t byDecimalsA = 0xFF;
    std::uint8_t byDecimalsB = 0xFF;
    std::uint8_t byAveragingA = 0xFF;
    std::uint8_t byAveragingB = 0xFF;
    bool bSignA = true;  // sign inversion; the empty state writes it as set, like the 0xFF bytes
    bool bSignB = true;
    std::uint32_t nReduceCount = 1;
    std::uint32_t nRateIndex = 0xFFFFFFFFu;
    std::uint8_t byDisplaySwitchA = 0xFF;
    std::uint8_t byDisplaySwitchB = 0xFF;
    bool bScalingOn = false;   // set by the read chain
    bool bScalingOnA = false;  // set by the decoder
    bool bScalingOnB = false;
    bool bBlockValid = false;  // set by the read chain
    bool bBlockRead = false;   // set by the read chain
    std::int32_t nReadResult = -1;

    bool operator==(const StatorSoftwareConfigContent&) const = default;
};

// Rotor header block (ID 0x40): what channels A and B measure, their range and accuracy class.
struct RotorHeaderContent {
    std::uint32_t nHeaderNumber = 0;
    std::uint32_t nHeaderWord = 0;
    std::uint8_t byHeaderByte8 = 0;
    std::uint8_t byQuantityA = 0;  // quantity type letter
    std::uint32_t nRangeCodeA = 0;
    double dUpperRangeA = 0.0;
    std::uint8_t byAccuracyCodeA = 0;
    std::uint8_t byQuantityB = 0;
    std::uint32_t nRangeCodeB = 0;
    double dUpperRangeB = 0.0;
    std::uint8_t byAccuracyCodeB = 0;
    std::int32_t nReadResult = 0;

    bool operator==(const RotorHeaderContent&) const = default;
};

// Rotor factory (ID 0x41) and user (ID 0x42) calibration blocks share this layout.
struct RotorCalibContent {
    std::int64_t tDate = 0;
    BlockCalendar tmDate;
    std::uint32_t nGainA = 0;  // 32768 = 1.0
    double dGainA = 0.0;
    std::int32_t nOffsetA = 0;  // converter counts
    std::uint32_t nGainB = 0;
    double dGainB = 0.0;
    std::int32_t nOffsetB = 0;
    std::uint32_t nControlA = 0;  // 32768 = 1.0
    double dControlA = 0.0;
    std::uint32_t nControlB = 0;
    double dControlB = 0.0;
    std::uint32_t nNominalCountA = 0;
    std::uint32_t nNominalCountB = 0;
    std::uint32_t nUncertaintyA = 0;  // ten-thousandths of a percent; 0: none
    std::uint32_t nUncertaintyB = 0;
    double dUncertaintyA = 0.0;  // percent
    double dUncertaintyB = 0.0;
    std::int32_t nReadResult = 0;

    bool operator==(const RotorCalibContent&) const = default;
};

// Rotor operation block (ID 0x43).
struct RotorOperationContent {
    std::int64_t tDate = 0;
    BlockCalendar tmDate;
    std::string strSerialA;
    std::string strSerialB;
    std::int32_t nReadResult = 0;

    bool operator==(const RotorOperationContent&) const = default;
};

struct SENSORRECORD {
    // Decoded long-status answer.
    std::uint8_t byNakCode = 0;
    std::uint8_t byAddress = 0;
    std::uint8_t byOkByte = 0;
    std::uint8_t byCalibState = 0;  // 0 undefined, 1 none, 2 factory, 3 user
    std::uint8_t bySupportInfo = 0;
    bool bNoDigitalInput = true;
    bool bAmxUsb = true;
    bool bOem = false;
    std::uint8_t byStatorId = 0;
    std::uint8_t byStatorRev = 0;
    std::uint8_t byRotorId = 0;
    std::uint8_t byRotorRev = 0;
    std::uint8_t byWatchdogT = 0;

    // Decoded configuration blocks, in block order.
    StatorHeaderContent sStatorHeader;
    StatorHardwareContent sStatorHardware;
    StatorOperationContent sStatorOperation;
    StatorSoftwareConfigContent sStatorSoftwareConfig;
    RotorHeaderContent sRotorHeader;
    RotorCalibContent sRotorFactoryCalib;
    RotorCalibContent sRotorUserCalib;
    RotorOperationContent sRotorOperation;

    bool operator==(const SENSORRECORD&) const = default;
};
