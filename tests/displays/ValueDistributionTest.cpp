// The value distribution with several sensors: which positions it computes, the record each
// position's values and tare belong to, and the chart's rate reduction that waits for the run's
// record. (The single-sensor flows run against the simulated sensor in ValueDistributionE2ETest.)
#include <gtest/gtest.h>

#include "displays/ChannelDisplayRecords.h"
#include "displays/ValueDistribution.h"
#include "sensorlink/LinkHost.h"
#include "tests/sensorlink/ComPortProbe.h"

namespace {

class CRun : public IMeasureRunServices {
public:
    bool IsRunning() const override { return running; }
    bool IsRunEnding() const override { return false; }
    bool IsOutputClosed() const override { return false; }
    bool IsWaitingForTrigger() const override { return false; }
    bool IsRecordStarted() const override { return recordStarted; }
    void CheckTriggerThresholds(int channel, double) override { tested.push_back(channel); }
    void RecordValues(const std::array<double, 4>&) override { ++records; }
    void StopRunForLostSensor() override {}
    bool running = true;
    bool recordStarted = false;
    std::vector<int> tested;
    int records = 0;
};

class ValueDistributionMulti : public testing::Test {
protected:
    void SetUp() override {
        In(link).m_nCountActivePorts = 3;
        // Position 0 shows sensor 2, position 2 sensor 0.
        In(link).m_anChannelSensor = {2, 1, 0, 3};
        In(link).m_sValues.anRaw = {100, 200, 300, 400};
        In(link).m_sValues.adScaleFactor = {1.0, 1.0, 1.0, 1.0};
        distribution.SetMeasureRun(&run);
    }
    CLinkHost link;
    CChannelDisplayRecords records;
    ChannelValueArrays values;
    CValueDistribution distribution{link, records, values};
    CRun run;
};

TEST_F(ValueDistributionMulti, ActivePositionsAreComputedWithTheirSensorsRecords) {
    records.m_aRecord[2].bSignInverted = true;  // sensor 2, shown at position 0
    records.m_aRecord[2].nAveragingIndex = 1;
    records.m_aRecord[3].nAveragingIndex = 2;
    distribution.SetChannelActive(3, false);
    distribution.InitAveraging(0);
    EXPECT_EQ(distribution.Rings().DisplayAverageRing(0).GetSize(), 2u) << "from the mapped record";
    EXPECT_EQ(distribution.Rings().DisplayAverageRing(2).GetSize(), 1u);
    EXPECT_EQ(distribution.Rings().DisplayAverageRing(3).GetSize(), 1u)
        << "three sensors: positions 0 to 2 only";

    distribution.UpdateDisplays(CValueDistribution::EVENT_STREAM);
    EXPECT_EQ(values.adValue, (std::array<double, 4>{-100.0, 200.0, 300.0, 0.0}));
    EXPECT_EQ(run.tested, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(run.records, 1);

    // The tare state is that of the record the position's values come from.
    records.m_aRecord[2].byTareState = 0;
    distribution.ApplyTare(0);
    EXPECT_EQ(values.adTara[0], -100.0);
    EXPECT_EQ(values.adValue[0], 0.0);
    records.m_aRecord[2].byTareState = 1;
    records.m_aRecord[0].byTareState = 0;
    distribution.ApplyTare(0);
    EXPECT_EQ(values.adTara[0], 0.0) << "the record at the position itself does not count";
}

TEST_F(ValueDistributionMulti, RateReductionWaitsForTheRecordThenAveragesEveryNthValue) {
    records.m_nReductionFactor = 3;
    distribution.InitAveraging(0);
    double result = -1.0;
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(distribution.ReduceByAveraging(1, 10.0 * i, &result));
    run.recordStarted = true;
    std::vector<double> yielded;
    for (int i = 0; i < 9; ++i)
        if (distribution.ReduceByAveraging(1, static_cast<double>(i), &result)) yielded.push_back(result);
    EXPECT_EQ(yielded, (std::vector<double>{1.0, 4.0, 7.0}));

    records.m_nReductionFactor = 1;
    distribution.InitAveraging(0);
    run.recordStarted = false;
    EXPECT_TRUE(distribution.ReduceByAveraging(0, 2.5, &result));
    EXPECT_EQ(result, 2.5) << "a factor of 1 passes every value";
}

TEST_F(ValueDistributionMulti, TriggerFlagsWaitOnlyForChannelSources) {
    for (const auto& [start, stop, startArmed, stopArmed] :
         {std::tuple{1, 4, false, false}, {0, 5, true, true}, {4, 0, false, true}, {-1, 2, true, false}}) {
        distribution.FetchTriggerSources(start, stop);
        distribution.DeriveTriggerFlags();
        EXPECT_EQ(distribution.Trigger().bTriggerStartArmed, startArmed) << start;
        EXPECT_EQ(distribution.Trigger().bTriggerStopArmed, stopArmed) << stop;
    }
}

}  // namespace
