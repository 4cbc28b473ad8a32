// Port buffers of a multi-sensor interface, the cutting of answers out of them, and the decoding of
// the synchronised measuring streams.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "ProtocolTestHelpers.h"
#include "sensorlink/MultiPortBuffer.h"
#include "sensorlink/MultiStreamDecoder.h"
#include "sensorlink/Talvik_Send.h"

using prototest::Bytes;
using prototest::Hex;

namespace {

std::span<const std::uint8_t> AsBytes(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// The acknowledgement of a sensor or interface at address 1.
const std::string kAck = Bytes({0x02, 0x06, 0xFF, 0x01, 0x00, 0x06, 0x17});
const std::array<std::uint8_t, 7> kAckBytes{0x02, 0x06, 0xFF, 0x01, 0x00, 0x06, 0x17};

// An answer frame from address 1 with a good check, unstuffed.
std::string Answer(std::uint8_t command, const std::string& data) {
    std::string f = Bytes({0x02, command, 0xFF, 0x01, static_cast<int>(data.size())}) + data;
    AppendFrameCheck(f);
    return f;
}

std::string Stuffed(std::string frame) {
    StuffFrameString(frame);
    return frame;
}

// ------------------------------------------------------------------------------------------------
// Port buffer and frame cut

TEST(MultiPortBuffer, IsBoundedAndIgnoresEmptyReceptions) {
    CMultiPortBuffer b;
    EXPECT_TRUE(b.Append({}));
    EXPECT_TRUE(b.Empty());
    const std::vector<std::uint8_t> block(CMultiPortBuffer::CAPACITY - 1, 0x55);
    ASSERT_TRUE(b.Append(block));
    const std::uint8_t one[] = {0x01};
    ASSERT_TRUE(b.Append(one));
    EXPECT_EQ(b.Size(), CMultiPortBuffer::CAPACITY);
    // Full: the next reception cannot be held; the stale bytes go with it.
    EXPECT_FALSE(b.Append(one));
    EXPECT_TRUE(b.Empty());
    ASSERT_TRUE(b.Append(one));
    EXPECT_EQ(b.Size(), 1u);
}

struct CutStep {
    std::string received;  // appended before the cut
    MultiFrameCut::Result result;
    std::string frame;  // expected frame for FRAME
};

struct CutCase {
    const char* name;
    std::uint8_t expected;  // command of the request
    std::vector<CutStep> steps;
    std::size_t left;  // bytes held at the end
};

class FrameCut : public ::testing::TestWithParam<CutCase> {};

TEST_P(FrameCut, FindsCompleteAnswersAndResynchronises) {
    const CutCase& c = GetParam();
    CMultiPortBuffer b;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        const CutStep& s = c.steps[i];
        ASSERT_TRUE(b.Append(AsBytes(s.received)));
        const MultiFrameCut cut = b.CutFrame(c.expected);
        EXPECT_EQ(cut.result, s.result) << "step " << i;
        EXPECT_EQ(Hex(cut.strFrame), Hex(s.frame)) << "step " << i;
    }
    EXPECT_EQ(b.Size(), c.left);
}

const std::string kReading = Answer('A', Bytes({0x80, 0x00, 0x80, 0x00, 0xFF, 0xFE, 0x00, 0x64, 0x00}));
// A reading whose data and check hold 0x02 bytes, doubled on the wire.
const std::string kReadingWithStx =
    Answer('A', Bytes({0x80, 0x02, 0x80, 0x00, 0x02, 0x02, 0x00, 0x64, 0x00}));
const std::string kNak = Answer(0x15, Bytes({'='}));
const std::string kHello = Answer('@', Bytes({0x00}));

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameCut,
    ::testing::Values(
        CutCase{"GoldenReading", 'A', {{kReading, MultiFrameCut::FRAME, kReading}}, 0},
        CutCase{"NoiseBeforeTheHeadIsDropped",
                'A',
                {{Bytes({0x11, 0x02, 0x02, 0x7F}) + kAck, MultiFrameCut::FRAME, kAck}},
                0},
        CutCase{"HeadOfAnotherCommandIsDropped",
                'A',
                {{Bytes({0x02, 'B', 0x00, 0x02}) + kReading, MultiFrameCut::FRAME, kReading}},
                0},
        CutCase{"NothingButNoise",
                'A',
                {{Bytes({0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}), MultiFrameCut::NO_HEAD, ""}},
                0},
        CutCase{"SplitAnswerWaitsForItsRest",
                'A',
                {{kReading.substr(0, 4), MultiFrameCut::INCOMPLETE, ""},
                 {kReading.substr(4, 9), MultiFrameCut::INCOMPLETE, ""},
                 {kReading.substr(13), MultiFrameCut::FRAME, kReading}},
                0},
        CutCase{"StuffedAnswerSplitInsideADoubledByte",
                'A',
                {{Stuffed(kReadingWithStx).substr(0, 8), MultiFrameCut::INCOMPLETE, ""},
                 {Stuffed(kReadingWithStx).substr(8), MultiFrameCut::FRAME, kReadingWithStx}},
                0},
        // Two answers in one reception: the second stays for the next cut.
        CutCase{"AnswersBackToBack",
                'A',
                {{kHello + kNak, MultiFrameCut::FRAME, kHello}, {"", MultiFrameCut::FRAME, kNak}},
                0},
        CutCase{"BadCheckThenGoodAnswer",
                'A',
                {{kReading.substr(0, 15) + "\x01" + kAck, MultiFrameCut::BAD_FRAME, ""},
                 {"", MultiFrameCut::FRAME, kAck}},
                0},
        CutCase{
            "AnswerBrokenOffByANewHead",
            'A',
            {{kReading.substr(0, 9) + kAck, MultiFrameCut::BAD_FRAME, ""}, {"", MultiFrameCut::FRAME, kAck}},
            0},
        // A length byte no answer has is not waited for.
        CutCase{"ImpossibleLength",
                'D',
                {{Bytes({0x02, 'D', 0xFF, 0x01, 0x30, 0x00, 0x00}), MultiFrameCut::BAD_FRAME, ""},
                 {"", MultiFrameCut::NO_HEAD, ""}},
                0}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------------------------------------------
// Stream decoding

std::string Record(int counter, int value) {
    const auto v = static_cast<std::uint16_t>(value);
    return Bytes({counter & 0xFF, v >> 8, v & 0xFF});
}

class RecordingSink : public IMultiStreamSink {
public:
    bool OnSampleVector(std::span<const int> readings) override {
        vectors.emplace_back(readings.begin(), readings.end());
        return static_cast<int>(vectors.size()) < endAfter;
    }
    void OnMissingValue(int slot) override { missing.push_back(slot); }
    bool TakeSetUpAck(int slot) override {
        int& owed = setUpAcksOwed[static_cast<std::size_t>(slot)];
        return owed > 0 && owed-- > 0;
    }
    bool AwaitsInterfaceAck() const override { return ackAwaited; }
    void OnInterfaceAck() override {
        ackAwaited = false;
        ++interfaceAcks;
    }
    int CountActivePorts() const override { return activePorts; }

    std::vector<std::vector<int>> vectors;
    std::vector<int> missing;
    int endAfter = 1 << 30;
    std::array<int, 4> setUpAcksOwed{};
    bool ackAwaited = false;
    int interfaceAcks = 0;
    int activePorts = -1;
};

class MultiStream : public ::testing::Test {
protected:
    // A run on n ports, started by the master's acknowledgement.
    void Start(int n, bool recovery = true) {
        decoder.BeginRun(n, recovery, kAckBytes);
        ASSERT_EQ(Feed(0, kAck).event, MultiStreamEvent::STREAM_STARTED);
    }
    // As the receive entry does: append, and decode once a record could be held.
    MultiStreamResult Feed(int slot, const std::string& bytes) {
        CMultiPortBuffer& b = buffers[static_cast<std::size_t>(slot)];
        EXPECT_TRUE(b.Append(AsBytes(bytes)));
        if (b.Size() < 3) return {};
        return decoder.Decode(slot, buffers, sink);
    }
    const std::deque<int>& Queue(int slot) const { return decoder.GetPort(slot).anQueue; }

    CMultiStreamDecoder decoder;
    std::array<CMultiPortBuffer, 4> buffers;
    RecordingSink sink;
};

// The master's acknowledgement starts the stream. Each port is a device of its own, so a slave's
// first records may be read before it: they wait for the start and count. Bytes that are no stream
// of this run are dropped.
TEST_F(MultiStream, MasterAcknowledgementStartsTheStreamAndSlaveRecordsReadAheadOfItCount) {
    decoder.BeginRun(3, true, kAckBytes);
    EXPECT_EQ(Feed(1, Record(0, 5)).event, MultiStreamEvent::NONE);
    EXPECT_EQ(Feed(1, Record(1, 6)).event, MultiStreamEvent::NONE);
    EXPECT_EQ(buffers[1].Size(), 6u);  // no stream yet: the slave's records wait
    EXPECT_EQ(Feed(2, Record(7, 9)).event, MultiStreamEvent::NONE);
    EXPECT_TRUE(buffers[2].Empty());  // not the beginning of a stream: dropped
    EXPECT_EQ(Feed(0, kAck.substr(0, 4)).event, MultiStreamEvent::NONE);
    EXPECT_EQ(buffers[0].Size(), 4u);  // the beginning of an acknowledgement waits
    ASSERT_TRUE(buffers[2].Append(AsBytes(Bytes({0x07}))));
    const auto r = Feed(0, kAck.substr(4) + Record(0, 1));
    EXPECT_EQ(r.event, MultiStreamEvent::STREAM_STARTED);
    EXPECT_TRUE(decoder.IsStreaming());
    EXPECT_EQ(buffers[1].Size(), 6u);
    EXPECT_TRUE(buffers[2].Empty());
    // The master's first record came behind its acknowledgement and is the run's first.
    EXPECT_EQ(buffers[0].Size(), 3u);
    EXPECT_EQ(Feed(1, Record(2, 2)).event, MultiStreamEvent::NONE);
    EXPECT_EQ(Feed(2, Record(0, 3)).event, MultiStreamEvent::NONE);
    EXPECT_EQ(Feed(0, Record(1, 4)).event, MultiStreamEvent::NONE);
    EXPECT_EQ(sink.vectors, (std::vector<std::vector<int>>{{1, 5, 3}}));
    EXPECT_EQ(Queue(0), (std::deque<int>{4}));
    EXPECT_EQ(Queue(1), (std::deque<int>{6, 2}));
    EXPECT_TRUE(sink.missing.empty());
}

// The receive thread hands over in batches: an answer the master's port received before the start
// can come in one reception with the start's answer. It is dropped; the answer behind it counts.
TEST_F(MultiStream, WhatTheMasterReceivedBeforeTheStartIsDroppedUpToItsAnswer) {
    // A reading's answer whose data begin as an acknowledgement does, 0x02 doubled on the line.
    const std::string reading = Stuffed(Answer('A', Bytes({0x02, 0x06, 0xFF, 0x01, 0x00, 0x06, 0x00, 0, 0})));
    decoder.BeginRun(2, true, kAckBytes);
    EXPECT_EQ(Feed(0, reading + kAck.substr(0, 3)).event, MultiStreamEvent::NONE);
    EXPECT_EQ(buffers[0].Size(), 3u) << "the beginning of the acknowledgement waits";
    EXPECT_EQ(Feed(0, kAck.substr(3) + Record(0, 1)).event, MultiStreamEvent::STREAM_STARTED);
    EXPECT_EQ(buffers[0].Size(), 3u) << "the run's first record";

    decoder.BeginRun(2, true, kAckBytes);
    buffers[0].Clear();
    EXPECT_EQ(Feed(0, reading + kNak).event, MultiStreamEvent::START_REFUSED);
    buffers[0].Clear();
    EXPECT_EQ(Feed(0, reading).event, MultiStreamEvent::NONE);
    EXPECT_TRUE(buffers[0].Empty()) << "no answer in it: dropped";
}

// A slave that has streamed more than its queue could take while the master's acknowledgement is
// missing is not waited for: what it held is dropped.
TEST_F(MultiStream, SlaveRecordsAheadOfTheStartAreHeldOnlyUpToWhatItsQueueTakes) {
    decoder.BeginRun(2, true, kAckBytes);
    std::string records;
    for (std::size_t k = 0; k < CMultiStreamDecoder::QUEUE_CAPACITY; ++k)
        records += Record(static_cast<int>(k), 7);
    EXPECT_EQ(Feed(1, records).event, MultiStreamEvent::NONE);
    EXPECT_EQ(buffers[1].Size(), records.size());
    EXPECT_EQ(Feed(1, Record(0xE8, 7)).event, MultiStreamEvent::NONE);
    EXPECT_TRUE(buffers[1].Empty());
}

struct Reception {
    int slot;
    std::string bytes;
    MultiStreamEvent event;  // of the call this reception makes
};

// A slave's acknowledgement ahead of the master's: the answer to a set-up of that slave still
// unanswered, read late, is taken and the slave's records behind it wait for the start; any other
// is a start with no source the run can trust. An acknowledgement cut short is decided on once its
// rest has come.
struct BeforeStartCase {
    const char* name;
    int setUpAcksOwed;  // by slave 1
    std::vector<Reception> receptions;
    std::size_t slaveLeft;  // bytes slave 1's buffer holds at the end
    int owedLeft;
};

class SlaveAcknowledgement : public MultiStream, public ::testing::WithParamInterface<BeforeStartCase> {};

TEST_P(SlaveAcknowledgement, BeforeTheMastersIsTakenOnlyAsALateSetUpAnswer) {
    const BeforeStartCase& c = GetParam();
    decoder.BeginRun(2, true, kAckBytes);
    sink.setUpAcksOwed[1] = c.setUpAcksOwed;
    for (std::size_t i = 0; i < c.receptions.size(); ++i) {
        const Reception& r = c.receptions[i];
        EXPECT_EQ(Feed(r.slot, r.bytes).event, r.event) << "reception " << i;
    }
    EXPECT_EQ(buffers[1].Size(), c.slaveLeft);
    EXPECT_EQ(sink.setUpAcksOwed[1], c.owedLeft);
}

using E = MultiStreamEvent;
INSTANTIATE_TEST_SUITE_P(
    Cases, SlaveAcknowledgement,
    ::testing::Values(
        BeforeStartCase{"NoSetUpUnanswered", 0, {{1, kAck, E::SLAVE_ACK_FIRST}}, 0, 0},
        BeforeStartCase{
            "NoSetUpUnansweredRecordsBehind", 0, {{1, kAck + Record(0, 7), E::SLAVE_ACK_FIRST}}, 0, 0},
        BeforeStartCase{"LateSetUpAnswer", 1, {{1, kAck + Record(0, 7), E::NONE}}, 3, 0},
        BeforeStartCase{
            "TwoLateSetUpAnswers", 2, {{1, kAck, E::NONE}, {1, kAck + Record(0, 7), E::NONE}}, 3, 0},
        BeforeStartCase{
            "OneMoreThanTheSetUpsSent", 1, {{1, kAck, E::NONE}, {1, kAck, E::SLAVE_ACK_FIRST}}, 0, 0},
        BeforeStartCase{"CutShortWaitsForItsRest",
                        0,
                        {{1, kAck.substr(0, 4), E::NONE}, {1, kAck.substr(4), E::SLAVE_ACK_FIRST}},
                        0,
                        0},
        BeforeStartCase{"TheMastersStartsTheStreamAfterALateOne",
                        1,
                        {{1, kAck + Record(0, 7), E::NONE}, {0, kAck, E::STREAM_STARTED}},
                        3,
                        0},
        BeforeStartCase{
            "TheMastersFirstNoneAfter", 0, {{0, kAck, E::STREAM_STARTED}, {1, Record(0, 7), E::NONE}}, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MultiStream, ARefusedStartIsReported) {
    decoder.BeginRun(2, true, kAckBytes);
    EXPECT_EQ(Feed(0, kNak.substr(0, 5)).event, MultiStreamEvent::NONE);
    EXPECT_EQ(Feed(0, kNak.substr(5)).event, MultiStreamEvent::START_REFUSED);
    EXPECT_TRUE(buffers[0].Empty());
}

// Two sensors whose receptions alternate record by record: every reception completes a cycle once
// both have delivered, and hands on one vector.
TEST_F(MultiStream, AlternatingRecordsGiveOneVectorPerCycleInOrder) {
    Start(2);
    for (int k = 0; k < 300; ++k) {
        const auto r0 = Feed(0, Record(k, 1000 + k));
        EXPECT_FALSE(r0.bRearmWatchdog);
        const auto r1 = Feed(1, Record(k, -k));
        EXPECT_EQ(r1.nVectors, 1);
        EXPECT_TRUE(r1.bRearmWatchdog);
        EXPECT_EQ(r1.event, MultiStreamEvent::NONE);
    }
    ASSERT_EQ(sink.vectors.size(), 300u);
    for (int k = 0; k < 300; ++k) EXPECT_EQ(sink.vectors[k], (std::vector<int>{1000 + k, -k})) << k;
    EXPECT_TRUE(sink.missing.empty());
}

// A port that streams faster keeps its surplus; each cycle hands on as many vectors as the shortest
// queue allows.
TEST_F(MultiStream, FasterPortQueuesItsSurplus) {
    Start(3);
    Feed(0, Record(0, 10) + Record(1, 11) + Record(2, 12));
    Feed(1, Record(0, 20));
    const auto r = Feed(2, Record(0, 30));
    EXPECT_EQ(r.nVectors, 1);
    EXPECT_EQ(Queue(0).size(), 2u);
    Feed(0, Record(3, 13));
    Feed(1, Record(1, 21) + Record(2, 22));
    EXPECT_EQ(Feed(2, Record(1, 31) + Record(2, 32)).nVectors, 2);
    EXPECT_EQ(sink.vectors, (std::vector<std::vector<int>>{{10, 20, 30}, {11, 21, 31}, {12, 22, 32}}));
    EXPECT_EQ(Queue(0), (std::deque<int>{13}));
}

// The stream ends with ports out of phase: two ports read their last records ahead of the others,
// and when the others' last readings arrive every sample is complete. Those samples go on, though
// the ports that were ahead deliver nothing more.
TEST_F(MultiStream, CompleteSamplesGoOnWhenThePortsAheadDeliverNoMore) {
    Start(4);
    Feed(2, Record(0, 30));
    Feed(1, Record(0, 20));
    Feed(0, Record(0, 10) + Record(1, 11));
    EXPECT_EQ(Feed(3, Record(0, 40) + Record(1, 41)).nVectors, 1);
    EXPECT_EQ(Feed(1, Record(1, 21)).nVectors, 0);
    EXPECT_EQ(Feed(2, Record(1, 31)).nVectors, 1);
    EXPECT_EQ(sink.vectors, (std::vector<std::vector<int>>{{10, 20, 30, 40}, {11, 21, 31, 41}}));
    for (int slot = 0; slot < 4; ++slot) EXPECT_TRUE(Queue(slot).empty()) << slot;
}

// A reception that ends inside a record hands nothing on in that call; the complete samples follow
// with the next reception that ends on a record boundary.
TEST_F(MultiStream, ReceptionEndingInsideARecordWaits) {
    Start(2);
    Feed(0, Record(0, 1) + Record(1, 2));
    const auto r = Feed(1, Record(0, 3) + Record(1, 4) + Record(2, 5).substr(0, 1));
    EXPECT_EQ(r.nVectors, 0);
    EXPECT_TRUE(r.bIncompleteLine);
    EXPECT_EQ(r.nRemainingLength, 1);
    EXPECT_EQ(Feed(1, Record(2, 5).substr(1)).nVectors, 2);
    EXPECT_EQ(Feed(0, Record(2, 6)).nVectors, 1);
    EXPECT_EQ(sink.vectors, (std::vector<std::vector<int>>{{1, 3}, {2, 4}, {6, 5}}));
}

// A port's last reception ended inside a record, and no port delivers again (a pulled cable): at the
// stream's end its whole records complete the samples they belong to, and those go on. What the
// run waits for is then the reading of the port behind the others.
TEST_F(MultiStream, AtTheStreamsEndTheSamplesOfALastReceptionCutInsideARecordGoOn) {
    Start(3);
    for (int slot : {0, 1, 2}) EXPECT_TRUE(decoder.IsAwaited(slot)) << "nothing begun: every port " << slot;
    Feed(1, Record(0, 20) + Record(1, 21) + Record(2, 22));
    Feed(2, Record(0, 30) + Record(1, 31));
    EXPECT_TRUE(decoder.IsAwaited(0));
    EXPECT_FALSE(decoder.IsAwaited(1));
    EXPECT_FALSE(decoder.IsAwaited(2));
    EXPECT_EQ(Feed(0, Record(0, 10) + Record(1, 11) + Record(2, 12).substr(0, 2)).nVectors, 0);
    EXPECT_EQ(decoder.HandOverComplete(sink), 2);
    EXPECT_EQ(sink.vectors, (std::vector<std::vector<int>>{{10, 20, 30}, {11, 21, 31}}));
    EXPECT_EQ(Queue(1), (std::deque<int>{22}));
    EXPECT_TRUE(decoder.IsAwaited(0));
    EXPECT_TRUE(decoder.IsAwaited(2));
    EXPECT_FALSE(decoder.IsAwaited(1));
    EXPECT_FALSE(decoder.IsAwaited(3)) << "no port of the run";
    EXPECT_EQ(decoder.HandOverComplete(sink), 0) << "an incomplete sample stays behind";
}

// One lost record is bridged with the plain mean of its neighbours, rounded towards zero; the next
// gap of the same port takes the reading after the first gap as its left neighbour.
TEST_F(MultiStream, OneLostRecordIsBridgedWithTheMean) {
    Start(2);
    Feed(0, Record(0, 0) + Record(1, 0) + Record(2, 0) + Record(3, 0) + Record(4, 0) + Record(5, 0) +
                Record(6, 0));
    Feed(1, Record(0, 7) + Record(1, 7) + Record(2, 7) + Record(3, 7) + Record(4, -3));
    const auto r = Feed(1, Record(6, -6) + Record(8, 101) + Bytes({0x09}));
    EXPECT_EQ(sink.missing, (std::vector<int>{1, 1}));
    EXPECT_EQ(decoder.GetPort(1).byExpected, 9);
    EXPECT_EQ(r.nRemainingLength, 10);  // the bridge marks the remainder for the pane
    std::vector<int> port1;
    for (const auto& v : sink.vectors) port1.push_back(v[1]);
    for (int v : Queue(1)) port1.push_back(v);
    EXPECT_EQ(port1, (std::vector<int>{7, 7, 7, 7, -3, -4, -6, 47, 101}));
}

TEST_F(MultiStream, CounterWrapsAt256) {
    Start(2);
    std::string a, b;
    for (int k = 0; k < 600; ++k) {
        a += Record(k, k % 300);
        b += Record(k, -(k % 300));
    }
    Feed(0, a);
    const auto r = Feed(1, b);
    EXPECT_EQ(r.event, MultiStreamEvent::NONE);
    EXPECT_EQ(r.nVectors, 600);
    EXPECT_EQ(sink.vectors[599], (std::vector<int>{299, -299}));
}

struct CounterCase {
    const char* name;
    bool recovery;
    int counter;  // after counters 0 to 4
    MultiStreamEvent event;
};

class CounterCheck : public MultiStream, public ::testing::WithParamInterface<CounterCase> {};

TEST_P(CounterCheck, OutOfStepPortsEndTheRun) {
    const CounterCase& c = GetParam();
    Start(2, c.recovery);
    Feed(0, Record(0, 1) + Record(1, 1) + Record(2, 1) + Record(3, 1) + Record(4, 1));
    const auto r = Feed(0, Record(c.counter, 1) + Record(c.counter + 1, 1));
    EXPECT_EQ(r.event, c.event);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CounterCheck,
    ::testing::Values(CounterCase{"TolerantInStep", true, 5, MultiStreamEvent::NONE},
                      CounterCase{"TolerantOneLost", true, 6, MultiStreamEvent::NONE},
                      CounterCase{"TolerantFourLost", true, 9, MultiStreamEvent::SEQUENCE_LOST},
                      CounterCase{"TolerantRepeated", true, 4, MultiStreamEvent::SEQUENCE_LOST},
                      CounterCase{"StrictInStep", false, 5, MultiStreamEvent::NONE},
                      CounterCase{"StrictOneLost", false, 6, MultiStreamEvent::SEQUENCE_ERROR}),
    [](const auto& info) { return std::string(info.param.name); });

// The interface's answer to a control-signal request sent during the run, between two records of
// the master: taken out whole, also when a reception cuts it, and the stream goes on around it.
// With no request waiting, the same bytes are a broken sequence.
struct StreamAckCase {
    const char* name;
    bool awaited;
    std::vector<std::string> receptions;  // of the master, one after another
    MultiStreamEvent event;               // of the last call
    int acksTaken;
    std::vector<int> samples;  // of the master handed on, with the slave's 0, 1, 2, ...
};

class StreamAcknowledgement : public MultiStream, public ::testing::WithParamInterface<StreamAckCase> {};

TEST_P(StreamAcknowledgement, IsTakenWhenAwaitedAndTheStreamGoesOn) {
    const StreamAckCase& c = GetParam();
    Start(2);
    sink.ackAwaited = c.awaited;
    Feed(1, Record(0, 0) + Record(1, 1) + Record(2, 2));
    MultiStreamResult r;
    for (const std::string& bytes : c.receptions) r = Feed(0, bytes);
    EXPECT_EQ(r.event, c.event);
    EXPECT_EQ(sink.interfaceAcks, c.acksTaken);
    if (c.event != MultiStreamEvent::NONE) return;
    std::vector<int> master;
    for (const auto& v : sink.vectors) master.push_back(v[0]);
    EXPECT_EQ(master, c.samples);
    EXPECT_TRUE(buffers[0].Empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StreamAcknowledgement,
    ::testing::Values(
        StreamAckCase{"BetweenRecords",
                      true,
                      {Record(0, 1) + Record(1, 2) + kAck + Record(2, 3)},
                      E::NONE,
                      1,
                      {1, 2, 3}},
        StreamAckCase{"AtTheReceptionsEnd",
                      true,
                      {Record(0, 1) + kAck, Record(1, 2) + Record(2, 3)},
                      E::NONE,
                      1,
                      {1, 2, 3}},
        StreamAckCase{"CutAfterFiveBytes",
                      true,
                      {Record(0, 1) + kAck.substr(0, 5), kAck.substr(5) + Record(1, 2) + Record(2, 3)},
                      E::NONE,
                      1,
                      {1, 2, 3}},
        StreamAckCase{"CutAfterThreeBytes",
                      true,
                      {Record(0, 1) + kAck.substr(0, 3), kAck.substr(3) + Record(1, 2) + Record(2, 3)},
                      E::NONE,
                      1,
                      {1, 2, 3}},
        StreamAckCase{"NotAwaited", false, {Record(0, 1) + kAck + Record(1, 2)}, E::SEQUENCE_LOST, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Every port has delivered, and the delivered count is not the number of ports the link runs the
// interface with (it was changed behind the run's back): said once a run, not at every cycle.
TEST_F(MultiStream, ADeliveredCountThatDisagreesWithThePortsIsToldOnce) {
    Start(2);
    EXPECT_FALSE(Feed(0, Record(0, 1)).bCountMismatch);
    EXPECT_FALSE(Feed(1, Record(0, 1)).bCountMismatch);
    sink.activePorts = 3;
    EXPECT_FALSE(Feed(0, Record(1, 1)).bCountMismatch) << "the cycle is not complete";
    const auto r = Feed(1, Record(1, 1));
    EXPECT_TRUE(r.bCountMismatch);
    EXPECT_EQ(r.nDeliveredCount, 2);
    EXPECT_EQ(r.nActivePorts, 3);
    EXPECT_EQ(r.nVectors, 1) << "the samples still go on";
    Feed(0, Record(2, 1));
    EXPECT_FALSE(Feed(1, Record(2, 1)).bCountMismatch);
}

// One port stalls while the others go on: its queue partners fill up to their bound, and the run
// ends as a protocol error instead of growing without end.
TEST_F(MultiStream, StalledPortEndsTheRunWhenAQueueIsFull) {
    Start(2);
    Feed(1, Record(0, 0));
    MultiStreamResult r;
    int k = 0;
    for (; k < 2000 && r.event == MultiStreamEvent::NONE; ++k) r = Feed(0, Record(k, k));
    EXPECT_EQ(r.event, MultiStreamEvent::QUEUE_OVERFLOW);
    EXPECT_EQ(Queue(0).size(), CMultiStreamDecoder::QUEUE_CAPACITY);
    EXPECT_EQ(k, static_cast<int>(CMultiStreamDecoder::QUEUE_CAPACITY) + 2);
}

// The stop condition of the run reached during a hand-over: no further vector, and the event tells
// the link to drop what follows.
TEST_F(MultiStream, StopConditionEndsTheHandOver) {
    Start(2);
    sink.endAfter = 2;
    Feed(0, Record(0, 1) + Record(1, 2) + Record(2, 3));
    const auto r = Feed(1, Record(0, 1) + Record(1, 2) + Record(2, 3));
    EXPECT_EQ(r.event, MultiStreamEvent::RUN_ENDED);
    EXPECT_EQ(sink.vectors.size(), 2u);
    EXPECT_TRUE(buffers[1].Empty());
}

TEST_F(MultiStream, StatisticsOfBufferAndQueueLengths) {
    Start(2);
    Feed(0, Record(0, 1) + Record(1, 1) + Record(2, 1));
    Feed(0, Record(3, 1));
    Feed(1, Record(0, 1));
    const auto& s0 = decoder.GetStatistics(0);
    EXPECT_EQ(s0.nCalls, 2);
    EXPECT_EQ(s0.nMaxBufferLength, 9);
    EXPECT_EQ(s0.bufferLengths.Max(), 9);
    EXPECT_EQ(decoder.GetStatistics(1).nQueueLength, 1);
    // A new start resets them.
    decoder.BeginRun(2, true, kAckBytes);
    Feed(0, kAck);
    EXPECT_EQ(decoder.GetStatistics(0).nCalls, 0);
    EXPECT_TRUE(Queue(0).empty());
}

}  // namespace
