/*
 * Builds the simulated sensors' profiles and the frames they answer with. BaseProfile writes all
 * eight blocks field by field into zeroed blocks, then seals them; MakeProfile copies that base
 * and changes only what sets a named profile apart, using setters that reseal each block they
 * touch so its sums stay valid. The readers CalibrationState, BusAddress and Baud trust a block
 * only when its sums validate, so an edit that skips the reseal makes the sensor fall back to
 * defaults. StatusAnswerFrame and BlockAnswerFrame turn a profile into unstuffed frames through
 * wire::BuildFrame.
 */
#include "tools/sensor-sim/SensorProfile.h"

#include <algorithm>
#include <span>

namespace sensorsim {

namespace {

using wire::PutU16;
using wire::PutU32;

constexpr std::uint32_t kBlockDate = 0x64500000;  // May 2023, when the profiles were "calibrated"
// Stored at byte 10 of the stator operation block; Baud reads only the 230400 code as 230400, any
// other value as 115200.
constexpr std::uint8_t kBaudCode115200 = 9;
constexpr std::uint8_t kBaudCode230400 = 16;
// Where the rotor operation block keeps the nine bytes of its two serial numbers.
constexpr std::ptrdiff_t kRotorSerialOffset = 17;

// Zero-filled with the block's id in byte 0; its sums stay invalid until it is sealed.
Block MakeBlock(std::uint8_t id) {
    Block b{};
    b[0] = id;
    return b;
}

// Must run after the last write to a block: any later write invalidates its sums until resealed.
void Seal(SensorProfile& p) {
    for (auto& b : p.blocks) wire::SealBlock(b);
}

// A view from offset to the block's end; PutU16 and PutU32 write at its start.
std::span<std::uint8_t> At(Block& b, int offset) {
    return std::span(b).subspan(offset);
}

Block CalibrationBlock(std::uint8_t id, std::uint16_t gainA, std::int16_t offsetA, std::uint16_t gainB,
                       std::int16_t offsetB, std::uint16_t nominalA, std::uint16_t nominalB,
                       std::uint16_t uncertaintyA) {
    Block b = MakeBlock(id);
    PutU32(At(b, 1), kBlockDate);
    PutU16(At(b, 5), gainA);
    PutU16(At(b, 7), static_cast<std::uint16_t>(offsetA));
    PutU16(At(b, 9), gainB);
    PutU16(At(b, 11), static_cast<std::uint16_t>(offsetB));
    PutU16(At(b, 13), 32768);  // control-signal factors 1.0
    PutU16(At(b, 15), 32768);
    PutU16(At(b, 17), nominalA);
    PutU16(At(b, 19), nominalB);
    PutU16(At(b, 21), uncertaintyA);
    PutU16(At(b, 23), 0);
    return b;
}

// The blocks every profile starts from; the named profiles change what sets them apart.
SensorProfile BaseProfile() {
    SensorProfile p;
    auto& header = p.blocks[0] = MakeBlock(0x10);
    header[1] = 0x00, header[2] = 0x0B, header[3] = 0xB8;  // type number 3000
    PutU32(At(header, 4), 123456);

    auto& hardware = p.blocks[1] = MakeBlock(0x12);
    PutU32(At(hardware, 1), kBlockDate);
    hardware[10] = 0;  // hardware option
    hardware[11] = 7;  // 360 pulses per revolution

    // The base operation block holds the 230400 code; "polled" and "rs485" switch it to 115200.
    auto& operation = p.blocks[2] = MakeBlock(0x13);
    PutU32(At(operation, 1), kBlockDate);
    operation[7] = 1;  // bus address
    operation[10] = kBaudCode230400;
    operation[11] = 1, operation[12] = 2;
    PutU16(At(operation, 13), 3000);
    PutU16(At(operation, 15), 3000);

    auto& software = p.blocks[3] = MakeBlock(0x14);
    const auto one = wire::EncodeFloat(1.0);
    std::copy(one.begin(), one.end(), software.begin() + 2);
    std::copy(one.begin(), one.end(), software.begin() + 6);
    std::fill(software.begin() + 10, software.begin() + 20, ' ');
    // Channel A in N*m (unit index 1), where the torque of a 50 N*m sensor shows its ripple; channel B,
    // the speed as raw converter counts ('X'), in their own unit ADU (unit index 1, as the program
    // stores it for such a channel); both with 2 decimals.
    software[20] = 0x41, software[21] = 0x41;
    software[22] = 0x10, software[23] = 0x10;  // both channel displays shown, no averaging
    PutU16(At(software, 24), 1);
    // Rate index 6, 200 records a second: a rate this sensor measures with at either baud rate.
    software[26] = 6;

    auto& rotorHeader = p.blocks[4] = MakeBlock(0x40);
    rotorHeader[1] = 0x00, rotorHeader[2] = 0x0B, rotorHeader[3] = 0xB8;
    PutU32(At(rotorHeader, 4), 654321);
    rotorHeader[9] = 'D';
    PutU16(At(rotorHeader, 10), 0x3500);  // 5000 x 0.01 N*m = 50 N*m
    rotorHeader[12] = 100;                // accuracy class 0.5 %
    rotorHeader[13] = 'X';
    PutU16(At(rotorHeader, 14), 0x4100);  // 10000 counts (the speed in rpm)
    rotorHeader[16] = 100;

    // Blocks 5 and 6 (ids 0x41 and 0x42) both validate here, so a base-derived profile reports
    // calibration state 3.
    p.blocks[5] = CalibrationBlock(0x41, 32768, 0, 32768, 0, 20000, 10000, 500);
    p.blocks[6] = CalibrationBlock(0x42, 32800, -12, 32768, 0, 20000, 10000, 400);

    auto& rotorOperation = p.blocks[7] = MakeBlock(0x43);
    PutU32(At(rotorOperation, 1), kBlockDate);
    // Seals block 7 itself; the Seal below reseals it again with the others.
    p.SetRotorSerials("AB1234", "XY9876");
    Seal(p);
    return p;
}

}  // namespace

// Maps a block number to its array index: 0x81 gives 5, while 0x04 gives nullopt.
std::optional<int> BlockIndexOf(std::uint8_t blockNumber) {
    const auto it = std::find(kBlockNumbers.begin(), kBlockNumbers.end(), blockNumber);
    if (it == kBlockNumbers.end()) return std::nullopt;
    return static_cast<int>(it - kBlockNumbers.begin());
}

// value() throws std::bad_optional_access for a number outside kBlockNumbers.
Block& SensorProfile::BlockByNumber(std::uint8_t blockNumber) {
    return blocks[BlockIndexOf(blockNumber).value()];
}

const Block& SensorProfile::BlockByNumber(std::uint8_t blockNumber) const {
    return blocks[BlockIndexOf(blockNumber).value()];
}

// Checks both the sums and the id, so a sealed block with another id still counts as missing.
std::uint8_t SensorProfile::CalibrationState() const {
    if (wire::BlockSumsValid(blocks[6]) && blocks[6][0] == 0x42) return 3;
    if (wire::BlockSumsValid(blocks[5]) && blocks[5][0] == 0x41) return 2;
    return 1;
}

std::uint8_t SensorProfile::BusAddress() const {
    const Block& op = blocks[2];
    // Addresses 0 and 250..255 fall back to 1, as does an operation block whose sums fail.
    if (!wire::BlockSumsValid(op) || op[7] == 0 || op[7] > 249) return 1;
    return op[7];
}

int SensorProfile::Baud() const {
    const Block& op = blocks[2];
    return wire::BlockSumsValid(op) && op[10] == kBaudCode230400 ? 230400 : 115200;
}

// Only 230400 selects its code; 9600 or any other value stores the 115200 code.
void SensorProfile::SetBaud(int baud) {
    blocks[2][10] = baud == 230400 ? kBaudCode230400 : kBaudCode115200;
    wire::SealBlock(blocks[2]);
}

void SensorProfile::SetBusAddress(std::uint8_t address) {
    blocks[2][7] = address;
    wire::SealBlock(blocks[2]);
}

void SensorProfile::SetSerialNumber(std::uint32_t serial) {
    PutU32(At(blocks[0], 4), serial);
    wire::SealBlock(blocks[0]);
}

void SensorProfile::SetMultiSensorPosition(std::uint8_t index, std::uint8_t count) {
    blocks[0][8] = index;
    blocks[0][9] = count;
    wire::SealBlock(blocks[0]);
}

void SensorProfile::SetRotorSerials(std::string_view serialA, std::string_view serialB) {
    const auto serials = wire::PackSerials(serialA, serialB);
    std::copy(serials.begin(), serials.end(), blocks[7].begin() + kRotorSerialOffset);
    wire::SealBlock(blocks[7]);
}

// An unknown name returns nullopt; every known one starts from the sealed base profile.
std::optional<SensorProfile> MakeProfile(std::string_view name) {
    SensorProfile p = BaseProfile();
    p.name = std::string(name);
    if (name == "pair") {
        p.description = "Marvex USB sensor interface port (simulated)";
        return p;
    }
    if (name == "polled" || name == "rs485") {
        p.description = "Simulated sensor (sensor-sim)";
        p.statorId = 4;  // the RS485 stator: read by single shots only
        p.statorRev = name == "rs485" ? 7 : 6;
        p.canStream = false;
        p.SetBaud(115200);
        if (name == "rs485") p.SetBusAddress(7);
        return p;
    }
    if (name == "multi") {
        p.description = "Marvex USB sensor interface port (simulated)";
        p.statorRev = 8;
        p.SetSerialNumber(777001);
        p.SetMultiSensorPosition(1, 1);
        return p;
    }
    return std::nullopt;
}

std::vector<std::string> ProfileNames() {
    return {"pair", "polled", "rs485", "multi"};
}

Bytes StatusAnswerFrame(const SensorProfile& p) {
    // Bits 0-1 are replaced by the calibration state: statusFlags 0x20 with state 3 gives 0x23.
    const std::uint8_t flags = static_cast<std::uint8_t>((p.statusFlags & 0xFC) | p.CalibrationState());
    const std::array<std::uint8_t, 14> data = {
        p.okByte, flags, p.statorId, p.statorRev, p.rotorId, p.rotorRev, 0, 0, 0, 0, 0, 0, 0, p.watchdog};
    // Addressed from the profile's own bus address, so a validating operation block holding 7
    // answers as 7.
    return wire::BuildFrame('B', 0xFF, p.BusAddress(), data);
}

Bytes BlockAnswerFrame(const SensorProfile& p, std::uint8_t blockNumber, std::uint8_t address) {
    // The answer's data is the block number followed by the whole block; the address comes from
    // the caller, not the profile.
    Bytes data{blockNumber};
    const Block& b = p.BlockByNumber(blockNumber);
    data.insert(data.end(), b.begin(), b.end());
    return wire::BuildFrame('D', 0xFF, address, data);
}

}  // namespace sensorsim
