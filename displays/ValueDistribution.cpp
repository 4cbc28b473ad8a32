#include "displays/ValueDistribution.h"

#include <algorithm>

#include "app/FrameServices.h"
#include "common/Helpers.h"
#include "displays/ChannelDisplayRecords.h"
#include "displays/DecimalText.h"
#include "sensorlink/SensorLink.h"

namespace {
std::size_t At(int channel) {
    return static_cast<std::size_t>(channel);
}
bool IsChannel(int channel) {
    return channel >= 0 && channel < CValueDistribution::CHANNELS;
}
constexpr const char* kNoReading = "---";
}  // namespace

CValueDistribution::CValueDistribution(ISensorLink& link, CChannelDisplayRecords& records,
                                       ChannelValueArrays& values)
    : m_link(link), m_records(records), m_values(values) {}

void CValueDistribution::SetChannelForm(int channel, IChannelValueForm* form) {
    if (IsChannel(channel)) m_apForm[At(channel)] = form;
}

void CValueDistribution::SetChannelActive(int channel, bool active) {
    if (IsChannel(channel)) m_abChannelActive[At(channel)] = active;
}

bool CValueDistribution::IsChannelActive(int channel) const {
    return IsChannel(channel) && m_abChannelActive[At(channel)];
}

int CValueDistribution::LanguageOffset() const {
    const ILinkFrame* frame = m_link.COM_GetServices().pFrame;
    return frame ? frame->GetLanguageOffset() : GetGlobalLanguageOffset();
}

bool CValueDistribution::MayWrite(IChannelValueForm* form, int field) const {
    return form && form->MayUpdate(field) && m_link.DisplayCountdown() == 0;
}

std::string CValueDistribution::Text(double value, int record, int languageOffset) const {
    return FormatDecimals(m_records, value, record, languageOffset, 0);
}

// --- Distribution -------------------------------------------------------------------------------

void CValueDistribution::OnStreamSample(const RawSample& sample) {
    ++m_nSamples;
    Distribute(EVENT_STREAM, sample.anRaw);
}

void CValueDistribution::OnSingleSample(const RawSample& sample) {
    Distribute(EVENT_SINGLE, sample.anRaw);
}

void CValueDistribution::OnSetupReading() {
    Distribute(EVENT_CALIBRATION, m_link.RawReadings());
}

void CValueDistribution::OnMeasureValuesReset() {
    m_values.ResetShownAndHolds();
    m_sBeforeLast.bTakeable = false;
}

void CValueDistribution::UpdateDisplays(int event) {
    Distribute(event, LastReadings());
}

const CValueDistribution::Readings& CValueDistribution::LastReadings() const {
    return m_bLastTakenBack ? m_anLastRaw : m_link.RawReadings();
}

bool CValueDistribution::IsChannelInUse(int channel) const {
    if (!IsChannel(channel)) return false;
    if (m_link.CountActivePorts() >= 2) return m_abChannelActive[At(channel)];
    return (channel == 0 && m_nChannelSelection != 2) || (channel == 1 && m_nChannelSelection != 1);
}

void CValueDistribution::Distribute(int event, const Readings& raw) {
    // Once the run is ending, the stream's samples change nothing.
    if (event == EVENT_STREAM && m_pRun && m_pRun->IsRunEnding()) return;
    const int offset = LanguageOffset();
    const bool running = IsRunning();
    // A sample can be taken back only until anything else has changed the values or the holds.
    m_sBeforeLast.bTakeable = false;
    if (event == EVENT_STREAM)
        m_sBeforeLast = {true,
                         m_values.adValue,
                         m_values.adMin,
                         m_values.adMax,
                         m_values.adMaxCopy,
                         m_bMaxHoldValidFlag,
                         m_anLastRaw,
                         {}};
    if (event == EVENT_STREAM || event == EVENT_SINGLE || event == EVENT_CALIBRATION) {
        m_anLastRaw = raw;
        m_bLastTakenBack = false;
    }
    switch (event) {
        case EVENT_STREAM:
            if (!running) m_link.COM_ResetDisplayCountdown();
            break;
        case EVENT_SINGLE:
            m_link.COM_ResetDisplayCountdown();
            break;
        case EVENT_CALIBRATION:
        case EVENT_REDISPLAY:
            if (event == EVENT_CALIBRATION) m_abNoReading.fill(false);
            for (int c = 0; c < CHANNELS; ++c) RedisplayChannel(c, offset);
            return;
        case EVENT_HOLD_RESET:
            // During a run the fields follow the run's countdown; idle they are written at once.
            if (!running) m_link.COM_ResetDisplayCountdown();
            break;
        case EVENT_TARE:
            if (!running) {
                m_link.COM_ResetDisplayCountdown();
                InitAveraging(1);
            }
            break;
        default:
            break;
    }

    for (int c = 0; c < CHANNELS; ++c)
        if (IsChannelInUse(c)) ProcessChannelValue(c, raw[At(c)], offset, event);

    // A hold reset or a tare brings no new sample: the run's record must not get the last one twice.
    if (event == EVENT_HOLD_RESET || event == EVENT_TARE) return;
    if (m_pRun && !m_pRun->IsOutputClosed() && !m_pRun->IsWaitingForTrigger())
        m_pRun->RecordValues(m_values.adValue);
}

void CValueDistribution::ProcessChannelValue(int channel, int raw, int languageOffset, int event) {
    if (!IsChannel(channel)) return;
    const std::size_t c = At(channel);
    ChannelValueArrays& v = m_values;
    const int r = m_link.COM_GetSensorIndex(channel);
    const ChannelDisplayRecord& rec = m_records.Record(r);
    IChannelValueForm* form = m_apForm[c];
    CMovingAverage& ring = m_rings.DisplayAverageRing(channel);

    if (event == EVENT_STREAM || event == EVENT_SINGLE) m_abNoReading[c] = false;
    // A hold reset or a tare without a reading since the sensor went has nothing to show: the
    // readings it would start from are reset.
    if (m_abNoReading[c]) return;
    bool valueWritten = false;
    if (event != EVENT_HOLD_RESET) {
        const double reading = static_cast<double>(raw) * m_link.ScaleFactors()[c];
        double value = reading;
        if (event == EVENT_TARE) {
            // The tare changed: the value anew from what the ring holds, without feeding it the
            // same reading again (an emptied ring gives the reading itself).
            if (!ring.GetAverage(&value)) value = reading;
        } else {
            ring.AddValue(reading);
            ring.GetAverage(&value);
            if (event == EVENT_STREAM) m_sBeforeLast.abProcessed[c] = true;
        }
        if (rec.bSignInverted) value *= -1.0;
        value -= v.adTara[c];
        v.adValue[c] = value;
        if (event != EVENT_TARE && m_pRun) m_pRun->CheckTriggerThresholds(channel, value);
        if (v.adValue[c] != v.adValueShown[c] && MayWrite(form, IChannelValueForm::FIELD_VALUE)) {
            v.adValueShown[c] = v.adValue[c];
            form->SetValueText(Text(v.adValue[c], r, languageOffset));
            valueWritten = true;
        }
    }

    FollowHolds(channel, v.adValue[c]);
    // The holds are never behind the value on show: a hold that moved is written with the value,
    // whatever its field's own limit on how often it changes.
    if (v.adMax[c] != v.adMaxShown[c] && (valueWritten || MayWrite(form, IChannelValueForm::FIELD_MAX)))
        WriteHold(channel, IChannelValueForm::FIELD_MAX, languageOffset);
    if (v.adMin[c] != v.adMinShown[c] && (valueWritten || MayWrite(form, IChannelValueForm::FIELD_MIN)))
        WriteHold(channel, IChannelValueForm::FIELD_MIN, languageOffset);

    if (v.adTara[c] != v.adTaraShown[c] && MayWrite(form, IChannelValueForm::FIELD_TARA)) {
        v.adTaraShown[c] = v.adTara[c];
        form->SetTaraText(Text(v.adTara[c], r, languageOffset));
    }
}

// The channel in a new language or after new settings, from its last reading without smoothing.
// The holds keep what they have seen (a language switch during a run must not lose them); they only
// take in the current value, so that a hold never shows its reset mark.
// Without a reading since the sensor went, the fields say so in any language, or keep the final
// values of the run it ended; the reset readings would show as a zero in no unit.
void CValueDistribution::RedisplayChannel(int channel, int languageOffset) {
    if (!IsChannel(channel)) return;
    const std::size_t c = At(channel);
    ChannelValueArrays& v = m_values;
    const int r = m_link.COM_GetSensorIndex(channel);
    const ChannelDisplayRecord& rec = m_records.Record(r);
    IChannelValueForm* form = m_apForm[c];
    if (m_abNoReading[c]) {
        if (!form || m_bKeepShown) return;
        for (auto set : {&IChannelValueForm::SetValueText, &IChannelValueForm::SetMaxText,
                         &IChannelValueForm::SetMinText, &IChannelValueForm::SetTaraText})
            (form->*set)(kNoReading);
        return;
    }

    double value = static_cast<double>(LastReadings()[c]) * m_link.ScaleFactors()[c];
    if (rec.bSignInverted) value *= -1.0;
    value -= v.adTara[c];
    v.adValue[c] = v.adValueShown[c] = value;
    FollowHolds(channel, value);
    v.adTaraShown[c] = v.adTara[c];
    if (!form) return;
    form->SetValueText(Text(value, r, languageOffset));
    form->SetMaxText(Text(v.adMax[c], r, languageOffset));
    form->SetMinText(Text(v.adMin[c], r, languageOffset));
    form->SetTaraText(Text(v.adTara[c], r, languageOffset));
}

// The maximum and minimum holds take in a value. At each new minimum the maximum so far is copied:
// the pass/fail evaluation of a run stopped by a rising threshold tests that copy, so the rise
// that ended the run does not count as the channel's maximum.
void CValueDistribution::FollowHolds(int channel, double value) {
    const std::size_t c = At(channel);
    ChannelValueArrays& v = m_values;
    if (v.adMax[c] < value) {
        v.adMax[c] = value;
        m_bMaxHoldValidFlag = true;
    }
    if (v.adMin[c] > value) {
        v.adMin[c] = value;
        v.adMaxCopy[c] = v.adMax[c];
    }
}

void CValueDistribution::WriteHold(int channel, int field, int languageOffset) {
    const std::size_t c = At(channel);
    ChannelValueArrays& v = m_values;
    IChannelValueForm* form = m_apForm[c];
    if (!form) return;
    const int r = m_link.COM_GetSensorIndex(channel);
    if (field == IChannelValueForm::FIELD_MAX) {
        v.adMaxShown[c] = v.adMax[c];
        form->SetMaxText(Text(v.adMax[c], r, languageOffset));
    } else {
        v.adMinShown[c] = v.adMin[c];
        form->SetMinText(Text(v.adMin[c], r, languageOffset));
    }
}

// Hold fields that do not show their hold.
void CValueDistribution::WriteChangedHolds(int channel, int languageOffset) {
    const std::size_t c = At(channel);
    if (m_values.adMax[c] != m_values.adMaxShown[c])
        WriteHold(channel, IChannelValueForm::FIELD_MAX, languageOffset);
    if (m_values.adMin[c] != m_values.adMinShown[c])
        WriteHold(channel, IChannelValueForm::FIELD_MIN, languageOffset);
}

void CValueDistribution::TakeBackLastSample() {
    BeforeLastSample& before = m_sBeforeLast;
    if (!before.bTakeable) return;
    before.bTakeable = false;
    const int offset = LanguageOffset();
    ChannelValueArrays& v = m_values;
    for (int channel = 0; channel < CHANNELS; ++channel) {
        const std::size_t c = At(channel);
        if (!before.abProcessed[c]) continue;
        m_rings.DisplayAverageRing(channel).TakeBackNewest();
        v.adValue[c] = before.adValue[c];
        v.adMin[c] = before.adMin[c];
        v.adMax[c] = before.adMax[c];
        v.adMaxCopy[c] = before.adMaxCopy[c];
        IChannelValueForm* form = m_apForm[c];
        if (!form) continue;
        if (v.adValueShown[c] != v.adValue[c]) {
            v.adValueShown[c] = v.adValue[c];
            form->SetValueText(Text(v.adValue[c], m_link.COM_GetSensorIndex(channel), offset));
        }
        WriteChangedHolds(channel, offset);
    }
    m_bMaxHoldValidFlag = before.bMaxHoldValid;
    m_anLastRaw = before.anRaw;
    m_bLastTakenBack = true;
}

void CValueDistribution::ShowRunHolds(bool lastSampleDropped, const RecordedRanges& recorded) {
    if (lastSampleDropped) TakeBackLastSample();
    ChannelValueArrays& v = m_values;
    for (int channel = 0; channel < CHANNELS; ++channel) {
        const std::size_t c = At(channel);
        const std::optional<HoldRange>& range = recorded[c];
        if (!range) continue;
        v.adMin[c] = range->least;
        v.adMax[c] = range->greatest;
        v.adMaxCopy[c] = std::min(v.adMaxCopy[c], range->greatest);
    }
    const int offset = LanguageOffset();
    for (int channel = 0; channel < CHANNELS; ++channel)
        if (IsChannelInUse(channel) && !m_abNoReading[At(channel)]) WriteChangedHolds(channel, offset);
}

// The tare state is read from the record the channel's values are computed with.
void CValueDistribution::ApplyTare(int channel) {
    if (!IsChannel(channel)) return;
    const std::size_t c = At(channel);
    ChannelValueArrays& v = m_values;
    const ChannelDisplayRecord& rec = m_records.Record(m_link.COM_GetSensorIndex(channel));
    v.adTara[c] = rec.byTareState == 0 ? v.adValue[c] : 0.0;
    UpdateDisplays(EVENT_TARE);
    if (IsRunning()) {
        ResetMinHold(channel);
        ResetMaxHold(channel);
    }
}

void CValueDistribution::ResetMinHold(int channel) {
    if (!IsChannel(channel)) return;
    m_values.adMin[At(channel)] = HOLD_MIN_RESET;
    UpdateDisplays(EVENT_HOLD_RESET);
}

void CValueDistribution::ResetMaxHold(int channel) {
    if (!IsChannel(channel)) return;
    m_bMaxHoldValidFlag = false;
    m_values.adMax[At(channel)] = HOLD_MAX_RESET;
    UpdateDisplays(EVENT_HOLD_RESET);
}

// --- Averaging ----------------------------------------------------------------------------------

void CValueDistribution::InitAveraging(int mode) {
    std::array<int, CHANNELS> averaging{};
    for (int c = 0; c < CHANNELS; ++c)
        averaging[At(c)] = m_records.Record(m_link.COM_GetSensorIndex(c)).nAveragingIndex;
    m_rings.InitAveraging(mode, m_link.CountActivePorts(), averaging, m_records.m_nReductionFactor);
}

bool CValueDistribution::ReduceByAveraging(int index, double value, double* result) {
    return m_rings.ReduceByAveraging(index, value, m_pRun && m_pRun->IsRecordStarted(), result);
}

void CValueDistribution::ResetCalibrationFifos() {
    m_rings.ResetCalibrationFifos();
}

CMovingAverage* CValueDistribution::CalibrationRing(int ring) {
    return ring >= 0 && ring < CAveragingRings::CALIBRATION_RINGS ? &m_rings.CalibrationRing(ring) : nullptr;
}

// --- Trigger inputs -----------------------------------------------------------------------------

void CValueDistribution::FetchTriggerSources(int startSource, int stopSource) {
    m_sTrigger.nStartSource = startSource;
    m_sTrigger.nStopSource = stopSource;
}

void CValueDistribution::DeriveTriggerFlags() {
    auto isChannel = [](int source) { return source >= 1 && source <= CHANNELS; };
    m_sTrigger.bTriggerStartArmed = !isChannel(m_sTrigger.nStartSource);
    m_sTrigger.bTriggerStopArmed = !isChannel(m_sTrigger.nStopSource);
}

// --- Lost sensor --------------------------------------------------------------------------------

void CValueDistribution::HandleSensorLost(bool stop) {
    if (ILinkConnectionPane* pane = m_link.COM_GetServices().pConnectionPane) {
        const ILinkPortList& list = pane->PortList();
        const std::string open = m_link.COM_SplitPortDisplayName(m_link.ActivePort());
        for (int row = 0; row < list.GetItemCount(); ++row) {
            if (m_link.COM_SplitPortDisplayName(list.GetItemText(row, 0)) != open) continue;
            m_link.COM_MarkPortNotAvailable(row);
            break;
        }
    }
    if (m_pSetupPages) m_pSetupPages->EnableListProgress(true);
    m_link.COM_ReselectPort(0, 0);
    if (stop && m_pRun) m_pRun->StopRunForLostSensor();
}
