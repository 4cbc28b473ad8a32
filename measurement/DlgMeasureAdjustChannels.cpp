// The channel rows of the measurement settings pane: which channels are active, and the decimals,
// unit, averaging and sign of each, which the sensor keeps in its software configuration.
#include <algorithm>

#include "common/Helpers.h"
#include "common/NumberText.h"
#include "measurement/DlgMeasureAdjust.h"
#include "measurement/DlgMeasureAdjustRules.h"
#include "platform/ui/DialogItemState.h"
#include "sensorlink/ChannelDisplayRecord.h"
#include "sensorlink/SensorLink.h"
#include "sensorlink/ZMStates.h"

namespace {

// The byStatorId value that, together with bAmxUsb, lets the row show its digital-input note.
constexpr int kStatorInterface = 5;
// byDisplaySwitch values. A channel counts as ticked while its display bar entry is at most 1.
constexpr std::uint8_t kDisplayShown = 1;
constexpr std::uint8_t kDisplayHidden = 2;

}  // namespace

// The steps run in order: texts, then saving the ticks, then enabled and visible rows by case,
// then ticks from the display states, then at least one tick with a sensor, then the frame's
// channel mode, then the boxes. Returns false if a table text is missing.
bool CDlgMeasureAdjust::RefreshChannelChecks(int languageOffset) {
    m_iLanguageOffset = languageOffset;
    const bool several = SeveralSensors();
    const SENSORRECORD& sensor = m_frame.Link().Sensor(0);
    const bool interface = sensor.byStatorId == kStatorInterface && sensor.bAmxUsb;
    const bool withDigitalInput = interface && !sensor.bNoDigitalInput;
    const bool oneChannel = m_frame.SingleChannelAmplifier();
    bool ok = true;
    if (several) {
        SetDlgItemText(IDC_GROUP_TYPE, "Sensoren / Art");
    } else {
        ok = SetTextFromTable(IDC_GROUP_TYPE, 5150);
        if (m_frame.IsSensorConnected()) ok = SetTextFromTable(IDC_CHECK[0], 5323) && ok;
        if (m_frame.IsSensorConnected() && withDigitalInput) {
            SetDlgItemText(IDC_DIGITAL_INPUT,
                           m_iLanguageOffset == 0 ? "(Digitaleingang)" : "(digital input)");
            ShowItem(IDC_DIGITAL_INPUT, true);
        }
    }

    auto& channels = m_record.m_s.sChannel;
    // Ticks are saved except for a single sensor on a one-channel amplifier.
    if (several || !oneChannel)
        for (auto& c : channels) c.bActiveSaved = c.bActive;
    // Without a sensor no row can be ticked or enabled; only the first two rows stay visible.
    if (!m_frame.IsSensorConnected()) {
        for (std::size_t n = 0; n < 4; ++n) {
            channels[n].bActive = 0;
            channels[n].bEnabled = 0;
            channels[n].bVisible = n < 2 ? 1 : 0;
        }
    } else if (oneChannel) {
        for (int n = 0; n < 4; ++n) {
            auto& c = channels[static_cast<std::size_t>(n)];
            const bool connected = several && IsRowConnected(n);
            c.bEnabled = connected ? 1 : 0;
            c.bVisible = (n == 0 || (several && !(!connected && m_bHideAbsentSensors))) ? 1 : 0;
        }
    } else {
        if (std::none_of(channels.begin(), channels.end(), [](const auto& c) { return c.bActive != 0; }))
            channels[0].bActive = 1;
        for (std::size_t n = 0; n < 4; ++n) {
            // With several sensors each row stands for a sensor of the interface.
            const bool present = several ? IsRowConnected(static_cast<int>(n)) : n < 2;
            channels[n].bEnabled = present ? 1 : 0;
            channels[n].bVisible = (several || n < 2) ? 1 : 0;
        }
    }
    for (auto& c : channels) c.bValid = 1;
    // The ticks follow the display states of the channels.
    for (int n = 0; n < 4; ++n) {
        // These ticks replace the ones set above: each display switch goes into the display bar
        // and is read back.
        const std::uint8_t state = m_frame.ChannelDisplay(n).byDisplaySwitch;
        m_frame.SetDisplayBarEntry(n, state);
        channels[static_cast<std::size_t>(n)].bActive = m_frame.GetDisplayBarEntry(n) <= 1 ? 1 : 0;
    }
    // With a sensor connected, a measurement keeps at least channel 0 ticked.
    if (m_frame.IsSensorConnected() &&
        std::none_of(channels.begin(), channels.end(), [](const auto& c) { return c.bActive != 0; }))
        channels[0].bActive = 1;
    // The channels that take values are the ones ticked now.
    SetFrameChannelMode();
    for (std::size_t n = 0; n < 4; ++n) {
        CheckDlgButton(IDC_CHECK[n], channels[n].bActive ? BST_CHECKED : BST_UNCHECKED);
        EnableItem(IDC_CHECK[n], channels[n].bEnabled);
        ShowItem(IDC_CHECK[n], channels[n].bVisible);
    }
    ShowSecondCondition();
    return ok;
}

// With one sensor: mode 1 is the first channel only, 3 is both, and 2 is used whenever the first
// is off, with a count of 1 or 2. With several sensors: mode 0, one flag per tick, and the count
// is the number of ticks.
void CDlgMeasureAdjust::SetFrameChannelMode() {
    const auto& ch = m_record.m_s.sChannel;
    std::array<bool, 4> flags{};
    int mode = 0;
    int count = 0;
    if (!SeveralSensors()) {
        if (!ch[0].bActive) {
            mode = 2;
            flags = {false, true, false, false};
            count = 1;
        } else if (ch[1].bActive) {
            mode = 3;
            flags = {true, true, false, false};
            count = 2;
        } else {
            mode = 1;
            flags = {true, false, false, false};
            count = 1;
        }
    } else {
        for (std::size_t n = 0; n < 4; ++n) {
            flags[n] = ch[n].bActive != 0;
            count += flags[n];
        }
    }
    m_frame.SetActiveChannels(count, mode, flags);
}

// Counts the active channels and also passes the channel mode on to the frame.
int CDlgMeasureAdjust::CountActiveChannels() {
    const auto& ch = m_record.m_s.sChannel;
    const int count =
        static_cast<int>(std::count_if(ch.begin(), ch.end(), [](const auto& c) { return c.bActive > 0; }));
    SetFrameChannelMode();
    return count;
}

void CDlgMeasureAdjust::OnChannelCheck(int channel) {
    ApplyChannelActive(channel, true);
}

// The sensor's current settings are held first, so that a refused write can be shown again. With
// several sensors each row is a sensor, so the channel index doubles as the sensor index.
void CDlgMeasureAdjust::ApplyChannelActive(int channel, bool write) {
    if (write) HoldSensorSettings(SeveralSensors() ? channel : 0);
    auto& ch = m_record.m_s.sChannel;
    const auto n = static_cast<std::size_t>(channel);
    ch[n].bActive = IsDlgButtonChecked(IDC_CHECK[n]) == BST_CHECKED ? 1 : 0;
    const bool nowInactive = !ch[n].bActive;
    // Unticking the last channel ticks channel 0 again and leaves only its display shown.
    if (std::none_of(ch.begin(), ch.end(), [](const auto& c) { return c.bActive != 0; })) {
        // A measurement always has a channel.
        CheckDlgButton(IDC_CHECK[0], BST_CHECKED);
        ch[0].bActive = 1;
        m_frame.ChannelDisplay(0).byDisplaySwitch = kDisplayShown;
        for (int other = 1; other < 4; ++other)
            m_frame.ChannelDisplay(other).byDisplaySwitch = kDisplayHidden;
    } else {
        m_frame.ChannelDisplay(channel).byDisplaySwitch = ch[n].bActive ? kDisplayShown : kDisplayHidden;
    }
    // A trigger source pointing at the channel just switched off (source channel + 1) moves to the
    // list's first item.
    if (nowInactive && m_record.m_s.iTrggrStartSource == channel + 1) {
        SetCurSel(IDC_START_SOURCE, 0);
        ApplyTriggerSetting(0, SelectedData(IDC_START_SOURCE));
    }
    if (nowInactive && m_record.m_s.iTrggrStopSource == channel + 1) {
        SetCurSel(IDC_STOP_SOURCE, 0);
        ApplyTriggerSetting(1, SelectedData(IDC_STOP_SOURCE));
    }
    const int ticked = static_cast<int>(std::count_if(IDC_CHECK.begin(), IDC_CHECK.end(), [this](UINT id) {
        return IsDlgButtonChecked(id) == BST_CHECKED;
    }));
    // With fewer than two ticked boxes the second IO/NIO condition loses its measurand.
    if (ticked < 2) m_record.m_iIndexOfLimitedMeasurand[1] = CMeasureAdjustRecord::MEASURAND_NONE;
    RefreshAfterSensorChange(m_iLanguageOffset);
    if (write) WriteSoftwareConfig(SeveralSensors() ? channel : 0);
    SetFrameChannelMode();
    CountActiveChannels();
    if (nowInactive) {
        CheckLimitedMeasurandActive(0, false);
        CheckLimitedMeasurandActive(1, false);
    }
    ClearMultiSensorReady();
}

ChannelDisplayRecord& CDlgMeasureAdjust::RowDisplay(int row) {
    const int recordIndex = SeveralSensors() ? m_frame.RecordOfRow(row) : row;
    // The record index is clamped to 0..3, so an out-of-range row falls on record 0 or 3.
    return m_frame.ChannelDisplay(std::clamp(recordIndex, 0, 3));
}

void CDlgMeasureAdjust::FillChannelRow(int row) {
    const auto r = static_cast<std::size_t>(row);
    const std::array<UINT, 4> lists{IDC_DECIMALS[r], IDC_UNIT[r], IDC_AVERAGING[r], IDC_SIGN[r]};
    for (UINT id : lists) ResetList(id);
    // With several sensors, rows past the connected sensors are unavailable, as are rows whose
    // record isn't editable and every row without a sensor.
    const bool rowBeyond = SeveralSensors() && row >= m_frame.ConnectedSensorCount();
    const bool available = !rowBeyond && RowDisplay(row).bSettingsEditable && m_frame.IsSensorConnected();
    if (!available) {
        // Unavailable lists stay empty and disabled; they are shown only while m_bHideUnavailable
        // is false.
        for (UINT id : lists) ShowEnable(id, !m_bHideUnavailable, false);
        RefreshScalingButton(row);
        return;
    }
    for (UINT id : lists) ShowChannelControl(id, row);
    FillDecimalsList(row);
    FillUnitList(row);
    FillAveragingList(row);
    FillSignList(row);
    RefreshScalingButton(row);
}

void CDlgMeasureAdjust::FillDecimalsList(int row) {
    const UINT id = IDC_DECIMALS[static_cast<std::size_t>(row)];
    ResetList(id);
    // The item data is the number of decimals, 0 to 4.
    for (int k = 0; k <= 4; ++k) AddItem(id, std::to_string(k), k);
    SelectData(id, RowDisplay(row).nDecimals);
}

// The units of the channel's table; the software scaling's unit in brackets, and only when the
// channel has a scaling.
void CDlgMeasureAdjust::FillUnitList(int row) {
    const auto r = static_cast<std::size_t>(row);
    const UINT id = IDC_UNIT[r];
    ResetList(id);
    ChannelDisplayRecord& d = RowDisplay(row);
    int listed = 0;
    // The list stops at the first negative string id or after UNITS entries.
    for (int k = 0; k < ChannelDisplayRecord::UNITS && d.anUnitStringId[static_cast<std::size_t>(k)] >= 0;
         ++k) {
        const auto kk = static_cast<std::size_t>(k);
        // The entry at nStandardUnitCount is the scaling unit; it is skipped while its factor is
        // 0.
        if (k == d.nStandardUnitCount) {
            if (d.adUnitFactor[kk] == 0.0) continue;
            AddItem(id, "[" + d.astrUnitText[kk] + "]", k);
        } else {
            AddItem(id, d.astrUnitText[kk], k);
        }
        // listed holds the highest index added, not the number of items.
        listed = k;
    }
    // A fresh scaling selects its unit once. For example, with 3 standard units and a factor of 0,
    // listed stays at 2 (if none follow), so selection 3 falls back to 0.
    if (m_bUnitFromScaling[r]) {
        d.nSelectedUnit = d.nStandardUnitCount;
        m_bUnitFromScaling[r] = false;
    }
    if (d.nSelectedUnit < 0 || d.nSelectedUnit > listed) d.nSelectedUnit = 0;
    SelectData(id, d.nSelectedUnit);
}

void CDlgMeasureAdjust::FillAveragingList(int row) {
    const UINT id = IDC_AVERAGING[static_cast<std::size_t>(row)];
    ResetList(id);
    // The item data is the index 0 to 9; the text is that index's bit mask.
    for (int k = 0; k <= 9; ++k) AddItem(id, std::to_string(CNumberText::IndexToBitMask(k)), k);
    SelectData(id, RowDisplay(row).nAveragingIndex);
}

void CDlgMeasureAdjust::FillSignList(int row) {
    const UINT id = IDC_SIGN[static_cast<std::size_t>(row)];
    ResetList(id);
    // Data 0 is the normal sign and 1 the inverted one, matching bSignInverted.
    AddItem(id, Text(CDlgMeasureAdjustRules::SignStringId(0)), 0);
    AddItem(id, Text(CDlgMeasureAdjustRules::SignStringId(1)), 1);
    SelectData(id, RowDisplay(row).bSignInverted ? 1 : 0);
}

void CDlgMeasureAdjust::OnSelDecimals(int row) {
    ApplyChannelSetting(0, row, SelectedData(IDC_DECIMALS[static_cast<std::size_t>(row)]));
}

void CDlgMeasureAdjust::OnSelUnit(int row) {
    ApplyChannelSetting(1, row, SelectedData(IDC_UNIT[static_cast<std::size_t>(row)]));
}

void CDlgMeasureAdjust::OnSelAveraging(int row) {
    ApplyChannelSetting(2, row, SelectedData(IDC_AVERAGING[static_cast<std::size_t>(row)]));
}

void CDlgMeasureAdjust::OnSelSign(int row) {
    ApplyChannelSetting(3, row, SelectedData(IDC_SIGN[static_cast<std::size_t>(row)]));
}

void CDlgMeasureAdjust::ApplyChannelSetting(int kind, int row, int newValue) {
    const bool several = SeveralSensors();
    const int recordIndex = several ? m_frame.RecordOfRow(row) : row;
    ChannelDisplayRecord& d = m_frame.ChannelDisplay(std::clamp(recordIndex, 0, 3));
    // The old value of the kind chosen (0 decimals, 1 unit, 2 averaging, 3 sign). With no
    // selection or no change nothing is written.
    const int old = kind == 0   ? d.nDecimals
                    : kind == 1 ? d.nSelectedUnit
                    : kind == 2 ? d.nAveragingIndex
                                : (d.bSignInverted ? 1 : 0);
    if (newValue < 0 || newValue == old) return;
    HoldSensorSettings(several ? SensorOfRow(row) : 0);
    m_frame.BeginWaitCursorOnce();
    switch (kind) {
        case 0:
            d.nDecimals = newValue;
            m_frame.UpdateDisplays(3);
            break;
        // A new unit changes the trigger units, clears the record's tare and the measured values,
        // then redraws.
        case 1:
            d.nSelectedUnit = newValue;
            SetTriggerUnitLabels();
            m_frame.ResetTare(recordIndex);
            m_frame.Link().COM_ResetMeasureValues();
            m_frame.UpdateDisplays(3);
            break;
        // Averaging changes only the record and the sensor's configuration.
        case 2:
            d.nAveragingIndex = newValue;
            break;
        default:
            d.bSignInverted = newValue == 1;
            m_frame.ResetTare(recordIndex);
            break;
    }
    // The write goes to the row's sensor, or to sensor 0 with one sensor.
    WriteSoftwareConfig(several ? SensorOfRow(row) : 0);
    ClearMultiSensorReady();
}

void CDlgMeasureAdjust::RefreshChannelTexts(int channel) {
    // Channels outside 0 to 3 are ignored.
    if (channel < 0 || channel >= 4) return;
    SetTriggerUnitLabels();
    FillChannelRow(channel);
}
