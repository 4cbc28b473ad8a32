// The measuring stream of a simulated sensor through the real port manager: every record decoded
// at the highest rate, lost records bridged, the stop sequence, and the watchdog that ends a run
// whose stream stalls or whose port goes away.
#include <gtest/gtest.h>

#include <memory>

#include "platform/DialogService.h"
#include "platform/StringTable.h"
#include "ports/PortManGui.h"
#include "sensorlink/LinkHost.h"
#include "tests/sensorlink/LinkTestServices.h"
#include "tests/support/TestSupport.h"
#include "tools/sensor-sim/SensorSim.h"

namespace {

using testsupport::PumpFor;
using testsupport::PumpUntil;

constexpr int kLongWaitMs = 15000;

class StreamE2E : public testing::Test {
protected:
    void Start(int baud, std::array<bool, 2> channels, int rateIndex) {
        port = sim.AddSensor(*sensorsim::MakeProfile("pair"), {.baud = baud});
        ASSERT_TRUE(sim.Start());
        host = std::make_unique<CLinkHost>();
        services.Attach(*host);
        host->COM_EnableSequenceRecovery(true);
        host->m_nBaudrate = baud;
        host->COM_CreatePortMan(host->GetSafeHwnd());
        ASSERT_TRUE(host->m_pPort->Open(Sensor().ComName(), nullptr, 256));
        host->COM_StartInit();
        ASSERT_TRUE(PumpUntil([&] { return services.Called("SetViewBarTitles"); }, kLongWaitMs));
        services.channelActive = channels;
        services.rateIndex = rateIndex;
        services.measuringPeriod = 1.0 / sensorsim::RecordsPerSecond(sensorsim::RateCodeForIndex(rateIndex));
        host->COM_SetMeasureRate();
        host->COM_CalcWatchdogInterval();
        ASSERT_TRUE(host->COM_StartMeasure(-1, true));
        ASSERT_TRUE(PumpUntil([&] { return host->COM_GetStreamRecords() > 100; }, kLongWaitMs));
    }
    sensorsim::CSimPort& Sensor() { return sim.Port(port); }
    std::vector<std::string> Boxes() { return testsupport::ScriptedDialogs().ShownTexts(); }

    sensorsim::CSensorSim sim;
    int port = -1;
    linktest::CLinkTestServices services;
    std::unique_ptr<CLinkHost> host;
};

TEST_F(StreamE2E, TenSecondsAtTheHighestRateLoseNothingAndBridgeTheInjectedGaps) {
    Start(230400, {true, false}, 0);  // 5000 records a second, one channel
    EXPECT_EQ(Sensor().Stream().channels, 'A');
    for (int second = 0; second < 10; ++second) {
        PumpFor(900);
        if (second % 3 == 1) Sensor().SkipRecords(1);
        PumpFor(100);
    }
    EXPECT_TRUE(host->COM_StopMeasure());
    ASSERT_TRUE(PumpUntil([&] { return !Sensor().Stream().on; }, kLongWaitMs));
    EXPECT_GE(Sensor().Counters().stopSequences, 1u);
    // Whatever was on its way when the sensor stopped arrives and is decoded.
    const auto counters = Sensor().Counters();
    ASSERT_TRUE(
        PumpUntil([&] { return host->COM_GetStreamRecords() >= counters.streamedRecords; }, kLongWaitMs))
        << host->COM_GetStreamRecords() << " of " << counters.streamedRecords;
    EXPECT_GT(counters.streamedRecords, 40000u);
    EXPECT_EQ(counters.overrunRecords, 0u);
    EXPECT_EQ(counters.skippedRecords, 3u);
    EXPECT_EQ(host->COM_GetStreamRecords(), counters.streamedRecords);
    EXPECT_EQ(host->COM_GetBridgedSamples(), counters.skippedRecords);
    EXPECT_EQ(services.samples.size(), counters.streamedRecords + counters.skippedRecords);
    EXPECT_EQ(host->COM_GetStreamProtocolErrors(), 0u);
    EXPECT_TRUE(host->m_bMeasureRunning);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(StreamE2E, TwoLostRecordsInARowAreAProtocolError) {
    Start(115200, {true, true}, 6);  // 200 records a second, both channels
    Sensor().SkipRecords(2);
    ASSERT_TRUE(PumpUntil([&] { return host->COM_GetStreamProtocolErrors() == 1; }, kLongWaitMs));
    EXPECT_FALSE(host->m_bMeasureRunning);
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
    EXPECT_EQ(host->m_iZMCOMConfgFlow, ZM_STOP_MEASURE);
    EXPECT_FALSE(services.runState.bRunning);
    EXPECT_TRUE(PumpUntil([&] { return Sensor().Counters().stopSequences >= 1; }, kLongWaitMs));
}

TEST_F(StreamE2E, UnpluggingThePortMidStreamEndsTheRunCleanly) {
    Start(115200, {true, true}, 6);
    Sensor().Unplug();
    ASSERT_TRUE(PumpUntil([&] { return services.Called("RunEnded"); }, kLongWaitMs));
    EXPECT_EQ(host->m_iZMCOMConfgFlow, ZM_STOP_MEASURE);
    EXPECT_FALSE(services.runState.bRunning);
    EXPECT_EQ(Boxes(), std::vector<std::string>{plat::LoadStringOrEmpty(6267)});
    // The link stays usable: closing the dead port and going away leave nothing behind.
    host->m_pPort->Close(false);
    host.reset();
    PumpFor(100);
}

}  // namespace
