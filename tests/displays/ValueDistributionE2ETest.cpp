// The value distribution fed by the stream and the single readings of a simulated sensor on a
// pseudo-terminal, through the real port code: scaled, smoothed, signed and tared values, the
// holds, the fields written only when the display countdown and the form allow it, and the run's
// record that gets every sample once.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "displays/ChannelDisplayRecords.h"
#include "displays/DecimalText.h"
#include "displays/ValueDistribution.h"
#include "ports/PortManGui.h"
#include "sensorlink/LinkHost.h"
#include "tests/displays/RecordingChannelForm.h"
#include "tests/sensorlink/ComPortProbe.h"
#include "tests/sensorlink/LinkTestServices.h"
#include "tests/support/TestSupport.h"
#include "tools/sensor-sim/SensorSim.h"

namespace {

using testsupport::PumpUntil;

// The upper limit on each PumpUntil; when it runs out, the ASSERT fails.
constexpr int kLongWaitMs = 15000;

// Receives the distribution's calls to the run. IsRunning follows the link's own run state through
// the pointer. Each RecordValues also stores the link's raw counts of that moment, so raws[i]
// belongs to recorded[i].
class CRecordingRun : public IMeasureRunServices {
public:
    bool IsRunning() const override { return state && state->bRunning; }
    bool IsRunEnding() const override { return ending; }
    bool IsOutputClosed() const override { return outputClosed; }
    bool IsWaitingForTrigger() const override { return waiting; }
    bool IsRecordStarted() const override { return recordStarted; }
    void CheckTriggerThresholds(int channel, double value) override {
        triggerTests.push_back({channel, value});
    }
    void RecordValues(const std::array<double, 4>& values) override {
        recorded.push_back(values);
        // Needs link to be set before the first sample; SetUp does that.
        raws.push_back(In(*link).m_sValues.anRaw);
    }
    void StopRunForLostSensor() override { ++stops; }

    const MeasureRunState* state = nullptr;
    CComPort* link = nullptr;
    bool ending = false, outputClosed = false, waiting = false, recordStarted = true;
    std::vector<std::array<double, 4>> recorded;
    std::vector<std::array<int, 4>> raws;
    std::vector<std::pair<int, double>> triggerTests;
    int stops = 0;
};

// The link's stand-ins, with the frame's value distribution behind the display calls.
class CServices : public linktest::CLinkTestServices {
public:
    // Each kind of event is logged even while distribution is null, as during the link's start in
    // SetUp; only the stream sample skips the base class call.
    void OnStreamSample(const RawSample& sample) override {
        events.push_back(CValueDistribution::EVENT_STREAM);
        if (distribution) distribution->OnStreamSample(sample);
    }
    void OnSingleSample(const RawSample& sample) override {
        linktest::CLinkTestServices::OnSingleSample(sample);
        events.push_back(CValueDistribution::EVENT_SINGLE);
        if (distribution) distribution->OnSingleSample(sample);
    }
    void OnSetupReading() override {
        linktest::CLinkTestServices::OnSetupReading();
        events.push_back(CValueDistribution::EVENT_CALIBRATION);
        if (distribution) distribution->OnSetupReading();
    }
    void OnMeasureValuesReset() override {
        linktest::CLinkTestServices::OnMeasureValuesReset();
        if (distribution) distribution->OnMeasureValuesReset();
    }
    void InitAveraging(int mode) override {
        linktest::CLinkTestServices::InitAveraging(mode);
        if (distribution) distribution->InitAveraging(mode);
    }
    int CountEvents(int event) const {
        return static_cast<int>(std::count(events.begin(), events.end(), event));
    }

    CValueDistribution* distribution = nullptr;
    std::vector<int> events;
};

class ValueDistributionE2E : public testing::Test {
protected:
    // The simulated sensor must be running before the host opens its port. Waiting for
    // SetViewBarTitles is taken as the end of the link's start. The distribution is attached only
    // after that, so the start's readings never reach it.
    void SetUp() override {
        port = sim.AddSensor(*sensorsim::MakeProfile("pair"), {.baud = 115200});
        ASSERT_TRUE(sim.Start());
        host = std::make_unique<CLinkHost>();
        services.Attach(*host);
        host->COM_EnableSequenceRecovery(true);
        In(*host).m_nBaudrate = 115200;
        host->COM_CreatePortMan(host->GetSafeHwnd());
        ASSERT_TRUE(In(*host).m_pPort->Open(Sensor().ComName(), nullptr, 256));
        host->COM_StartInit();
        ASSERT_TRUE(PumpUntil([&] { return services.Called("SetViewBarTitles"); }, kLongWaitMs));

        // The values as the measurement run starts them.
        values.ResetShownAndHolds();
        // A distribution on the fixture's records and values, so the tests can read both directly.
        distribution = std::make_unique<CValueDistribution>(*host, records, values);
        for (int c = 0; c < 4; ++c) distribution->SetChannelForm(c, &forms[static_cast<std::size_t>(c)]);
        run.state = &services.runState;
        run.link = host.get();
        distribution->SetMeasureRun(&run);
        services.distribution = distribution.get();
        // Three decimals, which Text formats with as well, so form texts can be compared with it.
        for (auto& record : records.m_aRecord) record.nDecimals = 3;
    }
    // distribution is destroyed before host; clearing the pointer keeps any callback the host
    // makes while shutting down away from it.
    void TearDown() override { services.distribution = nullptr; }

    void StartRun(int rateIndex) {
        services.channelActive = {true, true};
        services.rateIndex = rateIndex;
        // The measuring period follows the simulator's records per second for this rate, and the
        // watchdog interval is worked out from the period.
        services.measuringPeriod = 1.0 / sensorsim::RecordsPerSecond(sensorsim::RateCodeForIndex(rateIndex));
        host->COM_SetMeasureRate();
        host->COM_CalcWatchdogInterval();
        ASSERT_TRUE(host->COM_StartMeasure(-1, true));
        // More than 50 records means the stream is flowing before the test goes on.
        ASSERT_TRUE(PumpUntil([&] { return run.recorded.size() > 50; }, kLongWaitMs));
    }
    void StopAndDrain() {
        EXPECT_TRUE(host->COM_StopMeasure());
        ASSERT_TRUE(PumpUntil([&] { return !Sensor().Stream().on; }, kLongWaitMs));
        ASSERT_TRUE(PumpUntil([&] { return services.Called("RunEnded"); }, kLongWaitMs));
        const auto sent = Sensor().Counters().streamedRecords;
        // Waits until the host has taken in every record the sensor sent, so run.recorded is
        // complete before it is checked.
        ASSERT_TRUE(PumpUntil([&] { return host->COM_GetStreamRecords() >= sent; }, kLongWaitMs));
    }
    void SingleReading() {
        // Counts the events of kind 1 before the single shot; it waits for one more.
        const int before = services.CountEvents(1);
        host->COM_SingleShotAll(false, -1);
        ASSERT_TRUE(PumpUntil([&] { return services.CountEvents(1) > before; }, kLongWaitMs));
    }
    sensorsim::CSimPort& Sensor() { return sim.Port(port); }
    ChannelValueArrays& Values() { return values; }
    ChannelReadings& Readings() { return In(*host).m_sValues; }
    double Factor(int c) { return Readings().adScaleFactor[static_cast<std::size_t>(c)]; }
    // Formats as the fields do, by default at offset 1000; offset 0 gives the comma decimal
    // separator checked further down.
    std::string Text(double value, int languageOffset = 1000) {
        return FormatDecimals(records, value, 0, languageOffset, 0);
    }

    sensorsim::CSensorSim sim;
    int port = -1;
    CServices services;
    std::unique_ptr<CLinkHost> host;
    CChannelDisplayRecords records;
    std::array<CRecordingForm, 4> forms;
    CRecordingRun run;
    ChannelValueArrays values;
    std::unique_ptr<CValueDistribution> distribution;
};

TEST_F(ValueDistributionE2E, EverySampleIsScaledSmoothedSignedHeldAndRecordedOnce) {
    // Averaging index 2 gives a ring of four, as the check after StartRun shows.
    records.m_aRecord[0].nAveragingIndex = 2;  // channel A averages 4 readings
    records.m_aRecord[1].bSignInverted = true;
    StartRun(6);  // 200 records a second, both channels
    EXPECT_EQ(distribution->Rings().DisplayAverageRing(0).GetSize(), 4u);
    // During the run the fields follow every n-th sample only (n the display divider).
    const std::size_t writes0 = forms[0].value.size();
    const std::size_t samples0 = run.recorded.size();
    ASSERT_TRUE(PumpUntil([&] { return run.recorded.size() > samples0 + 200; }, kLongWaitMs));
    ASSERT_TRUE(services.runState.bRunning);
    const std::size_t writes = forms[0].value.size() - writes0;
    const std::size_t samples = run.recorded.size() - samples0;
    StopAndDrain();

    const auto& rec = run.recorded;
    const auto& raw = run.raws;
    ASSERT_EQ(rec.size(), static_cast<std::size_t>(services.CountEvents(0))) << "one record per sample";
    ASSERT_GT(rec.size(), 50u);
    ASSERT_NE(Factor(0), 0.0);
    double maxA = -1e99, minA = 1e99, maxB = -1e99, minB = 1e99;
    for (std::size_t i = 0; i < rec.size(); ++i) {
        double sum = 0.0;
        // The ring fills first: sample 1 averages raws 0 to 1 over 2, sample 5 averages raws 2 to
        // 5 over 4.
        const std::size_t n = std::min<std::size_t>(i + 1, 4);
        for (std::size_t k = i + 1 - n; k <= i; ++k) sum += raw[k][0] * Factor(0);
        ASSERT_NEAR(rec[i][0], sum / static_cast<double>(n), 1e-9) << "sample " << i;
        // Channel B is unsmoothed and inverted: a raw 250 with factor 0.01 must record as -2.5.
        ASSERT_DOUBLE_EQ(rec[i][1], -raw[i][1] * Factor(1)) << "sample " << i;
        maxA = std::max(maxA, rec[i][0]);
        minA = std::min(minA, rec[i][0]);
        maxB = std::max(maxB, rec[i][1]);
        minB = std::min(minB, rec[i][1]);
    }
    // The holds see every sample that is recorded, so they equal the extremes of the record
    // exactly.
    EXPECT_EQ(Values().adMax[0], maxA);
    EXPECT_EQ(Values().adMin[0], minA);
    EXPECT_EQ(Values().adMax[1], maxB);
    EXPECT_EQ(Values().adMin[1], minB);
    EXPECT_TRUE(distribution->IsMaxHoldValid());
    // Two channels, so two trigger tests per sample.
    EXPECT_EQ(run.triggerTests.size(), 2 * rec.size()) << "each channel's every value is tested";
    EXPECT_EQ(forms[2].Writes() + forms[3].Writes(), 0u) << "one sensor: C and D are not computed";

    ASSERT_GT(In(*host).m_nDisplayDivider, 1);
    EXPECT_GE(writes, 1u);
    // At most one write per display divider's worth of samples, plus one for the window's edge;
    // e.g. 210 samples with divider 4 allow 53.
    EXPECT_LE(writes, samples / static_cast<std::size_t>(In(*host).m_nDisplayDivider) + 1);
    EXPECT_EQ(forms[0].max.back(), Text(Values().adMaxShown[0]));
    EXPECT_EQ(forms[1].min.back(), Text(Values().adMinShown[1]));
}

// A hold reset or a tare during a run rewrites from the current state: it neither feeds the
// smoothing nor runs the trigger test nor records the last sample again.
TEST_F(ValueDistributionE2E, HoldResetAndTareDuringARunAddNothingToTheRecord) {
    StartRun(6);
    const std::size_t recorded = run.recorded.size();
    const std::size_t tested = run.triggerTests.size();
    const double value = Values().adValue[0];

    distribution->ResetMaxHold(0);
    // The reset hold restarts from the current value and stays valid.
    EXPECT_EQ(Values().adMax[0], value) << "the reset hold takes the current value";
    EXPECT_TRUE(distribution->IsMaxHoldValid());
    distribution->ResetMinHold(0);
    EXPECT_EQ(Values().adMin[0], value);

    records.m_aRecord[0].byTareState = 0;  // the form switched the tare on
    distribution->ApplyTare(0);
    EXPECT_EQ(Values().adTara[0], value);
    EXPECT_EQ(Values().adValue[0], 0.0);
    // Tared, the current value is 0, and the holds restart from it.
    EXPECT_EQ(Values().adMax[0], 0.0) << "a tare during a run resets the holds";
    EXPECT_EQ(Values().adMin[0], 0.0);
    // The rewrite after the reset and the tare added no record and no trigger test.
    EXPECT_EQ(run.recorded.size(), recorded);
    EXPECT_EQ(run.triggerTests.size(), tested);

    // The following samples are tared.
    const std::size_t from = run.recorded.size();
    ASSERT_TRUE(PumpUntil([&] { return run.recorded.size() > from + 20; }, kLongWaitMs));
    StopAndDrain();
    for (std::size_t i = from; i < run.recorded.size(); ++i)
        ASSERT_DOUBLE_EQ(run.recorded[i][0], run.raws[i][0] * Factor(0) - value);
    EXPECT_EQ(forms[0].tara.back(), Text(value));
}

TEST_F(ValueDistributionE2E, IdleReadingsTareRedisplayAndChannelChoice) {
    records.m_aRecord[0].nAveragingIndex = 3;
    // The ring size comes from the record's index 3, not from the argument 2.
    distribution->InitAveraging(2);
    ASSERT_EQ(distribution->Rings().DisplayAverageRing(0).GetSize(), 8u);
    SingleReading();
    // One reading in the ring, so the shown value is that reading scaled.
    const double first = Readings().anRaw[0] * Factor(0);
    EXPECT_EQ(Values().adValue[0], first);
    ASSERT_FALSE(forms[0].value.empty()) << "idle, every reading is shown";
    EXPECT_EQ(forms[0].value.back(), Text(first));

    // The same reading again rewrites nothing: the ring holds the same value twice.
    const std::size_t writes = forms[0].Writes();
    const std::size_t recorded = run.recorded.size();
    // The same reading is added a second time: the ring holds two equal values, the average does
    // not change and nothing is rewritten, yet the recorder still gets it.
    distribution->UpdateDisplays(CValueDistribution::EVENT_SINGLE);
    EXPECT_EQ(forms[0].Writes(), writes);
    EXPECT_EQ(run.recorded.size(), recorded + 1) << "idle readings go to the recorder like any value";

    // An idle tare: the shown value becomes 0 and smoothing is off until the next measuring start.
    records.m_aRecord[0].byTareState = 0;
    distribution->ApplyTare(0);
    // An idle tare shrinks the ring to one, which turns smoothing off.
    EXPECT_EQ(distribution->Rings().DisplayAverageRing(0).GetSize(), 1u);
    EXPECT_EQ(Values().adValue[0], 0.0);
    EXPECT_EQ(forms[0].value.back(), Text(0.0));
    EXPECT_EQ(forms[0].tara.back(), Text(first));
    SingleReading();
    // The next reading is tared by the first one and shown unsmoothed.
    EXPECT_DOUBLE_EQ(Values().adValue[0], Readings().anRaw[0] * Factor(0) - first);

    // German: the redisplay writes every field with ',' and keeps what the holds have seen.
    services.languageOffset = 0;
    Values().adMax[0] = 123456.5;
    Values().adMin[0] = -123456.5;
    // The redisplay writes every field but keeps the holds set above; each is formatted with three
    // decimals and a comma.
    distribution->UpdateDisplays(CValueDistribution::EVENT_REDISPLAY);
    EXPECT_EQ(Values().adMax[0], 123456.5);
    EXPECT_EQ(Values().adMin[0], -123456.5);
    EXPECT_EQ(forms[0].max.back(), "123456,500");
    EXPECT_EQ(forms[0].min.back(), "-123456,500");
    // Position C is written as well, with its hold at its current value 0.
    EXPECT_EQ(forms[2].max.back(), Text(0.0, 0)) << "every position, its hold taking the current value";

    // Channel A only: B is neither computed nor written, the recorder still gets four values.
    distribution->SetChannelSelection(1);
    const std::size_t writesB = forms[1].Writes();
    const double valueB = Values().adValue[1];
    // B's raw count is raised, so a recomputed B would differ from valueB.
    Readings().anRaw[1] += 100;
    distribution->UpdateDisplays(CValueDistribution::EVENT_SINGLE);
    EXPECT_EQ(forms[1].Writes(), writesB);
    EXPECT_EQ(Values().adValue[1], valueB);
    // The recorder still gets B's old value in its slot.
    EXPECT_EQ(run.recorded.back()[1], valueB);
}

TEST_F(ValueDistributionE2E, AClosedOutputOrAWaitingTriggerRecordsNothingAndAnEndingRunStops) {
    SingleReading();
    const std::size_t recorded = run.recorded.size();
    // Only one flag is set at a time, so each condition alone must suppress the record.
    for (auto* flag : {&run.outputClosed, &run.waiting}) {
        *flag = true;
        distribution->UpdateDisplays(CValueDistribution::EVENT_SINGLE);
        *flag = false;
    }
    EXPECT_EQ(run.recorded.size(), recorded);
    run.ending = true;
    const std::size_t tested = run.triggerTests.size();
    distribution->UpdateDisplays(CValueDistribution::EVENT_STREAM);
    // An ending run drops the stream sample before its trigger test.
    EXPECT_EQ(run.triggerTests.size(), tested) << "a run that is ending takes no more samples";
}

// The sensor is gone: its fields say so, or keep the final values of the run it ended, in any
// language and through a tare or a hold reset, until a reading comes again.
TEST_F(ValueDistributionE2E, WithoutAReadingTheFieldsStayBlankOrKeepTheRunsFinalValues) {
    SingleReading();
    const std::size_t recorded = run.recorded.size();
    auto writes = [&] {
        std::size_t n = 0;
        for (const CRecordingForm& form : forms) n += form.Writes();
        return n;
    };
    auto noReadingEvents = [&] {
        for (int event : {CValueDistribution::EVENT_REDISPLAY, CValueDistribution::EVENT_TARE,
                          CValueDistribution::EVENT_HOLD_RESET})
            distribution->UpdateDisplays(event);
    };

    distribution->MarkNoReadings();
    std::size_t before = writes();
    noReadingEvents();
    // Four fields in each of four forms: only the redisplay writes "---"; tare and hold reset
    // write nothing.
    EXPECT_EQ(writes(), before + 4 * 4)
        << "the redisplay writes \"---\" into every field, nothing else writes";
    for (const CRecordingForm& form : forms)
        for (const auto* field : {&form.value, &form.tara, &form.min, &form.max})
            EXPECT_EQ(field->back(), "---");

    distribution->KeepShownWithoutReadings();
    before = writes();
    // Switching to German shows that even a redisplay in another language leaves the final values
    // alone.
    services.languageOffset = 0;
    noReadingEvents();
    EXPECT_EQ(writes(), before) << "the run's final values stay as they are";
    EXPECT_EQ(run.recorded.size(), recorded) << "nor is anything recorded";

    SingleReading();
    // Checked in German, since the offset is still 0.
    EXPECT_EQ(forms[0].value.back(), Text(Readings().anRaw[0] * Factor(0), 0)) << "a reading is shown again";
}

TEST_F(ValueDistributionE2E, ALostSensorMarksItsRowAndStopsTheRun) {
    services.portList.SetItemText(0, 0, "COM99 Other");
    // Row 1 carries the active port's name, so it is the row that gets marked.
    services.portList.SetItemText(1, 0, In(*host).m_strActivePort);
    In(*host).m_aPortEntry[1].nState = PORT_STATE_ACTIVE;
    distribution->HandleSensorLost(true);
    EXPECT_EQ(In(*host).m_aPortEntry[1].nState, PORT_STATE_NOT_AVAILABLE);
    EXPECT_EQ(run.stops, 1);
    // With false, the run is not stopped again.
    distribution->HandleSensorLost(false);
    EXPECT_EQ(run.stops, 1);
}

}  // namespace
