// The measuring pane's sensor events, lamps, control signal, texts, duration list and layout.
#include <algorithm>
#include <utility>

#include "app/MainFrame.h"
#include "app/MenuCommands.h"
#include "app/TrqView.h"
#include "common/NumberText.h"
#include "common/TextHelpers.h"
#include "measurement/DlgMeasureAdjustRules.h"
#include "measurement/DlgMeasureDiagram.h"
#include "measurement/RunRecorder.h"
#include "platform/DialogService.h"
#include "platform/StringTable.h"
#include "platform/ui/DialogItemState.h"
#include "sensorlink/SensorLink.h"
#include "sensorlink/ZMStates.h"

namespace {
constexpr int kDockedRowTop = 320;
constexpr int kTextGroup = 5026;
constexpr int kTextStart = 5194;
constexpr int kTextStop = 5195;
constexpr int kTextSingle = 5200;
constexpr int kTextAutoRepeat = 5370;
constexpr int kTextControl = 5197;
constexpr int kTextRate = 5151;
constexpr int kTextSensorGroup = 5555;
constexpr int kTextSerial = 5113;
constexpr int kTextRange = 5118;
constexpr int kTextUncertainty = 5199;
constexpr int kTextSensor = 5111;
constexpr int kTextDuration = 5160;
constexpr int kTextDurationLimit = 5479;
constexpr int kTextTimer = 5556;
constexpr int kTextReady = 5270;
constexpr int kTextDisconnected = 5271;
constexpr int kTextUnsupported = 5261;
constexpr int kTextErrorCode = 5278;
constexpr int kTextTypeCode = 5280;
constexpr int kCurrentSensorSource = 1006;
constexpr UINT kControlEnableMs = 350;
constexpr UINT kShowSingleShotMs = 50;
constexpr char kNotAvailable[] = "n.a.";
}  // namespace

// --- Texts --------------------------------------------------------------------------------------

bool CDlgMeasureDiagram::UpdateLanguage() {
    bool found = true;
    auto set = [&](UINT id, int germanId) {
        const std::string text = Text(germanId);
        found = found && !text.empty();
        SetDlgItemText(id, text);
    };
    set(IDC_GROUP, kTextGroup);
    set(IDC_START, kTextStart);
    set(IDC_STOP, kTextStop);
    set(IDC_SINGLE, kTextSingle);
    set(IDC_AUTO_REPEAT, kTextAutoRepeat);
    set(IDC_CONTROL, kTextControl);
    set(IDC_SENSOR_GROUP, kTextSensorGroup);
    SetDlgItemText(IDC_RATE, Text(kTextRate) + ": " + m_host.SamplingRateText());
    found = UpdateSensorInfoTexts(m_bSensorConnected ? LanguageOffset() : -1) && found;
    ApplyButtonStates();
    if (!plat::IsDlgItemShown(*this, IDC_TRIGGER_LIMIT) && GetCount(IDC_DURATION) > 0) {
        if (const auto error = m_durations.RelabelDurationOptions(LanguageOffset()))
            AfxMessageBox(*error, MB_OK);
        const int selected = GetCurSel(IDC_DURATION);
        ResetContent(IDC_DURATION);
        for (const DurationOption& option : m_durations.Options()) AddString(IDC_DURATION, option.strText);
        SetCurSel(IDC_DURATION, selected);
        SetDlgItemText(IDC_DURATION_GROUP, Text(kTextDurationLimit));
        RelayoutDurationRow();
    } else {
        // The trigger's stop limit (or the group of a list not yet filled): the limit is written
        // anew in the language, its time unit as the settings hold it (a unit word put in place of
        // the old one would turn minutes into seconds).
        SetDlgItemText(IDC_DURATION_GROUP, Text(kTextTimer));
        if (plat::IsDlgItemShown(*this, IDC_TRIGGER_LIMIT))
            SetDlgItemText(IDC_TRIGGER_LIMIT, TriggerStopLimitText());
    }
    UpdateViewNeed();
    return found;
}

// A negative offset builds the lines without a sensor.
bool CDlgMeasureDiagram::UpdateSensorInfoTexts(int languageOffset) {
    std::string uncertainty = Text(kTextUncertainty);
    const bool found = !uncertainty.empty();
    if (languageOffset < 0) {
        uncertainty.erase(std::remove(uncertainty.begin(), uncertainty.end(), ':'), uncertainty.end());
        // The settings' rate belongs to no sensor now; the show handler reads this to set the
        // texts anew once one is there.
        SetDlgItemText(IDC_RATE, Text(kTextRate) + ": " + kNotAvailable);
        SetDlgItemText(IDC_SERIAL, Text(kTextSerial) + ": " + kNotAvailable);
        SetDlgItemText(IDC_RANGE, Text(kTextRange) + ": " + kNotAvailable);
        SetDlgItemText(IDC_UNCERTAINTY, uncertainty + ": " + kNotAvailable);
        return found;
    }
    // The sensor is named by its rotor's serial number (channel A), as the connection page lists it.
    const std::string serial = TrimBlanks(m_frame.Link().Sensor(0).sRotorOperation.strSerialA);
    SetDlgItemText(IDC_SERIAL, Text(kTextSerial) + ": " + (serial.empty() ? kNotAvailable : serial));
    const std::string range = m_host.UpperRangeText();
    SetDlgItemText(IDC_RANGE, Text(kTextRange) + range);
    SetDlgItemText(IDC_UNCERTAINTY,
                   UncertaintyLine(uncertainty, range.rfind(" ( A / B )", 0) == 0, languageOffset));
    return found;
}

// The uncertainties the sensor holds for its channels, both where the line above shows both.
std::string CDlgMeasureDiagram::UncertaintyLine(std::string label, bool bothChannels,
                                                int languageOffset) const {
    label.erase(std::remove(label.begin(), label.end(), ':'), label.end());
    bool validA = false;
    bool validB = false;
    const double a = m_frame.Link().COM_GetCalibValue(0, &validA, nullptr, nullptr, 1);
    const double b = m_frame.Link().COM_GetCalibValue(0, &validB, nullptr, nullptr, 0);
    const std::string textA = CNumberText::UncertaintyText(languageOffset, a);
    const std::string textB = CNumberText::UncertaintyText(languageOffset, b);
    if (validA && validB && bothChannels) return label + " ( A / B ): " + textA + " % / " + textB + " %";
    if (validA) return label + " ( A ): " + textA + " %";
    if (validB && bothChannels) return label + " ( B ): " + textB + " %";
    return label + ": " + kNotAvailable;
}

// --- Duration list and progress -----------------------------------------------------------------

// The curve store holds the run: while a run is on (or its values are still being written) the list
// and the store stay as they are.
void CDlgMeasureDiagram::FillDurationOptions() {
    if (m_psMsureDgrm->run.bRunning || m_bRunEndPending || m_host.Recorder().IsExportPending()) return;
    const int channels = std::max(1, m_host.RecordedChannelCount());
    m_durations.FillDurationOptions(m_host.MeasurePeriod(), channels, LanguageOffset());
    ResetContent(IDC_DURATION);
    for (const DurationOption& option : m_durations.Options()) AddString(IDC_DURATION, option.strText);
    SetCurSel(IDC_DURATION, m_durations.Selected());
    SetDlgItemText(IDC_MAX_POINTS, std::to_string(m_durations.MaxPoints()));
    RelayoutDurationRow();
    ReserveChartStore(static_cast<int>(m_durations.StorePoints()), channels);
    ShowDurationLimit();
}

void CDlgMeasureDiagram::OnSelchangeDuration() {
    if (m_psMsureDgrm->run.bRunning || m_bRunEndPending || m_host.Recorder().IsExportPending()) return;
    m_durations.OnSelchangeDuration(GetCurSel(IDC_DURATION));
    SetDlgItemText(IDC_MAX_POINTS, std::to_string(m_durations.MaxPoints()));
    ReserveChartStore(static_cast<int>(m_durations.StorePoints()),
                      std::max(1, m_host.RecordedChannelCount()));
}

// A store of another size starts empty: the finished run in it stays until a run or an armed
// trigger frees it.
void CDlgMeasureDiagram::ReserveChartStore(int points, int curves) {
    if (m_host.Recorder().m_bRecordAvailable) {
        m_oPendingChartStore = std::pair{points, curves};
        return;
    }
    m_oPendingChartStore.reset();
    m_host.ReallocateChart(points, curves);
}

void CDlgMeasureDiagram::ReservePendingChartStore() {
    if (const auto pending = std::exchange(m_oPendingChartStore, std::nullopt))
        ReserveChartStore(pending->first, pending->second);
}

void CDlgMeasureDiagram::ShowDurationLimit() {
    m_durations.ShowDurationLimit();
    SetDlgItemText(IDC_DURATION_GROUP, Text(kTextDuration) + " / " + Text(kTextDurationLimit));
    SetDlgItemText(IDC_MAX_POINTS, std::to_string(m_durations.MaxPoints()));
    plat::ShowDlgItem(*this, IDC_TRIGGER_LIMIT, false);
    plat::ShowDlgItem(*this, IDC_DURATION, true);
    EnableDlgItem(IDC_DURATION, TRUE);
}

void CDlgMeasureDiagram::ShowTriggerStopLimit() {
    const int stop = m_host.TriggerStopSource();
    const auto shown = m_durations.ShowTriggerStopLimit(
        stop,
        CDlgMeasureAdjustRules::PlannedPoints(m_host.MeasureDuration(), m_host.MeasurePeriod(),
                                              m_host.ReductionFactor(), m_host.RecordedChannelCount()),
        m_host.MeasureCount());
    if (!shown) return;
    SetDlgItemText(IDC_DURATION_GROUP, Text(kTextTimer));
    plat::ShowDlgItem(*this, IDC_TRIGGER_LIMIT, true);
    SetDlgItemText(IDC_MAX_POINTS, std::to_string(*shown));
    SetDlgItemText(IDC_TRIGGER_LIMIT, TriggerStopLimitText());
    plat::ShowDlgItem(*this, IDC_DURATION, false);
}

// A stop by duration shows the duration with its time unit, a stop by count the run time it plans.
std::string CDlgMeasureDiagram::TriggerStopLimitText() const {
    if (m_host.TriggerStopSource() == 5) return m_host.PlannedDurationText();
    return CDurationOptions::TextInParentheses(m_host.PlannedTimeLabel());
}

// --- Sensor events ------------------------------------------------------------------------------

void CDlgMeasureDiagram::OnSensorConnected(int code) {
    const std::size_t index = static_cast<std::size_t>(
        code == kCurrentSensorSource ? std::clamp(m_frame.Link().CurrentSensorIndex(), 0, 3) : 0);
    const SENSORRECORD& sensor = m_frame.Link().Sensor(index);
    if (!ISensorLink::COM_CheckDeviceVersion(sensor.byStatorId, sensor.byStatorRev, sensor.bOem)) {
        const std::uint8_t type =
            m_frame.Link().Sensor(std::clamp(m_frame.Link().CurrentSensorIndex(), 0, 3)).byStatorId;
        std::string typeCode = Text(kTextTypeCode);
        const auto close = typeCode.rfind(')');
        if (close != std::string::npos)
            typeCode.insert(close, 1, type < 11 ? static_cast<char>(0x30 | type) : '*');
        const std::string text = Text(kTextUnsupported) + "\n\n" + Text(kTextErrorCode) + ": " + typeCode;
        OnSensorDetached();
        AfxMessageBox(text, MB_OK);
    } else {
        ShowConnectedSensor();
        LogConnectedSensor(code);
    }
    const CLinkServices& services = m_frame.Link().COM_GetServices();
    if (!m_frame.Link().COM_IsControlOn() && services.pCalibrationPane)
        services.pCalibrationPane->CloseScalingDialogWithOk();
    if (services.pInfoPane) services.pInfoPane->SetRefreshOnShow();
    m_frame.Link().COM_SetIdle();
    m_frame.EndWaitCursorOnce();
}

void CDlgMeasureDiagram::ShowConnectedSensor() {
    m_bSensorConnected = true;
    m_bDisplaysEndOnRun = false;
    // The reading of the sensor's connection came before the displays counted it as theirs: they
    // get one of their own when they are first shown.
    m_bDisplaysAwaitReading = true;
    WriteRunButtonSet(m_psMsureDgrm->sIsVisible, RunButtonSet::Connected, false, IsStreaming());
    m_host.EnableChannelFormButtons(true);
    SetStatus(kTextReady);
    if (ILinkCalibrationPane* calibration = m_frame.Link().COM_GetServices().pCalibrationPane)
        calibration->EnableButtons(true);
    // The documentation offers the uncertainty line of a file header only for a sensor that has one.
    bool known = false;
    const bool several = SeveralSensors();
    for (int channel = 0; channel < (several ? 4 : 2); ++channel) {
        bool valid = false;
        m_frame.Link().COM_GetCalibValue(several ? channel : 0, &valid, nullptr, nullptr,
                                         several || channel == 0 ? 1 : 0);
        known = known || valid;
    }
    m_host.SetUncertaintyAvailable(true, known);
    UpdateSensorInfoTexts(LanguageOffset());
    UpdateLanguage();
    m_iLanguagePending = 0;
    FillDurationOptions();
}

// The service log has each sensor once from its connect on: an interface's first sensor is shown
// when its description is read and again when the interface takes its ports, and the end of the
// serial-number write shows them all anew, but none of that connects a sensor. A sensor that
// restarted after a configuration write connects anew (OnSensorRestarted).
void CDlgMeasureDiagram::LogConnectedSensor(int code) {
    if (code == kCurrentSensorSource) return;
    const int index = std::clamp(m_frame.Link().CurrentSensorIndex(), 0, 3);
    const std::uint32_t serial =
        m_frame.Link().Sensor(static_cast<std::size_t>(index)).sStatorHeader.nSerialNumber;
    std::optional<std::uint32_t>& logged = m_loggedSerial[static_cast<std::size_t>(index)];
    if (logged == serial) return;
    logged = serial;
    m_frame.WriteSensorLog(index, "", "");
}

// The service log then shows the blocks the sensor holds after the write.
void CDlgMeasureDiagram::OnSensorRestarted() {
    m_loggedSerial = {};
}

void CDlgMeasureDiagram::OnSensorDetached() {
    m_bSensorConnected = false;
    m_loggedSerial = {};
    m_host.SetUncertaintyAvailable(false, false);
    m_frame.Link().COM_ResetSensorRecords();
    m_frame.Link().COM_ResetMeasureValues();
    m_psMsureDgrm->sIsVisible = {};
    m_psMsureDgrm->run.nControlSignal = 0;
    // Without a sensor no run button may stay usable until the pane is next shown.
    ApplyButtonStates();
    m_host.EnableChannelFormButtons(false);
    if (m_bDisplaysEndOnRun)
        m_host.KeepChannelForms();
    else
        m_host.ClearChannelForms();
    SetStatus(kTextDisconnected);
    const CLinkServices& services = m_frame.Link().COM_GetServices();
    if (services.pCalibrationPane) services.pCalibrationPane->EnableButtons(false);
    if (services.pDisplays)
        for (int n = 0; n < std::max(1, m_frame.Link().CountActivePorts()); ++n)
            services.pDisplays->UpdateChannelTables(n, 0, nullptr);
    UpdateSensorInfoTexts(-1);
    UpdateViewNeed();
    if (services.pMeasureSettings) services.pMeasureSettings->RefreshAfterSensorChange(LanguageOffset());
    m_frame.WriteSensorLog(0, "Sensor getrennt", "");
}

void CDlgMeasureDiagram::DisconnectSensor() {
    OnSensorDetached();
    m_psMsureDgrm->sIsVisible = {};
    SetStatus(kTextDisconnected);
    if (ILinkCalibrationPane* calibration = m_frame.Link().COM_GetServices().pCalibrationPane)
        calibration->EnableButtons(false);
    ApplyButtonStates();
    m_frame.EndWaitCursorOnce();
}

// Shown by the program's pane switch: texts that changed meanwhile are set now.
void CDlgMeasureDiagram::OnPaint(CDC& dc) {
    CDialog::OnPaint(dc);
    const int index = CTrqView::IndexOfPane(PANE_ID);
    if (!m_frame.IsPaneTextsPending(index) && m_iLanguagePending == 0) return;
    m_frame.ClearPaneTextsPending(index);
    m_iLanguagePending = 0;
    UpdateLanguage();
}

void CDlgMeasureDiagram::OnShowPane(int status) {
    if (status == 0) {
        // Shown by the pane switch: the slaves of a multi-sensor interface are set up for the next
        // run, again when the rate changed meanwhile.
        const std::string rate = GetDlgItemText(IDC_RATE);
        if (rate.find("n.a.") != std::string::npos || m_iLanguagePending == 1) {
            UpdateLanguage();
            m_iLanguagePending = 0;
            if (SeveralSensors() && GetDlgItemText(IDC_RATE) != rate) SendSlaveSetup();
        } else if (SeveralSensors() && !m_bMultiSensorReady) {
            SendSlaveSetup();
        }
        // The displays show the connected sensor's values from their first showing on, not empty
        // fields. With several sensors the reading would take the slaves out of their set-up for
        // the next run; their displays fill with it.
        if (m_bDisplaysAwaitReading && m_frame.Link().CountActivePorts() == 1 && !m_psMsureDgrm->run.bRunning)
            SetTimer(TIMER_SINGLE_SHOT, kShowSingleShotMs);
        // Start waits for the slaves' acknowledgement.
        if (SeveralSensors() && !m_psMsureDgrm->run.bRunning &&
            m_frame.Link().SlaveAckCount() < m_frame.Link().CountActivePorts() - 1)
            WaitForSlaveSetUp();
    } else if (!m_frame.IsSetUpPending()) {
        // The refresh after a connection, once the frame is set up.
        if (m_iLanguagePending == 1) {
            UpdateLanguage();
            m_iLanguagePending = 0;
            // With IO/NIO limits set the pass/fail light's bar is switched over, as its view command
            // does.
            if (m_host.HasIoNioLimits()) m_frame.OnViewDigitalDisplay(menucmd::ID_VIEW_DIGITAL_LIGHT);
        }
        UpdateSensorChecks();
        if (m_frame.Link().CountActivePorts() >= 1) SetTimer(TIMER_SINGLE_SHOT, kShowSingleShotMs);
        // Sensors that came in while the pane was on show are set up in a moment; Start waits for it.
        if (SeveralSensors() && !m_bMultiSensorReady) {
            SetTimer(TIMER_SLAVE_SETUP, 1000);
            if (!m_psMsureDgrm->run.bRunning) WaitForSlaveSetUp();
        }
    }
    if (m_frame.Link().CountActivePorts() >= 1) FillDurationOptions();
}

// --- Lamps and control signal -------------------------------------------------------------------

void CDlgMeasureDiagram::UpdateControlLed() {
    m_ledControl.SetState(m_psMsureDgrm->run.nControlSignal == 1 ? 1 : 0, FALSE);
}

void CDlgMeasureDiagram::SetControlSignalState(bool on) {
    int& state = m_psMsureDgrm->run.nControlSignal;
    if (state == (on ? 1 : 0)) return;
    state = on ? 1 : 0;
    UpdateControlLed();
}

void CDlgMeasureDiagram::ToggleControlSignal(int mode) {
    int& state = m_psMsureDgrm->run.nControlSignal;
    if (mode != 0 && mode != 1) return;
    if (state != 0 && state != 1) {
        state = 0;
        return;
    }
    if (mode == 0)
        state == 0 ? m_frame.Link().COM_SetControlOn() : m_frame.Link().COM_SetControlOff();
    else
        state == 0 ? m_frame.Link().COM_SetControlOnSOSM() : m_frame.Link().COM_SetControlOffSOSM();
}

void CDlgMeasureDiagram::UpdateTriggerLed() {
    int& led = m_psMsureDgrm->run.nRunLight;
    if (!m_psMsureDgrm->run.bTriggerArmed)
        led = 0;
    else if (led != 1 && led != 2)
        led = 2;
    m_ledTrigger.SetState(static_cast<UINT>(led), FALSE);
}

void CDlgMeasureDiagram::ResetSlaveLed() {
    m_ledSlave.SetState(0, FALSE);
}

void CDlgMeasureDiagram::OnBtnControl() {
    MsureDgrmRecord& r = *m_psMsureDgrm;
    if (SeveralSensors()) {
        EnableDlgItem(IDC_START, FALSE);
        m_ledSlave.ShowWindow(SW_SHOW);
        m_bMultiSensorReady = false;
    }
    if (IsStreaming() && r.run.bRunning) {
        EnableDlgItem(IDC_CONTROL, FALSE);
        SetTimer(TIMER_CONTROL_ENABLE, kControlEnableMs);
    }
    if (!r.run.bRunning) {
        m_frame.Link().COM_ResetMeasureValues();
        m_frame.InitAveraging(1);
        ToggleControlSignal(0);
    } else {
        r.run.bControlChangePending = true;
    }
}

// Marked as sent first: a link that cannot send it now (the interface is still being connected)
// says so, and the set-up is sent again when the pane is next shown.
void CDlgMeasureDiagram::SendSlaveSetup() {
    m_bMultiSensorReady = true;
    m_frame.Link().COM_Set234ToSlave();
}

void CDlgMeasureDiagram::OnLedSlaveSetup() {
    SendSlaveSetup();
    m_ledSlave.ShowWindow(SW_HIDE);
    EnableDlgItem(IDC_START, TRUE);
}

// --- Sensor check boxes -------------------------------------------------------------------------

void CDlgMeasureDiagram::UpdateSensorChecks() {
    const bool show = SeveralSensors() && m_host.AxisSource(0) == 1;
    plat::ShowDlgItem(*this, IDC_SENSOR_GROUP, show);
    for (int n = 0; n < 4; ++n) {
        const UINT id = IDC_SENSOR_1 + static_cast<UINT>(n);
        plat::ShowDlgItem(*this, id, show);
        if (!show) {
            CheckDlgButton(id, 1);
            continue;
        }
        SetDlgItemText(id, Text(kTextSensor) + " " + std::to_string(n + 1));
        const bool on =
            m_host.AxisOn(n + 1) && m_host.AxisSource(n + 1) > 1 && n < m_frame.Link().CountActivePorts();
        EnableDlgItem(id, on);
        CheckDlgButton(id, on ? 1 : 0);
    }
    UpdateViewNeed();
}

void CDlgMeasureDiagram::OnChkSensor(int sensor) {
    const bool shown = IsDlgButtonChecked(IDC_SENSOR_1 + static_cast<UINT>(sensor)) != 0;
    m_host.ShowSensorCurve(sensor, shown, shown ? m_host.AxisSource(sensor + 1) : -1);
}

// --- Layout -------------------------------------------------------------------------------------

void CDlgMeasureDiagram::OnSize(UINT type, int cx, int cy) {
    CDialog::OnSize(type, cx, cy);
    if (cx > 0 && cy > 0) LayoutControls(cx, cy);
}

// The frame fills the view's client area; the duration row keeps to the bottom of it.
void CDlgMeasureDiagram::LayoutControls(int w, int h) {
    const int width = w < 344 ? 325 : w - 19;
    const int height = h < 357 ? 342 : h - 15;
    const int x = 28;
    int y = height - 41;
    // The developer sees the figures the row is placed by until the receive statistics come.
    SetDlgItemText(IDC_STAT_FIRST[3], std::to_string(h));
    SetDlgItemText(IDC_STAT_FIRST[3] + 1, std::to_string(y));
    // Below a docked diagram bar the row keeps clear of the buttons and lines above it.
    if (!m_frame.DiagramBar().IsFloatingBar() && y <= kDockedRowTop) y = kDockedRowTop;
    plat::MoveDlgItem(*this, IDC_GROUP, CRect(10, 5, 10 + width, 5 + height + 4));
    plat::MoveDlgItem(*this, IDC_DURATION_GROUP, CRect(x, y - 8, x + width - 34, y + 40));
    // The list and the two statics above it keep their right ends; where a language's texts are
    // longer than their widths they grow to the left, and the progress bar gives way.
    const int listRight = x + width - 40;
    const int list = std::max(84, plat::GetDlgItemNeed(*this, IDC_DURATION).cx);
    m_progress.MoveWindow(CRect(x + 6, y + 18, listRight - list - 4, y + 28));
    plat::MoveDlgItem(*this, IDC_DURATION, CRect(listRight - list, y + 10, listRight, y + 34));
    plat::MoveDlgItem(*this, IDC_TRIGGER_LIMIT, CRect(listRight - list, y + 10, listRight, y + 34));
    const int pointsRight = x + width - 36;
    const int points = std::max(88, plat::GetDlgItemNeed(*this, IDC_MAX_POINTS).cx);
    plat::MoveDlgItem(*this, IDC_MAX_POINTS, CRect(pointsRight - points, y - 24, pointsRight, y - 9));
    const int labelRight = pointsRight - points - 2;
    const int label = std::max(100, plat::GetDlgItemNeed(*this, IDC_POINTS_LABEL).cx);
    plat::MoveDlgItem(*this, IDC_POINTS_LABEL, CRect(labelRight - label, y - 24, labelRight, y - 9));
    UpdateViewNeed();
}

// The least view the pane shows whole in: the run's controls and the sensor lines as their texts
// read now, inside the frame, and the duration row below them. Where the main window leaves the
// view less, it scrolls rather than cut them off.
CSize CDlgMeasureDiagram::ViewNeed() const {
    static constexpr UINT kPlacedHere[] = {IDC_GROUP,        IDC_DURATION_GROUP, IDC_PROGRESS,
                                           IDC_DURATION,     IDC_TRIGGER_LIMIT,  IDC_MAX_POINTS,
                                           IDC_POINTS_LABEL, IDC_DEFAULT};
    int right = 0;
    int bottom = 0;
    for (const DlgControl& c : Layout()) {
        if (std::ranges::find(kPlacedHere, c.id) != std::end(kPlacedHere) ||
            !plat::IsDlgItemShown(*this, c.id))
            continue;
        const CRect r = DluToPixels(c.x, c.y, c.cx, c.cy);
        right = std::max(right, r.right);
        bottom = std::max(bottom, r.bottom);
    }
    // The frame ends 9 px inside the view and keeps the controls' left margin on its right too.
    // The duration row's texts stand 80 px above the view's bottom; a docked diagram bar keeps the
    // row at 320 px at the least, which the frame's bottom then has to reach.
    const int width = std::max(344, right + 24);
    const int rowClear = bottom + 84;
    if (m_frame.DiagramBar().IsFloatingBar()) return {width, std::max(357, rowClear)};
    return {width,
            bottom + 28 <= kDockedRowTop ? kDockedRowTop + 46 : std::max(kDockedRowTop + 46, rowClear)};
}

void CDlgMeasureDiagram::UpdateViewNeed() {
    if (IsCreated() && IsWindowVisible()) m_frame.SetClientMinimumSize(ViewNeed());
}

// The row again for the client area as it is, after the list's items changed.
void CDlgMeasureDiagram::RelayoutDurationRow() {
    const CRect client = GetClientRect();
    if (client.Width() > 0 && client.Height() > 0) LayoutControls(client.Width(), client.Height());
}
