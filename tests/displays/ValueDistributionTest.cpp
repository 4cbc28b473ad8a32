// The value distribution with several sensors: which positions it computes, the record each
// position's values and tare belong to, and the chart's rate reduction that waits for the run's
// record. With one sensor: hold fields that never show less than the value beside them, and a
// stream sample taken back once the stream broke behind it. (The single-sensor flows run against
// the simulated sensor in ValueDistributionE2ETest.)
#include <gtest/gtest.h>

#include <cstdlib>

#include "displays/ChannelDisplayRecords.h"
#include "displays/ValueDistribution.h"
#include "sensorlink/LinkHost.h"
#include "tests/displays/RecordingChannelForm.h"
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

// One sensor with both channels, idle (every sample may write its fields), readings in counts.
class ValueDistributionSingle : public testing::Test {
protected:
    void SetUp() override {
        In(link).m_nCountActivePorts = 1;
        In(link).m_sValues.adScaleFactor = {1.0, 1.0, 1.0, 1.0};
        for (auto& record : records.m_aRecord) record.nDecimals = 0;
        distribution.SetChannelSelection(3);
        for (int c = 0; c < 4; ++c) distribution.SetChannelForm(c, &forms[static_cast<std::size_t>(c)]);
        run.running = false;
        distribution.SetMeasureRun(&run);
        values.ResetShownAndHolds();
    }
    // A sample as the link hands it on: its readings are the link's last ones as well.
    void Sample(int a, int b) {
        In(link).m_sValues.anRaw = {a, b, 0, 0};
        distribution.OnStreamSample(RawSample{{a, b, 0, 0}});
    }
    static double Number(const std::vector<std::string>& texts) {
        return texts.empty() ? -1e300 : std::strtod(texts.back().c_str(), nullptr);
    }

    CLinkHost link;
    CChannelDisplayRecords records;
    ChannelValueArrays values;
    CValueDistribution distribution{link, records, values};
    CRun run;
    std::array<CRecordingForm, 4> forms;
};

// Each field changes at most every 100 ms on a timer of its own, so a hold's field can still be
// waiting when the value field may change: the value shown must not pass the hold shown beside it.
TEST_F(ValueDistributionSingle, TheHoldFieldsAreNeverBehindTheValueShown) {
    CRecordingForm& form = forms[0];
    Sample(1000, 0);
    for (int reading : {1803, 1804, 1500, 900, 899, 1805, 1805, 1200}) {
        SCOPED_TRACE(reading);
        // The value field's timer has run out, the holds' have not.
        form.allow = {true, true, false, false};
        Sample(reading, 0);
        EXPECT_EQ(Number(form.value), reading);
        EXPECT_GE(Number(form.max), Number(form.value));
        EXPECT_LE(Number(form.min), Number(form.value));
    }
    EXPECT_EQ(Number(form.max), 1805.0);
    EXPECT_EQ(Number(form.min), 899.0);

    // Neither may change (the value is the same): the holds wait for their own timers.
    form.allow = {false, true, false, false};
    Sample(2000, 0);
    EXPECT_EQ(Number(form.max), 1805.0) << "written only with the value or on its own timer";
    // The end of a run shows every hold as it stands.
    distribution.ShowRunHolds(false);
    EXPECT_EQ(Number(form.max), 2000.0);
    EXPECT_EQ(Number(forms[1].max), 0.0);
    EXPECT_TRUE(forms[2].max.empty() && forms[3].max.empty()) << "one sensor: C and D are not in use";
}

// The stream broke after a sample: a byte lost on the line made its readings of the wrong bytes.
// Values, holds, smoothing and fields return to what they were before it, and nothing later
// brings it back; the next sample goes on as if it had never come.
TEST_F(ValueDistributionSingle, ASampleTakenBackLeavesNoTrace) {
    records.m_aRecord[0].nAveragingIndex = 1;  // channel A averages two readings
    distribution.InitAveraging(0);
    Sample(1000, 1100);
    Sample(1200, 1300);
    Sample(1500, 1400);
    const ChannelValueArrays before = values;
    const auto shown = [&](int c) {
        const CRecordingForm& f = forms[static_cast<std::size_t>(c)];
        return std::array<double, 3>{Number(f.value), Number(f.min), Number(f.max)};
    };
    const std::array<std::array<double, 3>, 2> shownBefore{shown(0), shown(1)};
    distribution.ClearMaxHoldValid();

    Sample(30772, -30000);
    ASSERT_EQ(values.adMax[0], (1500 + 30772) / 2.0);
    ASSERT_EQ(values.adMin[1], -30000.0);
    ASSERT_TRUE(distribution.IsMaxHoldValid());
    distribution.OnStreamBroken();
    for (int c : {0, 1}) {
        SCOPED_TRACE(c);
        const auto k = static_cast<std::size_t>(c);
        EXPECT_EQ(values.adValue[k], before.adValue[k]);
        EXPECT_EQ(values.adMin[k], before.adMin[k]);
        EXPECT_EQ(values.adMax[k], before.adMax[k]);
        EXPECT_EQ(values.adMaxCopy[k], before.adMaxCopy[k]);
        EXPECT_EQ(shown(c), shownBefore[k]);
    }
    EXPECT_FALSE(distribution.IsMaxHoldValid());

    // The link still holds the broken record's readings: a redisplay (a language switch), the
    // refresh before a diagram is saved and a second notice start from the last trusted readings
    // (a redisplay shows them unsmoothed, and the holds take them in).
    distribution.UpdateDisplays(CValueDistribution::EVENT_REDISPLAY);
    distribution.UpdateDisplays(CValueDistribution::EVENT_TARE);
    distribution.OnStreamBroken();
    distribution.ShowRunHolds(true);
    EXPECT_EQ(values.adMax[0], 1500.0);
    EXPECT_EQ(values.adMin[1], before.adMin[1]);
    EXPECT_EQ(Number(forms[0].value), 1500.0);
    EXPECT_EQ(Number(forms[0].max), 1500.0);
    EXPECT_EQ(Number(forms[1].min), before.adMin[1]);

    // Smoothing goes on from the readings before it (the refresh above, idle, ended smoothing).
    distribution.InitAveraging(0);
    Sample(1500, 1400);
    Sample(1600, 1500);
    EXPECT_EQ(values.adValue[0], 1550.0);

    // A hold reset after a sample: taking the sample back would undo the reset, so nothing is.
    Sample(1700, 1500);
    distribution.ResetMaxHold(0);
    const double value = values.adValue[0];
    distribution.OnStreamBroken();
    EXPECT_EQ(values.adValue[0], value);
    // A new run's reset: nothing of the last run is taken back either.
    Sample(1800, 1500);
    distribution.OnMeasureValuesReset();
    distribution.OnStreamBroken();
    EXPECT_EQ(values.adMax[0], CValueDistribution::HOLD_MAX_RESET);
}

// A redisplay (a language switch, a settings change) between the sample that broke the stream and
// the run's end takes that sample in again; and a run's record may leave out values the displays
// saw (a trigger's stop, the watchdog's end). Once the run has ended, its holds are the least and
// the greatest value of its record, which its file holds.
TEST_F(ValueDistributionSingle, AFinishedRunsHoldsAreThoseOfItsRecord) {
    Sample(1000, 1100);
    Sample(1200, 1300);
    Sample(30772, -30000);
    distribution.UpdateDisplays(CValueDistribution::EVENT_REDISPLAY);
    CValueDistribution::RecordedRanges recorded;
    recorded[0] = CValueDistribution::HoldRange{1000.0, 1200.0};
    recorded[1] = CValueDistribution::HoldRange{1100.0, 1300.0};
    distribution.ShowRunHolds(true, recorded);
    EXPECT_EQ(values.adMax[0], 1200.0);
    EXPECT_EQ(values.adMin[0], 1000.0);
    EXPECT_EQ(values.adMin[1], 1100.0);
    EXPECT_EQ(values.adMax[1], 1300.0);
    EXPECT_EQ(Number(forms[0].max), 1200.0);
    EXPECT_EQ(Number(forms[1].min), 1100.0);
    EXPECT_LE(values.adMaxCopy[0], 1200.0) << "the judgement's copy is no greater than the record's maximum";
    // A channel the record has no values of keeps its holds: none is taken from no value.
    recorded = {};
    recorded[0] = CValueDistribution::HoldRange{1100.0, 1150.0};
    distribution.ShowRunHolds(false, recorded);
    EXPECT_EQ(values.adMax[0], 1150.0);
    EXPECT_EQ(values.adMin[1], 1100.0);
    EXPECT_EQ(values.adMax[1], 1300.0);
    EXPECT_EQ(Number(forms[1].max), 1300.0);
}

// A run stopped by a rising threshold is judged by the maximum before its last new minimum: the
// maximum is copied at each new minimum.
TEST_F(ValueDistributionSingle, TheMaximumIsCopiedAtEachNewMinimum) {
    for (int reading : {5, 3, 8, 2, 9, 10}) Sample(reading, 0);
    EXPECT_EQ(values.adMax[0], 10.0);
    EXPECT_EQ(values.adMin[0], 2.0);
    EXPECT_EQ(values.adMaxCopy[0], 8.0);
}

}  // namespace
