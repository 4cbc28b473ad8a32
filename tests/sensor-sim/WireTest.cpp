// The simulator's own codec against the examples the protocol gives: frame and block checks,
// stuffing, the sensor float, the serial packing, and the cutting of requests out of a byte stream.
#include <gtest/gtest.h>

#include "tests/sensor-sim/PtyClient.h"
#include "tools/sensor-sim/RequestParser.h"
#include "tools/sensor-sim/SensorProfile.h"
#include "tools/sensor-sim/SimWire.h"

using namespace sensorsim;
using sensorsim_test::Hex;

TEST(SimWire, FramesAndChecksMatchTheProtocolExamples) {
    EXPECT_EQ(wire::FrameCheck(Hex("41 01 FF 00")), (std::array<std::uint8_t, 2>{0x41, 0x06}));
    EXPECT_EQ(wire::Stuff(wire::BuildFrame('B', 1, 0xFF, {})), Hex("02 42 01 FF 00 42 0A"));
    // An address byte 0x02 is doubled on the wire, and the check covers it once.
    EXPECT_EQ(wire::Stuff(wire::BuildFrame(0x15, 2, 0xFF, {})), Hex("02 15 02 02 FF 00 16 58"));
    // A check byte 0x02 is doubled as well: the stream start at rate code 2.
    const std::array<std::uint8_t, 5> z = {0x03, 0x02, 0x00, 0x00, 'A'};
    EXPECT_EQ(wire::Stuff(wire::BuildFrame('Z', 1, 0xFF, z)), Hex("02 5A 01 FF 05 03 02 02 00 00 41 A5 A4"));
    // s2 may reach 255 and is not folded to 0.
    EXPECT_EQ(wire::FrameCheck(Hex("FF")), (std::array<std::uint8_t, 2>{0xFF, 0xFF}));
}

TEST(SimWire, BlockSumsValidateAndSpoil) {
    Block b{};
    b[0] = 0x13;
    const auto content = Hex("55 00 00 00 00 00 01 00 00 09 01 02 0B B8 0B B8");
    std::copy(content.begin(), content.end(), b.begin() + 1);
    wire::SealBlock(b);
    EXPECT_EQ(Bytes(b.begin() + 28, b.end()), Hex("01 FB 1F D7"));
    EXPECT_TRUE(wire::BlockSumsValid(b));
    for (int i = 28; i < 32; ++i) b[i] = static_cast<std::uint8_t>(b[i] + 205);
    EXPECT_FALSE(wire::BlockSumsValid(b));
}

TEST(SimWire, FloatsEncodeAsTheSensorTruncatesThem) {
    const std::pair<double, const char*> cases[] = {
        {1.0, "3F 80 00 00"},        {-10.0, "C1 20 00 00"}, {100.0, "42 C8 00 00"}, {0.1, "3D CC CC CC"},
        {3.14159265, "40 49 0F DA"}, {1e-40, "00 00 00 00"}, {-1e39, "7F FF FF FF"}, {0.0, "00 00 00 00"},
    };
    for (const auto& [value, bytes] : cases) {
        const auto encoded = wire::EncodeFloat(value);
        EXPECT_EQ(Bytes(encoded.begin(), encoded.end()), Hex(bytes)) << value;
    }
}

TEST(SimWire, SerialNumbersPackIntoNineBytes) {
    const auto packed = wire::PackSerials("AB1234", "XY9876");
    EXPECT_EQ(Bytes(packed.begin(), packed.end()), Hex("1A DB F5 F6 B7 F8 B1 B2 FD"));
    EXPECT_EQ(wire::SixBitCode('a'), 0);
    EXPECT_EQ(wire::SixBitCode(' '), 62);
    EXPECT_EQ(wire::SixBitCode('#'), 63);
}

TEST(SimProfile, StatusAndBlocksFollowTheStoredBlocks) {
    SensorProfile p = *MakeProfile("pair");
    EXPECT_EQ(StatusAnswerFrame(p), Hex("02 42 FF 01 0E 00 23 05 07 05 01 00 00 00 00 00 00 00 0A 8F 12"));
    EXPECT_EQ(p.CalibrationState(), 3);
    p.blocks[6][30] ^= 0xFF;  // a spoiled user calibration: the sensor falls back to the factory's
    EXPECT_EQ(p.CalibrationState(), 2);
    p.blocks[5].fill(0xFF);
    EXPECT_EQ(p.CalibrationState(), 1);

    SensorProfile rs485 = *MakeProfile("rs485");
    EXPECT_EQ(rs485.BusAddress(), 7);
    EXPECT_EQ(rs485.Baud(), 115200);
    EXPECT_FALSE(rs485.canStream);
    EXPECT_EQ(StatusAnswerFrame(rs485),
              Hex("02 42 FF 07 0E 00 23 04 07 05 01 00 00 00 00 00 00 00 0A 94 66"));

    // The stator header of the protocol's example, answered at address 1.
    p.blocks[0] = Block{};
    const auto header = Hex("10 00 0B B8 00 01 E2 40 02 03");
    std::copy(header.begin(), header.end(), p.blocks[0].begin());
    wire::SealBlock(p.blocks[0]);
    EXPECT_EQ(wire::Stuff(BlockAnswerFrame(p, 0, 1)),
              Hex("02 44 FF 01 21 00 10 00 0B B8 00 01 E2 40 02 02 03 00 00 00 00 00 00 00 00 00 00 00 00 00 "
                  "00 00 00 00 00 01 FB 2D FA 83 71"));
}

namespace {

std::vector<CRequestParser::Item> ParseAll(const Bytes& bytes) {
    CRequestParser parser;
    std::vector<CRequestParser::Item> items;
    for (auto b : bytes) parser.Feed(b, items);
    return items;
}

}  // namespace

TEST(SimRequestParser, CutsFramesStopSequencesAndJunk) {
    using Kind = CRequestParser::Kind;
    struct Case {
        const char* wire;
        std::vector<Kind> kinds;
        bool lastCheckOk;
    };
    const Case cases[] = {
        {"02 42 01 FF 00 42 0A", {Kind::Frame}, true},
        {"02 44 01 FF 01 02 02 47 5A", {Kind::Frame}, true},            // stuffed block number
        {"02 42 01 FF 00 42 0B", {Kind::Frame}, false},                 // wrong check
        {"02 02 02 02 02 02 02 02 02 02", {Kind::StopSequence}, true},  // ten stop bytes: one stop
        {"02 02 02 02 02 02 02 02 02 02 02 42 01 FF 00 42 0A", {Kind::StopSequence, Kind::Frame}, true},
        {"41 02 42 01 FF 00 42 0A", {Kind::StrayByte, Kind::Frame}, true},
        {"02 44 01 FF 01 02 42 01 FF 00 42 0A", {Kind::BrokenFrame, Kind::Frame}, true},  // cut short
    };
    for (const auto& c : cases) {
        const auto items = ParseAll(Hex(c.wire));
        std::vector<Kind> kinds;
        for (const auto& i : items) kinds.push_back(i.kind);
        EXPECT_EQ(kinds, c.kinds) << c.wire;
        if (!items.empty() && items.back().kind == Kind::Frame) {
            EXPECT_EQ(items.back().checkOk, c.lastCheckOk) << c.wire;
        }
    }
    const auto stuffed = ParseAll(Hex("02 44 01 FF 01 02 02 47 5A"));
    EXPECT_EQ(stuffed.at(0).frame, Hex("02 44 01 FF 01 02 47 5A"));
}
