// Request frames, frame check, byte stuffing, answer check, byte order and bits.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

#include "ProtocolTestHelpers.h"
#include "sensorlink/Talvik_Send.h"

using prototest::Bytes;
using prototest::Hex;

namespace {

struct RequestCase {
    const char* name;
    std::function<void(CTalvik_Send&, std::string*)> build;
    std::string wire;
    std::uint8_t lastCommand;
    int expectedLength;  // -1: left as it was
};

class RequestFrames : public ::testing::TestWithParam<RequestCase> {};

// The output starts as "x" so the test can prove that each builder appends rather than overwrites.
// The expected length is preset to -1 so that a builder which does not set it is detectable.
TEST_P(RequestFrames, AreByteExactForSensorAddressOne) {
    const RequestCase& c = GetParam();
    CTalvik_Send proto;
    proto.SetAddress(0x01, 0xFF);
    proto.SetExpectedLength(-1);
    std::string out = "x";  // builders append
    c.build(proto, &out);
    EXPECT_EQ(Hex(out), Hex("x" + c.wire));
    EXPECT_EQ(proto.GetLastCommand(), c.lastCommand);
    EXPECT_EQ(proto.GetExpectedLength(), c.expectedLength);
}

// Each frame is start byte 0x02, command, two address bytes, a length byte, the data and two check
// bytes. The stream frames carry the rate code in their data: the default 25 appears as 0x19.
// After SetRateCode(1) the code is 2, which travels doubled as 02 02. The last data byte selects
// the stream, 'C', 'A' or 'B'. AckSwapped puts the address bytes in reverse order.
INSTANTIATE_TEST_SUITE_P(
    AllRequests, RequestFrames,
    ::testing::Values(
        RequestCase{"SingleShot", [](CTalvik_Send& p, std::string* o) { p.SingleShot(o); },
                    Bytes({0x02, 0x41, 0x01, 0xFF, 0x00, 0x41, 0x06}), 'A', 16},
        RequestCase{"StatusLong", [](CTalvik_Send& p, std::string* o) { p.ReadStatusLong(o); },
                    Bytes({0x02, 0x42, 0x01, 0xFF, 0x00, 0x42, 0x0A}), 'B', 21},
        RequestCase{"Restart", [](CTalvik_Send& p, std::string* o) { p.RestartSensor(o); },
                    Bytes({0x02, 0x4B, 0x01, 0xFF, 0x00, 0x4B, 0x2E}), 'K', -1},
        RequestCase{"ControlOn", [](CTalvik_Send& p, std::string* o) { p.SetControlOn(o); },
                    Bytes({0x02, 0x45, 0x01, 0xFF, 0x01, 0x01, 0x47, 0x5E}), 'E', -1},
        RequestCase{"ControlOff", [](CTalvik_Send& p, std::string* o) { p.SetControlOff(o); },
                    Bytes({0x02, 0x45, 0x01, 0xFF, 0x01, 0x00, 0x46, 0x5D}), 'E', -1},
        RequestCase{"ReadBlock0", [](CTalvik_Send& p, std::string* o) { p.ReadConfig(o, 0x00); },
                    Bytes({0x02, 0x44, 0x01, 0xFF, 0x01, 0x00, 0x45, 0x58}), 'D', 40},
        // The block number 2 travels doubled.
        RequestCase{"ReadBlock2", [](CTalvik_Send& p, std::string* o) { p.ReadConfig(o, 0x02); },
                    Bytes({0x02, 0x44, 0x01, 0xFF, 0x01, 0x02, 0x02, 0x47, 0x5A}), 'D', 40},
        RequestCase{"ReadBlock83", [](CTalvik_Send& p, std::string* o) { p.ReadConfig(o, 0x83); },
                    Bytes({0x02, 0x44, 0x01, 0xFF, 0x01, 0x83, 0xC8, 0xDB}), 'D', 40},
        RequestCase{"StreamBoth", [](CTalvik_Send& p, std::string* o) { p.StartStreamBoth(o); },
                    Bytes({0x02, 0x5A, 0x01, 0xFF, 0x05, 0x03, 0x19, 0x00, 0x00, 0x43, 0xBE, 0x03}), 'Z', -1},
        RequestCase{"StreamA", [](CTalvik_Send& p, std::string* o) { p.StartStreamA(o); },
                    Bytes({0x02, 0x5A, 0x01, 0xFF, 0x05, 0x03, 0x19, 0x00, 0x00, 0x41, 0xBC, 0x01}), 'Z', -1},
        RequestCase{"StreamBRate2",
                    [](CTalvik_Send& p, std::string* o) {
                        p.SetRateCode(1);
                        p.StartStreamB(o);
                    },
                    Bytes({0x02, 0x5A, 0x01, 0xFF, 0x05, 0x03, 0x02, 0x02, 0x00, 0x00, 0x42, 0xA6, 0xA5}), 'Z', -1},
        RequestCase{"Ack", [](CTalvik_Send& p, std::string* o) { p.BuildAck(o, false); },
                    Bytes({0x02, 0x06, 0x01, 0xFF, 0x00, 0x06, 0x19}), 0x06, 7},
        RequestCase{"AckSwapped", [](CTalvik_Send& p, std::string* o) { p.BuildAck(o, true); },
                    Bytes({0x02, 0x06, 0xFF, 0x01, 0x00, 0x06, 0x17}), 0x06, 7}),
    [](const auto& info) { return std::string(info.param.name); });

// The expected bytes match a first check byte that is the byte sum modulo 256 and a second that
// adds up the running first bytes with an end-around carry. For A 01 FF 00 the running sums are 41
// 42 41 41. These add to 0x105, which folds to 05 + 01 = 06.
TEST(FrameCheck, FollowsTheWorkedExampleAndKeeps255) {
    const std::vector<std::uint8_t> example{'A', 0x01, 0xFF, 0x00};
    EXPECT_EQ(CTalvik_Send::ComputeCheck(example), (std::array<std::uint8_t, 2>{0x41, 0x06}));
    // s2 = 255 is a legal check byte; the end-around carry never folds it to 0.
    const std::vector<std::uint8_t> ff{0xFF};
    EXPECT_EQ(CTalvik_Send::ComputeCheck(ff), (std::array<std::uint8_t, 2>{0xFF, 0xFF}));
    const std::vector<std::uint8_t> carry{0xFF, 0x01};  // s2 = 255 + 0 = 255, then 255 + 0
    EXPECT_EQ(CTalvik_Send::ComputeCheck(carry), (std::array<std::uint8_t, 2>{0x00, 0xFF}));
}

// The check is computed over the single, unstuffed bytes, even though the frame carries address
// 0x02 doubled.
TEST(Stuffing, DoublesAddressAndCheckBytesButChecksTheSingleByte) {
    CTalvik_Send proto;
    proto.SetAddress(0x02, 0xFF);
    std::string out;
    proto.ReadStatusLong(&out);
    const std::vector<std::uint8_t> body{'B', 0x02, 0xFF, 0x00};
    const auto check = CTalvik_Send::ComputeCheck(body);
    EXPECT_EQ(Hex(out), Hex(Bytes({0x02, 'B', 0x02, 0x02, 0xFF, 0x00, check[0], check[1]})));

    // Address 0xC2 gives the single-shot frame the check byte 0x02.
    proto.SetAddress(0xC2, 0xFF);
    out.clear();
    proto.SingleShot(&out);
    EXPECT_EQ(Hex(out), Hex(Bytes({0x02, 'A', 0xC2, 0xFF, 0x00, 0x02, 0x02, 0x48})));
    // Removing the doubling recovers the seven logical bytes, which confirms that the check byte
    // itself was the one stuffed.
    EXPECT_EQ(Hex(prototest::Unstuff(out)), Hex(Bytes({0x02, 'A', 0xC2, 0xFF, 0x00, 0x02, 0x48})));
}

// With a null output no frame is built. Only the last command, the expected answer length and the
// block number are recorded.
TEST(Requests, ReadConfigWithoutOutputOnlyRecordsTheExpectation) {
    CTalvik_Send proto;
    proto.ReadConfig(nullptr, 0x82);
    EXPECT_EQ(proto.GetLastCommand(), 'D');
    EXPECT_EQ(proto.GetExpectedLength(), 40);
    EXPECT_EQ(proto.GetBlockNumber(), 0x82);
}

// Before SetAddress both address bytes are zero. The frame is still built, but IsAddressSet stays
// false.
TEST(Requests, FrameBeforeAnyAddressCarriesZeros) {
    CTalvik_Send proto;
    std::string out;
    proto.SingleShot(&out);
    EXPECT_EQ(Hex(out), Hex(Bytes({0x02, 'A', 0x00, 0x00, 0x00, 0x41, 0x05})));
    EXPECT_FALSE(proto.IsAddressSet());
}

// SetAddress returns 0 and precomputes the check bytes of the sensor's reply, whose address bytes
// are swapped. It also primes the last command and expected length for that 7-byte reply.
TEST(Requests, SetAddressKeepsTheChecksOfTheSensorsAck) {
    CTalvik_Send proto;
    EXPECT_EQ(proto.SetAddress(0x01, 0xFF), 0);
    EXPECT_TRUE(proto.IsAddressSet());
    EXPECT_EQ(proto.GetAddress0(), 0x01);
    EXPECT_EQ(proto.GetAddress1(), 0xFF);
    // The sensor acknowledges with 02 06 FF 01 00 06 17.
    EXPECT_EQ(proto.GetAckCheck0(), 0x06);
    EXPECT_EQ(proto.GetAckCheck1(), 0x17);
    EXPECT_EQ(proto.GetLastCommand(), 0x06);
    EXPECT_EQ(proto.GetExpectedLength(), 7);
}

// The default rate code 25 is index 6 of the table. An index outside 0 to 12 leaves the previous
// code in place, here 250 from index 12.
TEST(RateCodes, MapEveryIndexAndIgnoreOthers) {
    CTalvik_Send proto;
    EXPECT_EQ(proto.GetRateCode(), 25);
    const std::array<int, 13> codes{1, 2, 4, 5, 10, 20, 25, 27, 50, 100, 151, 200, 250};
    for (int i = 0; i < 13; ++i) {
        proto.SetRateCode(i);
        EXPECT_EQ(proto.GetRateCode(), codes[i]) << "index " << i;
    }
    proto.SetRateCode(13);
    EXPECT_EQ(proto.GetRateCode(), 250);
    proto.SetRateCode(-1);
    EXPECT_EQ(proto.GetRateCode(), 250);
}

// BuildNack returns the number of bytes written. That is 7 normally, or 8 when address 0x02 is
// doubled. A 10-byte buffer is refused with 0 and left all zero.
TEST(Nack, IsSevenBytesOrStuffedAndRefusesASmallBuffer) {
    CTalvik_Send proto;
    proto.SetAddress(0x01, 0xFF);
    std::array<std::uint8_t, 40> buffer{};
    EXPECT_EQ(proto.BuildNack(buffer), 7);
    EXPECT_EQ(proto.GetLastCommand(), 0x15);
    EXPECT_EQ(proto.GetExpectedLength(), 8);

    proto.SetAddress(0x02, 0xFF);
    ASSERT_EQ(proto.BuildNack(buffer), 8);
    EXPECT_EQ(Hex(std::string(buffer.begin(), buffer.begin() + 8)),
              Hex(Bytes({0x02, 0x15, 0x02, 0x02, 0xFF, 0x00, 0x16, 0x58})));

    std::array<std::uint8_t, 10> small{};
    EXPECT_EQ(proto.BuildNack(small), 0);
    EXPECT_EQ(small, (std::array<std::uint8_t, 10>{}));
}

// Neither a content length whose stuffed form would outgrow the 4-byte array nor a length of 5,
// which passes its end, yields a value. The array stays unchanged in both cases.
TEST(Nack, StuffRawRefusesWhatDoesNotFit) {
    std::array<std::uint8_t, 4> buffer{0x02, 0x02, 0x02, 0x00};
    EXPECT_FALSE(CTalvik_Send::StuffRaw(buffer, 4).has_value());
    EXPECT_EQ(buffer, (std::array<std::uint8_t, 4>{0x02, 0x02, 0x02, 0x00}));
    EXPECT_FALSE(CTalvik_Send::StuffRaw(buffer, 5).has_value());
}

// Un-stuffing the head of a received text: a frame (strict), and a text taken as it stands
// (lenient), where a single 0x02 stays a byte.
TEST(Unstuffing, CutsTheHeadOrSaysWhyNot) {
    // The length field is the number of unstuffed bytes wanted, where npos means the whole text.
    // The from field is the index where de-stuffing starts, and bytes before it are copied as they
    // are. The used field counts raw bytes consumed. In the first case, 2 6 2 2 1 0 2 2 9 reduces
    // to seven bytes using nine raw ones, and the trailing 7 is left over.
    struct Case {
        const char* name;
        std::string text;
        std::size_t length;
        std::size_t from;
        bool strict;
        UnstuffResult::Status status;
        std::string bytes;
        std::size_t used;
    };
    const std::size_t all = std::string_view::npos;
    const Case cases[] = {
        {"doubled bytes count once", Bytes({2, 6, 2, 2, 1, 0, 2, 2, 9, 7}), 7, 1, true,
         UnstuffResult::COMPLETE, Bytes({2, 6, 2, 1, 0, 2, 9}), 9},
        {"the rest has not come", Bytes({2, 6, 2, 2, 1}), 7, 1, true, UnstuffResult::INCOMPLETE,
         Bytes({2, 6, 2, 1}), 5},
        {"the partner of a 0x02 has not come", Bytes({2, 6, 1, 2}), 7, 1, true, UnstuffResult::INCOMPLETE,
         Bytes({2, 6, 1}), 3},
        {"a single 0x02 starts another frame", Bytes({2, 6, 1, 2, 6, 1}), 7, 1, true, UnstuffResult::BROKEN,
         Bytes({2, 6, 1}), 3},
        {"lenient: a single 0x02 is a byte", Bytes({2, 6, 1, 2, 6, 2}), all, 1, false,
         UnstuffResult::COMPLETE, Bytes({2, 6, 1, 2, 6, 2}), 6},
        {"lenient from the first byte on", Bytes({2, 2, 5, 2, 2}), all, 0, false, UnstuffResult::COMPLETE,
         Bytes({2, 5, 2}), 5},
        {"the start byte stands alone", Bytes({2, 2, 5}), all, 1, true, UnstuffResult::BROKEN, Bytes({2}), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const UnstuffResult r = UnstuffHead(c.text, c.length, c.from, c.strict);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(Hex(r.strBytes), Hex(c.bytes));
        EXPECT_EQ(r.nUsed, c.used);
    }
}

// Block numbers, the IDs inside the blocks, and the entries they are kept in.
TEST(ConfigBlocks, NumbersIdsAndEntries) {
    // Block 0x04 has an ID but no entry, so it reports -1. A number outside the table gives ID
    // 0xFF, and 0x84 has no entry.
    const std::array<std::uint8_t, 9> numbers{0x00, 0x01, 0x02, 0x03, 0x04, 0x80, 0x81, 0x82, 0x83};
    const std::array<std::uint8_t, 9> ids{0x10, 0x12, 0x13, 0x14, 0x15, 0x40, 0x41, 0x42, 0x43};
    const std::array<int, 9> entries{0, 1, 2, 3, -1, 4, 5, 6, 7};
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        SCOPED_TRACE(static_cast<int>(numbers[i]));
        EXPECT_EQ(CTalvik_Send::BlockIdOf(numbers[i]), ids[i]);
        EXPECT_EQ(CTalvik_Send::BlockEntryOf(numbers[i]), entries[i]);
        if (entries[i] >= 0) {
            EXPECT_EQ(CTalvik_Send::BlockNumberOf(static_cast<CTalvik_Send::BlockEntry>(entries[i])),
                      numbers[i]);
        }
    }
    EXPECT_EQ(CTalvik_Send::BlockIdOf(0x05), 0xFF);
    EXPECT_EQ(CTalvik_Send::BlockEntryOf(0x84), -1);
}

// The result is a set of flags: 4 means the first check byte is wrong, 8 the second, and 12 both.
// Changing address byte 3 upsets both sums. A value of 16 marks a length fault.
TEST(CheckAnswer, ReportsEachBadCheckByteAndLengthFaults) {
    const std::string good = Bytes({0x02, 0x06, 0xFF, 0x01, 0x00, 0x06, 0x17});
    EXPECT_EQ(CTalvik_Send::CheckAnswer(good), 0);
    std::string bad1 = good;
    bad1[5] = 0x07;
    EXPECT_EQ(CTalvik_Send::CheckAnswer(bad1), 4);
    std::string bad2 = good;
    bad2[6] = 0x18;
    EXPECT_EQ(CTalvik_Send::CheckAnswer(bad2), 8);
    std::string both = good;
    both[3] = 0x02;
    EXPECT_EQ(CTalvik_Send::CheckAnswer(both), 12);
    // Longer than 41 bytes: refused without looking at the checks.
    EXPECT_EQ(CTalvik_Send::CheckAnswer(std::string(42, '\0')), 16);
    // Shorter than a frame, or than its length byte says.
    EXPECT_EQ(CTalvik_Send::CheckAnswer(good.substr(0, 6)), 16);
    // The length byte 33 promises more data than the nine bytes supplied.
    EXPECT_EQ(CTalvik_Send::CheckAnswer(Bytes({0x02, 'D', 0xFF, 0x01, 33, 0x00, 0x10, 0, 0})), 16);
    EXPECT_EQ(CTalvik_Send::CheckAnswer(""), 16);
}

// AppendFrameCheck computes over everything after the start byte. StuffFrameString then doubles
// each later 0x02, here the length byte. An empty string becomes a lone start byte.
TEST(FrameStrings, MultiSensorSetupFrameGetsItsCheckAndStuffing) {
    std::string frame = Bytes({0x02, 0x5A, 0x01, 0xFF, 0x02, 0x04, 0x41});
    AppendFrameCheck(frame);
    EXPECT_EQ(Hex(frame), Hex(Bytes({0x02, 0x5A, 0x01, 0xFF, 0x02, 0x04, 0x41, 0xA1, 0x6E})));
    StuffFrameString(frame);
    EXPECT_EQ(Hex(frame), Hex(Bytes({0x02, 0x5A, 0x01, 0xFF, 0x02, 0x02, 0x04, 0x41, 0xA1, 0x6E})));
    std::string empty;
    StuffFrameString(empty);
    EXPECT_EQ(Hex(empty), "02");
}

// Byte pairs are taken high byte first, so FF 38 is -200. Int16ToBytes accepts -32767 to 32767.
// When it refuses a value it leaves both outputs untouched, as the 0xAA fill shows. UInt16ToBytes
// refuses 65536 but still writes 80 00. UInt32ToBytes keeps only the low 32 bits, so 0x1_2345_6789
// becomes 23 45 67 89.
TEST(ByteOrder, SixteenBitConversionsAndTheirLimits) {
    EXPECT_EQ(CTalvik_Send::BytesToInt16(0xFF, 0x38), -200);
    EXPECT_EQ(CTalvik_Send::BytesToInt16(0x80, 0x00), -32768);
    EXPECT_EQ(CTalvik_Send::BytesToInt16(0x7F, 0xFF), 32767);
    EXPECT_EQ(CTalvik_Send::BytesToUInt16(0xFF, 0xFE), 65534u);

    struct Int16Case {
        int value;
        bool ok;
        std::uint8_t high, low;
    };
    for (const auto& c : {Int16Case{-1, true, 0xFF, 0xFF}, Int16Case{32767, true, 0x7F, 0xFF},
                          Int16Case{-32767, true, 0x80, 0x01}, Int16Case{-32768, false, 0xAA, 0xAA},
                          Int16Case{32768, false, 0xAA, 0xAA}}) {
        std::uint8_t h = 0xAA, l = 0xAA;
        EXPECT_EQ(CTalvik_Send::Int16ToBytes(c.value, &h, &l), c.ok) << c.value;
        EXPECT_EQ(h, c.high) << c.value;
        EXPECT_EQ(l, c.low) << c.value;
    }

    std::uint8_t h = 0, l = 0;
    EXPECT_TRUE(CTalvik_Send::UInt16ToBytes(65535, &h, &l));
    EXPECT_EQ(h, 0xFF);
    EXPECT_EQ(l, 0xFF);
    EXPECT_FALSE(CTalvik_Send::UInt16ToBytes(65536, &h, &l));
    EXPECT_EQ(h, 0x80);
    EXPECT_EQ(l, 0x00);

    std::uint8_t b[4];
    CTalvik_Send::UInt32ToBytes(0x1'2345'6789ULL, &b[0], &b[1], &b[2], &b[3]);
    EXPECT_EQ(Hex(std::string(b, b + 4)), "23 45 67 89");
}

// CopyBit writes one source bit into one target bit. Bit 2 of 0x04 is set, so F0 becomes F1. Bit 3
// of 0x04 is clear, so bit 7 is cleared and F1 becomes 71. Target bit 8 is out of range, so the
// call returns false and changes nothing.
TEST(Bits, CopyBitSetsAndClearsOnlyItsTarget) {
    CTalvik_Send proto;
    std::uint8_t target = 0xF0;
    const std::uint8_t source = 0x04;
    EXPECT_TRUE(proto.CopyBit(&target, 0, &source, 2));
    EXPECT_EQ(target, 0xF1);
    EXPECT_TRUE(proto.CopyBit(&target, 7, &source, 3));
    EXPECT_EQ(target, 0x71);
    EXPECT_FALSE(proto.CopyBit(&target, 8, &source, 0));
    EXPECT_EQ(target, 0x71);
}

// Every one of the BLOCK_COUNT entries starts with its fixed name, read result -2 and write result
// -3, which marks it as never read or written.
TEST(BlockBookkeeping, StartsNeverReadNorWritten) {
    CTalvik_Send proto;
    const char* names[] = {"Stator Header",         "Stator Hardware", "Stator Operation",
                           "Stator SoftwareConfig", "Rotor  Header",   "Rotor  FactoryCalib",
                           "Rotor  UserCalib",      "Rotor  Operation"};
    for (int i = 0; i < CTalvik_Send::BLOCK_COUNT; ++i) {
        const auto& e = proto.GetBlockEntry(static_cast<CTalvik_Send::BlockEntry>(i));
        EXPECT_EQ(e.strName, names[i]);
        EXPECT_EQ(e.strReadTrace, "leer READ");
        EXPECT_EQ(e.nReadResult, -2);
        EXPECT_EQ(e.strWriteTrace, "leer WRITE");
        EXPECT_EQ(e.nWriteResult, -3);
    }
}

}  // namespace
