#pragma once
// The road of every measured value from the link to the displays: each channel's reading is scaled,
// smoothed, signed and tared, the minimum and maximum holds follow it, the channel forms' fields are
// written when the link's display countdown and the forms allow it, and the four values go to the
// run's record. It also owns the frame's averaging rings (display smoothing, the chart's rate
// reduction, the calibration read-in), the trigger inputs the trigger test reads, and the reaction
// to a sensor that no longer answers.
//
// The stream's samples come straight from the link (it is the link's sample sink); the frame
// forwards the other events through IFrameValueDistribution. The values, tares and holds it works
// on are the measurement run's, lent to it for its lifetime; of the link it reads the last readings,
// the scale factors, the display countdown and the sensor index map. UI thread only.

#include <array>
#include <cstdint>
#include <optional>

#include "app/FrameValueDistribution.h"
#include "displays/AveragingRings.h"
#include "displays/ChannelValueArrays.h"
#include "displays/ValueDistributionServices.h"
#include "sensorlink/SampleSink.h"

class ISensorLink;
class CChannelDisplayRecords;
class IFrameSetupPages;

class CValueDistribution : public IFrameValueDistribution, public ISampleSink {
public:
    static constexpr int CHANNELS = 4;
    static constexpr double HOLD_MIN_RESET = 1e99;
    static constexpr double HOLD_MAX_RESET = -1e99;

    enum Event {
        EVENT_STREAM = 0,
        EVENT_SINGLE = 1,
        EVENT_CALIBRATION = 2,
        EVENT_REDISPLAY = 3,
        EVENT_HOLD_RESET = 4,
        EVENT_TARE = 5,
    };

    // The inputs of the trigger test: the start and stop sources (0 none, 1 to 4 a channel, others
    // time or count) and whether a threshold may fire.
    struct TriggerInputs {
        int nStartSource = 0;
        int nStopSource = 0;
        bool bTriggerStartArmed = false;
        bool bTriggerStopArmed = false;
    };

    CValueDistribution(ISensorLink& link, CChannelDisplayRecords& records, ChannelValueArrays& values);

    // --- The windows around it (null: not there).
    void SetChannelForm(int channel, IChannelValueForm* form);
    void SetMeasureRun(IMeasureRunServices* run) { m_pRun = run; }
    void SetSetupPages(IFrameSetupPages* pages) { m_pSetupPages = pages; }

    // --- The measurement settings' channel choice: with one sensor 0 none chosen, 1 channel A
    // only, 2 channel B only, 3 both; with several sensors the active flag of each position.
    void SetChannelSelection(int selection) { m_nChannelSelection = selection; }
    int GetChannelSelection() const { return m_nChannelSelection; }
    void SetChannelActive(int channel, bool active);
    bool IsChannelActive(int channel) const;

    // --- Distribution
    // The stream's samples, straight from the link: each is distributed as it came.
    void OnStreamSample(const RawSample& sample) override;
    void OnSingleSample(const RawSample& sample) override;
    void OnSetupReading() override;
    void OnMeasureValuesReset() override;
    // The stream broke: its last sample leaves the value and the holds as it left the run's record.
    void OnStreamBroken() override { TakeBackLastSample(); }
    const ChannelValueArrays& Values() const { return m_values; }
    // The samples taken from the stream so far.
    std::uint64_t SamplesDistributed() const { return m_nSamples; }
    // Any other event, on the link's last readings.
    void UpdateDisplays(int event) override;
    void ProcessChannelValue(int channel, int raw, int languageOffset, int event);
    void RedisplayChannel(int channel, int languageOffset);
    // The sensor has gone and its channel forms show "---": a redisplay keeps them so, until a
    // reading comes again.
    void MarkNoReadings() {
        m_abNoReading.fill(true);
        m_bKeepShown = false;
    }
    // The sensor has gone and its channel forms end on the last run's final values: nothing but a
    // new reading writes them.
    void KeepShownWithoutReadings() {
        m_abNoReading.fill(true);
        m_bKeepShown = true;
    }
    // The last stream sample is not trusted: each channel's value, holds and display ring return to
    // what they were before it, and the fields show them. Later redisplays, tares and hold resets
    // start from the readings before it. Nothing when another event came after that sample.
    void TakeBackLastSample();
    // The end of a run: the hold fields show the holds as they stand, whatever the fields' limits
    // on how often they change let through last (the value field gets the run's final value).
    // With `lastSampleDropped` the run's record left out its last vector, and so do the holds.
    // `recorded` gives each channel's least and greatest value in the run's record, which its file
    // holds: those are the channel's holds from now on (a value the record left out, or one a
    // redisplay took in after the stream broke, is in no hold). A channel without one keeps its
    // holds.
    struct HoldRange {
        double least = 0.0;
        double greatest = 0.0;
    };
    using RecordedRanges = std::array<std::optional<HoldRange>, CHANNELS>;
    void ShowRunHolds(bool lastSampleDropped, const RecordedRanges& recorded = {});
    // The channel form's tare button, after the form has switched the channel's tare state.
    void ApplyTare(int channel);
    void ResetMinHold(int channel);
    void ResetMaxHold(int channel);
    // Set whenever the maximum hold takes a new value; cleared by its reset and at a run's start.
    bool IsMaxHoldValid() const { return m_bMaxHoldValidFlag; }
    void ClearMaxHoldValid() { m_bMaxHoldValidFlag = false; }

    // --- Averaging
    void InitAveraging(int mode) override;
    // Index 0 the chart's x value, 1 + channel a channel: true when `result` holds a value to plot.
    bool ReduceByAveraging(int index, double value, double* result);
    void ResetCalibrationFifos() override;
    CMovingAverage* CalibrationRing(int ring) override;
    CAveragingRings& Rings() { return m_rings; }

    // --- Trigger inputs
    void FetchTriggerSources(int startSource, int stopSource);
    // A channel source must first leave its hysteresis band (the trigger test arms it then).
    void DeriveTriggerFlags();
    TriggerInputs& Trigger() { return m_sTrigger; }

    // --- The sensor no longer answers: its row becomes "not available", the link re-selects, and
    // with `stop` the run ends.
    void HandleSensorLost(bool stop);

private:
    using Readings = std::array<int, CHANNELS>;
    // What a stream sample changes, as it was before the last one.
    struct BeforeLastSample {
        bool bTakeable = false;
        std::array<double, CHANNELS> adValue{};
        std::array<double, CHANNELS> adMin{};
        std::array<double, CHANNELS> adMax{};
        std::array<double, CHANNELS> adMaxCopy{};
        bool bMaxHoldValid = false;
        Readings anRaw{};
        // The channels the sample reached (their display rings took its reading).
        std::array<bool, CHANNELS> abProcessed{};
    };

    void Distribute(int event, const Readings& raw);
    // The readings a redisplay, a tare or a hold reset starts from: the link's last ones, unless
    // the last sample was taken back.
    const Readings& LastReadings() const;
    // The channel is computed: with several sensors its active flag, with one the channel selection.
    bool IsChannelInUse(int channel) const;
    void FollowHolds(int channel, double value);
    void WriteHold(int channel, int field, int languageOffset);
    void WriteChangedHolds(int channel, int languageOffset);
    int LanguageOffset() const;
    bool IsRunning() const { return m_pRun && m_pRun->IsRunning(); }
    bool MayWrite(IChannelValueForm* form, int field) const;
    std::string Text(double value, int record, int languageOffset) const;

    ISensorLink& m_link;
    CChannelDisplayRecords& m_records;
    ChannelValueArrays& m_values;
    CAveragingRings m_rings;
    std::array<IChannelValueForm*, CHANNELS> m_apForm{};
    IMeasureRunServices* m_pRun = nullptr;
    IFrameSetupPages* m_pSetupPages = nullptr;
    int m_nChannelSelection = 0;
    std::array<bool, CHANNELS> m_abChannelActive{true, true, true, true};
    bool m_bMaxHoldValidFlag = false;
    TriggerInputs m_sTrigger;
    std::uint64_t m_nSamples = 0;
    std::array<bool, CHANNELS> m_abNoReading{};
    bool m_bKeepShown = false;
    BeforeLastSample m_sBeforeLast;
    Readings m_anLastRaw{};
    // The last sample was taken back: m_sBeforeLast's readings stand in for the link's.
    bool m_bLastTakenBack = false;
};
