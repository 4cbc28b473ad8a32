// Rotor configuration blocks: header, calibration and operation (serial numbers).
#include <gtest/gtest.h>

#include "ProtocolTestHelpers.h"
#include "sensorlink/Talvik_Send.h"

using prototest::Bytes;
using prototest::Hex;
using prototest::MakeBlockFrame;

namespace {

// Fixture with one CTalvik_Send per test. Because gtest builds a fresh fixture for each TEST_F,
// every block entry starts with its untouched values ("leer READ", "leer WRITE", read result -2),
// and the tests compare against those.
class RotorBlocks : public ::testing::Test {
protected:
    // Hands a received answer by pointer to PrepareWriteFrame for the given block and returns
    // whatever that call leaves in it. The returned string is the base that the write encoders
    // then fill.
    std::string WriteBase(std::string answer, std::uint8_t blockNumber) {
        proto.PrepareWriteFrame(&answer, blockNumber);
        return answer;
    }
    // Builds the outgoing frame from a filled base, with spoiled sums when spoil is set, and
    // unstuffs it. The result is what the read decoders accept as a read-back of that write.
    std::string Sent(const std::string& frame, bool spoil = false) {
        return prototest::Unstuff(proto.BuildWriteFrame(frame, spoil));
    }
    // Block offsets 17 to 25 of a rotor operation frame.
    static std::string SerialBytes(const std::string& frame) { return frame.substr(6 + 17, 9); }
    // Overwrites the nine bytes at frame index 23 (six bytes before block offset 0, plus offset
    // 17), as SerialBytes reads them. Sums are not recomputed, so the frame no longer validates.
    static std::string WithSerialBytes(std::string frame, const std::string& bytes) {
        frame.replace(6 + 17, 9, bytes);
        return frame;
    }

    // Decoders and encoders record their results and traces in this object's block entries, which
    // GetBlockEntry later returns.
    CTalvik_Send proto;
};

// Channel A uses offsets 9 to 12 and channel B uses 13 to 16, each as quantity, range code (high
// byte first) and accuracy code.
TEST_F(RotorBlocks, HeaderChannelsRangeAndAccuracy) {
    RotorHeaderContent h;
    const auto answer = MakeBlockFrame(0x80, {{1, 0x01},
                                              {2, 0x02},
                                              {3, 0x03},
                                              {4, 0xDE},
                                              {5, 0xAD},
                                              {6, 0xBE},
                                              {7, 0xEF},
                                              {8, 0x42},
                                              {9, 'D'},
                                              {10, 0x21},
                                              {11, 0x00},
                                              {12, 100},
                                              {13, 'K'},
                                              {14, 0x15},
                                              {15, 0x00},
                                              {16, 90}});
    ASSERT_EQ(proto.TalSend_ReadBlockGetContentRotorHeader(answer, h), 0);
    // Offsets 1 to 3 are joined high byte first: 01 02 03 gives 0x010203.
    EXPECT_EQ(h.nHeaderNumber, 0x010203u);
    EXPECT_EQ(h.nHeaderWord, 0xDEADBEEFu);
    EXPECT_EQ(h.byHeaderByte8, 0x42);
    EXPECT_EQ(h.byQuantityA, 'D');
    // Range code 0x2100 gives an upper range of 100.0, and 0x1500 on channel B gives 50.0.
    EXPECT_EQ(h.nRangeCodeA, 0x2100u);
    EXPECT_EQ(h.dUpperRangeA, 100.0);
    EXPECT_EQ(CTalvik_Send::AccuracyClassText(h.byAccuracyCodeA), "0.5");
    EXPECT_EQ(h.byQuantityB, 'K');
    EXPECT_EQ(h.dUpperRangeB, 50.0);
    EXPECT_EQ(h.byAccuracyCodeB, 90);  // kept as read; shown as the default class
}

// Pins the range-code decoding case by case. All ones and 0x4000 read 0.0, and 0x01A5, whose
// middle nibble is not a decimal digit, reads 1.0.
TEST_F(RotorBlocks, UpperRangeCodes) {
    struct Case {
        int high, low;
        double value;
    };
    for (const auto& c : {Case{0xFF, 0xFF, 0.0}, Case{0x01, 0x05, 1.05}, Case{0x00, 0x12, 0.12},
                          Case{0x32, 0x50, 2500.0}, Case{0x01, 0xA5, 1.0}, Case{0x40, 0x00, 0.0}}) {
        RotorHeaderContent h;
        ASSERT_EQ(proto.TalSend_ReadBlockGetContentRotorHeader(
                      MakeBlockFrame(0x80, {{10, c.high}, {11, c.low}}), h),
                  0);
        // High and low are streamed in hex with no separator, so a failing case prints as, say,
        // "1a5".
        EXPECT_DOUBLE_EQ(h.dUpperRangeA, c.value) << std::hex << c.high << c.low;
    }
}

// Offsets 1 to 4 hold the date and the rest hold 16-bit fields, high byte first. Gains and
// controls read as the raw value divided by 32768: 0x8000 gives 1.0, 0x4000 gives 0.5, 0xC000
// gives 1.5. Offsets are signed: 0xFF38 is -200. Uncertainty reads as the raw value divided by
// 10000: 0x01F4 = 500 gives 0.05. All ones, at offsets 23 and 24, reads 0.
TEST_F(RotorBlocks, CalibrationFields) {
    RotorCalibContent cal;
    unsigned seconds = 0;
    const auto answer = MakeBlockFrame(
        0x81, {{1, 0x55},  {5, 0x80},  {6, 0x00},  {7, 0xFF},  {8, 0x38},  {9, 0x40},  {10, 0x00},
               {11, 0x00}, {12, 0x64}, {13, 0x80}, {14, 0x00}, {15, 0xC0}, {16, 0x00}, {17, 0x27},
               {18, 0x10}, {19, 0x4E}, {20, 0x20}, {21, 0x01}, {22, 0xF4}, {23, 0xFF}, {24, 0xFF}});
    // The pointer arguments are optional. Here only the last one is given, and it receives the raw
    // date in seconds.
    ASSERT_EQ(proto.TalSend_ReadBlockGetContentRotorCalibFactory(answer, cal, nullptr, nullptr, &seconds), 0);
    EXPECT_EQ(seconds, 0x55000000u);
    EXPECT_EQ(cal.tDate, 0x55000000);
    EXPECT_EQ(cal.nGainA, 32768u);
    EXPECT_EQ(cal.dGainA, 1.0);
    EXPECT_EQ(cal.nOffsetA, -200);
    EXPECT_EQ(cal.nGainB, 16384u);
    EXPECT_EQ(cal.dGainB, 0.5);
    EXPECT_EQ(cal.nOffsetB, 100);
    EXPECT_EQ(cal.dControlA, 1.0);
    EXPECT_EQ(cal.dControlB, 1.5);
    EXPECT_EQ(cal.nNominalCountA, 10000u);
    EXPECT_EQ(cal.nNominalCountB, 20000u);
    EXPECT_EQ(cal.nUncertaintyA, 500u);
    EXPECT_DOUBLE_EQ(cal.dUncertaintyA, 0.05);
    EXPECT_EQ(cal.nUncertaintyB, 0u);  // 65535: none
    EXPECT_EQ(cal.dUncertaintyB, 0.0);

    // Only offset 5 is set, so the uncertainty is raw 0 and scales to 0.0, as distinct from the
    // 65535 case above.
    RotorCalibContent zero;
    ASSERT_EQ(proto.TalSend_ReadBlockGetContentRotorCalibFactory(MakeBlockFrame(0x81, {{5, 1}}), zero), 0);
    EXPECT_EQ(zero.nUncertaintyA, 0u);
    EXPECT_EQ(zero.dUncertaintyA, 0.0);
}

// Each decoder writes only the entry for its own block. The factory entry keeps its fresh values
// because only the user decoder ran.
TEST_F(RotorBlocks, UserDecoderKeepsToItsOwnEntry) {
    RotorCalibContent cal;
    ASSERT_EQ(proto.TalSend_ReadBlockGetContentRotorCalibUser(MakeBlockFrame(0x82, {{5, 0x80}}), cal), 0);
    EXPECT_EQ(proto.GetBlockEntry(CTalvik_Send::BLOCK_RT_USERCALIB).nReadResult, 0);
    EXPECT_EQ(proto.GetBlockEntry(CTalvik_Send::BLOCK_RT_FACTORYCALIB).nReadResult, -2);
    EXPECT_EQ(proto.GetBlockEntry(CTalvik_Send::BLOCK_RT_FACTORYCALIB).strReadTrace, "leer READ");
    // A factory block is not a user block, and the other way round: the result says so, and what
    // the frame holds is decoded all the same.
    RotorCalibContent other;
    // A factory-numbered frame still decodes gain A; only the returned 16 tells the mismatch.
    EXPECT_EQ(proto.TalSend_ReadBlockGetContentRotorCalibUser(MakeBlockFrame(0x81, {{5, 0x80}}), other), 16);
    EXPECT_EQ(other.nGainA, 0x8000u);
    EXPECT_EQ(proto.TalSend_ReadBlockGetContentRotorCalibFactory(MakeBlockFrame(0x82, {{5, 0x40}}), other),
              16);
    EXPECT_EQ(other.nGainA, 0x4000u);
}

// Switching the user calibration off writes the block back with spoiled sums; read again it
// validates as 12 and still shows its values, for the read-result word to tell.
TEST_F(RotorBlocks, DeactivatedUserCalibrationStillShowsItsValues) {
    // Frame with a date, gain A, offset A, nominal count A and uncertainty A set, so the read-back
    // can show each of them.
    const auto answer = MakeBlockFrame(
        0x82, {{1, 0x55}, {5, 0x80}, {7, 0xFF}, {8, 0x38}, {17, 0x27}, {18, 0x10}, {21, 0x01}, {22, 0xF4}});
    std::string frame = WriteBase(answer, 0x82);
    // Spoiled sums stand for the sensor's deactivated user calibration.
    const std::string readBack = Sent(frame, true);
    RotorCalibContent cal;
    std::string message;
    // 12 is 4 plus 8, the results that a single flipped byte at frame index 35 and at index 36
    // give in the next test.
    EXPECT_EQ(proto.TalSend_ReadBlockGetContentRotorCalibUser(readBack, cal, nullptr, &message), 12);
    EXPECT_EQ(proto.GetBlockEntry(CTalvik_Send::BLOCK_RT_USERCALIB).nReadResult, 12);
    EXPECT_NE(message.find("CheckSumme stimmt nicht!"), std::string::npos);
    EXPECT_EQ(cal.tDate, 0x55000000);
    EXPECT_EQ(cal.nGainA, 32768u);
    EXPECT_EQ(cal.dGainA, 1.0);
    EXPECT_EQ(cal.nOffsetA, -200);
    EXPECT_EQ(cal.nNominalCountA, 10000u);
    EXPECT_EQ(cal.nUncertaintyA, 500u);
    EXPECT_DOUBLE_EQ(cal.dUncertaintyA, 0.05);
}

// Every rotor decoder decodes a block that fails validation, and a short answer reads blanks.
TEST_F(RotorBlocks, BlocksThatFailValidationAreDecodedAllTheSame) {
    // Header answer with channel A set; the flip at index 35 leaves the decoded fields alone but
    // makes validation return 4.
    std::string header = MakeBlockFrame(0x80, {{9, 'D'}, {10, 0x21}, {11, 0x00}, {12, 100}});
    header[35] ^= 1;
    RotorHeaderContent h;
    EXPECT_EQ(proto.TalSend_ReadBlockGetContentRotorHeader(header, h), 4);
    EXPECT_EQ(h.byQuantityA, 'D');
    EXPECT_EQ(h.dUpperRangeA, 100.0);
    EXPECT_EQ(h.byAccuracyCodeA, 100);

    // The flip at index 36 of a factory block returns 8, and the nominal count 0x2710 = 10000
    // still decodes.
    std::string factory = MakeBlockFrame(0x81, {{17, 0x27}, {18, 0x10}});
    factory[36] ^= 1;
    RotorCalibContent f;
    EXPECT_EQ(proto.TalSend_ReadBlockGetContentRotorCalibFactory(factory, f), 8);
    EXPECT_EQ(f.nNominalCountA, 10000u);

    const std::string serials = "\x1A\xDB\xF5\xF6\xB7\xF8\xB1\xB2\xFD";
    // A blank operation frame with serial bytes pasted in fails validation but still yields both
    // serials.
    std::string operation = WithSerialBytes(MakeBlockFrame(0x83, {}), serials);  // sums left as they were
    RotorOperationContent op;
    EXPECT_NE(proto.TalSend_ReadBlockGetContentRotorOperation(operation, op), 0);
    EXPECT_EQ(op.strSerialA, "AB1234");
    EXPECT_EQ(op.strSerialB, "XY9876");

    // Cut after offset 4: the gains read blanks (0x2020), the date is whole.
    const std::string cut = MakeBlockFrame(0x82, {{1, 0x55}}).substr(0, 6 + 5);
    RotorCalibContent c;
    // Only bit 16 is checked, so other bits may be set as well.
    EXPECT_NE(proto.TalSend_ReadBlockGetContentRotorCalibUser(cut, c) & 16, 0);
    EXPECT_EQ(c.tDate, 0x55000000);
    EXPECT_EQ(c.nGainA, 0x2020u);
}

// The values include the edges the encoder accepts: offsets of ±32767 and 65535 for a 16-bit gain.
TEST_F(RotorBlocks, CalibrationRoundTrip) {
    RotorCalibWrite in;
    in.tDate = 1700000000;
    in.nGainA = 40000;
    in.nOffsetA = -32767;
    in.nGainB = 65535;
    in.nOffsetB = 32767;
    in.nControlA = 1;
    in.nControlB = 0;
    in.nNominalCountA = 12345;
    in.nNominalCountB = 54321;
    in.nUncertaintyA = 500;
    in.nUncertaintyB = 12;
    // Offsets 25 to 27 get bytes that no RotorCalibWrite field sets, to show the encoder leaves
    // them as read.
    const std::string base = WriteBase(MakeBlockFrame(0x82, {{25, 0xA1}, {26, 0xB2}, {27, 0xC3}}), 0x82);
    std::string frame = base;
    ASSERT_TRUE(proto.TalSend_WriteBlockSetContentRotorCalibUser(frame, in));
    EXPECT_EQ(frame.substr(31, 3), base.substr(31, 3));  // offsets 25 to 27 go back as read
    // A successful write records the filled frame as the user entry's write trace.
    EXPECT_EQ(proto.GetBlockEntry(CTalvik_Send::BLOCK_RT_USERCALIB).strWriteTrace, frame);

    RotorCalibContent cal;
    ASSERT_EQ(proto.TalSend_ReadBlockGetContentRotorCalibUser(Sent(frame), cal), 0);
    EXPECT_EQ(cal.tDate, 1700000000);
    EXPECT_EQ(cal.nGainA, 40000u);
    EXPECT_EQ(cal.nOffsetA, -32767);
    EXPECT_EQ(cal.nGainB, 65535u);
    EXPECT_EQ(cal.nOffsetB, 32767);
    EXPECT_EQ(cal.nControlA, 1u);
    EXPECT_EQ(cal.nControlB, 0u);
    EXPECT_EQ(cal.nNominalCountA, 12345u);
    EXPECT_EQ(cal.nNominalCountB, 54321u);
    EXPECT_EQ(cal.nUncertaintyA, 500u);
    // Raw uncertainty 12 reads as 12 / 10000 = 0.0012.
    EXPECT_DOUBLE_EQ(cal.dUncertaintyB, 0.0012);

    // Switching the user calibration on again changes only the date.
    std::string onlyDate = base;
    // The other fields are left at their defaults, which the encoder treats as "not given" and
    // leaves unwritten. The date lands at indices 7 to 10 (offsets 1 to 4), high byte first.
    ASSERT_TRUE(
        proto.TalSend_WriteBlockSetContentRotorCalibUser(onlyDate, RotorCalibWrite{.tDate = 0x55000000}));
    EXPECT_EQ(Hex(onlyDate.substr(7, 4)), "55 00 00 00");
    EXPECT_EQ(onlyDate.substr(11), base.substr(11));
}

// With false as the last argument, the trace lands in the factory entry, and the user entry keeps
// its fresh text.
TEST_F(RotorBlocks, FactoryEncoderRecordsInTheEntryItIsToldTo) {
    std::string frame = WriteBase(MakeBlockFrame(0x81), 0x81);
    ASSERT_TRUE(
        proto.TalSend_WriteBlockSetContentRotorCalibFactory(frame, RotorCalibWrite{.nGainA = 1}, false));
    EXPECT_EQ(proto.GetBlockEntry(CTalvik_Send::BLOCK_RT_FACTORYCALIB).strWriteTrace, frame);
    EXPECT_EQ(proto.GetBlockEntry(CTalvik_Send::BLOCK_RT_USERCALIB).strWriteTrace, "leer WRITE");
}

// A zero offset of 32768 (a zero reading of 0) and 16-bit values above 65535 would otherwise leave
// the old bytes or 0x80 0x00 in the block while the sensor acknowledges the write.
TEST_F(RotorBlocks, CalibrationValuesTheBlockCannotHoldAreRefused) {
    // Non-zero bytes at offsets 5, 7 and 8 make any partial overwrite visible.
    const std::string base = WriteBase(MakeBlockFrame(0x82, {{5, 0x80}, {7, 0x12}, {8, 0x34}}), 0x82);
    // The first case pairs a valid date with a bad offset, so a refused write must not store even
    // its valid fields. Accepted offsets end at ±32767, and 16-bit fields end at 65535.
    const std::pair<const char*, RotorCalibWrite> cases[] = {
        {"offset A 32768", {.tDate = 1, .nOffsetA = 32768}},
        {"offset B -32768", {.nOffsetB = -32768}},
        {"gain A", {.nGainA = 65536}},
        {"gain B", {.nGainB = 70000}},
        {"control A", {.nControlA = 65536}},
        {"control B", {.nControlB = 65536}},
        {"count A", {.nNominalCountA = 65536}},
        {"count B", {.nNominalCountB = 65536}},
        {"uncertainty A", {.nUncertaintyA = 65536}},
        {"uncertainty B", {.nUncertaintyB = 1000000}},
        {"date", {.tDate = -5}}};
    for (const auto& [name, in] : cases) {
        std::string frame = base;
        EXPECT_FALSE(proto.TalSend_WriteBlockSetContentRotorCalibUser(frame, in)) << name;
        // A refusal leaves the frame byte for byte as it was and, as checked below, records no
        // write trace.
        EXPECT_EQ(frame, base) << name;
    }
    EXPECT_EQ(proto.GetBlockEntry(CTalvik_Send::BLOCK_RT_USERCALIB).strWriteTrace, "leer WRITE");
}

// A rotor operation answer whose offsets 17 to 25 hold the given bytes.
std::string OperationFrame(const std::string& serialBytes) {
    // The date at offset 1 and bytes at offsets 5 and 16 are non-zero, so the encode tests can see
    // that the bytes around the serials survive.
    std::map<int, int> content{{1, 0x55}, {5, 0x5E}, {16, 0x16}};
    // Going through unsigned char keeps bytes above 0x7F at 128 to 255 instead of negative values.
    for (int i = 0; i < 9; ++i) content[17 + i] = static_cast<unsigned char>(serialBytes[i]);
    return MakeBlockFrame(0x83, content);
}

// Nine bytes, 72 bits, hold two serials of six 6-bit characters. Serial A sits in the low six bits
// of the first six bytes, as the end of the encode test checks.
const std::string kGoldenSerials = Bytes({0x1A, 0xDB, 0xF5, 0xF6, 0xB7, 0xF8, 0xB1, 0xB2, 0xFD});

TEST_F(RotorBlocks, SerialNumbersDecode) {
    RotorOperationContent op;
    std::string dateText;
    ASSERT_EQ(proto.TalSend_ReadBlockGetContentRotorOperation(OperationFrame(kGoldenSerials), op, &dateText),
              0);
    EXPECT_EQ(op.strSerialA, "AB1234");
    EXPECT_EQ(op.strSerialB, "XY9876");
    EXPECT_EQ(op.tDate, 0x55000000);
    EXPECT_FALSE(dateText.empty());

    // A serial with all bits set decodes as "n.a.".
    ASSERT_EQ(proto.TalSend_ReadBlockGetContentRotorOperation(OperationFrame(std::string(9, '\xFF')), op), 0);
    EXPECT_EQ(op.strSerialA, "n.a.");
    EXPECT_EQ(op.strSerialB, "n.a.");
}

// The encoder touches only frame indices 23 to 31: the first 23 bytes and everything from index 32
// on must match the base.
TEST_F(RotorBlocks, SerialNumbersEncodeIntoExactlyTheirBits) {
    std::string serialA = "AB1234";
    std::string serialB = "XY9876";
    std::string frame = WriteBase(OperationFrame(std::string(9, '\0')), 0x83);
    const std::string before = frame;
    ASSERT_TRUE(proto.TalSend_WriteBlockSetContentRotorOperation(
        frame, {.pstrSerialA = &serialA, .pstrSerialB = &serialB}));
    EXPECT_EQ(Hex(SerialBytes(frame)), Hex(kGoldenSerials));
    EXPECT_EQ(frame.substr(0, 23), before.substr(0, 23));  // date and offsets 5 to 16 untouched
    EXPECT_EQ(frame.substr(32), before.substr(32));

    // Only serial B: serial A's six bits per byte stay.
    std::string zeros = "000000";
    std::string onlyB = WriteBase(OperationFrame(kGoldenSerials), 0x83);
    // Only serial B is given, so serial A's bits are kept while B's share of the nine bytes is
    // rewritten.
    ASSERT_TRUE(proto.TalSend_WriteBlockSetContentRotorOperation(onlyB, {.pstrSerialB = &zeros}));
    RotorOperationContent op;
    ASSERT_EQ(proto.TalSend_ReadBlockGetContentRotorOperation(Sent(onlyB), op), 0);
    EXPECT_EQ(op.strSerialA, "AB1234");
    EXPECT_EQ(op.strSerialB, "000000");
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(prototest::At(SerialBytes(onlyB), i) & 0x3F, prototest::At(kGoldenSerials, i) & 0x3F) << i;
}

TEST_F(RotorBlocks, UnsetSerialsBecomeAllOnesAndTheCallersTextQuestionMarks) {
    std::string a = "n.a.";
    std::string b = "n.a.";
    std::string frame = WriteBase(OperationFrame(kGoldenSerials), 0x83);
    ASSERT_TRUE(
        proto.TalSend_WriteBlockSetContentRotorOperation(frame, {.pstrSerialA = &a, .pstrSerialB = &b}));
    EXPECT_EQ(Hex(SerialBytes(frame)), Hex(std::string(9, '\xFF')));
    EXPECT_EQ(a, "??????");
    EXPECT_EQ(b, "??????");
    RotorOperationContent op;
    ASSERT_EQ(proto.TalSend_ReadBlockGetContentRotorOperation(Sent(frame), op), 0);
    EXPECT_EQ(op.strSerialA, "n.a.");
}

// Texts are cut to six characters and trimmed of spaces. Lower case is kept, and characters with
// no code become '?'. An empty text reads back empty rather than as "n.a.". The caller's string is
// left unchanged in every case.
TEST_F(RotorBlocks, SerialTextsAreCutPaddedAndMapped) {
    struct Case {
        std::string text;
        std::string readBack;
    };
    for (const auto& c : {Case{"ABCDEFGH", "ABCDEF"}, Case{"xy1", "xy1"}, Case{"  q7  ", "q7"},
                          Case{"a#b", "a?b"}, Case{"Ä1", "?1"}, Case{"", ""}}) {
        std::string text = c.text;
        std::string frame = WriteBase(OperationFrame(std::string(9, '\0')), 0x83);
        ASSERT_TRUE(proto.TalSend_WriteBlockSetContentRotorOperation(
            frame, {.pstrSerialA = &text, .pstrSerialB = &text}));
        RotorOperationContent op;
        ASSERT_EQ(proto.TalSend_ReadBlockGetContentRotorOperation(Sent(frame), op), 0);
        EXPECT_EQ(op.strSerialA, c.readBack) << c.text;
        EXPECT_EQ(op.strSerialB, c.readBack) << c.text;
        EXPECT_EQ(text, c.text);
    }
}

TEST_F(RotorBlocks, OperationDateMustFitThirtyTwoBits) {
    std::string frame = WriteBase(OperationFrame(kGoldenSerials), 0x83);
    const std::string before = frame;
    std::string serial = "n.a.";
    EXPECT_FALSE(proto.TalSend_WriteBlockSetContentRotorOperation(
        frame, {.tDate = 0x1'0000'0000LL, .pstrSerialA = &serial}));
    EXPECT_EQ(frame, before);
    EXPECT_EQ(serial, "n.a.");
}

}  // namespace
