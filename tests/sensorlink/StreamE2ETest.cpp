// The measuring stream of a simulated sensor through the real port manager: every record decoded
// at the highest rate, lost records bridged, the stop sequence, and the watchdog that ends a run
// whose stream stalls or whose port goes away.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "platform/DialogService.h"
#include "platform/StringTable.h"
#include "ports/PortManGui.h"
#include "sensorlink/LinkHost.h"
#include "tests/sensorlink/ComPortProbe.h"
#include "tests/sensorlink/LinkTestServices.h"
#include "tests/support/TestSupport.h"
#include "tools/sensor-sim/SensorSim.h"

namespace {

using testsupport::PumpFor;
using testsupport::PumpUntil;

constexpr int kLongWaitMs = 60000;

class StreamE2E : public testing::Test {
protected:
    void Start(int baud, std::array<bool, 2> channels, int rateIndex) {
        Connect(baud);
        Run(channels, rateIndex);
        ASSERT_TRUE(PumpUntil([&] { return host->COM_GetStreamRecords() > 100; }, kLongWaitMs));
    }
    void Connect(int baud) {
        port = sim.AddSensor(*sensorsim::MakeProfile("pair"), {.baud = baud});
        ASSERT_TRUE(sim.Start());
        host = std::make_unique<CLinkHost>();
        services.Attach(*host);
        host->COM_EnableSequenceRecovery(true);
        In(*host).m_nBaudrate = baud;
        host->COM_CreatePortMan(host->GetSafeHwnd());
        ASSERT_TRUE(In(*host).m_pPort->Open(Sensor().ComName(), nullptr, 256));
        host->COM_StartInit();
        ASSERT_TRUE(PumpUntil([&] { return services.Called("SetViewBarTitles"); }, kLongWaitMs));
    }
    void Run(std::array<bool, 2> channels, int rateIndex) {
        services.channelActive = channels;
        services.rateIndex = rateIndex;
        services.measuringPeriod = 1.0 / sensorsim::RecordsPerSecond(sensorsim::RateCodeForIndex(rateIndex));
        host->COM_SetMeasureRate();
        host->COM_CalcWatchdogInterval();
        ASSERT_TRUE(host->COM_StartMeasure(-1, true));
    }
    // Stops the run and waits until every record the sensor sent has been decoded.
    void StopAndDrain() {
        EXPECT_TRUE(host->COM_StopMeasure());
        ASSERT_TRUE(PumpUntil([&] { return !Sensor().Stream().on; }, kLongWaitMs));
        ASSERT_TRUE(PumpUntil([&] { return services.Called("RunEnded"); }, kLongWaitMs));
        const auto sent = Sensor().Counters().streamedRecords;
        ASSERT_TRUE(PumpUntil([&] { return host->COM_GetStreamRecords() >= sent; }, kLongWaitMs))
            << host->COM_GetStreamRecords() << " of " << sent;
    }
    sensorsim::CSimPort& Sensor() { return sim.Port(port); }
    std::vector<std::string> Boxes() { return testsupport::ScriptedDialogs().ShownTexts(); }

    sensorsim::CSensorSim sim;
    int port = -1;
    linktest::CLinkTestServices services;
    std::unique_ptr<CLinkHost> host;
};

// Fifty thousand records, ten seconds at the highest rate, three of them skipped on the way. The
// stream watchdog is given an hour: a simulated sensor that a loaded machine keeps waiting pauses as
// no sensor does, and the watchdog has tests of its own.
TEST_F(StreamE2E, TenSecondsAtTheHighestRateLoseNothingAndBridgeTheInjectedGaps) {
    Start(230400, {true, false}, 0);  // 5000 records a second, one channel
    In(*host).m_nWatchdogMs = 3'600'000;
    EXPECT_EQ(Sensor().Stream().channels, 'A');
    auto streamed = [&](std::uint64_t records) {
        return PumpUntil([&] { return Sensor().Counters().streamedRecords >= records; }, kLongWaitMs);
    };
    for (std::uint64_t second : {2u, 5u, 8u}) {
        ASSERT_TRUE(streamed(second * 5000 - 500));
        Sensor().SkipRecords(1);
    }
    ASSERT_TRUE(streamed(50'000));
    EXPECT_TRUE(host->COM_StopMeasure());
    ASSERT_TRUE(PumpUntil([&] { return !Sensor().Stream().on; }, kLongWaitMs));
    EXPECT_GE(Sensor().Counters().stopSequences, 1u);
    // Whatever was on its way when the sensor stopped arrives and is decoded.
    const auto counters = Sensor().Counters();
    ASSERT_TRUE(
        PumpUntil([&] { return host->COM_GetStreamRecords() >= counters.streamedRecords; }, kLongWaitMs))
        << host->COM_GetStreamRecords() << " of " << counters.streamedRecords;
    EXPECT_GE(counters.streamedRecords, 50000u);
    EXPECT_EQ(counters.overrunRecords, 0u);
    EXPECT_EQ(counters.skippedRecords, 3u);
    EXPECT_EQ(host->COM_GetStreamRecords(), counters.streamedRecords);
    EXPECT_EQ(host->COM_GetBridgedSamples(), counters.skippedRecords);
    EXPECT_EQ(services.samples.size(), counters.streamedRecords + counters.skippedRecords);
    EXPECT_EQ(host->COM_GetStreamProtocolErrors(), 0u);
    EXPECT_TRUE(In(*host).m_bMeasureRunning);
    EXPECT_TRUE(Boxes().empty());
}

// An acknowledgement that reaches the link in two pieces is waited for wherever it is cut: at the
// start of the stream, and inside it, where it answers a change of the control signal. The run goes
// on, and every record the sensor sent becomes exactly one sample.
TEST_F(StreamE2E, AnAcknowledgementInTwoPiecesIsWaitedFor) {
    Connect(115200);
    for (int head = 1; head < 7; ++head) {
        for (const bool inStream : {false, true}) {
            // Both decoders: three-byte records for odd cuts, five-byte records for even ones.
            const std::array<bool, 2> channels{true, head % 2 == 0};
            SCOPED_TRACE(std::to_string(head) +
                         (inStream ? " bytes, in the stream" : " bytes, at the start"));
            services.calls.clear();
            if (!inStream) Sensor().SplitNextAck(head);
            Run(channels, 6);
            ASSERT_TRUE(
                PumpUntil([&] { return Sensor().Stream().on && In(*host).m_bStreaming; }, kLongWaitMs));
            const auto before = host->COM_GetStreamRecords();
            ASSERT_TRUE(PumpUntil([&] { return host->COM_GetStreamRecords() > before + 20; }, kLongWaitMs));
            if (inStream) {
                const bool control = Sensor().ControlOn();
                Sensor().SplitNextAck(head);
                services.runState.bControlChangePending = true;
                ASSERT_TRUE(PumpUntil([&] { return Sensor().ControlOn() != control; }, kLongWaitMs));
                // The acknowledgement switched the control signal and restarted the stream.
                ASSERT_TRUE(PumpUntil(
                    [&] { return In(*host).m_iZMCOMConfgFlowOnAck == -1 && In(*host).m_bStreaming; },
                    kLongWaitMs));
                const auto restarted = host->COM_GetStreamRecords();
                ASSERT_TRUE(
                    PumpUntil([&] { return host->COM_GetStreamRecords() > restarted + 20; }, kLongWaitMs));
                EXPECT_EQ(services.runState.nControlSignal, control ? 0 : 1);
            }
            EXPECT_TRUE(In(*host).m_bMeasureRunning);
            StopAndDrain();
            const auto counters = Sensor().Counters();
            ASSERT_EQ(host->COM_GetStreamProtocolErrors(), 0u);
            EXPECT_EQ(counters.overrunRecords, 0u);
            EXPECT_EQ(host->COM_GetStreamRecords(), counters.streamedRecords);
            EXPECT_EQ(services.samples.size(), counters.streamedRecords) << "none invented, none lost";
            EXPECT_EQ(host->COM_GetBridgedSamples(), 0u);
        }
    }
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(StreamE2E, TwoLostRecordsInARowAreAProtocolError) {
    Start(115200, {true, true}, 6);  // 200 records a second, both channels
    Sensor().SkipRecords(2);
    ASSERT_TRUE(PumpUntil([&] { return host->COM_GetStreamProtocolErrors() == 1; }, kLongWaitMs));
    EXPECT_FALSE(In(*host).m_bMeasureRunning);
    ASSERT_TRUE(PumpUntil([&] { return !Sensor().Stream().on; }, kLongWaitMs)) << "the sensor was stopped";
    ASSERT_TRUE(PumpUntil([&] { return services.Called("RunEnded"); }, kLongWaitMs));
    EXPECT_TRUE(services.Called("WatchdogWarning"));
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Protocol error identified. (000)"});
    EXPECT_NE(services.runStopTime, 0);
}

TEST_F(StreamE2E, AStalledStreamIsWarnedOfThenEndedByTheWatchdog) {
    Start(115200, {true, true}, 6);
    services.calls.clear();
    Sensor().SetStalled(true);
    ASSERT_TRUE(PumpUntil([&] { return services.Called("WatchdogWarning"); }, kLongWaitMs));
    EXPECT_TRUE(Boxes().empty()) << "the first expiry only warns";
    ASSERT_TRUE(PumpUntil([&] { return services.Called("RunEnded"); }, kLongWaitMs));
    EXPECT_EQ(Boxes(), std::vector<std::string>{plat::LoadStringOrEmpty(6267)});
    EXPECT_EQ(In(*host).m_iZMCOMConfgFlow, ZM_STOP_MEASURE);
    EXPECT_FALSE(services.runState.bRunning);
    EXPECT_TRUE(PumpUntil([&] { return Sensor().Counters().stopSequences >= 1; }, kLongWaitMs));
}

TEST_F(StreamE2E, UnpluggingThePortMidStreamEndsTheRunCleanly) {
    Start(115200, {true, true}, 6);
    Sensor().Unplug();
    ASSERT_TRUE(PumpUntil([&] { return services.Called("RunEnded"); }, kLongWaitMs));
    EXPECT_EQ(In(*host).m_iZMCOMConfgFlow, ZM_STOP_MEASURE);
    EXPECT_FALSE(services.runState.bRunning);
    EXPECT_EQ(Boxes(), std::vector<std::string>{plat::LoadStringOrEmpty(6267)});
    // The link stays usable: closing the dead port and going away leave nothing behind.
    In(*host).m_pPort->Close(false);
    host.reset();
    PumpFor(100);
}

}  // namespace
