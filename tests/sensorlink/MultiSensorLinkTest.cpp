// The link's multi-sensor receive entry fed directly: what it ignores, what it reports, the test
// ramp, and the serial-number check of the available ports.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/DialogService.h"
#include "sensorlink/LinkHost.h"
#include "tests/sensorlink/ComPortProbe.h"
#include "tests/sensorlink/LinkTestServices.h"
#include "tests/support/TestSupport.h"

namespace {

const std::string kAck("\x02\x06\xFF\x01\x00\x06\x17", 7);

std::string Record(int counter, int value) {
    return {static_cast<char>(counter), static_cast<char>(value >> 8), static_cast<char>(value & 0xFF)};
}

class MultiSensorReceive : public ::testing::Test {
protected:
    void SetUp() override {
        services.Attach(link);
        link.SetAddress(0x01, 0xFF);
        link.COM_EnableSequenceRecovery(true);
        In(link).m_nCountActivePorts = 2;
    }
    void Receive(int slot, const std::string& bytes) {
        link.COM_OnReceiveMultiPort(bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()), slot);
    }
    // A run as its start leaves the link: waiting for the master's acknowledgement and the stream.
    // Without ports here the start request itself cannot go out, and a start whose request fails
    // starts nothing, so the fixture takes the start's steps itself.
    void Start() {
        services.runState.bRunning = true;
        In(link).m_iZMCOMConfgFlow = ZM_4xS_START_SSOSM;
        link.COM_StartStreamMulti();
        In(link).m_bMeasureRunning = true;
        testsupport::ScriptedDialogs().Clear();
    }
    // ... and the master has acknowledged the start.
    void Streaming() {
        Start();
        ASSERT_EQ(In(link).m_iZMCOMConfgFlow, ZM_4xS_START_SSOSM);
        Receive(0, kAck);
        ASSERT_TRUE(In(link).m_bStreaming);
    }
    const std::deque<int>& Queue(int slot) { return link.COM_GetMultiStream().GetPort(slot).anQueue; }

    linktest::CLinkTestServices services;
    CLinkHost link;
};

TEST_F(MultiSensorReceive, EmptyReceptionsAndStrayBytesDoNotDisturb) {
    Receive(0, "");
    link.COM_OnReceiveMultiPort(5, nullptr, 1);
    Streaming();
    Receive(1, "");
    // Far more than a record's leftover while streaming: decoded as far as it goes, never fatal.
    Receive(1, Record(0, 1) + Record(1, 2) + Record(2, 3) + "\x03\x00");
    EXPECT_EQ(Queue(1).size(), 3u);
    EXPECT_TRUE(In(link).m_bMeasureRunning);
    EXPECT_TRUE(testsupport::ScriptedDialogs().ShownBoxes().empty());
}

// A slave's set-up acknowledgement read only after the start (a loaded host) is no protocol error:
// it is dropped, and the run starts with the master's acknowledgement.
TEST_F(MultiSensorReceive, ASlavesLateSetUpAcknowledgementLeavesTheRunGoing) {
    Start();
    In(link).m_anSetUpAcksOwed[1] = 1;
    Receive(1, kAck);
    EXPECT_TRUE(In(link).m_bMeasureRunning);
    EXPECT_FALSE(In(link).m_bStreaming);
    EXPECT_TRUE(testsupport::ScriptedDialogs().ShownBoxes().empty());
    EXPECT_EQ(In(link).m_anSetUpAcksOwed[1], 0);
    Receive(0, kAck);
    EXPECT_TRUE(In(link).m_bStreaming);
}

// An acknowledgement from a slave that owes none, ahead of the master's: the start has no source
// the run can trust. The run is marked off, the user told, and the abort lamp says why.
TEST_F(MultiSensorReceive, ASlavesAcknowledgementWithNoSetUpUnansweredIsAProtocolError) {
    Start();
    Receive(1, kAck);
    EXPECT_FALSE(In(link).m_bMeasureRunning);
    EXPECT_FALSE(In(link).m_bStreaming);
    EXPECT_EQ(testsupport::ScriptedDialogs().ShownTexts(),
              std::vector<std::string>{"Protocol error: can't find a source for the beginn of Measure"});
    EXPECT_EQ(services.abortCaption, "master signal from the slave");
    Receive(0, kAck + Record(0, 1));
    EXPECT_FALSE(In(link).m_bStreaming) << "the run is off: nothing decodes the master's start";
}

// The master answers a control-signal change sent during the run inside its stream: the lamp shows
// the signal, and the run goes on in its state with the records around the answer.
TEST_F(MultiSensorReceive, TheControlAnswerInsideTheStreamUpdatesTheLampAndTheRunGoesOn) {
    Streaming();
    services.runState.nControlSignal = 0;
    In(link).m_iZMCOMConfgFlowOnAck = ZM_SET_CTRL_ON_SOSM;
    Receive(0, Record(0, 1) + kAck + Record(1, 2));
    EXPECT_EQ(services.runState.nControlSignal, 1);
    EXPECT_EQ(services.CountOf("UpdateControlLed"), 1);
    EXPECT_EQ(In(link).m_iZMCOMConfgFlowOnAck, -1);
    EXPECT_EQ(In(link).m_iZMCOMConfgFlow, ZM_4xS_START_SSOSM);
    EXPECT_TRUE(In(link).m_bMeasureRunning);
    Receive(1, Record(0, 5) + Record(1, 6));
    EXPECT_EQ(services.samples.size(), 2u);
    EXPECT_TRUE(testsupport::ScriptedDialogs().ShownBoxes().empty());
}

// The link's count of ports changed behind the run's back: once every port has delivered, the
// user is told that the delivered count and the ports disagree, once.
TEST_F(MultiSensorReceive, ADeliveredCountThatDisagreesWithThePortsIsTold) {
    Streaming();
    In(link).m_nCountActivePorts = 3;
    Receive(0, Record(0, 1));
    EXPECT_TRUE(testsupport::ScriptedDialogs().ShownBoxes().empty());
    Receive(1, Record(0, 1));
    Receive(0, Record(1, 1));
    Receive(1, Record(1, 1));
    EXPECT_EQ(
        testsupport::ScriptedDialogs().ShownTexts(),
        std::vector<std::string>{"Error in the algorithm: iCountUniqValies(=2) != m_nCountActivePorts(=3)"});
}

// With the value simulation on, the readings are replaced by a count per port.
TEST_F(MultiSensorReceive, ValueSimulationCountsThroughTheRecords) {
    link.COM_SetValueSimulation(true);
    Streaming();
    Receive(1, Record(0, 500) + Record(1, 500) + Record(2, 500) + Record(3, 500) + Record(4, 500) +
                   Record(5, 500) + Record(6, 500));
    Receive(1, Record(7, 500) + Record(8, 500) + Record(9, 500));
    const auto& q = Queue(1);
    ASSERT_EQ(q.size(), 10u);
    EXPECT_EQ(q[7], 7);
    EXPECT_EQ(q[8], 8);
    EXPECT_EQ(q[9], 9);
}

// The gaps the simulation cuts into the streams of sensor slots 0 and 1, and what the decoder
// makes of them: a lost record is bridged with the mean of its neighbours, which on the counts is
// the lost count itself, and counted as a missing value of its sensor; a lost part of a record, or
// two lost records in a row, end the run.
struct GapCase {
    const char* name;
    std::vector<SimulatedGap> gaps;
    std::uint32_t fromValue;
    std::vector<int> queue1;     // what slot 1 queued of its records 0 to 7
    std::array<int, 2> missing;  // missing values counted for slots 0 and 1
    bool running;                // the run goes on
};

TEST_F(MultiSensorReceive, SimulatedGapsTable) {
    const std::vector<int> all{0, 1, 2, 3, 4, 5, 6, 7};
    const std::vector<GapCase> cases = {
        {"no gap", {}, 0, all, {0, 0}, true},
        {"one record of sensor 2", {{1, 3}}, 4, all, {0, 1}, true},
        {"one record of sensor 1 only", {{0, 3}}, 4, all, {1, 0}, true},
        {"from value 0: the first record", {{1, 3}}, 0, all, {0, 1}, true},
        {"from a value not reached", {{1, 3}}, 100, all, {0, 0}, true},
        {"two gaps, one in each sensor", {{0, 3}, {1, 3}}, 6, all, {1, 1}, true},
        {"two gaps in one sensor: two records lost", {{1, 3}, {1, 3}}, 2, {0, 1}, {0, 0}, false},
        {"a lost byte breaks the records", {{1, 1}}, 2, {0, 1}, {0, 0}, false},
        {"a sensor outside and an empty gap are none", {{4, 3}, {1, 0}}, 0, all, {0, 0}, true},
    };
    for (const GapCase& c : cases) {
        SCOPED_TRACE(c.name);
        services.missingValues = {};
        In(link).m_nCountActivePorts = 2;
        link.COM_SetValueSimulation(true);
        link.COM_SetSimulatedGaps(c.gaps, c.fromValue);
        Streaming();
        // Slot 1 streams ahead, slot 0 follows in a second reception: its gap falls there.
        std::string stream;
        for (int k = 0; k < 8; ++k) stream += Record(k, 0x5A5A);
        Receive(1, stream);
        const std::vector<int> queued(Queue(1).begin(), Queue(1).end());
        EXPECT_EQ(queued, c.queue1);
        Receive(0, stream.substr(0, 12));
        Receive(0, stream.substr(12));
        EXPECT_EQ(services.missingValues[0], c.missing[0]);
        EXPECT_EQ(services.missingValues[1], c.missing[1]);
        EXPECT_EQ(In(link).m_bMeasureRunning, c.running);
        link.COM_StopMeasure();
        In(link).m_bStreaming = false;
    }
}

// A gap set while the stream runs, from a value number already passed, is cut at the next record;
// once cut it stays cut until the next stream.
TEST_F(MultiSensorReceive, SimulatedGapSetDuringTheRun) {
    link.COM_SetValueSimulation(true);
    Streaming();
    Receive(1, Record(0, 9) + Record(1, 9) + Record(2, 9));
    const SimulatedGap gap{1, 3};
    link.COM_SetSimulatedGaps({&gap, 1}, 1);
    Receive(1, Record(3, 9) + Record(4, 9) + Record(5, 9) + Record(6, 9));
    const std::vector<int> queued(Queue(1).begin(), Queue(1).end());
    EXPECT_EQ(queued, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(services.missingValues[1], 1);
    EXPECT_TRUE(In(link).m_bMeasureRunning);
}

// Without the simulation the gaps set change nothing.
TEST_F(MultiSensorReceive, GapsNeedTheValueSimulation) {
    const SimulatedGap gap{1, 3};
    link.COM_SetSimulatedGaps({&gap, 1}, 0);
    Streaming();
    Receive(1, Record(0, 500) + Record(1, 501));
    const std::vector<int> queued(Queue(1).begin(), Queue(1).end());
    EXPECT_EQ(queued, (std::vector<int>{500, 501}));
    EXPECT_EQ(services.missingValues[1], 0);
}

TEST_F(MultiSensorReceive, AvailablePortsShareOneSerialNumber) {
    EXPECT_TRUE(link.COM_AllAvailablePortsShareSerial());
    for (int i : {3, 5, 9}) {
        In(link).m_aPortEntry[i].nState = PORT_STATE_AVAILABLE;
        In(link).m_aPortEntry[i].sSensor.sStatorHeader.nSerialNumber = 777001;
    }
    In(link).m_aPortEntry[4].nState = PORT_STATE_NO_ANSWER;
    In(link).m_aPortEntry[4].sSensor.sStatorHeader.nSerialNumber = 5;
    EXPECT_TRUE(link.COM_AllAvailablePortsShareSerial());
    In(link).m_aPortEntry[9].sSensor.sStatorHeader.nSerialNumber = 777002;
    EXPECT_FALSE(link.COM_AllAvailablePortsShareSerial());
}

// The stop condition of the run, reached while a port still delivers: that reception's remaining
// records are dropped, and so is everything any port delivers afterwards.
TEST_F(MultiSensorReceive, RunEndedStopsTheHandOverAndDropsLaterReceptions) {
    Streaming();
    Receive(0, Record(0, 10) + Record(1, 11));
    Receive(1, Record(0, 20));
    ASSERT_EQ(services.samples.size(), 1u);
    EXPECT_EQ(services.samples[0].a, 10);
    EXPECT_EQ(services.samples[0].b, 20);

    services.runEnded = true;
    Receive(1, Record(1, 21) + Record(2, 22) + Record(3, 23));
    EXPECT_TRUE(In(link).m_bMultiRunEnded);
    EXPECT_EQ(Queue(1).size(), 1u);
    EXPECT_EQ(link.COM_GetMultiStream().GetPort(1).byExpected, 4);
    Receive(0, Record(2, 12));
    EXPECT_EQ(Queue(0).size(), 1u);
    EXPECT_EQ(services.samples.size(), 1u);
}

// A control-signal change asked for during the run goes out once, between two records.
TEST_F(MultiSensorReceive, PendingControlChangeIsSentDuringTheStream) {
    Streaming();
    services.runState.bControlChangePending = true;
    Receive(0, Record(0, 1) + Record(1, 2));
    EXPECT_EQ(services.CountOf("ToggleControlSignal(1)"), 1);
    EXPECT_FALSE(services.runState.bControlChangePending);
    Receive(1, Record(0, 1));
    EXPECT_EQ(services.CountOf("ToggleControlSignal(1)"), 1);
}

// Under the strict counter check a wrong counter ends the run: the documentation learns when.
TEST_F(MultiSensorReceive, StrictCounterFailureStoresTheStopTime) {
    link.COM_EnableSequenceRecovery(false);
    Streaming();
    const auto before =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    Receive(0, Record(0, 1));
    EXPECT_EQ(services.runStopTime, 0);
    Receive(1, Record(5, 1));
    EXPECT_FALSE(In(link).m_bMeasureRunning);
    EXPECT_GE(services.runStopTime, before);
    EXPECT_LE(services.runStopTime, before + 60);
    // A tolerant check that loses the sequence falls back to one port without a stop time.
    services.runStopTime = 0;
    link.COM_EnableSequenceRecovery(true);
    In(link).m_nCountActivePorts = 2;
    Streaming();
    Receive(1, Record(9, 1));
    EXPECT_EQ(In(link).m_nCountActivePorts, 1);
    EXPECT_EQ(services.runStopTime, 0);
    EXPECT_EQ(services.abortCaption, "...vvv--[-...]v");
}

// The sensors of the active ports whose rows are in a group's colour are ordered by the index each
// one reports.
TEST_F(MultiSensorReceive, SensorIndexMapFollowsTheRowsOfTheActivePortsInAGroupsColour) {
    services.portList.rows.resize(8);
    const LinkRgb group = kInterfaceGroupColours[1];
    services.portList.backgrounds.assign(8, group);
    auto activate = [this](int entry, int index) {
        In(link).m_aPortEntry[static_cast<std::size_t>(entry)].nState = PORT_STATE_ACTIVE;
        In(link).m_aPortEntry[static_cast<std::size_t>(entry)].sSensor.sStatorHeader.bySensorIndex =
            static_cast<std::uint8_t>(index);
    };
    activate(2, 3);
    activate(5, 1);
    activate(7, 2);
    In(link).m_aPortEntry[4].nState = PORT_STATE_AVAILABLE;  // not active: no slot
    In(link).m_nCountActivePorts = 3;
    In(link).m_nCurrentSensor = 2;
    link.COM_BuildSensorIndexMap();
    EXPECT_EQ(In(link).m_anSensorChannel, (std::array<int, 4>{2, 0, 1, 3}));
    EXPECT_EQ(In(link).m_anChannelSensor, (std::array<int, 4>{1, 2, 0, 3}));
    EXPECT_EQ(In(link).m_nCurrentSensor, 0);
    EXPECT_TRUE(testsupport::ScriptedDialogs().ShownBoxes().empty());

    // A row in white, or in a colour of no group (a dark list's own), takes no part: too few sensors
    // remain to be ordered, and the map stays the identity.
    for (const LinkRgb other : {LinkRgb{}, LinkRgb{45, 45, 45}, LinkRgb{0, 200, 0}}) {
        services.portList.backgrounds[5] = other;
        In(link).m_anSensorChannel = {3, 2, 1, 0};
        link.COM_BuildSensorIndexMap();
        EXPECT_EQ(In(link).m_anSensorChannel, (std::array<int, 4>{0, 1, 2, 3}));
        EXPECT_TRUE(testsupport::ScriptedDialogs().ShownBoxes().empty());
    }

    // An index outside 1 to 4 is reported, and the map is the identity.
    services.portList.backgrounds[5] = group;
    activate(7, 5);
    In(link).m_nCurrentSensor = 2;
    link.COM_BuildSensorIndexMap();
    EXPECT_EQ(In(link).m_anSensorChannel, (std::array<int, 4>{0, 1, 2, 3}));
    EXPECT_EQ(In(link).m_anChannelSensor, (std::array<int, 4>{0, 1, 2, 3}));
    EXPECT_EQ(In(link).m_nCurrentSensor, 2);
    ASSERT_EQ(testsupport::ScriptedDialogs().ShownBoxes().size(), 1u);
    EXPECT_EQ(testsupport::ScriptedDialogs().ShownBoxes()[0].text,
              "One or more PX-IFs from IF-USB3 do not have a correct sensor index.\nThe Numbers of the "
              "sensors in der Application may differ from these on device");
}

}  // namespace
