#include "displays/ValueDistribution.h"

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

void CValueDistribution::UpdateDisplays(int event) {
    Distribute(event, m_link.RawReadings());
}

void CValueDistribution::Distribute(int event, const std::array<int, CHANNELS>& raw) {
    const int offset = LanguageOffset();
    const bool running = IsRunning();
    switch (event) {
        case EVENT_STREAM:
            if (m_pRun && m_pRun->IsRunEnding()) return;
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

    auto process = [&](int c) { ProcessChannelValue(c, raw[At(c)], offset, event); };
    if (m_link.CountActivePorts() >= 2) {
        for (int c = 0; c < CHANNELS; ++c)
            if (m_abChannelActive[At(c)]) process(c);
    } else {
        if (m_nChannelSelection != 2) process(0);
        if (m_nChannelSelection != 1) process(1);
    }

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
        }
        if (rec.bSignInverted) value *= -1.0;
        value -= v.adTara[c];
        v.adValue[c] = value;
        if (event != EVENT_TARE && m_pRun) m_pRun->CheckTriggerThresholds(channel, value);
        if (v.adValue[c] != v.adValueShown[c] && MayWrite(form, IChannelValueForm::FIELD_VALUE)) {
            v.adValueShown[c] = v.adValue[c];
            form->SetValueText(Text(v.adValue[c], r, languageOffset));
        }
    }

    if (v.adMax[c] < v.adValue[c]) {
        v.adMax[c] = v.adValue[c];
        m_bMaxHoldValidFlag = true;
    }
    if (v.adMax[c] != v.adMaxShown[c] && MayWrite(form, IChannelValueForm::FIELD_MAX)) {
        v.adMaxShown[c] = v.adMax[c];
        form->SetMaxText(Text(v.adMax[c], r, languageOffset));
    }

    if (v.adMin[c] > v.adValue[c]) v.adMin[c] = v.adValue[c];
    if (v.adMin[c] != v.adMinShown[c] && MayWrite(form, IChannelValueForm::FIELD_MIN)) {
        v.adMinShown[c] = v.adMin[c];
        form->SetMinText(Text(v.adMin[c], r, languageOffset));
    }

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

    double value = static_cast<double>(m_link.RawReadings()[c]) * m_link.ScaleFactors()[c];
    if (rec.bSignInverted) value *= -1.0;
    value -= v.adTara[c];
    v.adValue[c] = v.adValueShown[c] = value;
    if (v.adMax[c] < value) {
        v.adMax[c] = value;
        m_bMaxHoldValidFlag = true;
    }
    if (v.adMin[c] > value) v.adMin[c] = value;
    v.adTaraShown[c] = v.adTara[c];
    if (!form) return;
    form->SetValueText(Text(value, r, languageOffset));
    form->SetMaxText(Text(v.adMax[c], r, languageOffset));
    form->SetMinText(Text(v.adMin[c], r, languageOffset));
    form->SetTaraText(Text(v.adTara[c], r, languageOffset));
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
