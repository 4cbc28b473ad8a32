// The measuring rate, the reduction by averaging, the sensor's low-pass filters and the software
// scaling of a channel. Rate, reduction and scaling are kept in the sensor's software configuration,
// the filters in its operation block; every change is written to the sensor through the link.
#include <algorithm>
#include <cmath>

#include "common/NumberText.h"
#include "measurement/DlgMeasureAdjust.h"
#include "measurement/DlgMeasureAdjustRules.h"
#include "measurement/SoftwareScalingDialog.h"
#include "measurement/SoftwareScalingWrite.h"
#include "platform/ui/DialogItemState.h"
#include "sensorlink/ChannelDisplayRecord.h"
#include "sensorlink/SensorLink.h"
#include "sensorlink/Talvik_Send.h"
#include "sensorlink/ZMStates.h"

namespace {

// At this baud rate FirstRateIndex lets the list begin one rate faster.
constexpr int kBaud230400 = 230400;
constexpr int kStatorInterface = 5;
constexpr int kTextHz = 5375;
constexpr int kTextCreate = 5346;
constexpr int kTextChange = 5296;
constexpr int kTextReductionSingular = 5362;
constexpr int kTextReductionPlural = 5313;

}  // namespace

// The list holds the rate indices from FirstRateIndex to LastRateIndex as item data. A stored
// index outside that range falls back to the first, e.g. a polled sensor starts at 13, so a stored
// 2 becomes 13 and the period follows. The chosen index is always written into sensor 0's software
// configuration, changed or not. The return value is always true.
bool CDlgMeasureAdjust::FillRateList(int languageOffset) {
    m_iLanguageOffset = languageOffset;
    ResetList(IDC_RATE);
    const SENSORRECORD& sensor = m_frame.Link().Sensor(0);
    const auto& ch = m_record.m_s.sChannel;
    const bool several = SeveralSensors();
    const int first = CDlgMeasureAdjustRules::FirstRateIndex(sensor.byStatorId, sensor.byStatorRev, several,
                                                             ch[0].bActive != 0, ch[1].bActive != 0,
                                                             m_frame.ActiveBaudrate() == kBaud230400);
    const int last = CDlgMeasureAdjustRules::LastRateIndex(several);
    for (int i = first; i <= last; ++i)
        AddItem(IDC_RATE, Text(CDlgMeasureAdjustRules::RateIndexToStringId(i)), i);
    int index = m_frame.GetMeasureRateIndex();
    if (index < first || index > last) {
        index = first;
        m_frame.SetMeasureRateIndex(index);
        SetPeriodFromRate();
    }
    StatorSoftwareConfigContent config = m_frame.Link().Sensor(0).sStatorSoftwareConfig;
    config.nRateIndex = static_cast<std::uint32_t>(index);
    m_frame.Link().COM_SetSoftwareConfig(0, config);
    SelectData(IDC_RATE, index);
    m_record.m_s.iTimeUnit = CDlgMeasureAdjustRules::IsRateInMinutes(index)
                                 ? CDlgMeasureAdjustRules::TIME_MIN
                                 : CDlgMeasureAdjustRules::TIME_SEC;
    return true;
}

// A list whose first item is not rate 0 is refilled while the link runs at 230400, so a list
// filled at another baud gains the faster rates FirstRateIndex allows.
void CDlgMeasureAdjust::RefillRateListAt230400() {
    if (m_frame.ActiveBaudrate() == kBaud230400 && ItemData(IDC_RATE, 0) != 0)
        FillRateList(m_iLanguageOffset);
}

// Only a real change of rate is applied; re-selecting the current rate sends nothing.
void CDlgMeasureAdjust::OnSelRate() {
    const int index = SelectedData(IDC_RATE);
    if (index >= 0 && index != m_frame.GetMeasureRateIndex()) ApplyRate(index);
}

// An index outside the table gives a period of 1.0; an unchanged period leaves the record and the
// measuring pane alone.
void CDlgMeasureAdjust::SetPeriodFromRate() {
    const double period = CDlgMeasureAdjustRules::PeriodOfRate(m_frame.GetMeasureRateIndex());
    if (period == m_record.m_s.dMeasurePeriod) return;
    m_record.m_s.dMeasurePeriod = period;
    // The measuring pane's rate line shows this period: a rate taken over from a connected sensor
    // changes it as a choice in the list does.
    if (IMeasureAdjustRun* run = Run()) run->SetLanguagePending();
}

// The frame's rate index is set before SetPeriodFromRate, which reads it. The duration is limited
// against the new period before it is shown.
void CDlgMeasureAdjust::ApplyRate(int index) {
    HoldSensorSettings(0);
    m_frame.SetMeasureRateIndex(index);
    SetPeriodFromRate();
    m_record.m_s.iTimeUnit = CDlgMeasureAdjustRules::TimeUnitOfRate(index);
    if (IMeasureAdjustRun* run = Run()) run->SetLanguagePending();
    LimitDuration();
    ShowDuration();
    ShowDurationInfo();
    ShowCountInfo();
    // Every connected sensor keeps the rate, each written once the link has the answer to the one
    // before: the link follows one write at a time.
    const int sensors = SeveralSensors() ? std::max(m_frame.ConnectedSensorCount(), 1) : 1;
    m_queuedWrites.clear();
    for (int s = 0; s < sensors; ++s) m_queuedWrites.push_back(s);
    WriteNextQueued();
    ClearMultiSensorReady();
}

// A factor below 2 takes the singular unit text.
void CDlgMeasureAdjust::ShowReduction() {
    SetFieldText(IDC_REDUCTION, std::to_string(m_frame.GetReductionFactor()));
    SetTextFromTable(IDC_REDUCTION_UNIT,
                     m_frame.GetReductionFactor() < 2 ? kTextReductionSingular : kTextReductionPlural);
}

// Only digits are kept. An empty field or 0 gives the factor 1 and shows "1". The sensors are
// written later, by the frame's delayed write.
void CDlgMeasureAdjust::OnChangeReduction() {
    HoldSensorSettings(0);
    const double value = ParseField(IDC_REDUCTION, "0123456789");
    int factor = static_cast<int>(value);
    m_frame.ArmSoftwareConfigWrite();
    if (factor <= 0) {
        factor = 1;
        SetFieldText(IDC_REDUCTION, "1");
    }
    m_frame.SetReductionFactor(factor);
    SetTextFromTable(IDC_REDUCTION_UNIT, factor < 2 ? kTextReductionSingular : kTextReductionPlural);
    ShowDurationInfo();
    ShowCountInfo();
    const auto& s = m_record.m_s;
    const int channels = std::max(CountActiveChannels(), 1);
    // Values per channel are duration / period / factor, rounded, times the active channels (at
    // least 1). E.g. 10 s at a period of 0.01 with factor 4 gives 250 per channel. When the
    // product reaches MAX_VALUES the duration is cut and shown again.
    if (s.dMeasurePeriod > 0.0 && std::llround(s.dMeasureDuration / s.dMeasurePeriod / factor) * channels >=
                                      CDlgMeasureAdjustRules::MAX_VALUES) {
        LimitDuration();
        ShowDuration();
        ShowDurationInfo();
    }
}

// Returns false only without a sensor, after hiding the row. With several sensors row c is sensor
// c, using filter A. It is supported when that sensor is connected or absent sensors are not
// hidden. With one sensor rows 0 and 1 are filters A and B of sensor 0; row 0 needs stator
// revision above 6, and row 1 is refused on an interface with AMX USB. Rows 2 and 3 never show
// with one sensor.
bool CDlgMeasureAdjust::FillLowPassList(int channel) {
    const auto c = static_cast<std::size_t>(channel);
    ResetList(IDC_LOWPASS[c]);
    if (!m_frame.IsSensorConnected()) {
        ShowItem(IDC_LOWPASS[c], false);
        ShowItem(IDC_ROW_LABEL[c], false);
        return false;
    }
    const bool several = SeveralSensors();
    const SENSORRECORD& first = m_frame.Link().Sensor(0);
    const bool amx = first.byStatorId == kStatorInterface && first.bAmxUsb;
    const bool supported = several ? IsRowConnected(channel) || !m_bHideAbsentSensors
                                   : ((first.byStatorRev > 6 && channel == 0) || (channel == 1 && !amx));
    const int sensor = several ? channel : 0;
    const SENSORRECORD& record = m_frame.Link().Sensor(sensor);
    const std::uint32_t hz =
        (!several && channel == 1) ? record.sStatorOperation.nLowPassB : record.sStatorOperation.nLowPassA;
    if (several || channel < 2)
        m_iLowPassHz[static_cast<std::size_t>(sensor)][several ? 0 : std::min<std::size_t>(c, 1)] = hz;
    ShowItem(IDC_LOWPASS[c], supported && (several || channel < 2));
    ShowItem(IDC_ROW_LABEL[c], supported && (several || channel < 2));
    if (channel == 0) ShowItem(IDC_GROUP_FILTER, first.byStatorRev > 6 || several);
    if (!supported) return true;
    for (int i = 0; i < 4; ++i)
        AddItem(
            IDC_LOWPASS[c],
            std::to_string(CTalvik_Send::LowPassIndexToHz(static_cast<unsigned>(i))) + " " + Text(kTextHz),
            i);
    // The list offers the four filter indices as item data; the sensor's Hz is mapped back to its
    // index to select it.
    SelectData(IDC_LOWPASS[c], static_cast<int>(CTalvik_Send::LowPassHzToIndex(hz)));
    EnableItem(IDC_LOWPASS[c], several ? IsRowConnected(channel) : TRUE);
    return true;
}

void CDlgMeasureAdjust::FillLowPassLists() {
    for (int c = 0; c < 4; ++c) FillLowPassList(c);
}

// Row to cache slot as in FillLowPassList. A choice equal to the cached filter sends nothing. The
// cache holds the new Hz while the link call runs and gets the held value back when the call
// fails.
void CDlgMeasureAdjust::ApplyLowPass(int channel) {
    const int index = SelectedData(IDC_LOWPASS[static_cast<std::size_t>(channel)]);
    if (index < 0) return;
    const bool several = SeveralSensors();
    const auto sensor = static_cast<std::size_t>(several ? channel : 0);
    const auto column = static_cast<std::size_t>(several ? 0 : std::clamp(channel, 0, 1));
    if (index == static_cast<int>(CTalvik_Send::LowPassHzToIndex(m_iLowPassHz[sensor][column]))) return;
    const std::uint32_t held = m_iLowPassHz[sensor][column];
    m_iLowPassHz[sensor][column] = CTalvik_Send::LowPassIndexToHz(static_cast<unsigned>(index));
    // A filter not read from the sensor yet goes out as the sensor holds it.
    const std::size_t other = 1 - column;
    if (m_iLowPassHz[sensor][other] == LOWPASS_NOT_READ) {
        const auto& op = m_frame.Link().Sensor(sensor).sStatorOperation;
        m_iLowPassHz[sensor][other] = other == 0 ? op.nLowPassA : op.nLowPassB;
    }
    if (!m_frame.Link().COM_ZMCOMConfgSetNewLowPassFilter(static_cast<int>(sensor))) {
        // The sensor keeps its filter: the list shows what it holds.
        m_iLowPassHz[sensor][column] = held;
        SelectData(IDC_LOWPASS[static_cast<std::size_t>(channel)],
                   static_cast<int>(CTalvik_Send::LowPassHzToIndex(held)));
    }
}

// With several sensors, rows past the connected count only lose their text. The button is usable
// with a connected sensor whose software configuration block was read and whose display is
// editable. Otherwise it is shown disabled unless unavailable items are hidden. Its text offers a
// change when the current unit entry has a factor other than 0, else a creation.
void CDlgMeasureAdjust::RefreshScalingButton(int channel) {
    const auto c = static_cast<std::size_t>(channel);
    const UINT id = IDC_SCALING[c];
    const bool several = SeveralSensors();
    if (several && channel >= m_frame.ConnectedSensorCount()) {
        SetDlgItemText(id, "");
        return;
    }
    const int sensor = several ? channel : 0;
    const SENSORRECORD& record = m_frame.Link().Sensor(sensor);
    const int recordIndex = several ? m_frame.RecordOfRow(channel) : channel;
    const ChannelDisplayRecord& d = m_frame.ChannelDisplay(std::clamp(recordIndex, 0, 3));
    const bool usable = m_frame.IsSensorConnected() && record.sStatorSoftwareConfig.bBlockRead &&
                        d.bSettingsEditable && (several || channel < 2);
    if (usable) {
        ShowEnable(id, true, true);
    } else {
        ShowEnable(id, !m_bHideUnavailable && (several || channel < 2), false);
    }
    const auto entry =
        static_cast<std::size_t>(std::clamp(d.nStandardUnitCount, 0, ChannelDisplayRecord::UNITS - 1));
    SetTextFromTable(id, d.adUnitFactor[entry] != 0.0 ? kTextChange : kTextCreate);
}

// The scaling button of a row: the channel of one sensor, or the sensor of the row.
void CDlgMeasureAdjust::OnBtnScaling(int row) {
    EditSoftwareScaling(SeveralSensors() ? SensorOfRow(row) : row);
}

// Index is the sensor with several sensors; with one sensor 1 means channel B and anything else
// channel A. A channel without scaling gets factor 0 and unit "n.a." written before the dialog
// opens, so that write stands even when the dialog is cancelled. The dialog starts from the
// display's current unit entry, with a blank unit when its factor is 0.
void CDlgMeasureAdjust::EditSoftwareScaling(int index) {
    const bool several = SeveralSensors();
    const int sensor = several ? std::clamp(index, 0, 3) : 0;
    const bool channelB = !several && index == 1;
    const int row = several ? sensor : (channelB ? 1 : 0);
    StatorSoftwareConfigContent config = m_frame.Link().Sensor(sensor).sStatorSoftwareConfig;
    const bool hadScaling = channelB ? config.bScalingOnB : config.bScalingOnA;
    if (!hadScaling) {
        (channelB ? config.dScaleFactorB : config.dScaleFactorA) = 0.0;
        (channelB ? config.strUnitB : config.strUnitA) = "n.a.";
        m_frame.Link().COM_SetSoftwareConfig(sensor, config);
    }
    const int recordIndex = several ? m_frame.RecordOfRow(row) : row;
    const ChannelDisplayRecord& d = m_frame.ChannelDisplay(std::clamp(recordIndex, 0, 3));
    const auto entry =
        static_cast<std::size_t>(std::clamp(d.nStandardUnitCount, 0, ChannelDisplayRecord::UNITS - 1));

    SoftwareScalingEdit edit;
    edit.channel = recordIndex;
    edit.factor = d.adUnitFactor[entry];
    edit.unit = d.adUnitFactor[entry] != 0.0 ? d.astrUnitText[entry] : std::string();
    if (m_frame.RunScalingDialog(edit, m_pSoftwareConfigDlg) != IDOK) return;

    m_frame.BeginWaitCursorOnce();
    // Only a first scaling needs the display settings copied into the software configuration
    // block.
    if (!hadScaling) m_frame.PrepareSoftwareConfigBlock(sensor);
    m_frame.ResetTare(recordIndex);
    m_bUnitFromScaling[static_cast<std::size_t>(row)] = true;
    // The sensor record takes the new scaling with the sensor's acknowledgement; until then it
    // keeps what the sensor holds.
    const bool sent = WriteSoftwareScaling(m_frame.Link(), sensor, channelB, edit.factor, edit.unit);
    // A failed write leaves the unit to come from the sensor again.
    if (!sent) m_bUnitFromScaling[static_cast<std::size_t>(row)] = false;
    if (IMeasureAdjustRun* run = Run()) run->TakeReadingSoon();
    ClearMultiSensorReady();
}
