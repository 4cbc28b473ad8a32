// The trigger section of the measurement settings pane: how a run starts (command, a channel
// crossing a threshold, a time of day) and ends (command, a threshold, a duration, a number of
// values), with the limit of 2,000,000 planned values.
#include <algorithm>
#include <cmath>
#include <ctime>

#include "common/Helpers.h"
#include "common/NumberText.h"
#include "measurement/DlgMeasureAdjust.h"
#include "measurement/DlgMeasureAdjustRules.h"
#include "platform/DialogService.h"
#include "platform/ui/DialogItemState.h"
#include "sensorlink/ChannelDisplayRecord.h"
#include "sensorlink/SensorLink.h"
#include "sensorlink/ZMStates.h"

namespace {

using Rules = CDlgMeasureAdjustRules;

// The character sets handed to ParseField and FilterField: threshold fields keep signs as well,
// the duration keeps only digits and both decimal separators, and the count keeps digits alone.
constexpr const char* kSignedChars = "0123456789.,-+";
constexpr const char* kUnsignedChars = "0123456789.,";
constexpr const char* kDigits = "0123456789";
// Seconds ahead of now. Any start time not later than now plus this lead is replaced by now plus
// 15 s: when shown, when the system time is chosen as the source, and when the user sets the time.
constexpr int kStartTimeLead = 15;
constexpr int kStatorInterface = 5;
// Days between 30 December 1899 and 1 January 1970.
constexpr double kDaysBefore1970 = 25569.0;

// The leading whole number of a text.
long LeadingInteger(const std::string& text) {
    // Reads digits until the first non-digit, so "12.5" gives 12, while "" and "-3" give 0. The
    // value is held at 999,999,999 by std::min.
    long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        value = std::min(value * 10 + (c - '0'), 999'999'999L);
    }
    return value;
}

// Seconds since 1970 as the date field counts: local days since 30 December 1899.
double ToFieldDate(std::int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&t, &local);
    std::tm midnight = local;
    midnight.tm_hour = midnight.tm_min = midnight.tm_sec = 0;
    // With tm_isdst at -1, mktime decides for itself whether daylight saving applies at that
    // midnight.
    midnight.tm_isdst = -1;
    const std::time_t dayStart = std::mktime(&midnight);
    std::tm utcDay{};
    utcDay.tm_year = local.tm_year;
    utcDay.tm_mon = local.tm_mon;
    utcDay.tm_mday = local.tm_mday;
    // timegm of the local date gives that date's UTC midnight, an exact multiple of 86400. The
    // whole-day count therefore does not depend on the time-zone offset.
    const double days = std::floor(static_cast<double>(timegm(&utcDay)) / 86400.0) + kDaysBefore1970;
    return days + static_cast<double>(t - dayStart) / 86400.0;
}

// Reverses ToFieldDate. The whole part picks the calendar day through its UTC midnight, and the
// fraction becomes seconds placed in tm_sec. Those seconds can exceed 59, and mktime normalises
// them as local time. For example, 25569.75 gives day 0 of 1970 and tm_sec 64800, which is 18:00
// local.
std::int64_t FromFieldDate(double date) {
    const double day = std::floor(date);
    const auto utcDay = static_cast<std::time_t>((day - kDaysBefore1970) * 86400.0);
    std::tm parts{};
    gmtime_r(&utcDay, &parts);
    parts.tm_hour = parts.tm_min = 0;
    parts.tm_sec = static_cast<int>(std::llround((date - day) * 86400.0));
    parts.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&parts));
}

// Whole seconds since 1970 from std::time; the start-time rules compare against this.
std::int64_t Now() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

}  // namespace

// Only rows 0–3 have a unit; anything else gives an empty text. With several sensors the row is
// mapped to its display record through RecordOfRow. Both the record and the selected unit are
// clamped into their arrays before indexing.
std::string CDlgMeasureAdjust::UnitTextOfChannel(int channel) const {
    if (channel < 0 || channel >= 4) return {};
    const int record = SeveralSensors() ? m_frame.RecordOfRow(channel) : channel;
    const ChannelDisplayRecord& d = m_frame.ChannelDisplay(std::clamp(record, 0, 3));
    const auto unit =
        static_cast<std::size_t>(std::clamp(d.nSelectedUnit, 0, ChannelDisplayRecord::UNITS - 1));
    return d.astrUnitText[unit];
}

// A trigger's unit label: the unit shown for its channel, nothing (and hidden) for any other
// source or while its value is not shown.
void CDlgMeasureAdjust::SetTriggerUnitLabel(UINT id, int source, bool valueShown) {
    // Trigger sources 1–4 are channels 0–3. Every other source, and a hidden value, gives an empty
    // text, so the label is hidden as well. A channel whose unit text is empty hides it too.
    const std::string unit = valueShown && source >= 1 && source <= 4 ? UnitTextOfChannel(source - 1) : "";
    SetDlgItemText(id, unit);
    ShowItem(id, !unit.empty());
}

void CDlgMeasureAdjust::SetTriggerUnitLabels() {
    const auto& s = m_record.m_s;
    SetTriggerUnitLabel(IDC_START_UNIT, s.iTrggrStartSource, s.bTrggrStartValueShown);
    SetTriggerUnitLabel(IDC_STOP_UNIT, s.iTrggrStopSource, s.bTrggrStopValueShown);
}

// Kind 0 fills the start sources; FillStopSourceList passes 1 for the stop sources.
void CDlgMeasureAdjust::FillStartSourceList() {
    FillSourceList(IDC_START_SOURCE, 0);
}

void CDlgMeasureAdjust::FillStopSourceList() {
    FillSourceList(IDC_STOP_SOURCE, 1);
}

void CDlgMeasureAdjust::FillStartDirectionList() {
    const auto& s = m_record.m_s;
    FillDirectionList(IDC_START_DIRECTION, s.bTrggrStartValueShown, s.bTrggrStartDirOffered,
                      s.iTrggrStartDirection);
}

void CDlgMeasureAdjust::FillStopDirectionList() {
    const auto& s = m_record.m_s;
    FillDirectionList(IDC_STOP_DIRECTION, s.bTrggrStopValueShown, s.bTrggrStopDirOffered,
                      s.iTrggrStopDirection);
}

void CDlgMeasureAdjust::FillSourceList(UINT id, int kind) {
    ResetList(id);
    const auto& s = m_record.m_s;
    const bool several = SeveralSensors();
    // The start list has sources 0–5 and the stop list 0–6. Each is added only when its offered
    // flag is set.
    const int sources = kind == 0 ? 6 : 7;
    for (int j = 0; j < sources; ++j) {
        const bool offered = kind == 0 ? s.bTrggrStartOffered[static_cast<std::size_t>(j)]
                                       : s.bTrggrStopOffered[static_cast<std::size_t>(j)];
        if (!offered) continue;
        std::string text;
        // With several sensors the channel sources read as Text(5111) followed by the channel
        // number, instead of their own texts.
        if (several && j >= 1 && j <= 4)
            text = Text(5111) + " " + std::to_string(j);
        else
            text = Text(kind == 0 ? Rules::StartSourceStringId(j) : Rules::StopSourceStringId(j));
        // The item data is the source number, not the list position, so selection by data still
        // works when some sources are left out.
        AddItem(id, text, j);
    }
    SelectData(id, kind == 0 ? s.iTrggrStartSource : s.iTrggrStopSource);
}

void CDlgMeasureAdjust::FillDirectionList(UINT id, bool shown, const std::array<std::uint8_t, 2>& offered,
                                          int selected) {
    // The list is emptied even when it is then hidden, so a hidden list never keeps old
    // directions.
    ResetList(id);
    ShowItem(id, shown);
    if (!shown) return;
    for (int j = 0; j < 2; ++j)
        if (offered[static_cast<std::size_t>(j)]) AddItem(id, Text(Rules::DirectionStringId(j)), j);
    SelectData(id, selected);
}

// Shows or hides each field by the flags in m_record.m_s, writes the fields that are shown, then
// sets the labels and rebuilds all four lists. It returns false when a shown direction or value
// label finds no text in the language.
bool CDlgMeasureAdjust::RefreshTrigger() {
    auto& s = m_record.m_s;
    ShowItem(IDC_START_VALUE, s.bTrggrStartValueShown);
    if (s.bTrggrStartValueShown) ShowStartValue();
    ShowItem(IDC_STOP_VALUE, s.bTrggrStopValueShown);
    if (s.bTrggrStopValueShown) ShowStopValue();

    ShowItem(IDC_START_TIME, s.bStartTimeShown);
    ShowItem(IDC_START_TIME_HINT, s.bStartTimeShown);
    if (s.bStartTimeShown) {
        const bool english = m_iLanguageOffset == 1000;
        plat::SetDateTimeFormat(
            *this, IDC_START_TIME,
            english ? "MM'/'dd'/'yyyy' '     HH':'mm':'ss" : "dd'.'MM'.'yyyy' '     HH':'mm':'ss");
        SetDlgItemText(IDC_START_TIME_HINT, english ? "(MM/dd/yyyy   HH:mm:ss)" : "(TT.MM.JJJJ   HH:mm:ss)");
        const std::int64_t soon = Now() + kStartTimeLead;
        // Shows the stored time, or now plus 15 s if the stored time is earlier. tStartTime itself
        // is left unchanged here.
        ShowStartTime(s.tStartTime > soon ? s.tStartTime : soon);
    }
    ShowItem(IDC_DURATION, s.bDurationShown);
    ShowItem(IDC_DURATION_LABEL, s.bDurationShown);
    if (s.bDurationShown) {
        ShowDurationInfo();
        ShowDuration();
    }
    ShowItem(IDC_COUNT, s.bCountShown);
    ShowItem(IDC_COUNT_LABEL, s.bCountShown);
    if (s.bCountShown) {
        ShowCountInfo();
        ShowCount();
    }
    bool ok = true;
    // Sets the label to the string number's text, or to nothing when it is not shown. An empty
    // text hides the label; a shown label without text clears ok.
    auto label = [&](UINT id, bool shown, int number) {
        const std::string text = shown ? Text(number) : std::string();
        SetDlgItemText(id, text);
        ShowItem(id, !text.empty());
        if (shown && text.empty()) ok = false;
    };
    label(IDC_START_DIRECTION_LABEL, s.bTrggrStartValueShown, 5156);
    label(IDC_STOP_DIRECTION_LABEL, s.bTrggrStopValueShown, 5156);
    label(IDC_START_VALUE_LABEL, s.bTrggrStartValueShown, 5157);
    label(IDC_STOP_VALUE_LABEL, s.bTrggrStopValueShown, 5157);
    SetTriggerUnitLabels();
    FillStartSourceList();
    FillStartDirectionList();
    FillStopSourceList();
    FillStopDirectionList();
    return ok;
}

void CDlgMeasureAdjust::ShowStartTime(std::int64_t seconds) {
    // m_bSettingText is true for this field only while SetDateTime runs.
    m_bSettingText[IDC_START_TIME] = true;
    SetDateTime(IDC_START_TIME, ToFieldDate(seconds));
    m_bSettingText[IDC_START_TIME] = false;
}

void CDlgMeasureAdjust::ShowStartValue() {
    auto& s = m_record.m_s;
    const SENSORRECORD& sensor = m_frame.Link().Sensor(0);
    // The digital input switches at half its range.
    if (sensor.byStatorId == kStatorInterface && sensor.bAmxUsb && !sensor.bNoDigitalInput &&
        s.iTrggrStartSource == 2)
        s.dTrggrStartValue = 0.5;
    // Each time a threshold is shown, both thresholds are passed to the frame together.
    SetFieldText(IDC_START_VALUE, Rules::TrimmedNumber(s.dTrggrStartValue, "%f", m_iLanguageOffset));
    m_frame.SetThresholds(s.dTrggrStartValue, s.dTrggrStopValue);
}

void CDlgMeasureAdjust::ShowStopValue() {
    auto& s = m_record.m_s;
    const SENSORRECORD& sensor = m_frame.Link().Sensor(0);
    // The same half-range threshold rule as for the start value, applied to the stop source.
    if (sensor.byStatorId == kStatorInterface && sensor.bAmxUsb && !sensor.bNoDigitalInput &&
        s.iTrggrStopSource == 2)
        s.dTrggrStopValue = 0.5;
    SetFieldText(IDC_STOP_VALUE, Rules::TrimmedNumber(s.dTrggrStopValue, "%f", m_iLanguageOffset));
    m_frame.SetThresholds(s.dTrggrStartValue, s.dTrggrStopValue);
}

void CDlgMeasureAdjust::ShowDuration() {
    SetFieldText(IDC_DURATION, DurationFieldText(m_iLanguageOffset));
}

// Converts stored seconds into the chosen time unit and formats with four decimals, trailing zeros
// trimmed. For example, 5400 s with a 60 s unit gives 90.
std::string CDlgMeasureAdjust::DurationFieldText(int languageOffset) const {
    const auto& s = m_record.m_s;
    return Rules::TrimmedNumber(s.dMeasureDuration / Rules::TimeUnitSeconds(s.iTimeUnit), "%0.4f",
                                languageOffset);
}

void CDlgMeasureAdjust::ShowCount() {
    // Passes 1000 as the language offset instead of m_iLanguageOffset, so the count is formatted
    // the same way in every language.
    SetFieldText(IDC_COUNT, Rules::TrimmedNumber(m_record.m_s.dMeasureCount, "%f", 1000));
}

void CDlgMeasureAdjust::ShowDurationInfo() {
    const auto& s = m_record.m_s;
    SetDlgItemText(IDC_DURATION_LABEL,
                   Rules::DurationInfoText(s.dMeasureDuration, s.dMeasurePeriod, m_frame.GetReductionFactor(),
                                           CountActiveChannels(), s.iTimeUnit, m_iLanguageOffset));
}

void CDlgMeasureAdjust::ShowCountInfo() {
    SetDlgItemText(IDC_COUNT_LABEL, CountInfoLabel(m_iLanguageOffset));
}

std::string CDlgMeasureAdjust::CountInfoLabel(int languageOffset) {
    const auto& s = m_record.m_s;
    // The label reports against the count as typed, read from the field only when that field
    // exists; otherwise 0 is used.
    const long typed = m_fields.count(IDC_COUNT) ? LeadingInteger(Field(IDC_COUNT).GetWindowText()) : 0;
    return Rules::CountInfoText(s.dMeasureCount, s.dMeasurePeriod, m_frame.GetReductionFactor(), s.iTimeUnit,
                                typed, CountActiveChannels(), languageOffset);
}

void CDlgMeasureAdjust::LimitDuration() {
    auto& s = m_record.m_s;
    s.dMeasureDuration = Rules::LimitDuration(s.dMeasureDuration, s.dMeasurePeriod, CountActiveChannels());
}

void CDlgMeasureAdjust::ApplyTriggerSetting(int kind, int value) {
    // Kinds 0 and 1 set the start and stop sources and 2 sets the start direction; any other kind
    // sets the stop direction. After any change the whole trigger section is redrawn.
    switch (kind) {
        case 0:
            ApplyStartSource(value);
            break;
        case 1:
            ApplyStopSource(value);
            break;
        case 2:
            ApplyStartDirection(value);
            break;
        default:
            ApplyStopDirection(value);
            break;
    }
    RefreshTrigger();
}

// Off: no threshold and no time; a channel: its threshold from 0; the system time: a moment ahead.
void CDlgMeasureAdjust::ApplyStartSource(int source) {
    auto& s = m_record.m_s;
    s.iTrggrStartSource = source;
    s.bTrggrStartValueShown = source >= 1 && source <= 4;
    s.bStartTimeShown = source == 5;
    if (s.bTrggrStartValueShown) s.dTrggrStartValue = 0.0;
    // A channel source restarts its threshold at 0, and the system time starts 15 s from now.
    if (source == 5) s.tStartTime = Now() + kStartTimeLead;
}

// Off: nothing to set; a channel: its threshold from 0; the duration: one time unit; the count: 1.
void CDlgMeasureAdjust::ApplyStopSource(int source) {
    auto& s = m_record.m_s;
    s.iTrggrStopSource = source;
    s.bTrggrStopValueShown = source >= 1 && source <= 4;
    s.bDurationShown = source == 5;
    s.bCountShown = source == 6;
    if (s.bTrggrStopValueShown) s.dTrggrStopValue = 0.0;
    if (source == 5) {
        s.dMeasureDuration = Rules::TimeUnitSeconds(s.iTimeUnit);
        // Example: with a 0.1 s period and a 60 s unit, the duration becomes 60 s and the count
        // 600. If the period is 1e-6 s or less, the count is 1.
        s.dMeasureCount = s.dMeasurePeriod > 1e-6 ? s.dMeasureDuration / s.dMeasurePeriod : 1.0;
    }
    if (source == 6) s.dMeasureCount = 1.0;
}

void CDlgMeasureAdjust::ApplyStartDirection(int direction) {
    m_record.m_s.iTrggrStartDirection = direction;
}

void CDlgMeasureAdjust::ApplyStopDirection(int direction) {
    m_record.m_s.iTrggrStopDirection = direction;
}

void CDlgMeasureAdjust::OnSelStartDirection() {
    const int value = SelectedData(IDC_START_DIRECTION);
    // A direction is applied only when it changes, but the trigger field is focused every time.
    if (value != m_record.m_s.iTrggrStartDirection) ApplyTriggerSetting(2, value);
    FocusTriggerField(true);
}

void CDlgMeasureAdjust::OnSelStopDirection() {
    const int value = SelectedData(IDC_STOP_DIRECTION);
    if (value != m_record.m_s.iTrggrStopDirection) ApplyTriggerSetting(3, value);
    FocusTriggerField(false);
}

void CDlgMeasureAdjust::OnSelStartSource() {
    int value = SelectedData(IDC_START_SOURCE);
    const bool several = SeveralSensors();
    if (value >= 1 && value <= 4 && !IsChannelActive(value - 1)) {
        AfxMessageBox(ChannelNotActiveMessage(value, m_iLanguageOffset, several), MB_OK);
        // After refusing an inactive channel, the list moves to its first item when there are
        // several sensors. Otherwise it moves to item 2 if channel 1 was refused, else item 1, but
        // never past the last item. The source is then read back from the list.
        const int position = several ? 0 : (value == 1 ? 2 : 1);
        SetCurSel(IDC_START_SOURCE, std::min(position, GetCount(IDC_START_SOURCE) - 1));
        value = SelectedData(IDC_START_SOURCE);
    }
    // The run is told of the source before it is applied. Run() can return null, and then nothing
    // is told.
    if (IMeasureAdjustRun* run = Run()) run->OnStartSourceChanged(value);
    // Source 0 is applied again even when unchanged; other sources are applied only when they
    // change.
    if (value == 0 || value != m_record.m_s.iTrggrStartSource) ApplyTriggerSetting(0, value);
    FocusTriggerField(true);
}

void CDlgMeasureAdjust::OnSelStopSource() {
    int value = SelectedData(IDC_STOP_SOURCE);
    const bool several = SeveralSensors();
    if (value >= 1 && value <= 4 && !IsChannelActive(value - 1)) {
        AfxMessageBox(ChannelNotActiveMessage(value, m_iLanguageOffset, several), MB_OK);
        const int position = several ? 0 : (value == 1 ? 2 : 1);
        SetCurSel(IDC_STOP_SOURCE, std::min(position, GetCount(IDC_STOP_SOURCE) - 1));
        value = SelectedData(IDC_STOP_SOURCE);
    }
    if (value == 0 || value != m_record.m_s.iTrggrStopSource) ApplyTriggerSetting(1, value);
    FocusTriggerField(false);
}

void CDlgMeasureAdjust::FocusTriggerField(bool start) {
    // Focus goes to the field the source needs: a value for a channel, the time for the system
    // time, and the duration or count for the stop sources 5 and 6. Source 0 focuses nothing.
    const int source = start ? m_record.m_s.iTrggrStartSource : m_record.m_s.iTrggrStopSource;
    if (start) {
        if (source >= 1 && source <= 4) plat::FocusDlgItem(*this, IDC_START_VALUE);
        if (source == 5) plat::FocusDlgItem(*this, IDC_START_TIME);
        return;
    }
    if (source >= 1 && source <= 4) plat::FocusDlgItem(*this, IDC_STOP_VALUE);
    if (source == 5) plat::FocusDlgItem(*this, IDC_DURATION);
    if (source == 6) plat::FocusDlgItem(*this, IDC_COUNT);
}

void CDlgMeasureAdjust::OnChangeStartValue() {
    // Each edit re-parses the threshold and sends both thresholds to the frame.
    m_record.m_s.dTrggrStartValue = ParseField(IDC_START_VALUE, kSignedChars);
    m_frame.SetThresholds(m_record.m_s.dTrggrStartValue, m_record.m_s.dTrggrStopValue);
}

void CDlgMeasureAdjust::OnChangeStopValue() {
    m_record.m_s.dTrggrStopValue = ParseField(IDC_STOP_VALUE, kSignedChars);
    m_frame.SetThresholds(m_record.m_s.dTrggrStartValue, m_record.m_s.dTrggrStopValue);
}

void CDlgMeasureAdjust::OnStartTimeChange() {
    const std::int64_t now = Now();
    std::int64_t chosen = FromFieldDate(GetDateTime(IDC_START_TIME));
    // A time at or before now is replaced by now plus 15 s, and the replacement is shown back in
    // the field.
    if (chosen <= now) {
        chosen = now + kStartTimeLead;
        ShowStartTime(chosen);
    }
    m_record.m_s.tStartTime = chosen;
}

void CDlgMeasureAdjust::OnChangeDuration() {
    auto& s = m_record.m_s;
    const std::string typed = FilterField(IDC_DURATION, kUnsignedChars);
    const double unit = Rules::TimeUnitSeconds(s.iTimeUnit);
    // Only the whole number typed is checked against the 2,000,000-value limit. When it exceeds
    // the limit, the field is rewritten with the whole number DurationOverLimit returns, and the
    // text is read back below.
    if (const auto limit = Rules::DurationOverLimit(LeadingInteger(typed), unit, CountActiveChannels(),
                                                    s.dMeasurePeriod, m_frame.GetReductionFactor()))
        SetFieldText(IDC_DURATION, std::to_string(*limit));
    m_bSettingText[IDC_DURATION] = true;
    double value = CNumberText::ParseNumberText(Field(IDC_DURATION).GetWindowText());
    // Zero, a negative value or text that gives no number counts as 1, and the field is reset to
    // "1".
    if (value <= 0.0) {
        value = 1.0;
        Field(IDC_DURATION).SetWindowText("1");
    }
    m_bSettingText[IDC_DURATION] = false;
    // Stored seconds are the unit times the typed value. For example, "2.5" in minutes gives 150
    // s, and the count is 150 divided by the period.
    s.dMeasureDuration = unit * value;
    s.dMeasureCount = s.dMeasurePeriod >= 1e-6 ? s.dMeasureDuration / s.dMeasurePeriod : 1.0;
    ShowDurationInfo();
    // Adding 0.999999 before truncating rounds up: 150.2 s plans 151 s, while 150 s stays 150.
    m_frame.SetPlannedRunSeconds(static_cast<std::int64_t>(s.dMeasureDuration + 0.999999));
}

void CDlgMeasureAdjust::OnChangeCount() {
    auto& s = m_record.m_s;
    const std::string typed = FilterField(IDC_COUNT, kDigits);
    // The count may not exceed 2,000,000 divided by the active channels; with 2 channels, a typed
    // 1,500,000 becomes 1,000,000.
    if (const auto limit = Rules::CountOverLimit(LeadingInteger(typed), CountActiveChannels()))
        SetFieldText(IDC_COUNT, std::to_string(*limit));
    s.dMeasureCount = CNumberText::ParseNumberText(Field(IDC_COUNT).GetWindowText());
    ShowCountInfo();
    // The run time is count times period, rounded up. For example, 1000 values at 0.1 s plan 100
    // s.
    m_frame.SetPlannedRunSeconds(static_cast<std::int64_t>(s.dMeasureCount * s.dMeasurePeriod + 0.999999));
}
