#include "measurement/DlgMeasureDiagram.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <ctime>
#include <utility>

#include "app/MainFrame.h"
#include "measurement/DocumentationStruct.h"
#include "measurement/RunRecorder.h"
#include "platform/DialogService.h"
#include "platform/StringTable.h"
#include "platform/SystemQueries.h"
#include "platform/ui/DialogItemState.h"
#include "sensorlink/LinkTimers.h"
#include "sensorlink/SensorLink.h"

namespace {

constexpr int kTextTriggerOn = 5371;
constexpr int kTextReady = 5270;
constexpr int kTextMeasuring = 5272;
constexpr int kTextWaitTrigger = 5273;
constexpr int kTextTriggerRun = 5274;
constexpr int kTextProtocolError = 5267;
constexpr int kTextTimeExpired = 5489;
constexpr int kTextSameDiagramFile = 5427;
constexpr int kTextNoValues = 5376;
constexpr int kTextDisconnected = 5271;
constexpr int kTextRs485Problem = 5377;
constexpr int kTextStreamCorrupted = 5897;
constexpr int kTextExportPending = 5910;
constexpr int kTextSensorGone = 5950;

constexpr UINT kWatchdogFallbackMs = 500;
// Watchdog intervals in a row in which input waits unread and no sample is taken: then the stream
// counts as silent, whatever still arrives.
constexpr int kUnreadWatchdogWaits = 10;
constexpr UINT kBlinkMs = 250;
constexpr UINT kProgressMs = 1000;
constexpr UINT kSlaveRetryMs = 50;
constexpr int kSlaveRetries = 5;
// As after a show that finds the set-up missing.
constexpr UINT kSlaveSetupAfterReadingMs = 1000;
constexpr UINT kReadingAfterScalingMs = 500;
constexpr UINT kReadingWhileWriteWaitsMs = 50;
constexpr int kStartSourceSystemTime = 5;
// Longer than the frame's wait for the rest of an interface's removals.
constexpr UINT kRunBrokeOffReportMs = 1500;

}  // namespace

CDlgMeasureDiagram::CDlgMeasureDiagram(CMainFrame& frame, IMeasurePaneHost& host)
    : CDialog("", 320, 260),
      m_frame(frame),
      m_host(host),
      m_psMsureDgrm(&host.MeasureRun()),
      m_psMeasureDgrm(std::make_unique<MeasureDgrmStruct>()),
      m_mmTimer(0) {
    SetDefaults();
    m_recordBytes = m_psMeasureDgrm->ToBytes();
}

CDlgMeasureDiagram::~CDlgMeasureDiagram() {
    m_mmTimer.Stop();
    ReleaseHandle();
}

// The progress bar goes with the pane's window, before the window takes its children along.
void CDlgMeasureDiagram::OnDestroy() {
    plat::StopWatchingShowState(*this);
    m_mmTimer.Stop();
    m_progress.DestroyWindow();
    CDialog::OnDestroy();
}

BOOL CDlgMeasureDiagram::CreatePage(CWnd* parent, const CRect& rect) {
    if (!CreateDlg(parent, true, true)) return FALSE;
    MoveWindow(rect);
    return TRUE;
}

std::vector<DlgControl> CDlgMeasureDiagram::Layout() const {
    using C = DlgControl;
    std::vector<DlgControl> controls = {
        {C::GroupBox, IDC_GROUP, "", 7, 4, 200, 248},
        {C::PushButton, IDC_START, "", 14, 20, 76, 16},
        {C::PushButton, IDC_STOP, "", 14, 42, 76, 16},
        {C::PushButton, IDC_SINGLE, "", 14, 64, 76, 16},
        {C::PushButton, IDC_TRIGGER, "", 96, 18, 76, 22},
        {C::Custom, IDC_LED_TRIGGER, "", 176, 21, 14, 14},
        {C::CheckBox, IDC_AUTO_REPEAT, "", 96, 45, 104, 10},
        {C::PushButton, IDC_CONTROL, "", 96, 64, 76, 16},
        {C::Custom, IDC_LED_CONTROL, "", 176, 65, 14, 14},
        {C::Custom, IDC_LED_SLAVE, "", 192, 65, 14, 14},
        {C::Static, IDC_RATE, "n.a.", 14, 92, 190, 10},
        {C::Static, IDC_SERIAL, "n.a.", 14, 104, 190, 10},
        {C::Static, IDC_RANGE, "n.a.", 14, 116, 190, 20},
        {C::Static, IDC_UNCERTAINTY, "n.a.", 14, 138, 190, 10},
        {C::GroupBox, IDC_SENSOR_GROUP, "", 14, 152, 190, 30},
        {C::GroupBox, IDC_DURATION_GROUP, "", 14, 200, 190, 40},
        {C::Custom, IDC_PROGRESS, "", 20, 220, 100, 10},
        {C::Static, IDC_POINTS_LABEL, "", 80, 192, 50, 8},
        {C::Static, IDC_MAX_POINTS, "", 130, 192, 60, 8},
        {C::DropList, IDC_DURATION, "", 124, 214, 74, 80},
        {C::Edit, IDC_TRIGGER_LIMIT, "", 124, 214, 74, 14},
        {C::DefPushButton, IDC_DEFAULT, "", 0, 0, 1, 1},
    };
    for (UINT n = 0; n < 4; ++n)
        controls.push_back({C::CheckBox, IDC_SENSOR_1 + n, "", 18 + static_cast<int>(n) * 46, 166, 44, 10});
    // The developer's diagnostics, right of the run's controls; their texts are the developer's own.
    const std::array<const char*, 7> statLabels{"Fehlende Werte",  "Unvollst. Zeilen",  "Restlänge",
                                                "Max. Puffer",     "Max. Puffer (100)", "Max. Queue",
                                                "Max. Queue (100)"};
    controls.push_back({C::GroupBox, IDC_MONITOR_GROUP, "Process Monitor", 212, 10, 150, 198});
    for (std::size_t k = 0; k < IDC_STAT_LABEL.size(); ++k) {
        const int y = 22 + 12 * static_cast<int>(k);
        controls.push_back({C::Static, IDC_STAT_LABEL[k], statLabels[k], 216, y, 58, 9});
        for (UINT n = 0; n < 4; ++n)
            controls.push_back(
                {C::Static, IDC_STAT_FIRST[k] + n, "0", 276 + 21 * static_cast<int>(n), y, 19, 9});
    }
    controls.push_back({C::GroupBox, IDC_ABORT_GROUP, "Abbruch / Grund", 216, 106, 66, 28});
    controls.push_back({C::Custom, IDC_LED_ABORT, "", 219, 116, 60, 14});
    controls.push_back({C::Static, IDC_CYCLES_LABEL, "Zyklen", 285, 118, 26, 9});
    controls.push_back({C::Static, IDC_CYCLES, "0", 312, 118, 16, 9});
    controls.push_back({C::PushButton, IDC_DIAGNOSTICS_OFF, "Aus", 330, 115, 28, 14});
    // The value simulation, below the figures.
    controls.push_back({C::CheckBox, IDC_SIMULATE, "Werte simulieren", 216, 140, 72, 10});
    controls.push_back({C::Static, IDC_SIM_FROM_LABEL, "ab Wert-Nr.", 290, 141, 38, 9});
    controls.push_back({C::Edit, IDC_FROM_VALUE, "100", 330, 139, 28, 12, true});
    controls.push_back({C::Static, IDC_SIM_SENSOR_LABEL, "Sensor", 262, 155, 26, 9});
    controls.push_back({C::Static, IDC_SIM_BYTES_LABEL, "Bytes", 292, 155, 26, 9});
    controls.push_back({C::CheckBox, IDC_ONE_GAP, "1 Lücke", 216, 166, 44, 10, true});
    controls.push_back({C::Edit, IDC_GAP_SENSOR, "1", 262, 165, 26, 12, true});
    controls.push_back({C::Edit, IDC_GAP_BYTES, "3", 292, 165, 26, 12, true});
    controls.push_back({C::CheckBox, IDC_TWO_GAPS, "2 Lücken", 216, 180, 44, 10, true});
    controls.push_back({C::Edit, IDC_GAP1_SENSOR, "1", 262, 179, 26, 12, true});
    controls.push_back({C::Edit, IDC_GAP1_BYTES, "3", 292, 179, 26, 12, true});
    controls.push_back({C::Edit, IDC_GAP2_SENSOR, "2", 262, 193, 26, 12, true});
    controls.push_back({C::Edit, IDC_GAP2_BYTES, "3", 292, 193, 26, 12, true});
    return controls;
}

void CDlgMeasureDiagram::CreateCustom(UINT id, const CRect& rect) {
    switch (id) {
        case IDC_LED_CONTROL:
            m_ledControl.Create("", WS_VISIBLE, rect, this, id);
            break;
        case IDC_LED_TRIGGER:
            m_ledTrigger.Create("", WS_VISIBLE, rect, this, id);
            break;
        case IDC_LED_SLAVE:
            m_ledSlave.Create("", 0, rect, this, id);
            break;
        case IDC_LED_ABORT:
            m_ledAbort.Create(" - ", WS_VISIBLE, rect, this, id);
            break;
        case IDC_PROGRESS:
            m_progress.Create(WS_VISIBLE, rect, this, id);
            break;
        default:
            break;
    }
}

BOOL CDlgMeasureDiagram::OnInitDialog() {
    CDialog::OnInitDialog();
    LoadSettings();
    UpdateLanguage();
    plat::WatchShowState(*this, [this](bool shown) {
        if (shown) OnShowPane(0);
        // The other panes fit any view.
        m_frame.SetClientMinimumSize(shown ? ViewNeed() : CSize());
    });
    return TRUE;
}

std::string CDlgMeasureDiagram::Text(int germanId) const {
    return plat::LoadStringOrEmpty(static_cast<UINT>(germanId + LanguageOffset()));
}

int CDlgMeasureDiagram::LanguageOffset() const {
    return m_frame.GetLanguageOffset();
}

bool CDlgMeasureDiagram::SeveralSensors() const {
    return m_frame.Link().CountActivePorts() > 1;
}

bool CDlgMeasureDiagram::IsStreaming() const {
    return m_frame.Link().IsStreamMode();
}

// An RS485 stator reached other than through the maker's USB interface answers no stream.
bool CDlgMeasureDiagram::IsRs485Stator() const {
    const SENSORRECORD& sensor = m_frame.Link().Sensor(0);
    return sensor.byStatorId == 5 && !sensor.bAmxUsb &&
           m_frame.Link().ActivePort().find("Marvex USB") == std::string::npos;
}

// Through the frame's numbered messages, so the status line comes back to this text after a prompt.
void CDlgMeasureDiagram::SetStatus(int germanId) {
    m_frame.SetStatusMessage(germanId);
}

void CDlgMeasureDiagram::SetAbortLamp(UINT state, const std::string& text) {
    m_ledAbort.SetState(state, FALSE);
    m_ledAbort.SetWindowText(text);
}

// --- Stored setting -----------------------------------------------------------------------------

void CDlgMeasureDiagram::SetDefaults() {
    MsureDgrmRecord& r = *m_psMsureDgrm;
    r.run.nRunLight = 0;
    r.run.nControlSignal = 0;
    r.sIsVisible = {};
    r.run.bRunning = false;
    r.run.bTriggerArmed = false;
    r.bTriggerCancelled = false;
    r.run.bControlChangePending = false;
    r.bTriggerSwitchedOn = false;
    m_psMeasureDgrm->bTriggerAutoRepeat = 0;
}

int CDlgMeasureDiagram::LoadSettings() {
    if (m_bFirstInit) {
        m_ledControl.SetStateCount(2, FALSE);
        m_ledControl.SetStateIcon(0, 176, 16, 16);
        m_ledControl.SetStateIcon(1, 178, 16, 16);
        m_ledTrigger.SetStateCount(3, FALSE);
        m_ledTrigger.SetStateIcon(0, 176, 16, 16);
        m_ledTrigger.SetStateIcon(1, 177, 16, 16);
        m_ledTrigger.SetStateIcon(2, 179, 16, 16);
        m_ledSlave.SetStateCount(1, FALSE);
        m_ledSlave.SetStateIcon(0, 214, 16, 16);
        m_ledAbort.SetStateCount(5, FALSE);
        for (UINT s = 0; s < 5; ++s)
            m_ledAbort.SetStateIcon(s, s == 4 ? 313 : std::array<UINT, 4>{176, 178, 177, 179}[s], 16, 16);
        m_ledControl.SetState(static_cast<UINT>(m_psMsureDgrm->run.nControlSignal), FALSE);
        m_ledTrigger.SetState(static_cast<UINT>(m_psMsureDgrm->run.nRunLight), FALSE);
        SetAbortLamp(0, " - ");
        m_bFirstInit = false;
    }
    for (UINT n = 0; n < 4; ++n) CheckDlgButton(IDC_SENSOR_1 + n, 1);
    plat::ShowDlgItem(*this, IDC_DEFAULT, false);
    m_bDeveloperMode = CReceiveStatistics::IsDeveloperUser(plat::LoginName());
    ShowDiagnosticControls(m_bDeveloperMode);
    m_ledSlave.ShowWindow(SW_HIDE);
    m_progress.SetRange32(0, CDurationOptions::PROGRESS_RANGE);
    UpdateSensorChecks();
    return 1;
}

const CheckedRecordLayout& CDlgMeasureDiagram::RecordLayout() const {
    return kMeasureDgrmLayout;
}

void CDlgMeasureDiagram::OnRecordChecked(RecordLoad result) {
    if (result == RecordLoad::Loaded && m_psMeasureDgrm->FromBytes(m_recordBytes)) {
        CheckDlgButton(IDC_AUTO_REPEAT, m_psMeasureDgrm->bTriggerAutoRepeat == 1 ? 1 : 0);
        ApplyButtonStates();
    } else {
        SetDefaults();
    }
}

void CDlgMeasureDiagram::AddToSnapshot(SettingsSnapshot& snapshot) {
    snapshot.measureDgrm = m_psMeasureDgrm->ToBytes();
}

// --- Button states ------------------------------------------------------------------------------

void CDlgMeasureDiagram::EnableButton(UINT id, std::uint8_t flag, bool startButton) {
    if (startButton)
        EnableDlgItem(id, flag != 0);
    else if (flag <= 1)
        EnableDlgItem(id, flag == 1);
}

bool CDlgMeasureDiagram::ApplyButtonStates() {
    const ISensorLink& link = m_frame.Link();
    if (!m_bMultiSensorReady && ((link.CountActivePorts() < 1 && !link.IsStopped()) ||
                                 link.IsWritingHardwareBlock() || link.IsReactivatingSensors()))
        return false;
    const MsureDgrmRecord& r = *m_psMsureDgrm;
    UpdateTriggerButtonText();
    CheckDlgButton(IDC_AUTO_REPEAT,
                   m_psMeasureDgrm->bStartBySystemTime == 1 ? 0 : m_psMeasureDgrm->bTriggerAutoRepeat);
    EnableButton(IDC_START, r.sIsVisible.BtnMeasureStart, true);
    // The slaves of a multi-sensor interface follow the master's start only once they are set up:
    // until they have acknowledged, Start waits and the slave set-up lamp shows.
    if (SeveralSensors() && !r.run.bRunning &&
        (!m_bMultiSensorReady || m_frame.Link().SlaveAckCount() < m_frame.Link().CountActivePorts() - 1))
        WaitForSlaveSetUp();
    EnableButton(IDC_STOP, r.sIsVisible.BtnMeasureStop, false);
    EnableButton(IDC_SINGLE, r.sIsVisible.BtnSingleShot, false);
    EnableButton(IDC_TRIGGER, r.sIsVisible.BtnTrigger, false);
    EnableButton(IDC_CONTROL, r.sIsVisible.BtnCtrl, false);
    UpdateTriggerLed();
    UpdateControlLed();
    ResetSlaveLed();
    return true;
}

void CDlgMeasureDiagram::UpdateTriggerButtonText() {
    const MsureDgrmRecord& r = *m_psMsureDgrm;
    SetDlgItemText(IDC_TRIGGER, Text(TriggerButtonTextId(r.run.bTriggerArmed, r.bTriggerSwitchedOn,
                                                         IsDlgButtonChecked(IDC_AUTO_REPEAT) != 0)));
}

void CDlgMeasureDiagram::SetRunButtons() {
    WriteRunButtonSet(m_psMsureDgrm->sIsVisible, RunButtonSet::Running, m_psMsureDgrm->run.bTriggerArmed,
                      IsStreaming());
    if (SeveralSensors())
        for (int n = 0; n < 4; ++n) OnChkSensor(n);
    ApplyButtonStates();
}

void CDlgMeasureDiagram::SetTriggerArmedButtons() {
    WriteRunButtonSet(m_psMsureDgrm->sIsVisible, RunButtonSet::TriggerArmed, true, IsStreaming());
    const int stop = m_host.TriggerStopSource();
    if (stop == 6 || stop == 5)
        m_host.SetPointLimit(true, static_cast<int>(CDurationOptions::TriggerPointLimit(
                                       stop, m_host.MeasureCount(), m_host.MeasureDuration(),
                                       m_host.MeasurePeriod(), m_host.ReductionFactor())));
    ApplyButtonStates();
}

void CDlgMeasureDiagram::SetStoppingButtons() {
    WriteRunButtonSet(m_psMsureDgrm->sIsVisible, RunButtonSet::Stopping, false, IsStreaming());
}

bool CDlgMeasureDiagram::IsTriggerArmedWaiting() const {
    const MsureDgrmRecord& r = *m_psMsureDgrm;
    return r.run.bTriggerArmed && r.run.bRunning && IsTriggerArmedSet(r.sIsVisible) &&
           m_host.Recorder().m_bWaitForTriggerStart;
}

// --- Commands -----------------------------------------------------------------------------------

BOOL CDlgMeasureDiagram::OnCommand(WPARAM wParam, LPARAM /*lParam*/) {
    const UINT id = LOWORD(wParam);
    const WORD code = HIWORD(wParam);
    if (code == CBN_SELCHANGE && id == IDC_DURATION) {
        OnSelchangeDuration();
        return TRUE;
    }
    if (code == EN_CHANGE &&
        std::find(IDC_SIMULATION.begin(), IDC_SIMULATION.end(), id) != IDC_SIMULATION.end()) {
        ApplySimulatedGaps();
        return TRUE;
    }
    if (code != BN_CLICKED) return TRUE;
    switch (id) {
        case IDC_START:
            OnBtnMeasureStart();
            break;
        case IDC_STOP:
            OnBtnMeasureStop();
            break;
        case IDC_TRIGGER:
            OnBtnTrigger();
            break;
        case IDC_CONTROL:
            OnBtnControl();
            break;
        case IDC_SINGLE:
            OnBtnSingleShot();
            break;
        case IDC_AUTO_REPEAT:
            OnChkTriggerAutoRepeat();
            break;
        case IDC_LED_SLAVE:
            OnLedSlaveSetup();
            break;
        case IDC_DIAGNOSTICS_OFF:
            ShowDiagnosticControls(false);
            break;
        case IDC_SIMULATE:
            OnChkSimulate();
            break;
        case IDC_ONE_GAP:
            OnChkOneGap();
            break;
        case IDC_TWO_GAPS:
            OnChkTwoGaps();
            break;
        default:
            if (id >= IDC_SENSOR_1 && id < IDC_SENSOR_1 + 4) OnChkSensor(static_cast<int>(id - IDC_SENSOR_1));
            break;
    }
    // Enter and Escape never close a pane.
    return TRUE;
}

void CDlgMeasureDiagram::OnBtnMeasureStart() {
    if (m_psMsureDgrm->run.bTriggerArmed) m_host.SetPointLimit(false, 0);
    // A start refused (the end of the last run still being written, the link busy) leaves the
    // duration list as it was: no run would give it back.
    if (StartMeasurement()) EnableDlgItem(IDC_DURATION, FALSE);
}

bool CDlgMeasureDiagram::StartMeasurement() {
    if (m_frame.IsBusy()) return false;
    // What the start has to tell the user is told once the run is on its way.
    m_host.HoldMessages(true);
    const bool started = StartRun();
    m_host.HoldMessages(false);
    if (m_host.HasHeldMessages()) SetTimer(TIMER_HELD_MESSAGES, 1);
    return started;
}

bool CDlgMeasureDiagram::StartRun() {
    CRunRecorder& recorder = m_host.Recorder();
    // The values of the last run, or a save command's export, are still going to their file: a
    // new run would change the curves they are written from.
    if (recorder.IsExportPending()) {
        AfxMessageBox(Text(kTextExportPending), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    SetAbortLamp(0, " - ");
    if (!IsLinkReadyForRun()) {
        AfxMessageBox("Error 2587981", MB_OK);
        return false;
    }
    MsureDgrmRecord& r = *m_psMsureDgrm;
    const bool trigger = r.run.bTriggerArmed;
    // The interface can have grown to several sensors since Start was offered: without their set-up
    // the slaves would not follow the master's start, and the watchdog would end a run of one sensor.
    if (!trigger && SeveralSensors() && !m_bMultiSensorReady) {
        WaitForSlaveSetUp();
        return false;
    }
    // The sensor is asked first: a start it cannot be sent (its cable pulled a moment ago) keeps the
    // last run's record, its chart and its file as they were. Its values arrive after this turn,
    // once the run below is set up.
    if (!trigger) {
        m_frame.Link().COM_SetMeasureRate();
        if (!m_frame.Link().COM_StartMeasure(-1, true)) return false;
    }
    m_host.ClearValuesRegistered();
    r.run.bTrggrWasActivLastTime = false;
    m_bSeriesStart = m_bSeriesStartCopy;
    if (m_bSeriesStartCopy && !trigger) {
        m_host.FetchTriggerSources();
        m_frame.Link().COM_CalcWatchdogInterval();
    }
    if (trigger) {
        const std::string path = m_host.StartAddOnProgram();
        if (!path.empty() && path != "n.a.") m_host.StartAddOnProgramNow(path);
    }
    m_host.SetLightState(-1);
    m_host.ClearReconnectPending();
    recorder.m_bStopReached = false;
    m_psMsureDgrm->run.bRunEnded = false;
    m_host.SetStreamAbort(false);
    m_frame.Link().COM_ResetMeasureValues();
    r.bTriggerCancelled = false;
    m_bRunEndPending = true;
    m_bDisplaysEndOnRun = false;
    m_host.PrepareRun();
    if (trigger) {
        m_bClearChart = true;
        m_host.InitChartForMeasurement(true);
        recorder.m_bWaitForTriggerStart = false;
        KillTimer(TIMER_BLINK);
        r.run.nRunLight = 1;
        SetRunButtons();
        recorder.OpenRun();
        ReservePendingChartStore();
        m_host.SetTriggerStarted(true);
        SetStatus(kTextTriggerRun);
    } else {
        // The point limit belongs to an armed trigger; a trigger run that ended without re-arming
        // (no auto-repeat, no automatic storage to end its cycle) must not cut this run short.
        m_host.SetPointLimit(false, 0);
        SetStatus(kTextMeasuring);
        recorder.m_bWaitForTriggerStart = false;
        SetRunButtons();
        recorder.OpenRun();
        ReservePendingChartStore();
    }
    m_bRunEvaluationPending = true;
    SetTimer(TIMER_PROGRESS, kProgressMs);
    return true;
}

// The link takes a run only when it is not initialising or restarting a sensor and no settings
// write awaits the sensor's acknowledgement: a run started under that wait would have its stream
// cut off when the wait runs out and the link gives the write up.
bool CDlgMeasureDiagram::IsLinkReadyForRun() const {
    return m_frame.Link().COM_IsSensorReady() && !m_frame.Link().COM_HasPendingConfigWrite();
}

// Start waits, and the slave set-up lamp shows, until the slaves acknowledge.
void CDlgMeasureDiagram::WaitForSlaveSetUp() {
    EnableDlgItem(IDC_START, FALSE);
    m_ledSlave.ShowWindow(SW_SHOW);
}

void CDlgMeasureDiagram::OnBtnTrigger() {
    if (m_frame.IsBusy()) return;
    MsureDgrmRecord& r = *m_psMsureDgrm;
    const bool first = m_bTriggerFirstPress;
    if (first) {
        m_host.SetStreamAbort(false);
        m_host.SetLightState(-1);
        SetAbortLamp(0, " - ");
    }
    // Between two runs of a series (auto-repeat) the button offers to switch the trigger off: the
    // user's press does so, rather than arming it again. A series that cannot go on (its diagram
    // could not be stored) thus ends as the button says.
    if (first && !r.run.bTriggerArmed && r.bTriggerSwitchedOn && IsDlgButtonChecked(IDC_AUTO_REPEAT)) {
        r.bTriggerSwitchedOn = false;
        m_host.SetPointLimit(false, 0);
        UpdateTriggerButtonText();
        SetStatus(kTextReady);
        ShowDurationLimit();
        return;
    }
    if (!IsLinkReadyForRun()) {
        AfxMessageBox("Error 22231", MB_OK);
        return;
    }
    CRunRecorder& recorder = m_host.Recorder();
    if (!r.run.bTriggerArmed) {
        if (recorder.IsExportPending()) {
            AfxMessageBox(Text(kTextExportPending), MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        m_frame.Link().COM_ResetMeasureValues();
        m_frame.Link().COM_SetMeasureRate();
        recorder.FreeRecord();
        ReservePendingChartStore();
        r.run.bTriggerArmed = true;
        r.bTriggerCancelled = false;
        m_host.SetTriggerStarted(false);
        if (first) {
            m_host.FetchTriggerSources();
            ShowTriggerStopLimit();
        }
        m_host.ArmTrigger();
        m_frame.Link().COM_CalcWatchdogInterval();
        r.run.nRunLight = 2;
        SetTimer(TIMER_BLINK, kBlinkMs);
        SetTriggerArmedButtons();
        SetStatus(kTextWaitTrigger);
        r.bTriggerSwitchedOn = true;
        m_bClearChart = false;
        m_bRunEndPending = true;
        m_frame.Link().COM_StartMeasure(STATE_TRIGGER_ACTIVE, false);
        recorder.m_bWaitForTriggerStart = true;
        if (first) m_bSeriesStart = true;
        EnableDlgItem(IDC_DURATION, FALSE);
    } else {
        if (!m_host.TriggerStarted()) {
            r.bTriggerCancelled = true;
            m_host.SetPointLimit(false, 0);
        } else {
            r.bTriggerCancelled = false;
            m_host.SetTriggerStarted(false);
        }
        r.bTriggerSwitchedOn = false;
        OnBtnMeasureStop();
        SetStatus(kTextReady);
        ShowDurationLimit();
        if (!m_frame.Link().IsRunEndReached()) m_progress.SetPos(0);
        KillTimer(TIMER_PROGRESS);
    }
    m_bTriggerFirstPress = true;
}

bool CDlgMeasureDiagram::IsRunLossUnreported() const {
    return m_psMsureDgrm->run.bRunning || m_bRunEndPending || IsTimerArmed(TIMER_RUN_BROKE_OFF);
}

// --- Requests of the measurement settings pane ---------------------------------------------------

void CDlgMeasureDiagram::StopMeasure() {
    OnBtnMeasureStop();
}

void CDlgMeasureDiagram::TakeReadingSoon() {
    SetTimer(TIMER_SINGLE_SHOT, kReadingAfterScalingMs);
}

// The system time as start source allows no automatic repetition of trigger runs.
void CDlgMeasureDiagram::OnStartSourceChanged(int source) {
    const bool systemTime = source == kStartSourceSystemTime;
    if (systemTime) {
        CheckDlgButton(IDC_AUTO_REPEAT, 0);
        m_psMeasureDgrm->bTriggerAutoRepeat = 0;
    }
    m_psMeasureDgrm->bStartBySystemTime = systemTime ? 1 : 0;
    EnableDlgItem(IDC_AUTO_REPEAT, !systemTime);
}

void CDlgMeasureDiagram::OnBtnMeasureStop() {
    m_bSeriesStart = false;
    MsureDgrmRecord& r = *m_psMsureDgrm;
    // With auto-repeat a trigger series goes on, and its group keeps the trigger's stop limit; a run
    // started by hand gives the duration list back.
    const bool seriesGoesOn =
        IsDlgButtonChecked(IDC_AUTO_REPEAT) && (r.run.bRunning ? r.run.bTriggerArmed : r.bTriggerSwitchedOn);
    if (r.run.bRunning) {
        SetStoppingButtons();
        m_frame.BeginWaitCursorOnce();
        if (r.run.bTriggerArmed) {
            r.run.bTrggrWasActivLastTime = true;
            r.run.bTriggerArmed = false;
        }
        const bool measuring = m_frame.Link().IsMeasureRunning();
        m_frame.Link().COM_StopMeasure();
        m_host.SetTriggerStarted(false);
        if (measuring) m_host.SetRunStopTime(static_cast<std::int64_t>(std::time(nullptr)));
        // Every run ends in the watchdog: should the stream never have started, nothing would
        // arm it.
        if (!IsTimerArmed(TIMER_WATCHDOG)) SetTimer(TIMER_WATCHDOG, WatchdogInterval());
    }
    if (!seriesGoesOn) ShowDurationLimit();
    if (!m_frame.Link().IsRunEndReached()) m_progress.SetPos(0);
    KillTimer(TIMER_PROGRESS);
}

void CDlgMeasureDiagram::StopForRunTime(bool disableStopButton) {
    m_psMsureDgrm->run.bRunEnded = true;
    m_frame.Link().COM_SetRunEndReached();
    SetTimer(TIMER_TIME_EXPIRED, 1000);
    if (disableStopButton) EnableDlgItem(IDC_STOP, FALSE);
    OnBtnMeasureStop();
}

void CDlgMeasureDiagram::OnBtnSingleShot() {
    // Until a stopped run has ended, whatever value arrives is still recorded into it: a reading
    // asked for then would become a point the sensor never streamed.
    if (m_psMsureDgrm->run.bRunning || m_bRunEndPending) return;
    // A reading asked for while a settings write waits for its acknowledgement would take the
    // link's state from the write: the acknowledgement would then be taken for nothing and the
    // write reported as unconfirmed. The reading waits its turn.
    if (m_frame.Link().COM_HasPendingConfigWrite()) {
        SetTimer(TIMER_SINGLE_SHOT, kReadingWhileWriteWaitsMs);
        return;
    }
    m_frame.Link().COM_ResetMeasureValues();
    m_frame.InitAveraging(1);
    m_frame.Link().COM_SingleShotAll(false, -1);
    m_bDisplaysAwaitReading = false;
    if (SeveralSensors()) {
        EnableDlgItem(IDC_START, FALSE);
        m_ledSlave.ShowWindow(SW_SHOW);
        m_bMultiSensorReady = false;
        // The reading undoes the slaves' set-up, which is sent again once it is over. Otherwise a
        // reading that follows a set-up already acknowledged (the refresh after a connection, when
        // the pane was shown first) would leave Start waiting for a set-up nobody sends.
        SetTimer(TIMER_SLAVE_SETUP, kSlaveSetupAfterReadingMs);
    }
}

void CDlgMeasureDiagram::OnChkTriggerAutoRepeat() {
    m_psMeasureDgrm->bTriggerAutoRepeat = IsDlgButtonChecked(IDC_AUTO_REPEAT) ? 1 : 0;
    m_recordBytes = m_psMeasureDgrm->ToBytes();
    // Between two runs of a series the button offers to switch it off only while it repeats.
    UpdateTriggerButtonText();
    if (m_psMeasureDgrm->bTriggerAutoRepeat &&
        m_host.DiagramAutoStorageMode() == DOCU_AUTO_STORAGE_DM_CONST_FILE_NAME)
        AfxMessageBox(Text(kTextSameDiagramFile), MB_OK);
}

// --- End of a run -------------------------------------------------------------------------------

void CDlgMeasureDiagram::EvaluateRun() {
    if (!m_bRunEvaluationPending) return;
    m_host.EvaluateRun(m_psMsureDgrm->run.bTrggrWasActivLastTime);
    m_bRunEvaluationPending = false;
}

void CDlgMeasureDiagram::OnRunEnded() {
    // A trigger run that is not repeated ends its series: the trigger is off, and its button offers
    // to switch it on.
    if (m_psMsureDgrm->run.bTrggrWasActivLastTime && !IsDlgButtonChecked(IDC_AUTO_REPEAT))
        m_psMsureDgrm->bTriggerSwitchedOn = false;
    WriteRunButtonSet(m_psMsureDgrm->sIsVisible, RunButtonSet::Connected, false, IsStreaming());
    ApplyButtonStates();
    if (m_bProtocolErrorEnd) {
        if (IsRs485Stator()) {
            AfxMessageBox(Text(kTextRs485Problem), MB_OK);
            m_frame.BeginWaitCursorOnce();
            m_host.HandleSensorLost();
            m_frame.EndWaitCursorOnce();
        } else {
            // Any other sensor: the user learns why the run ended once its end is through (its
            // values are in their files before the box waits for an answer) and a pulled cable,
            // which also silences the stream, has been noticed as what it is.
            SetTimer(TIMER_RUN_BROKE_OFF, kRunBrokeOffReportMs);
        }
        m_bProtocolErrorEnd = false;
    }
    m_host.StartAutoStoreDiagram();
    plat::FocusDlgItem(*this, IDC_START);
}

void CDlgMeasureDiagram::OnRunWritten() {
    CloseHandshake();
    if (const std::optional<int> waiting = std::exchange(m_oAutoStorageDoneWaiting, std::nullopt))
        OnAutoStorageDone(*waiting);
}

// A close asked for during the run goes on once the run has ended and its values are in their
// files; with an automatic diagram it waits for the diagram's save.
void CDlgMeasureDiagram::CloseHandshake() {
    const CMainFrame::CloseRequests& close = m_frame.GetCloseRequests();
    const bool requested = close.duringStreamedRun || close.duringPolledRun;
    if (!requested && !close.whileTriggerWaits) return;
    const int diagram = m_host.DiagramAutoStorageMode();
    if (close.whileTriggerWaits || !IsDiagramAutoStored(diagram)) m_frame.PostMessage(WM_CLOSE);
}

void CDlgMeasureDiagram::OnAutoStorageDone(int firstCall) {
    // A long run's values go to their file a slice at a time; the next run of a series, which
    // needs the curves they are read from, waits for them.
    if (m_host.Recorder().IsWritingValues()) {
        m_oAutoStorageDoneWaiting = firstCall;
        return;
    }
    if (firstCall == 0) {
        m_iAutoStorageCycles = 0;
        SetDlgItemText(IDC_CYCLES, "0");
    }
    ++m_iAutoStorageCycles;
    if (SeveralSensors() && !m_bMultiSensorReady) {
        SetTimer(TIMER_AUTO_STORAGE, kSlaveRetryMs);
        return;
    }
    SetDlgItemText(IDC_CYCLES, std::to_string(m_iAutoStorageCycles));
    const int diagram = m_host.DiagramAutoStorageMode();
    const CMainFrame::CloseRequests& close = m_frame.GetCloseRequests();
    if (IsDiagramAutoStored(diagram) && (close.duringStreamedRun || close.duringPolledRun) &&
        !close.whileTriggerWaits) {
        m_frame.PostMessage(WM_CLOSE);
        return;
    }
    MsureDgrmRecord& r = *m_psMsureDgrm;
    if (r.run.bTrggrWasActivLastTime) {
        if (IsDlgButtonChecked(IDC_AUTO_REPEAT) && r.bTriggerSwitchedOn) {
            m_bTriggerFirstPress = false;
            OnBtnTrigger();
        } else if (!IsDlgButtonChecked(IDC_AUTO_REPEAT)) {
            m_host.SetPointLimit(false, 0);
        }
    } else if (!r.bTriggerSwitchedOn) {
        SetDlgItemText(IDC_TRIGGER, Text(kTextTriggerOn));
    }
}

// --- Timers -------------------------------------------------------------------------------------

void CDlgMeasureDiagram::OnTimer(UINT_PTR id) {
    if (id != TIMER_BLINK && id != TIMER_PROGRESS) KillTimer(id);
    MsureDgrmRecord& r = *m_psMsureDgrm;
    switch (id) {
        case TIMER_BLINK:
            r.run.nRunLight = r.run.nRunLight == 0   ? 2
                              : r.run.nRunLight == 2 ? 0
                              : r.run.nRunLight == 1 ? 1
                                                     : 1;
            m_ledTrigger.SetState(static_cast<UINT>(r.run.nRunLight), FALSE);
            break;
        case TIMER_SEARCH_AGAIN:
            m_frame.Link().COM_SearchPorts(0);
            break;
        case TIMER_WATCHDOG:
            OnWatchdog();
            break;
        case TIMER_CONTROL_ENABLE:
            EnableDlgItem(IDC_CONTROL, TRUE);
            break;
        case TIMER_INIT_TIMEOUT:
            m_frame.Link().COM_CloseUnstableConnection();
            break;
        case TIMER_REFRESH:
            if (m_frame.GetPaneId() == PANE_ID) {
                UpdateSensorChecks();
                OnShowPane(1);
            }
            // The sensors of an interface come in one after another and each was shown while the
            // rest were still missing: the sensor lines are built again from the complete set.
            if (m_bSensorConnected) UpdateSensorInfoTexts(LanguageOffset());
            break;
        case TIMER_SINGLE_SHOT:
            OnBtnSingleShot();
            break;
        case TIMER_SLAVE_SETUP:
            if (!m_bMultiSensorReady) {
                m_nSlaveSetupCount = 0;
                m_frame.Link().COM_Set234ToSlave();
            } else if (++m_nSlaveSetupCount < kSlaveRetries) {
                SetTimer(TIMER_SLAVE_SETUP, kSlaveRetryMs);
            } else {
                AfxMessageBox("Protokollfehler erkannt. (002)", MB_OK);
                m_nSlaveSetupCount = 0;
            }
            break;
        case TIMER_AUTO_STORAGE:
            OnAutoStorageDone(1);
            break;
        case TIMER_PROGRESS:
            SetTimer(TIMER_PROGRESS, kProgressMs);
            m_progress.SetPos(m_durations.ProgressPosition(m_host.MaxCounterOfActiveSensors()));
            break;
        case TIMER_TIME_EXPIRED:
            m_progress.SetPos(CDurationOptions::PROGRESS_RANGE);
            AfxMessageBox(Text(kTextTimeExpired), MB_OK);
            m_progress.SetPos(0);
            break;
        case TIMER_SENSOR_REMOVED:
            ShowSensorLostBox(kTextSensorGone);
            break;
        case TIMER_RUN_BROKE_OFF:
            ReportRunBrokeOff();
            break;
        case TIMER_HELD_MESSAGES:
            m_host.ShowHeldMessages();
            break;
        default:
            break;
    }
}

// Records stopped coming: during a run the first time a warning and one more interval, the second
// time the run ends as a protocol error; after a Stop the run ends at once. Records that have come
// but are not read yet (the program's threads were held up on a crowded computer) are late, not
// missing: the watchdog waits for them, and counts no warning.
void CDlgMeasureDiagram::OnWatchdog() {
    MsureDgrmRecord& r = *m_psMsureDgrm;
    if ((r.run.bRunning || m_bRunEndPending) && m_frame.Link().IsStreamDataUnread()) {
        const std::uint64_t samples = m_host.StreamSamplesTaken();
        if (samples != m_nSamplesAtUnreadWait) {
            m_nSamplesAtUnreadWait = samples;
            m_nUnreadWatchdogWaits = 0;
        }
        if (m_nUnreadWatchdogWaits < kUnreadWatchdogWaits) {
            ++m_nUnreadWatchdogWaits;
            SetTimer(TIMER_WATCHDOG, WatchdogInterval());
            return;
        }
    }
    if (r.run.bRunning) {
        if (!m_bWatchdogWarned && !m_host.StreamAbort()) {
            SetTimer(TIMER_WATCHDOG, WatchdogInterval());
            SetAbortLamp(3, " YELLOW! ");
            m_bWatchdogWarned = true;
            return;
        }
        m_bProtocolErrorEnd = true;
        // The link stops a stream itself only when its sequence broke (or, with several sensors,
        // when it gave the stream up); a stream still on has simply gone quiet.
        r.run.bStreamBroken = m_host.StreamAbort() || !m_frame.Link().IsMeasureRunning();
        m_host.Recorder().m_bRunEndedByProtocolError = true;
        m_frame.Link().COM_SetIdle();
        SetAbortLamp(m_host.StreamAbort() ? 2 : 1, " # " + Text(kTextProtocolError));
        OnBtnMeasureStop();
        KillTimer(TIMER_WATCHDOG);
    }
    // One end per run, whoever reaches it first.
    if (!m_bRunEndPending) {
        m_frame.Link().COM_SetIdle();
        m_frame.EndWaitCursorOnce();
        return;
    }
    m_frame.Link().COM_HandOverStreamEnd();
    m_frame.Link().COM_SetIdle();
    m_bRunEndPending = false;
    m_host.Recorder().FinishRunRecording();
}

// A run that the stream ended, not the user: a sensor that fell silent is let go and looked for
// again, as a polled sensor that stops answering is, so the status line no longer calls it
// connected; a broken stream leaves the sensor, which still answers, connected. A sensor pulled
// out during the run is not silent but gone, and said so once; a user who started again has seen
// it. A broken stream is told also when the sensor has been let go since (a search that could not
// read it again): the status line says that it is gone, but not why the run ended.
void CDlgMeasureDiagram::ReportRunBrokeOff() {
    const MeasureRunState& run = m_psMsureDgrm->run;
    if (m_frame.IsSensorRemoved() || run.bRunning) return;
    // A port taken away during the run: the removal's handling has let go of it and looks for the
    // sensors anew; the run ended because the connection is gone, whether the stream fell silent
    // first or not.
    if (run.bPortRemoved) {
        ShowSensorLostBox(kTextSensorGone);
        return;
    }
    if (run.bStreamBroken) {
        AfxMessageBox(Text(kTextStreamCorrupted), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (!m_bSensorConnected) return;
    // Let go at once: the search takes a moment to give up on the sensor, and meanwhile neither
    // the status line nor the run buttons may offer it as connected. The displays end on the run's
    // final values, as its chart and file do.
    m_bDisplaysEndOnRun = true;
    DisconnectSensor();
    m_frame.BeginWaitCursorOnce();
    m_host.HandleSensorLost();
    m_frame.EndWaitCursorOnce();
    ShowSensorLostBox(kTextNoValues);
}

// While the user reads that a sensor is lost, the status line says it is disconnected, whatever
// the search finds meanwhile (the other sensors of an interface taken anew); what it found is
// shown once the box is closed.
void CDlgMeasureDiagram::ShowSensorLostBox(int germanId) {
    m_frame.HoldStatusMessage(kTextDisconnected);
    AfxMessageBox(Text(germanId), MB_OK | MB_ICONEXCLAMATION);
    m_frame.ReleaseStatusMessage();
}

// Shown from a timer: the box must not hold up the run's end, whose outputs are still being
// written when it reports the removal.
void CDlgMeasureDiagram::ReportSensorRemoved() {
    SetTimer(TIMER_SENSOR_REMOVED, 1);
}

UINT CDlgMeasureDiagram::WatchdogInterval() const {
    const int ms = m_frame.Link().WatchdogMs();
    return ms > 0 ? static_cast<UINT>(ms) : kWatchdogFallbackMs;
}

void CDlgMeasureDiagram::ClearWatchdogFlags() {
    m_bWatchdogWarned = false;
    m_nUnreadWatchdogWaits = 0;
    m_bProtocolErrorEnd = false;
}

// Every slave of the multi-sensor interface has acknowledged its set-up: a run can start.
void CDlgMeasureDiagram::SetSlavesReady(bool ready) {
    m_bMultiSensorReady = ready;
    if (!ready || m_psMsureDgrm->run.bRunning) return;
    m_ledSlave.ShowWindow(SW_HIDE);
    EnableDlgItem(IDC_START, TRUE);
}

// --- Acquisition clock (its ticks arrive on the UI thread) --------------------------------------

void CDlgMeasureDiagram::AcquisitionTick() {
    MsureDgrmRecord& r = *m_psMsureDgrm;
    if (r.run.bControlChangePending) {
        m_frame.InitAveraging(2);
        ToggleControlSignal(0);
        r.run.bControlChangePending = false;
        return;
    }
    if (m_frame.Link().IsReadingRawForCalibration()) {
        m_frame.Link().COM_CalibPollTick();
        return;
    }
    if (IsRs485Stator()) {
        if (m_frame.Link().IsDataReceived()) {
            m_frame.Link().SetDataReceived(false);
            m_frame.Link().COM_SingleShot();
            return;
        }
        m_mmTimer.Stop();
        AfxMessageBox(Text(kTextNoValues), MB_OK);
        m_frame.BeginWaitCursorOnce();
        m_host.HandleSensorLost();
        m_frame.EndWaitCursorOnce();
        return;
    }
    m_frame.Link().COM_SingleShot();
}

// --- Developer diagnostics ------------------------------------------------------------------------

std::string CDlgMeasureDiagram::ZMCodeToText(int state) {
    return ::ZMCodeToText(state);
}

void CDlgMeasureDiagram::ShowDiagnosticControls(bool show) {
    m_bDiagnosticsShown = show;
    for (UINT id : {IDC_MONITOR_GROUP, IDC_ABORT_GROUP, IDC_CYCLES_LABEL, IDC_CYCLES, IDC_DIAGNOSTICS_OFF,
                    IDC_POINTS_LABEL, IDC_MAX_POINTS})
        plat::ShowDlgItem(*this, id, show);
    for (UINT id : IDC_SIMULATION) plat::ShowDlgItem(*this, id, show);
    for (std::size_t k = 0; k < IDC_STAT_LABEL.size(); ++k) {
        plat::ShowDlgItem(*this, IDC_STAT_LABEL[k], show);
        for (UINT n = 0; n < 4; ++n) plat::ShowDlgItem(*this, IDC_STAT_FIRST[k] + n, show);
    }
    m_ledAbort.ShowWindow(show ? SW_SHOW : SW_HIDE);
    // The sensor check boxes show as the sensors call for.
    UpdateSensorChecks();
}

// The simulation replaces the multi-sensor streams' readings by counts; the gaps are cut into them
// only while it is on.
void CDlgMeasureDiagram::OnChkSimulate() {
    const bool on = IsDlgButtonChecked(IDC_SIMULATE) != 0;
    m_frame.Link().COM_SetValueSimulation(on);
    EnableDlgItem(IDC_ONE_GAP, on);
    EnableDlgItem(IDC_TWO_GAPS, on);
    if (!on) {
        CheckDlgButton(IDC_ONE_GAP, 0);
        CheckDlgButton(IDC_TWO_GAPS, 0);
        UpdateGapControls();
    }
}

void CDlgMeasureDiagram::OnChkOneGap() {
    if (IsDlgButtonChecked(IDC_ONE_GAP)) CheckDlgButton(IDC_TWO_GAPS, 0);
    UpdateGapControls();
}

void CDlgMeasureDiagram::OnChkTwoGaps() {
    if (IsDlgButtonChecked(IDC_TWO_GAPS)) CheckDlgButton(IDC_ONE_GAP, 0);
    UpdateGapControls();
}

// The fields of the gaps chosen take input; the others wait.
void CDlgMeasureDiagram::UpdateGapControls() {
    const bool one = IsDlgButtonChecked(IDC_ONE_GAP) != 0;
    const bool two = IsDlgButtonChecked(IDC_TWO_GAPS) != 0;
    EnableDlgItem(IDC_GAP_SENSOR, one);
    EnableDlgItem(IDC_GAP_BYTES, one);
    for (UINT id : {IDC_GAP1_SENSOR, IDC_GAP1_BYTES, IDC_GAP2_SENSOR, IDC_GAP2_BYTES}) EnableDlgItem(id, two);
    EnableDlgItem(IDC_FROM_VALUE, one || two);
    ApplySimulatedGaps();
}

void CDlgMeasureDiagram::ApplySimulatedGaps() {
    // A field that holds no number counts as 0: a sensor 0 or a gap of 0 bytes is no gap.
    auto number = [this](UINT id) {
        const std::string text = GetDlgItemText(id);
        long value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        return error == std::errc{} && end == text.data() + text.size() && value > 0 && value <= INT32_MAX
                   ? static_cast<int>(value)
                   : 0;
    };
    std::vector<SimulatedGap> gaps;
    if (IsDlgButtonChecked(IDC_ONE_GAP)) gaps.push_back({number(IDC_GAP_SENSOR) - 1, number(IDC_GAP_BYTES)});
    if (IsDlgButtonChecked(IDC_TWO_GAPS)) {
        gaps.push_back({number(IDC_GAP1_SENSOR) - 1, number(IDC_GAP1_BYTES)});
        gaps.push_back({number(IDC_GAP2_SENSOR) - 1, number(IDC_GAP2_BYTES)});
    }
    m_frame.Link().COM_SetSimulatedGaps(gaps, static_cast<std::uint32_t>(number(IDC_FROM_VALUE)));
}

void CDlgMeasureDiagram::ReceiveStatistic(ReceiveStat kind, int sensor, int value) {
    const std::optional<int> shown = m_statistics.Report(kind, sensor, value);
    // Thousands of receptions a second: the texts are only written while someone can read them.
    if (!shown || !m_bDiagnosticsShown) return;
    SetDlgItemText(IDC_STAT_FIRST[static_cast<std::size_t>(kind)] + static_cast<UINT>(sensor),
                   std::to_string(*shown));
}
