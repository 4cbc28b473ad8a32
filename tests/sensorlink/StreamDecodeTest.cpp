// The measuring-stream decoders on byte strings: record widths, counter check with and without the
// tolerant mode, the bridged sample, reading formats, the start acknowledgement, protocol errors and
// acknowledgements inside the stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "sensorlink/ComPort.h"
#include "sensorlink/SampleSink.h"
#include "tests/sensorlink/ComPortProbe.h"
#include "tests/sensorlink/LinkTestServices.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using linktest::CLinkTestServices;

class StreamDecode : public testing::Test {
protected:
    void SetUp() override {
        services.Attach(link);
        link.SetAddress(1, 0xFF);
        In(link).m_iZMCOMConfgFlow = ZM_START_MEASURE_SOSM;
        In(link).m_bStreaming = true;
        In(link).m_bMeasureRunning = true;
        In(link).m_nDisplayDivider = 3;
        In(link).m_nDisplayCountdown = 3;
    }
    void Feed(const Bytes& bytes) { link.COM_OnReceive(bytes.size(), bytes.data()); }
    // A two-channel record.
    static Bytes Rec(std::uint8_t counter, int a, int b) {
        return {counter, static_cast<std::uint8_t>((a >> 8) & 0xFF), static_cast<std::uint8_t>(a & 0xFF),
                static_cast<std::uint8_t>((b >> 8) & 0xFF), static_cast<std::uint8_t>(b & 0xFF)};
    }
    static Bytes Join(std::initializer_list<Bytes> parts) {
        Bytes out;
        for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    }
    // The acknowledgement as the sensor sends it.
    Bytes SensorAck() const {
        return {
            0x02, 0x06, link.GetAddress1(), link.GetAddress0(), 0, link.GetAckCheck0(), link.GetAckCheck1()};
    }
    std::vector<std::pair<int, int>> Values() const {
        std::vector<std::pair<int, int>> v;
        for (const auto& s : services.samples) v.emplace_back(s.a, s.b);
        return v;
    }

    CLinkTestServices services;
    CComPort link;
};

using Pairs = std::vector<std::pair<int, int>>;

TEST_F(StreamDecode, TwelveBytesGiveTwoSamplesAndKeepTheRest) {
    Feed(Join({Rec(0, 100, -100), Rec(1, 200, -200), {2, 0}}));
    EXPECT_EQ(Values(), (Pairs{{100, -100}, {200, -200}}));
    EXPECT_EQ(In(link).m_strReceiveCOM.size(), 2u);
    Feed({7, 0, 8});  // the rest of record 2 completes it
    EXPECT_EQ(Values().back(), (std::pair{7, 8}));
    EXPECT_TRUE(In(link).m_strReceiveCOM.empty());
    EXPECT_TRUE(services.paneWindow.IsTimerArmed(linktimer::PANE_WATCHDOG));
}

TEST_F(StreamDecode, CountdownMarksEveryDividerthSample) {
    Bytes bytes;
    for (std::uint8_t c = 0; c < 7; ++c) bytes = Join({bytes, Rec(c, c, 0)});
    Feed(bytes);
    std::vector<int> countdowns;
    for (const auto& s : services.samples) countdowns.push_back(s.countdown);
    EXPECT_EQ(countdowns, (std::vector<int>{2, 1, 0, 2, 1, 0, 2}));
}

TEST_F(StreamDecode, CounterWrapsWithoutComplaint) {
    In(link).m_byExpectedCounter = 254;
    Feed(Join({Rec(254, 1, 1), Rec(255, 2, 2), Rec(0, 3, 3), Rec(1, 4, 4)}));
    EXPECT_EQ(Values().size(), 4u);
    EXPECT_TRUE(In(link).m_bMeasureRunning);
}

TEST_F(StreamDecode, OneLostRecordIsBridgedWithTheTruncatedMean) {
    struct Case {
        std::uint8_t expected;
        std::uint8_t first;
        int prevA, a;
        int meanA;
    };
    for (const Case& c : {Case{7, 8, 10, 20, 15}, Case{255, 0, 10, 20, 15}, Case{7, 8, -3, 0, -1}}) {
        SCOPED_TRACE(static_cast<int>(c.expected));
        services.samples.clear();
        In(link).m_bSequenceRecovery = true;
        In(link).m_bMeasureRunning = true;
        In(link).m_byExpectedCounter = c.expected;
        In(link).m_sValues.anRawPrev = {c.prevA, 0, 0, 0};
        Feed(Join({Rec(c.first, c.a, 4), Rec(static_cast<std::uint8_t>(c.first + 1), 30, 6)}));
        EXPECT_EQ(Values(), (Pairs{{c.meanA, 2}, {c.a, 4}, {30, 6}}));
        EXPECT_TRUE(In(link).m_bMeasureRunning);
        EXPECT_FALSE(In(link).m_bGapPending);
    }
    EXPECT_EQ(link.COM_GetBridgedSamples(), 3u);
}

TEST_F(StreamDecode, ABrokenSequenceIsAProtocolErrorOnce) {
    struct Case {
        bool recovery;
        std::uint8_t received;
    };
    for (const Case& c : {Case{true, 9}, Case{false, 8}}) {
        services.samples.clear();
        In(link).m_bSequenceRecovery = c.recovery;
        In(link).m_bMeasureRunning = true;
        In(link).m_byExpectedCounter = 7;
        Feed(Join({Rec(c.received, 1, 1), Rec(static_cast<std::uint8_t>(c.received + 1), 2, 2)}));
        EXPECT_TRUE(services.samples.empty());
        EXPECT_FALSE(In(link).m_bMeasureRunning);
        EXPECT_NE(services.runStopTime, 0);
        EXPECT_TRUE(In(link).m_strReceiveCOM.empty()) << "bad records are consumed";
    }
    EXPECT_EQ(link.COM_GetStreamProtocolErrors(), 2u) << "one per run, not one per record";
}

TEST_F(StreamDecode, ReadingsAreSignedHighByteFirst) {
    Feed({0, 0xFF, 0xFE, 0x7F, 0xFF, 1, 0x80, 0x00, 0x00, 0x00});
    EXPECT_EQ(Values(), (Pairs{{-2, 32767}, {-32768, 0}}));
}

TEST_F(StreamDecode, DigitalInputFormOfReadingB) {
    SENSORRECORD& sensor = In(link).m_aSensor[0];
    sensor.bAmxUsb = true;
    sensor.bNoDigitalInput = false;
    sensor.byStatorId = 5;
    Feed(Join({Rec(0, 5, 0x0000), Rec(1, 5, -32768)}));
    EXPECT_EQ(Values(), (Pairs{{5, 1}, {5, 0}}));
    // One channel: only while channel A is off.
    services.samples.clear();
    services.channelActive = {false, true};
    Feed({2, 0x80, 0x00});
    EXPECT_EQ(Values().back().second, 0);
    services.channelActive = {true, false};
    Feed({3, 0x80, 0x00});
    EXPECT_EQ(Values().back().first, -32768);
}

TEST_F(StreamDecode, StartAcknowledgementAndWhatComesBeforeIt) {
    In(link).m_bStreaming = false;
    Feed({0x7F});
    EXPECT_TRUE(In(link).m_strReceiveCOM.empty()) << "no acknowledgement begins with it: discarded";
    EXPECT_FALSE(In(link).m_bStreaming);
    // A start acknowledgement of which three bytes came waits for the rest; the record behind it
    // stays a record.
    const Bytes ack = SensorAck();
    Feed({ack[0], ack[1], ack[2]});
    EXPECT_FALSE(In(link).m_bStreaming);
    Feed(Join({{ack.begin() + 3, ack.end()}, Rec(0, 5, 6)}));
    EXPECT_TRUE(In(link).m_bStreaming);
    EXPECT_EQ(In(link).m_strReceiveCOM.size(), 5u);
    EXPECT_TRUE(services.paneWindow.IsTimerArmed(linktimer::PANE_WATCHDOG));
    Feed({});
    EXPECT_EQ(Values(), (Pairs{{5, 6}}));
    EXPECT_TRUE(In(link).m_bMeasureRunning);

    // A negative acknowledgement '+' ends the stream from the sensor's side (two channels only).
    In(link).m_bStreaming = false;
    Feed({0x02, 0x15, 0xFF, 0x01, 0x00, '+', 0, 0});
    EXPECT_TRUE(In(link).m_bStreamEndedBySensor);
    EXPECT_EQ(In(link).m_aSensor[0].byNakCode, '+');
}

// The receive thread hands over what it has read in batches, so an answer to a request sent before
// the start (a display's reading) can come in one reception with the start's acknowledgement and
// the first records. What stands in front of the acknowledgement is dropped; the acknowledgement
// and the records behind it count.
TEST_F(StreamDecode, WhatCameBeforeTheStartInOneReceptionIsDroppedUpToItsAnswer) {
    const Bytes ack = SensorAck();
    // A reading's answer, its 0x02 data bytes doubled as on the line: "02 06" inside it is no
    // acknowledgement.
    const Bytes reading{0x02, 0x41, 0xFF, 0x01, 0x09, 0xA2, 0x02, 0x02,
                        0x06, 0xFF, 0x01, 0x00, 0x06, 0x00, 0x57, 0x5B};
    const Bytes refusal{0x02, 0x15, 0xFF, 0x01, 0x00, '+', 0, 0};
    struct Case {
        const char* name;
        std::vector<Bytes> receptions;
        bool streaming;
        Pairs values;
        bool endedBySensor;
    };
    const Case cases[] = {
        {"answer, acknowledgement and records",
         {Join({reading, ack, Rec(0, 5, 6), Rec(1, 7, 8)})},
         true,
         {{5, 6}, {7, 8}},
         false},
        {"an earlier stream's records",
         {Join({Rec(40, 1, 1), Rec(41, 2, 2), ack, Rec(0, 5, 6)})},
         true,
         {{5, 6}},
         false},
        {"the acknowledgement cut short behind the answer",
         {Join({reading, {ack.begin(), ack.begin() + 3}}),
          Join({{ack.begin() + 3, ack.end()}, Rec(0, 5, 6)})},
         true,
         {{5, 6}},
         false},
        {"answer and refusal", {Join({reading, refusal})}, false, {}, true},
        {"the answer alone", {reading}, false, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        In(link).m_bStreaming = false;
        In(link).m_bStreamEndedBySensor = false;
        In(link).m_bMeasureRunning = true;
        In(link).m_strReceiveCOM.clear();
        services.samples.clear();
        for (const Bytes& reception : c.receptions) Feed(reception);
        Feed({});
        EXPECT_EQ(In(link).m_bStreaming, c.streaming);
        EXPECT_EQ(Values(), c.values);
        EXPECT_EQ(In(link).m_bStreamEndedBySensor, c.endedBySensor);
        if (!c.streaming && !c.endedBySensor) {
            EXPECT_TRUE(In(link).m_strReceiveCOM.empty());
        }
    }
}

TEST_F(StreamDecode, OneChannelDropsTheRestOnceTheRunHasEnded) {
    services.channelActive = {true, false};
    services.runEnded = true;
    Feed({0, 0, 1, 1, 0, 2, 2, 0, 3, 4});
    EXPECT_EQ(Values().size(), 1u);
    EXPECT_EQ(In(link).m_strReceiveCOM.size(), 1u) << "the incomplete record stays";
    // The two-channel decoder goes on; the frame ignores those samples.
    services.channelActive = {true, true};
    In(link).m_strReceiveCOM.clear();
    services.samples.clear();
    In(link).m_byExpectedCounter = 0;
    Feed(Join({Rec(0, 1, 1), Rec(1, 2, 2)}));
    EXPECT_EQ(Values().size(), 2u);
}

// Each sample reaches the sink before the next record of the reception is decoded: what the sink
// does at a sample (the trigger asks for the control signal, the run reaches its end) holds from
// the next record on.
TEST_F(StreamDecode, EachSampleReachesTheSinkBeforeTheNextRecord) {
    struct Sink : ISampleSink {
        explicit Sink(CLinkTestServices& s) : services(s) {}
        void OnStreamSample(const RawSample& sample) override {
            toggledBefore.push_back(static_cast<int>(
                std::count(services.calls.begin(), services.calls.end(), "ToggleControlSignal(1)")));
            values.push_back(sample.anRaw[0]);
            if (values.size() == 2) services.runState.bControlChangePending = true;
            if (values.size() == 3) services.runEnded = true;
        }
        void OnSingleSample(const RawSample&) override {}
        void OnSetupReading() override {}
        void OnMeasureValuesReset() override {}
        CLinkTestServices& services;
        std::vector<int> toggledBefore;
        std::vector<int> values;
    } sink(services);
    services.channelActive = {true, false};
    link.COM_SetSampleSink(&sink);
    Feed({0, 0, 1, 1, 0, 2, 2, 0, 3, 3, 0, 4, 4, 0, 5});
    EXPECT_EQ(sink.values, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(sink.toggledBefore, (std::vector<int>{0, 0, 1}));
}

TEST_F(StreamDecode, AnAcknowledgementCountsOnlyWhileAControlRequestWaits) {
    // Nothing asked: an acknowledgement in the stream breaks the sequence.
    In(link).m_byExpectedCounter = 5;
    Feed(Join({SensorAck(), {0, 0, 0}}));
    EXPECT_FALSE(In(link).m_bMeasureRunning);
    EXPECT_EQ(In(link).m_iZMCOMConfgFlow, ZM_START_MEASURE_SOSM) << "stays in the stream";

    // The control signal was asked to go on: the acknowledgement switches it and restarts the stream.
    In(link).m_bMeasureRunning = true;
    In(link).m_iZMCOMConfgFlowOnAck = ZM_SET_CTRL_ON_SOSM;
    In(link).m_byExpectedCounter = 5;
    Feed(Join({Rec(5, 1, 1), SensorAck(), Rec(0, 9, 9)}));
    EXPECT_EQ(Values().size(), 1u);
    EXPECT_EQ(services.runState.nControlSignal, 1);
    EXPECT_EQ(In(link).m_iZMCOMConfgFlow, ZM_START_MEASURE_SOSM);
    EXPECT_FALSE(In(link).m_bStreaming) << "waits for the restarted stream's acknowledgement";
    EXPECT_TRUE(In(link).m_strReceiveCOM.empty());
    EXPECT_EQ(In(link).m_iZMCOMConfgFlowOnAck, -1);
    EXPECT_TRUE(In(link).m_bMeasureRunning);
}

TEST_F(StreamDecode, APendingControlChangeIsSentFromTheStream) {
    services.runState.bControlChangePending = true;
    Feed(Rec(0, 1, 1));
    EXPECT_TRUE(services.Called("ToggleControlSignal(1)"));
    EXPECT_FALSE(services.runState.bControlChangePending);
}

}  // namespace
