// Stator configuration blocks: decoding into the sensor record, encoding for writing, refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>

#include "ProtocolTestHelpers.h"
#include "sensorlink/Talvik_Send.h"

using prototest::Bytes;
using prototest::Hex;
using prototest::MakeBlockFrame;

namespace {

// Each test gets a fresh CTalvik_Send, so the block entries read back through GetBlockEntry start
// out with no earlier read or write. In the frames below, MakeBlockFrame's offset k lands at frame
// byte k + 6. For example, offset 5 of the operation block is byte 11 in the encoder's output.
class StatorBlocks : public ::testing::Test {
protected:
    void SetUp() override {
        // Date text is formatted in local time, so TZ is pinned. 0x55000000 = 1426063360 s, which
        // is 69 days and 31360 s after 1 Jan 2015. That gives "11.03.2015 08:42:40 Uhr" only in
        // UTC.
        setenv("TZ", "UTC", 1);
        tzset();
    }

    // Turns a read answer into the frame an encoder edits, as the configuration writes do.
    std::string WriteBase(std::string answer, std::uint8_t blockNumber) {
        // PrepareWriteFrame edits the answer in place through the pointer, and the edited copy is
        // the starting frame that the encoders patch.
        proto.PrepareWriteFrame(&answer, blockNumber);
        return answer;
    }

    // What the sensor stores of a write: the unstuffed frame with its fresh sums.
    std::string Sent(const std::string& frame) {
        // The false flag gives a frame that reads back with result 0. The same call with true,
        // used in the invalid-block test, yields a frame that decodes with result 12.
        return prototest::Unstuff(proto.BuildWriteFrame(frame, false));
    }

    CTalvik_Send proto;
};

TEST_F(StatorBlocks, HeaderGoldenAnswer) {
    // 16 leading bytes, 18 zeros and 6 trailing bytes make the 40-byte answer. Bytes 8–9 (0x0BB8)
    // give type 3000, bytes 10–13 (0x0001E240) give serial 123456, and bytes 14 and 15 give index
    // 2 of 3.
    std::string answer = Bytes(
        {0x02, 0x44, 0xFF, 0x01, 0x21, 0x00, 0x10, 0x00, 0x0B, 0xB8, 0x00, 0x01, 0xE2, 0x40, 0x02, 0x03});
    answer.append(18, '\0');
    answer += Bytes({0x01, 0xFB, 0x2D, 0xFA, 0x83, 0x71});
    ASSERT_EQ(CTalvik_Send::CheckAnswer(answer), 0);
    StatorHeaderContent h;
    EXPECT_EQ(proto.TalSend_ReadBlockGetContentStatorHeader(answer, h), 0);
    EXPECT_EQ(h.nTypeNumber, 3000u);
    EXPECT_EQ(h.nSerialNumber, 123456u);
    EXPECT_EQ(h.bySensorIndex, 2);
    EXPECT_EQ(h.bySensorCount, 3);
    // Decoding stores the raw answer and its result in the block entry, which is how other code
    // can show what was read.
    EXPECT_EQ(proto.GetBlockEntry(CTalvik_Send::BLOCK_ST_HEADER).strReadTrace, answer);
    EXPECT_EQ(proto.GetBlockEntry(CTalvik_Send::BLOCK_ST_HEADER).nReadResult, 0);
}

TEST_F(StatorBlocks, HardwareDateOptionAndPulseCode) {
    StatorHardwareContent hw;
    // The decoder must leave this field untouched, so a sentinel value is planted to detect any
    // write.
    hw.nPulsesPerRevolution = 777;  // derived by the read chain, not by the decoder
    std::string dateText;
    // Offset 1 starts a big-endian 4-byte date (0x55 then three zeros); offset 10 is the hardware
    // option and offset 11 the pulse code.
    const auto answer = MakeBlockFrame(0x01, {{1, 0x55}, {10, 0x07}, {11, 20}});
    ASSERT_EQ(proto.TalSend_ReadBlockGetContentStatorHardware(answer, hw, &dateText), 0);
    EXPECT_EQ(hw.tDate, 0x55000000);
    EXPECT_EQ(hw.tmDate.nYear, 2015);
    EXPECT_EQ(hw.tmDate.nMonth, 3);
    EXPECT_EQ(hw.tmDate.nDay, 11);
    EXPECT_EQ(dateText, "11.03.2015 08:42:40 Uhr");
    EXPECT_EQ(hw.byHardwareOption, 7);
    EXPECT_EQ(hw.byPulseCode, 20);
    EXPECT_EQ(hw.nPulsesPerRevolution, 777u);
}

TEST_F(StatorBlocks, OperationFields) {
    StatorOperationContent op;
    // Offset 6 is the whole byte and also supplies bit 0. Offset 9 = 0xFE has bit 0 clear. The
    // low-pass values are big-endian pairs: 0x0BB8 = 3000 and 0x012C = 300.
    const auto answer = MakeBlockFrame(0x02, {{6, 0x03},
                                              {7, 0x05},
                                              {9, 0xFE},
                                              {10, 16},
                                              {11, 1},
                                              {12, 2},
                                              {13, 0x0B},
                                              {14, 0xB8},
                                              {15, 0x01},
                                              {16, 0x2C}});
    ASSERT_EQ(proto.TalSend_ReadBlockGetContentStatorOperation(answer, op), 0);
    EXPECT_EQ(op.byOperation6, 3);
    EXPECT_TRUE(op.bOperation6Bit0);
    EXPECT_EQ(op.byAddress, 5);
    EXPECT_FALSE(op.bOperation9Bit0);
    EXPECT_EQ(op.byBaudCode, 16);
    EXPECT_EQ(op.byOperation11, 1);
    EXPECT_EQ(op.byOperation12, 2);
    EXPECT_EQ(op.nLowPassA, 3000u);
    EXPECT_EQ(op.nLowPassB, 300u);
}

TEST_F(StatorBlocks, SoftwareConfigurationFields) {
    StatorSoftwareConfigContent sw;
    sw.bBlockRead = true;  // the read chain's flag stays
    // Offset 1 is the marker. Offsets 2–5 and 6–9 are big-endian floats: 0x3F800000 = 1.0 and
    // 0xC1200000 = -10.0. Unit A (10–14) is trimmed of blanks. Unit B (15–19) ends at its first
    // zero byte. Offsets 24–25 = 0x270F = 9999, and offset 26 is the rate index.
    const auto answer = MakeBlockFrame(0x03, {{1, 1},
                                              {2, 0x3F},
                                              {3, 0x80},
                                              {6, 0xC1},
                                              {7, 0x20},
                                              {10, ' '},
                                              {11, ' '},
                                              {12, 'k'},
                                              {13, 'N'},
                                              {14, ' '},
                                              {15, 'N'},
                                              {16, 'm'},
                                              {20, 0xA3},
                                              {21, 0x1F},
                                              {22, 0xC5},
                                              {23, 0x30},
                                              {24, 0x27},
                                              {25, 0x0F},
                                              {26, 12}});
    ASSERT_EQ(proto.TalSend_ReadBlockGetContentStatorSoftwareConfiguration(answer, sw), 0);
    EXPECT_EQ(sw.byConfigMarker, 1);
    EXPECT_EQ(sw.dScaleFactorA, 1.0);
    EXPECT_EQ(sw.dScaleFactorB, -10.0);
    EXPECT_EQ(sw.strUnitA, "kN");
    EXPECT_EQ(sw.strUnitB, "Nm");  // a 0 byte ends the text
    // Offset 20 = 0xA3 is split into unit index in bits 0–4 (3) and decimals in bits 5–7 (5).
    // Offset 21 = 0x1F is split the same way into 31 and 0.
    EXPECT_EQ(sw.byUnitIndexA, 3);
    EXPECT_EQ(sw.byDecimalsA, 5);
    EXPECT_EQ(sw.byUnitIndexB, 31);
    EXPECT_EQ(sw.byDecimalsB, 0);
    // Offset 22 = 0xC5 holds averaging in bits 0–3 (5), display switch in bits 4–5 (0), scaling in
    // bit 6 and sign in bit 7. Offset 23 = 0x30 gives display switch 3 and no flags.
    EXPECT_EQ(sw.byAveragingA, 5);
    EXPECT_EQ(sw.byDisplaySwitchA, 0);
    EXPECT_TRUE(sw.bScalingOnA);
    EXPECT_TRUE(sw.bSignA);
    EXPECT_EQ(sw.byAveragingB, 0);
    EXPECT_EQ(sw.byDisplaySwitchB, 3);
    EXPECT_FALSE(sw.bScalingOnB);
    EXPECT_FALSE(sw.bSignB);
    EXPECT_EQ(sw.nReduceCount, 9999u);
    EXPECT_EQ(sw.nRateIndex, 12u);
    EXPECT_TRUE(sw.bBlockRead);
}

TEST_F(StatorBlocks, ReduceCountOutsideItsRangeReadsAsOne) {
    struct Case {
        int high, low;
        unsigned expected;
    };
    // 0x2710 = 10000 is one past the largest count that reads through. 0 and 1 also read as 1, and
    // 2 is the smallest value kept as is.
    for (const auto [high, low, expected] :
         {Case{0x27, 0x10, 1}, Case{0x00, 0x00, 1}, Case{0x00, 0x01, 1}, Case{0x00, 0x02, 2}}) {
        StatorSoftwareConfigContent sw;
        ASSERT_EQ(proto.TalSend_ReadBlockGetContentStatorSoftwareConfiguration(
                      MakeBlockFrame(0x03, {{24, high}, {25, low}}), sw),
                  0);
        EXPECT_EQ(sw.nReduceCount, expected) << high << " " << low;
    }
}

TEST_F(StatorBlocks, UnitTextsAreLatin1OnTheWire) {
    StatorSoftwareConfigContent sw;
    ASSERT_EQ(proto.TalSend_ReadBlockGetContentStatorSoftwareConfiguration(
                  MakeBlockFrame(0x03, {{10, 0xB0}, {11, 'C'}, {15, 0xB5}, {16, 'm'}}), sw),
              0);
    // Unit bytes are Latin-1 and come back as UTF-8: 0xB0 becomes "°" and 0xB5 becomes "µ".
    EXPECT_EQ(sw.strUnitA, "°C");
    EXPECT_EQ(sw.strUnitB, "µm");

    std::string unit = " °C ";
    std::string frame = WriteBase(MakeBlockFrame(0x03), 0x03);
    StatorSoftwareConfigWrite in;
    in.pstrUnitA = &unit;
    // The encoder trims the caller's string itself, then writes Latin-1 bytes padded with blanks
    // to five.
    ASSERT_TRUE(proto.TalSend_WriteBlockSetContentStatorSoftwareConfiguration(frame, in));
    EXPECT_EQ(unit, "°C");
    EXPECT_EQ(Hex(frame.substr(16, 5)), "B0 43 20 20 20");
}

// A block that does not validate is decoded all the same; its result tells the caller, and only the
// channels' software-scaling flags need a valid block. A short answer reads blanks where it ends.
TEST_F(StatorBlocks, InvalidBlocksAreDecodedAndTellTheirResult) {
    const auto good = MakeBlockFrame(0x03, {{1, 1}, {10, 'N'}, {11, 'm'}, {22, 0xC5}, {23, 0x42}});
    std::string badSum = good;
    // One flipped bit in byte 35 keeps length and block number intact, so only flag 4 is raised.
    badSum[35] ^= 1;
    // A frame built with the true flag reads back with 12, which is flag 4 plus flag 8.
    std::string spoiled = prototest::Unstuff(proto.BuildWriteFrame(good, true));
    const auto otherBlock = MakeBlockFrame(0x80, {{9, 'D'}});
    struct Case {
        const char* name;
        std::string answer;
        int result;
        std::uint8_t marker;
        std::string unitA;
        std::uint8_t averagingA;
    };
    // Results add up as separate flags. For example, "head only" gives 28 = 4 + 8 + 16, and an
    // empty text adds 2 to make 30. Answers of the wrong length still decode marker 1 and "Nm"
    // from the bytes they carry. Missing bytes decode as blanks (the ' ' marker), and the "keep"
    // text is always overwritten.
    const Case cases[] = {{"bad sum", badSum, 4, 1, "Nm", 5},
                          {"spoiled", spoiled, 12, 1, "Nm", 5},
                          {"empty", std::string(6, '\x02') + std::string(34, '\0'), 0xFF, 0, "", 0},
                          {"other block", otherBlock, 16, 0, "", 0},
                          {"39 bytes", good.substr(0, 39), 16, 1, "Nm", 5},
                          {"41 bytes", good + "x", 16, 1, "Nm", 5},
                          {"38 bytes", good.substr(0, 38), 16, 1, "Nm", 5},
                          {"empty text", "", 2 + 4 + 8 + 16, ' ', "", 0},
                          {"head only", good.substr(0, 7), 4 + 8 + 16, ' ', "", 0}};
    for (const auto& c : cases) {
        StatorSoftwareConfigContent sw;
        sw.strUnitA = "keep";
        std::string message;
        EXPECT_EQ(proto.TalSend_ReadBlockGetContentStatorSoftwareConfiguration(c.answer, sw, &message),
                  c.result)
            << c.name;
        EXPECT_EQ(sw.byConfigMarker, c.marker) << c.name;
        EXPECT_EQ(sw.strUnitA, c.unitA) << c.name;
        EXPECT_EQ(sw.byAveragingA, c.averagingA) << c.name;
        // The good frame has bit 6 set at both offset 22 (0xC5) and offset 23 (0x42), yet no
        // invalid case may report scaling on.
        EXPECT_FALSE(sw.bScalingOnA) << c.name;
        EXPECT_FALSE(sw.bScalingOnB) << c.name;
        EXPECT_EQ(proto.GetBlockEntry(CTalvik_Send::BLOCK_ST_SOFTWARECONFIG).nReadResult, c.result) << c.name;
        EXPECT_EQ(proto.GetBlockEntry(CTalvik_Send::BLOCK_ST_SOFTWARECONFIG).strReadTrace, c.answer)
            << c.name;
        EXPECT_FALSE(message.empty()) << c.name;
    }
    // The same block, valid: both channels' scaling bits count.
    StatorSoftwareConfigContent sw;
    ASSERT_EQ(proto.TalSend_ReadBlockGetContentStatorSoftwareConfiguration(good, sw), 0);
    EXPECT_TRUE(sw.bScalingOnA);
    EXPECT_TRUE(sw.bScalingOnB);
}

TEST_F(StatorBlocks, EncoderWithNoInputsOnlyPadsAndTraces) {
    std::string frame = "shorter than forty";
    ASSERT_TRUE(proto.TalSend_WriteBlockSetContentStatorOperation(frame, {}));
    // 18 characters plus 22 blanks reach the 40-byte frame length. With no inputs the operation
    // encoder changes nothing else, and the padded frame becomes the write trace.
    EXPECT_EQ(frame, "shorter than forty" + std::string(22, ' '));
    EXPECT_EQ(proto.GetBlockEntry(CTalvik_Send::BLOCK_ST_OPERATION).strWriteTrace, frame);
    EXPECT_EQ(proto.GetBlockEntry(CTalvik_Send::BLOCK_ST_OPERATION).nWriteResult, -3);

    const std::string base = WriteBase(MakeBlockFrame(0x03, {{5, 0x77}, {27, 0x99}}), 0x03);
    std::string same = base;
    // A default StatorSoftwareConfigWrite leaves every byte of a full frame as it was, so unset
    // inputs mean "keep".
    ASSERT_TRUE(proto.TalSend_WriteBlockSetContentStatorSoftwareConfiguration(same, {}));
    EXPECT_EQ(same, base);
}

TEST_F(StatorBlocks, OperationEncoderChangesOnlyItsFields) {
    const std::string base =
        WriteBase(MakeBlockFrame(0x02, {{5, 0xAA}, {8, 0xBB}, {9, 0xF0}, {17, 0xCC}, {27, 0xDD}}), 0x02);
    std::string frame = base;
    StatorOperationWrite in;
    in.tDate = 0x55000000;
    in.byOperation6 = 0;
    in.byAddress = 1;
    in.nOperation9Bit0 = 1;
    in.byBaudCode = 9;
    in.byOperation11 = 1;
    in.byOperation12 = 2;
    in.nLowPassA = 3000;
    in.nLowPassB = 300;
    ASSERT_TRUE(proto.TalSend_WriteBlockSetContentStatorOperation(frame, in));
    // Reading left to right: date 55000000, kept AA, op6 00, address 01, kept BB, F0 with bit 0
    // set, baud 09, op11 01, op12 02, low-pass 0BB8 and 012C.
    EXPECT_EQ(Hex(frame.substr(7, 16)), "55 00 00 00 AA 00 01 BB F1 09 01 02 0B B8 01 2C");
    EXPECT_EQ(frame.substr(23), base.substr(23));

    // Only the value 1 sets the bit; 2 clears it and leaves bits 1 to 7.
    StatorOperationWrite bit;
    bit.nOperation9Bit0 = 2;
    ASSERT_TRUE(proto.TalSend_WriteBlockSetContentStatorOperation(frame, bit));
    // Before this call the byte is F1. Value 2 clears bit 0 only, giving F0 with bits 1–7
    // untouched.
    EXPECT_EQ(prototest::At(frame, 15), 0xF0);

    StatorOperationContent op;
    // Reading the sent frame proves the encoded bytes decode to the same values.
    ASSERT_EQ(proto.TalSend_ReadBlockGetContentStatorOperation(Sent(frame), op), 0);
    EXPECT_EQ(op.nLowPassA, 3000u);
    EXPECT_EQ(op.nLowPassB, 300u);
    EXPECT_EQ(op.byBaudCode, 9);
}

TEST_F(StatorBlocks, SoftwareConfigurationBitFieldsKeepTheirNeighbours) {
    // The base bytes are chosen with neighbouring bits all set (0xFF, 0xCF) or all clear (0x00),
    // so any stray change to a neighbour shows.
    std::string frame = WriteBase(MakeBlockFrame(0x03, {{20, 0xFF}, {22, 0x00}, {23, 0xCF}}), 0x03);
    StatorSoftwareConfigWrite in;
    in.byUnitIndexA = 0x02;
    in.byDisplaySwitchA = 0xFF;  // the record's "not set" value: sets bits 4 and 5 only
    in.byAveragingB = 0x03;
    in.bScalingOnB = false;
    ASSERT_TRUE(proto.TalSend_WriteBlockSetContentStatorSoftwareConfiguration(frame, in));
    // 0xFF keeps bits 5–7 and takes unit index 2 in bits 0–4, giving 0xE2. At offset 23, 0xCF gets
    // averaging 3 and loses bit 6, giving 0x83.
    EXPECT_EQ(prototest::At(frame, 26), 0xE2);
    EXPECT_EQ(prototest::At(frame, 28), 0x30);
    EXPECT_EQ(prototest::At(frame, 29), 0x83);

    StatorSoftwareConfigWrite dec;
    dec.byDecimalsA = 0x09;  // bits 0-2 count: 1
    ASSERT_TRUE(proto.TalSend_WriteBlockSetContentStatorSoftwareConfiguration(frame, dec));
    // 9 & 7 = 1 goes into bits 5–7 (0x20), and unit index 2 stays, giving 0x22.
    EXPECT_EQ(prototest::At(frame, 26), 0x22);
}

TEST_F(StatorBlocks, SoftwareConfigurationRoundTrip) {
    std::string unitA = "  Nm ";
    std::string unitB = "kgf·m";  // five characters, one outside ASCII
    StatorSoftwareConfigWrite in;
    in.byConfigMarker = 1;
    in.dScaleFactorA = 0.1;
    in.dScaleFactorB = -2.5;
    in.pstrUnitA = &unitA;
    in.pstrUnitB = &unitB;
    in.byUnitIndexA = 4;
    in.byUnitIndexB = 17;
    in.byDecimalsA = 3;
    in.byDecimalsB = 7;
    in.byAveragingA = 15;
    in.byAveragingB = 1;
    in.bSignA = true;
    in.bSignB = false;
    in.bScalingOnA = true;
    in.bScalingOnB = true;
    in.nReduceCount = 250;
    in.byRateIndex = 9;
    in.byDisplaySwitchA = 2;
    in.byDisplaySwitchB = 1;
    std::string frame = WriteBase(MakeBlockFrame(0x03, {{27, 0x5A}}), 0x03);
    ASSERT_TRUE(proto.TalSend_WriteBlockSetContentStatorSoftwareConfiguration(frame, in));
    EXPECT_EQ(unitA, "Nm");
    // These bytes decode only to within float precision of 0.1, hence EXPECT_FLOAT_EQ below. The
    // value -2.5 is exact.
    EXPECT_EQ(Hex(frame.substr(8, 4)), "3D CC CC CC");
    EXPECT_EQ(prototest::At(frame, 33), 0x5A);  // offset 27 goes back as read

    StatorSoftwareConfigContent sw;
    ASSERT_EQ(proto.TalSend_ReadBlockGetContentStatorSoftwareConfiguration(Sent(frame), sw), 0);
    EXPECT_EQ(sw.byConfigMarker, 1);
    EXPECT_FLOAT_EQ(sw.dScaleFactorA, 0.1);
    EXPECT_EQ(sw.dScaleFactorB, -2.5);
    EXPECT_EQ(sw.strUnitA, "Nm");
    // "·" is one Latin-1 byte (0xB7), so this five-character text fills the field exactly despite
    // taking six bytes in UTF-8.
    EXPECT_EQ(sw.strUnitB, "kgf·m");
    EXPECT_EQ(sw.byUnitIndexA, 4);
    EXPECT_EQ(sw.byUnitIndexB, 17);
    EXPECT_EQ(sw.byDecimalsA, 3);
    EXPECT_EQ(sw.byDecimalsB, 7);
    EXPECT_EQ(sw.byAveragingA, 15);
    EXPECT_EQ(sw.byAveragingB, 1);
    EXPECT_TRUE(sw.bSignA);
    EXPECT_FALSE(sw.bSignB);
    EXPECT_TRUE(sw.bScalingOnA);
    EXPECT_TRUE(sw.bScalingOnB);
    EXPECT_EQ(sw.nReduceCount, 250u);
    EXPECT_EQ(sw.nRateIndex, 9u);
    EXPECT_EQ(sw.byDisplaySwitchA, 2);
    EXPECT_EQ(sw.byDisplaySwitchB, 1);
}

TEST_F(StatorBlocks, LongUnitTextIsCutToFiveCharacters) {
    std::string unit = "mN·m/s";
    std::string frame = WriteBase(MakeBlockFrame(0x03), 0x03);
    StatorSoftwareConfigWrite in;
    in.pstrUnitB = &unit;
    ASSERT_TRUE(proto.TalSend_WriteBlockSetContentStatorSoftwareConfiguration(frame, in));
    // "mN·m/s" has six characters, so only "mN·m/" is written, with "·" as 0xB7.
    EXPECT_EQ(Hex(frame.substr(21, 5)), "6D 4E B7 6D 2F");
    std::string euro = "€";
    in.pstrUnitB = &euro;
    ASSERT_TRUE(proto.TalSend_WriteBlockSetContentStatorSoftwareConfiguration(frame, in));
    // A character outside Latin-1 is written as '?' (0x3F), and the rest is padded with blanks.
    EXPECT_EQ(Hex(frame.substr(21, 5)), "3F 20 20 20 20");
}

// Values a field cannot hold refuse the write before anything is changed.
TEST_F(StatorBlocks, ValuesTheBlockCannotHoldAreRefused) {
    const std::string base = WriteBase(MakeBlockFrame(0x03, {{1, 1}}), 0x03);
    std::string unit = "  kN  ";
    const auto refuse = [&](const StatorSoftwareConfigWrite& in, const char* what) {
        std::string frame = base;
        // The trace is taken before the call, because a refused write must leave the trace and the
        // caller's unit text as they were.
        const std::string trace = proto.GetBlockEntry(CTalvik_Send::BLOCK_ST_SOFTWARECONFIG).strWriteTrace;
        EXPECT_FALSE(proto.TalSend_WriteBlockSetContentStatorSoftwareConfiguration(frame, in)) << what;
        EXPECT_EQ(frame, base) << what;
        EXPECT_EQ(proto.GetBlockEntry(CTalvik_Send::BLOCK_ST_SOFTWARECONFIG).strWriteTrace, trace) << what;
        EXPECT_EQ(unit, "  kN  ") << what;
    };
    StatorSoftwareConfigWrite in;
    in.pstrUnitA = &unit;
    in.dScaleFactorA = 1.0;
    // 1e39 exceeds the float range; NaN and a count above 16 bits are refused the same way.
    in.dScaleFactorB = 1e39;
    refuse(in, "factor too large");
    in.dScaleFactorB = std::nan("");
    refuse(in, "factor NaN");
    in.dScaleFactorB = 2.0;
    in.nReduceCount = 65536;
    refuse(in, "reduce count");
    // The encoder accepts 65535, although the decoder reads any count above 9999 back as 1.
    in.nReduceCount = 65535;  // above 9999, but the field holds it
    std::string frame = base;
    EXPECT_TRUE(proto.TalSend_WriteBlockSetContentStatorSoftwareConfiguration(frame, in));

    const std::string opBase = WriteBase(MakeBlockFrame(0x02), 0x02);
    // Low-pass values must fit 16 bits. The date must fit unsigned 32-bit seconds: -1 is one
    // below, and 0x100000000 is one above.
    for (const auto& [name, op] :
         {std::pair{"low-pass A", StatorOperationWrite{.nLowPassA = 65536}},
          std::pair{"low-pass B", StatorOperationWrite{.nLowPassB = 100000}},
          std::pair{"date before 1970", StatorOperationWrite{.tDate = -1}},
          std::pair{"date after 2106", StatorOperationWrite{.tDate = 0x1'0000'0000LL}}}) {
        std::string f = opBase;
        EXPECT_FALSE(proto.TalSend_WriteBlockSetContentStatorOperation(f, op)) << name;
        EXPECT_EQ(f, opBase) << name;
    }
}

}  // namespace
