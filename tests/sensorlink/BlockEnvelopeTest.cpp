// Configuration block envelope (block check, validation, write frames) and the long-status answer.
#include <gtest/gtest.h>

#include <functional>

#include "ProtocolTestHelpers.h"
#include "sensorlink/Talvik_Send.h"

using prototest::Bytes;
using prototest::Hex;
using prototest::MakeBlockFrame;

namespace {

// A stator operation block as a sensor at address 1 sends it: date 0x55000000, address 1, baud
// code 9, operation bytes 1 and 2, low-pass 3000 Hz on both channels.
std::string OperationAnswer() {
    // Forty bytes: header to the length 0x21 at 4, block number at 5, 28 content bytes from 6 (17
    // given, then 11 zeros), block sums at 34 to 37, frame check at 38 and 39; 0x21 is 33, the
    // block number plus 32 block bytes.
    std::string f = Bytes({0x02, 0x44, 0xFF, 0x01, 0x21, 0x02, 0x13, 0x55, 0x00, 0x00, 0x00, 0x00,
                           0x00, 0x01, 0x00, 0x00, 0x09, 0x01, 0x02, 0x0B, 0xB8, 0x0B, 0xB8});
    f.append(11, '\0');
    f += Bytes({0x01, 0xFB, 0x1F, 0xD7, 0x54, 0x58});
    return f;
}

// Counts bytes that are not UTF-8 continuation bytes (top bits 10), that is characters; a text
// holding 'ä' has one byte more than characters.
std::size_t Utf8Length(std::string_view s) {
    std::size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

// The frame check passes, the sums over content bytes 6 to 33 equal the bytes at 34 to 37, and
// validation sets no bit.
TEST(BlockCheck, MatchesTheOperationBlockSums) {
    const std::string f = OperationAnswer();
    ASSERT_EQ(f.size(), 40u);
    EXPECT_EQ(CTalvik_Send::CheckAnswer(f), 0);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(f.data());
    EXPECT_EQ(CTalvik_Send::ComputeBlockCheck(std::span<const std::uint8_t, 28>(bytes + 6, 28)),
              (std::array<std::uint8_t, 4>{0x01, 0xFB, 0x1F, 0xD7}));
    EXPECT_EQ(CTalvik_Send::ValidateBlock(f), 0);
}

TEST(BlockCheck, WeightedSumWrapsWithEndAroundCarry) {
    // The expected bytes are both sums high byte first: 7140 is 0x1BE4, and 103530 less 65535 is
    // 37995, 0x946B.
    std::array<std::uint8_t, 28> ff{};
    ff.fill(0xFF);
    // s1 runs 255, 510, ... 7140; s2 sums them: 255 * 406 = 103530, less 65535 once.
    EXPECT_EQ(CTalvik_Send::ComputeBlockCheck(ff), (std::array<std::uint8_t, 4>{0x1B, 0xE4, 0x94, 0x6B}));
}

// One row: a name that becomes the test's suffix, a change made to a fresh copy of the valid
// answer, and the bits ValidateBlock must return.
struct ValidationCase {
    const char* name;
    std::function<void(std::string&)> spoil;
    int result;
};

class Validation : public ::testing::TestWithParam<ValidationCase> {};

TEST_P(Validation, GivesItsResultBits) {
    std::string f = OperationAnswer();
    GetParam().spoil(f);
    EXPECT_EQ(CTalvik_Send::ValidateBlock(f), GetParam().result);
}

// Re-computes the block sums after changing the ID, so that only the ID is wrong.
void WithId(std::string& f, std::uint8_t id) {
    // The incoming string is replaced, not edited, so WithId also works on an empty string; only
    // the four block sums are redone after the ID changes.
    f = MakeBlockFrame(0x02, {{7, 1}});
    f[6] = static_cast<char>(id);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(f.data());
    const auto sums = CTalvik_Send::ComputeBlockCheck(std::span<const std::uint8_t, 28>(bytes + 6, 28));
    for (int i = 0; i < 4; ++i) f[34 + i] = static_cast<char>(sums[i]);
}

// Bits, as the messages test orders them: 1 for an ID of 0x00 or 0xFF, 2 for an unknown ID, 4 for
// the plain sum, 8 for the weighted sum; 0xFF marks an empty block. IDs 0x00 and 0xFF also count
// as unknown (3), one flipped content byte breaks both sums (12), and a frame cut to 30 bytes,
// ending before the sums at 34, also gives 12.
INSTANTIATE_TEST_SUITE_P(
    Blocks, Validation,
    ::testing::Values(ValidationCase{"Valid", [](std::string&) {}, 0},
                      ValidationCase{"AllZero", [](std::string& f) { f.replace(6, 32, 32, '\0'); }, 0xFF},
                      ValidationCase{"AllFF", [](std::string& f) { f.replace(6, 32, 32, '\xFF'); }, 0xFF},
                      ValidationCase{"UnknownId", [](std::string& f) { WithId(f, 0x11); }, 2},
                      ValidationCase{"IdZero", [](std::string& f) { WithId(f, 0x00); }, 3},
                      ValidationCase{"IdFF", [](std::string& f) { WithId(f, 0xFF); }, 3},
                      ValidationCase{"Id15IsKnown", [](std::string& f) { WithId(f, 0x15); }, 0},
                      ValidationCase{"SumHigh", [](std::string& f) { f[34] ^= 1; }, 4},
                      ValidationCase{"SumLow", [](std::string& f) { f[35] ^= 1; }, 4},
                      ValidationCase{"WeightedSum", [](std::string& f) { f[37] ^= 1; }, 8},
                      // Swapping two content bytes keeps the plain sum but not the weighted one.
                      ValidationCase{"SwappedBytes", [](std::string& f) { std::swap(f[16], f[17]); }, 8},
                      ValidationCase{"ContentChanged", [](std::string& f) { f[20] ^= 0x40; }, 12},
                      ValidationCase{"Short", [](std::string& f) { f.resize(30); }, 12}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty block gives its text alone; any other result gives a head of twenty tabs and a blank,
// then the success text or one 41-character text per set bit, highest bit first.
TEST(ValidationMessages, AreFixedWidthAndOrderedFromTheHighBit) {
    std::string message;
    EXPECT_EQ(CTalvik_Send::ValidateBlock(std::string(40, '\0'), &message), 0xFF);
    EXPECT_EQ(message, "Block-Str ist Leer! Alles 0x00 or 0xFF   ");

    const std::string head = std::string(20, '\t') + " ";
    EXPECT_EQ(CTalvik_Send::ValidateBlock(OperationAnswer(), &message), 0);
    EXPECT_EQ(message, head + "Block vollständig I.O. wird verwendet!   ");
    // The success text is 41 characters but 42 bytes, hence the character count.
    EXPECT_EQ(Utf8Length(message.substr(head.size())), 41u);

    std::string f;
    WithId(f, 0x00);
    // WithId with 0x00 gives 3; flipping a byte of each sum adds 4 and 8, so all four texts
    // appear: 15.
    f[35] ^= 1;
    f[37] ^= 1;
    EXPECT_EQ(CTalvik_Send::ValidateBlock(f, &message), 15);
    const std::string texts[] = {
        "GewichteteCheckSumme stimmt nicht!       ", "          CheckSumme stimmt nicht!       ",
        "Block ID ist nicht bekannt!              ", "Block ID ist nicht gesetzt 0x00 or 0xFF  "};
    EXPECT_EQ(message, head + texts[0] + texts[1] + texts[2] + texts[3]);
    for (const auto& t : texts) EXPECT_EQ(t.size(), 41u);
}

TEST(PadAnswer, FillsWithBlanksUpToForty) {
    const std::string padded = CTalvik_Send::PadAnswer("0123456789AB");
    EXPECT_EQ(padded, "0123456789AB" + std::string(28, ' '));
    EXPECT_EQ(CTalvik_Send::PadAnswer(std::string(45, 'x')).size(), 45u);
}

TEST(WriteFrame, PreparedFromAReadAnswerWithFreshOrSpoiledSums) {
    CTalvik_Send proto;
    proto.SetAddress(0x01, 0xFF);
    std::string frame = OperationAnswer();
    proto.ReadConfig(nullptr, 0x02);
    // The answer becomes a write request in place: start, 0x46, the address set above, the same
    // length and block; 0x06 and 7 are recorded as the expected answer's command and length.
    proto.PrepareWriteFrame(&frame, 0x02);
    EXPECT_EQ(proto.GetLastCommand(), 0x06);
    EXPECT_EQ(proto.GetExpectedLength(), 7);
    EXPECT_EQ(Hex(frame.substr(0, 7)), "02 46 01 FF 21 02 13");

    // Both frames get a frame check that passes, so CheckAnswer accepts both, and only
    // ValidateBlock tells them apart: 12 for the spoiled sums.
    const std::string valid = proto.BuildWriteFrame(frame, false);
    const std::string spoiled = proto.BuildWriteFrame(frame, true);
    // The block number and operation byte 12 (both 2) travel doubled.
    EXPECT_EQ(valid.size(), 42u);
    const std::string validRaw = prototest::Unstuff(valid);
    const std::string spoiledRaw = prototest::Unstuff(spoiled);
    EXPECT_EQ(Hex(validRaw.substr(34)), "01 FB 1F D7 56 A4");
    EXPECT_EQ(Hex(spoiledRaw.substr(34)), "CE C8 EC A4 8A A7");
    EXPECT_EQ(CTalvik_Send::CheckAnswer(validRaw), 0);
    EXPECT_EQ(CTalvik_Send::CheckAnswer(spoiledRaw), 0);  // the frame itself stays valid
    EXPECT_EQ(CTalvik_Send::ValidateBlock(validRaw), 0);
    EXPECT_EQ(CTalvik_Send::ValidateBlock(spoiledRaw), 12);
}

TEST(WriteFrame, UnknownBlockNumberGetsIdFF) {
    CTalvik_Send proto;
    std::string frame = OperationAnswer();
    // Block 0x05 gets ID 0xFF at byte 6; the stored sums then fail as well (3 + 4 + 8), while the
    // built frame with fresh sums fails on the ID alone.
    proto.PrepareWriteFrame(&frame, 0x05);
    EXPECT_EQ(prototest::At(frame, 6), 0xFF);
    EXPECT_EQ(CTalvik_Send::ValidateBlock(frame), 3 + 4 + 8);
    EXPECT_EQ(CTalvik_Send::ValidateBlock(prototest::Unstuff(proto.BuildWriteFrame(frame, false))), 3);
}

TEST(WriteFrame, FactoryBlockBecomesAUserBlock) {
    CTalvik_Send proto;
    proto.SetAddress(0x01, 0xFF);
    std::string frame = MakeBlockFrame(0x81, {{5, 0x80}});
    // Prepared as block 0x82 from a read of block 0x81, the header carries 0x82 at byte 5 and a
    // new ID at byte 6, and the built frame sets no bit.
    proto.PrepareWriteFrame(&frame, 0x82);
    EXPECT_EQ(Hex(frame.substr(0, 7)), "02 46 01 FF 21 82 42");
    EXPECT_EQ(CTalvik_Send::ValidateBlock(prototest::Unstuff(proto.BuildWriteFrame(frame, false))), 0);
}

TEST(WriteFrame, ShortStoredFrameIsPaddedNotOverrun) {
    CTalvik_Send proto;
    std::string frame = "short";
    // A five-byte frame grows to 40 bytes, and building from an empty frame still gives 40 raw
    // bytes.
    proto.PrepareWriteFrame(&frame, 0x83);
    EXPECT_EQ(frame.size(), 40u);
    EXPECT_EQ(prototest::Unstuff(CTalvik_Send::BuildWriteFrame("", false)).size(), 40u);
}

// --- Long-status answer ------------------------------------------------------------------------

std::string StatusAnswer() {
    // Twenty-one bytes: start, 0x42, two address bytes, length 0x0E, fourteen data bytes at 5 to
    // 18 (rotor ID at 9, watchdog at 18), check bytes at 19 and 20.
    return Bytes({0x02, 0x42, 0xFF, 0x01, 0x0E, 0x00, 0x23, 0x05, 0x07, 0x85, 0x01,
                  0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0A, 0x0F, 0x0D});
}

TEST(StatusLong, DecodesEveryField) {
    CTalvik_Send proto;
    SENSORRECORD r;
    int result = -1;
    ASSERT_TRUE(proto.DecodeStatusLong(StatusAnswer(), r, &result));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(r.byAddress, 1);
    EXPECT_EQ(r.byOkByte, 0);
    EXPECT_EQ(r.byCalibState, 3);
    EXPECT_EQ(r.bySupportInfo, 0);
    EXPECT_TRUE(r.bNoDigitalInput);
    EXPECT_FALSE(r.bAmxUsb);
    EXPECT_FALSE(r.bOem);
    EXPECT_EQ(r.byStatorId, 5);
    EXPECT_EQ(r.byStatorRev, 7);
    EXPECT_EQ(r.byRotorId, 5);  // 0x85 with bit 7 masked off
    EXPECT_EQ(r.byRotorRev, 1);
    EXPECT_EQ(r.byWatchdogT, 10);
}

TEST(StatusLong, FlagBitsEachLandInTheirField) {
    std::string a =
        Bytes({0x02, 0x42, 0xFF, 0x02, 0x0E, 0x5A, 0xCE, 0x04, 0x06, 0x7F, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0x00});
    AppendFrameCheck(a);
    CTalvik_Send proto;
    SENSORRECORD r;
    ASSERT_TRUE(proto.DecodeStatusLong(a, r));
    EXPECT_EQ(r.byAddress, 2);
    EXPECT_EQ(r.byOkByte, 0x5A);
    EXPECT_EQ(r.byCalibState, 2);
    EXPECT_EQ(r.bySupportInfo, 3);
    EXPECT_FALSE(r.bNoDigitalInput);
    EXPECT_TRUE(r.bAmxUsb);
    EXPECT_TRUE(r.bOem);
    EXPECT_EQ(r.byRotorId, 0x7F);
    // Byte 10 is 0xFF, so the rotor revision loses bit 7 as the rotor ID does.
    EXPECT_EQ(r.byRotorRev, 0x7F);
    EXPECT_EQ(r.byWatchdogT, 0);
}

TEST(StatusLong, AnAnswerThatEndsBeforeItsWatchdogByteStillDecodes) {
    // From byte 18 on a text of at least 18 bytes decodes every field; what it does not hold of the
    // watchdog byte reads as 0, and a longer text is judged by its first 21 bytes.
    struct Case {
        const char* name;
        std::string answer;
        std::uint8_t watchdog;
    };
    const std::string good = StatusAnswer();
    const Case cases[] = {{"18 bytes", good.substr(0, 18), 0},
                          {"20 bytes", good.substr(0, 20), 10},
                          {"22 bytes", good + std::string(1, '\0'), 10}};
    CTalvik_Send proto;
    for (const auto& c : cases) {
        SENSORRECORD r;
        // A value no case expects, so the 18-byte case shows the field is written as 0, not left
        // alone.
        r.byWatchdogT = 0x77;
        int result = -1;
        ASSERT_TRUE(proto.DecodeStatusLong(c.answer, r, &result)) << c.name;
        EXPECT_EQ(result, 0) << c.name;
        EXPECT_EQ(r.byAddress, 1) << c.name;
        EXPECT_EQ(r.byCalibState, 3) << c.name;  // status byte 0x23: user calibration
        EXPECT_EQ(r.bySupportInfo, 0) << c.name;
        EXPECT_TRUE(r.bNoDigitalInput) << c.name;
        EXPECT_FALSE(r.bAmxUsb) << c.name;
        EXPECT_FALSE(r.bOem) << c.name;
        EXPECT_EQ(r.byStatorId, 5) << c.name;
        EXPECT_EQ(r.byStatorRev, 7) << c.name;
        EXPECT_EQ(r.byRotorId, 5) << c.name;
        EXPECT_EQ(r.byRotorRev, 1) << c.name;
        EXPECT_EQ(r.byWatchdogT, c.watchdog) << c.name;
    }
}

TEST(StatusLong, RejectsBrokenAnswersAndKeepsTheRecord) {
    struct Case {
        const char* name;
        std::string answer;
        int result;
    };
    const std::string good = StatusAnswer();
    std::string badCheck = good;
    badCheck[20] ^= 1;
    std::string payloadFlip = good;
    payloadFlip[8] ^= 1;
    std::string notStatus = good;
    notStatus[1] = 'A';
    std::string wrongLength = good;
    wrongLength[4] = 0x0D;
    std::string noStart = good;
    noStart[0] = 0x00;
    std::string shortWrongCommand = good.substr(0, 18);
    shortWrongCommand[1] = 'A';
    // Bits: 16 below 18 bytes; 32 for a wrong start, command or length byte, even at 18 bytes; 4
    // and 8 for the first and second check byte, so a flipped payload byte gives 12 and a flipped
    // byte 20 gives 8.
    const Case cases[] = {{"17 bytes", good.substr(0, 17), 16},
                          {"empty", "", 16},
                          {"18 bytes, not a long status", shortWrongCommand, 32},
                          {"check byte 2", badCheck, 8},
                          {"payload", payloadFlip, 12},
                          {"command", notStatus, 32},
                          {"length byte", wrongLength, 32},
                          {"start byte", noStart, 32}};
    CTalvik_Send proto;
    for (const auto& c : cases) {
        SENSORRECORD r;
        // Non-zero presets let the equality below show that a rejected answer writes no field.
        r.byAddress = 0x33;
        r.byStatorId = 0x44;
        const SENSORRECORD before = r;
        int result = 0;
        EXPECT_FALSE(proto.DecodeStatusLong(c.answer, r, &result)) << c.name;
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(r, before) << c.name;
    }
}

}  // namespace
