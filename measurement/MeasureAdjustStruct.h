#pragma once
// The measurement settings as one stored block of 240 bytes: channels, measuring period, diagram
// axes, trigger start and stop, start time, duration and count, and the IO/NIO limits. The block is
// written and read field by field at fixed offsets (little-endian, IEEE-754 doubles); reserved bytes
// are kept as they were read, since the check sums count them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

struct MeasureAdjustStruct {
    static constexpr std::size_t SIZE = 240;
    static constexpr std::size_t CHECK_OFFSET = 224;
    static constexpr int CHANNELS = 4;
    static constexpr int AXES = 5;
    static constexpr int AXIS_SOURCES = 6;

    struct Channel {
        std::uint8_t bActive = 0;
        std::uint8_t bActiveSaved = 0;
        std::uint8_t bEnabled = 0;
        std::uint8_t bVisible = 0;
        std::uint8_t bValid = 0;
    };
    struct Axis {
        std::int32_t iSource = 0;  // 0 off, 1 time, 2..5 channel A..D (sensor 1..4)
        std::uint8_t bOn = 0;
        std::array<std::uint8_t, AXIS_SOURCES> bOffered{};
        std::uint8_t reserved = 0;
    };
    struct IOLimit {
        double dLower = 0.0;
        double dUpper = 0.0;
    };

    std::array<Channel, CHANNELS> sChannel{};
    std::array<std::uint8_t, 4> reserved20{};
    std::int32_t iTimeUnit = 0;  // string number 5190 sec, 5191 min, 5192 h
    std::array<std::uint8_t, 4> reserved28{};
    double dMeasurePeriod = 0.0;
    std::array<Axis, AXES> sAxis{};
    std::array<std::uint8_t, 4> reserved100{};
    double dTrggrStartValue = 0.0;
    std::int64_t tStartTime = 0;
    std::int32_t iTrggrStartSource = 0;
    std::uint8_t bStartTimeShown = 0;
    std::array<std::uint8_t, 6> bTrggrStartOffered{};
    std::uint8_t reserved131 = 0;
    std::int32_t iTrggrStartDirection = 0;
    std::uint8_t bTrggrStartValueShown = 0;
    std::array<std::uint8_t, 2> bTrggrStartDirOffered{};
    std::array<std::uint8_t, 5> reserved139{};
    double dTrggrStopValue = 0.0;
    double dMeasureDuration = 0.0;
    double dMeasureCount = 0.0;
    std::int32_t iTrggrStopSource = 0;
    std::uint8_t bDurationShown = 0;
    std::uint8_t bCountShown = 0;
    std::array<std::uint8_t, 7> bTrggrStopOffered{};
    std::array<std::uint8_t, 3> reserved181{};
    std::int32_t iTrggrStopDirection = 0;
    std::uint8_t bTrggrStopValueShown = 0;
    std::array<std::uint8_t, 2> bTrggrStopDirOffered{};
    std::uint8_t reserved191 = 0;
    std::array<IOLimit, 2> sIOLimit{};
    std::uint32_t uCheckSize = 0;
    std::uint32_t uCheckSum = 0;
    std::uint32_t uCheckWeightedSum = 0;
    std::array<std::uint8_t, 4> reserved236{};

    // The stored block as it stands (check fields as held).
    std::array<std::uint8_t, SIZE> ToBytes() const;
    // The block with fresh check fields, as the settings save writes it; the held fields follow.
    std::array<std::uint8_t, SIZE> ToCheckedBytes();
    // Nothing unless the block is exactly SIZE bytes long.
    static std::optional<MeasureAdjustStruct> FromBytes(std::span<const std::uint8_t> block);
    // The stored check fields match the rest of the block.
    bool CheckFieldsValid() const;
};
