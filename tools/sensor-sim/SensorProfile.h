// What a simulated sensor is: its long-status fields, its eight configuration blocks, whether it can
// stream, and what its two channels measure. A profile is a plain value: tests copy it, change a
// field or a block, and hand it to the simulator; the simulator keeps the live copy that writes
// change.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/sensor-sim/SimWire.h"

namespace sensorsim {

// The block numbers in the order the sensor keeps them: stator 0..3, rotor 0x80..0x83.
constexpr std::array<std::uint8_t, 8> kBlockNumbers = {0x00, 0x01, 0x02, 0x03, 0x80, 0x81, 0x82, 0x83};
constexpr std::array<std::uint8_t, 8> kBlockIds = {0x10, 0x12, 0x13, 0x14, 0x40, 0x41, 0x42, 0x43};
std::optional<int> BlockIndexOf(std::uint8_t blockNumber);

// What a channel's reading follows on the rotating shaft.
enum class ChannelSignal { Torque, Speed, Angle };

struct ChannelModel {
    ChannelSignal signal = ChannelSignal::Torque;
    double fullScale = 50.0;  // physical value (N*m, rpm or degrees) that reads as the nominal count
};

struct SensorProfile {
    std::string name;
    std::string description;  // the device-map description of its port

    // Long-status answer. Bits 0-1 of the status flags (calibration state) are not stored: the sensor
    // reports 3 while its user block validates, else 2 while its factory block does, else 1.
    std::uint8_t okByte = 0;
    std::uint8_t statusFlags = 0x20;  // bit 5 no digital input, bit 6 amplifier, bit 7 OEM
    std::uint8_t statorId = 5;
    std::uint8_t statorRev = 7;
    std::uint8_t rotorId = 5;
    std::uint8_t rotorRev = 1;
    std::uint8_t watchdog = 10;

    std::array<Block, 8> blocks{};  // indexed like kBlockNumbers
    bool hasSoftwareConfig = true;  // false: block 3 is refused with a negative acknowledgement
    bool canStream = true;          // false: every stream start is refused with '='

    ChannelModel channelA;
    ChannelModel channelB{ChannelSignal::Speed, 10000.0};

    Block& BlockByNumber(std::uint8_t blockNumber);
    const Block& BlockByNumber(std::uint8_t blockNumber) const;

    std::uint8_t CalibrationState() const;
    // The bus address and baud rate the stator operation block holds (1 and 115200 when it does
    // not validate, as a sensor falls back to its defaults).
    std::uint8_t BusAddress() const;
    int Baud() const;

    // Edits that keep the block sums valid.
    void SetBaud(int baud);
    void SetBusAddress(std::uint8_t address);
    void SetSerialNumber(std::uint32_t serial);
    void SetMultiSensorPosition(std::uint8_t index, std::uint8_t count);
    // The rotor serial numbers of channels A and B (up to six characters each).
    void SetRotorSerials(std::string_view serialA, std::string_view serialB);
};

// The profiles by name:
//   "pair"   a stator/rotor pair on the maker's USB interface: torque on A, speed on B, streams;
//   "polled" an RS485 stator that cannot stream (read by single shots), address 1;
//   "rs485"  an RS485 bus sensor at bus address 7 that cannot stream;
//   "multi"  one port of a multi-sensor interface (set its position with SetMultiSensorPosition).
std::optional<SensorProfile> MakeProfile(std::string_view name);
std::vector<std::string> ProfileNames();

// The unstuffed 21-byte long-status answer of a profile at its own address, and the 40-byte answer
// to a block read from a sensor at the given address.
Bytes StatusAnswerFrame(const SensorProfile& profile);
Bytes BlockAnswerFrame(const SensorProfile& profile, std::uint8_t blockNumber, std::uint8_t address);

}  // namespace sensorsim
