// Set-up pieces of a multi-sensor interface: the slave set-up frame, the interface acknowledgement,
// the order of the sensors on the display channels and the not-ready message.
#include <gtest/gtest.h>

#include <vector>

#include "ProtocolTestHelpers.h"
#include "sensorlink/MultiSensorSetup.h"
#include "sensorlink/Talvik_Send.h"

using prototest::Bytes;
using prototest::Hex;

namespace {

// The expected bytes carry the two address bytes given to SetAddress in that order; the interface
// acknowledgement carries them swapped, 0xFF before 0x01.
TEST(MultiSensorSetup, SlaveSetupFrameAndInterfaceAcknowledgement) {
    CTalvik_Send proto;
    proto.SetAddress(0x01, 0xFF);
    // The length byte 2 travels doubled.
    EXPECT_EQ(Hex(BuildSlaveSetupFrame(proto)),
              Hex(Bytes({0x02, 0x5A, 0x01, 0xFF, 0x02, 0x02, 0x04, 0x41, 0xA1, 0x6E})));
    // Hex takes a string, so the acknowledgement's bytes are copied into one before the
    // byte-by-byte comparison.
    const auto ack = InterfaceAckFrame(proto);
    EXPECT_EQ(Hex(std::string(ack.begin(), ack.end())),
              Hex(Bytes({0x02, 0x06, 0xFF, 0x01, 0x00, 0x06, 0x17})));
}

// One row of the index-map table. The expected arrays are inverses of each other in every row. In
// IndexesThreeOneTwo, index 1 is in slot 1, index 2 in slot 2 and index 3 in slot 0, so
// channelSensor is {1, 2, 0, 3}. Its inverse, sensorChannel, is {2, 0, 1, 3}. The unused fourth
// position keeps 3.
struct IndexMapCase {
    const char* name;
    std::vector<SensorIndexCandidate> entries;
    int activePorts;
    SensorIndexMapResult result;
    std::array<int, 4> sensorChannel;
    std::array<int, 4> channelSensor;
};

class SensorIndexMap : public ::testing::TestWithParam<IndexMapCase> {};

TEST_P(SensorIndexMap, OrdersTheSlotsByTheSensorsIndex) {
    const IndexMapCase& c = GetParam();
    SensorChannelMap map;
    // Prefilling with 9 proves that BuildSensorIndexMap writes every position. The rows that fail
    // with BAD_INDEX or TOO_FEW still expect {0, 1, 2, 3}, so a failure resets the map rather than
    // leaving it untouched.
    map.anSensorChannel = {9, 9, 9, 9};
    EXPECT_EQ(BuildSensorIndexMap(c.entries, c.activePorts, map), c.result);
    EXPECT_EQ(map.anSensorChannel, c.sensorChannel);
    EXPECT_EQ(map.anChannelSensor, c.channelSensor);
}

// The first flag marks the entry as active and the second as a coloured (non-white) row, as the
// table's comments use them. The third field is the sensor index. Rows with a fourth value give
// the port's slot explicitly; this helper leaves that field at its default.
constexpr SensorIndexCandidate Active(int index) {
    return {true, true, static_cast<std::uint8_t>(index)};
}

// The lambda names each generated test after its row's name field.
INSTANTIATE_TEST_SUITE_P(
    Cases, SensorIndexMap,
    ::testing::Values(IndexMapCase{"IndexesThreeOneTwo",
                                   {Active(3), Active(1), Active(2)},
                                   3,
                                   SensorIndexMapResult::OK,
                                   {2, 0, 1, 3},
                                   {1, 2, 0, 3}},
                      // Entries that are not active do not count as slots; white rows take no part.
                      IndexMapCase{"InactiveAndWhiteRowsSkipped",
                                   {{false, true, 1}, Active(2), Active(1), {true, false, 1}},
                                   2,
                                   SensorIndexMapResult::OK,
                                   {1, 0, 2, 3},
                                   {1, 0, 2, 3}},
                      IndexMapCase{"IndexFiveOnAnyCandidate",
                                   {Active(1), Active(2), Active(5)},
                                   2,
                                   SensorIndexMapResult::BAD_INDEX,
                                   {0, 1, 2, 3},
                                   {0, 1, 2, 3}},
                      IndexMapCase{"IndexZero",
                                   {Active(0), Active(1)},
                                   2,
                                   SensorIndexMapResult::BAD_INDEX,
                                   {0, 1, 2, 3},
                                   {0, 1, 2, 3}},
                      // The slots the ports were opened in, not the rows' order: rows of indexes
                      // 4, 1, 2, 3 whose ports slots 3, 0, 1, 2 hold.
                      IndexMapCase{
                          "SlotsOfTheirOwn",
                          {{true, true, 4, 3}, {true, true, 1, 0}, {true, true, 2, 1}, {true, true, 3, 2}},
                          4,
                          SensorIndexMapResult::OK,
                          {0, 1, 2, 3},
                          {0, 1, 2, 3}},
                      IndexMapCase{"SlotsOfTheirOwnOutOfOrder",
                                   {{true, true, 2, 0}, {true, true, 1, 2}, {true, true, 3, 1}},
                                   3,
                                   SensorIndexMapResult::OK,
                                   {1, 2, 0, 3},
                                   {2, 0, 1, 3}},
                      // Fewer coloured rows than active ports: no half-built order.
                      IndexMapCase{"TooFewCandidates",
                                   {Active(2), {true, false, 1}},
                                   2,
                                   SensorIndexMapResult::TOO_FEW,
                                   {0, 1, 2, 3},
                                   {0, 1, 2, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

// In these checks the second argument picks the language: 1000 yields the English text and 0 the
// German one. The sensor count appears spelled out as a word.
TEST(MultiSensorSetup, NotAllSensorsReadyNamesTheNumber) {
    EXPECT_EQ(
        NotAllSensorsReadyText(3, 1000),
        "Not all three sensors could be prepared for measurement. Please try to fix the error condition. To "
        "do this, click on the 'Single Measurement' button and then on the red lamp beside the 'Control "
        "Signal' "
        "button.");
    // Only the first 21 characters are compared, enough to show the language and the spelled-out
    // count.
    EXPECT_EQ(NotAllSensorsReadyText(4, 0).substr(0, 21), "Nicht alle vier Senso");
}

}  // namespace
