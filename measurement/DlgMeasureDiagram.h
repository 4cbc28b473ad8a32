#pragma once
// The measure-and-diagram pane (pane 138): the place from which the user starts, stops and triggers
// a run, takes a single reading and switches the sensor's control signal. It drives the run state
// of the whole program (m_psMsureDgrm, kept by the run), which the link reads and writes, carries
// the run's window timers with the stream watchdog that ends every run, shows the four lamps, the
// sensor lines and the maximum measuring duration with the run's progress, and keeps the stored
// trigger auto-repeat.
//
// The frame and the link are used directly; what the program composes around the pane (the
// diagram and light forms, the trigger test, the evaluation, the recorder and the documentation
// settings) it reaches through IMeasurePaneHost. UI thread only: the link posts the acquisition
// clock's ticks to the UI thread, so no run state is shared with another thread.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/FrameServices.h"
#include "controls/LedButton.h"
#include "measurement/DlgMeasureAdjustFrame.h"
#include "measurement/DurationOptions.h"
#include "measurement/MeasureDgrmStruct.h"
#include "measurement/MeasureRunRecord.h"
#include "measurement/ReceiveStatistics.h"
#include "platform/ui/DialogWnd.h"
#include "platform/ui/ProgressCtrl.h"
#include "sensorlink/LinkServices.h"
#include "sensorlink/LinkTimers.h"
#include "sensorlink/MultimediaTimer.h"

class CMainFrame;
class CRunRecorder;

// What the pane asks of the windows and objects the program composes around it.
class IMeasurePaneHost {
public:
    virtual ~IMeasurePaneHost() = default;
    virtual CRunRecorder& Recorder() = 0;
    // The run's state, kept by the run: the pane shows and drives it.
    virtual MsureDgrmRecord& MeasureRun() = 0;
    // The measurement settings: axis sources X and Y1, trigger sources, the measuring period, the
    // number of recorded channels, the start add-on program.
    virtual int AxisSource(int axis) const = 0;
    virtual bool AxisOn(int axis) const = 0;
    virtual int TriggerStopSource() const = 0;
    virtual double MeasureCount() const = 0;
    virtual double MeasureDuration() const = 0;
    virtual int ReductionFactor() const = 0;
    virtual double MeasurePeriod() const = 0;
    virtual int RecordedChannelCount() const = 0;
    virtual std::string StartAddOnProgram() const = 0;
    virtual bool HasIoNioLimits() const = 0;
    // The sensor lines: the sampling rate ("n.a." when unknown) and what follows the upper range
    // value's label (" ( A / B ): " and the two values with one sensor).
    virtual std::string SamplingRateText() const = 0;
    virtual std::string UpperRangeText() const = 0;
    // The settings pane's duration as typed with its time unit word, and its label with the planned
    // run time of a count.
    virtual std::string PlannedDurationText() const = 0;
    virtual std::string PlannedTimeLabel() const = 0;
    // The documentation settings' automatic storage modes (0 off).
    virtual int ValuesStorageMode() const = 0;
    virtual int IoNioStorageMode() const = 0;
    virtual int DiagramAutoStorageMode() const = 0;
    virtual void SetRunStopTime(std::int64_t seconds) = 0;
    // attached: a sensor is connected; known: it reports a valid measurement uncertainty.
    virtual void SetUncertaintyAvailable(bool /*attached*/, bool /*known*/) {}
    // The displays.
    virtual void SetLightState(int state) = 0;
    virtual void EnableChannelFormButtons(bool enable) = 0;
    virtual void ClearChannelForms() = 0;
    // No sensor to read, and the channel forms keep what they show (a run's final values).
    virtual void KeepChannelForms() = 0;
    virtual void InitChartForMeasurement(bool clear) = 0;
    virtual void SetPointLimit(bool on, int points) = 0;
    virtual std::int64_t MaxCounterOfActiveSensors() const = 0;
    // The stream samples handed on to the displays so far: it grows while records arrive.
    virtual std::uint64_t StreamSamplesTaken() const { return 0; }
    virtual void ReallocateChart(int points, int curves) = 0;
    virtual void StartAutoStoreDiagram() = 0;
    virtual void ShowSensorCurve(int sensor, bool shown, int source) = 0;
    // The value distribution's and the trigger's state.
    virtual void ClearValuesRegistered() = 0;
    virtual void FetchTriggerSources() = 0;
    // Arms the trigger test: sources, thresholds, hysteresis, arming flags.
    virtual void ArmTrigger() = 0;
    // The run that starts now: which channel feeds which chart curve and file column, from the
    // diagram axes of the settings (AssignChannelCurves), and the settings its files follow.
    virtual void PrepareRun() = 0;
    // The trigger's start event has come (the frame's and the trigger test's flag).
    virtual void SetTriggerStarted(bool on) = 0;
    virtual bool TriggerStarted() const = 0;
    // A device change during the run asks for a reconnect at its end.
    virtual void ClearReconnectPending() = 0;
    // The end-of-run evaluation; trggrWasActive: the run was a trigger run.
    virtual void EvaluateRun(bool trggrWasActive) = 0;
    virtual void StartAddOnProgramNow(const std::string& path) = 0;
    // The boxes a start has to show (a target that cannot be made, an add-on program that does not
    // start) wait while held, and are shown when asked for. A box stands in an event loop of its
    // own: shown in the middle of a start, the rest of the start would follow only once it is
    // closed, whatever happened meanwhile; and a start by the trigger's start event runs inside
    // the handler of the sensor's values, whose stream waits for it.
    virtual void HoldMessages(bool hold) = 0;
    virtual bool HasHeldMessages() const = 0;
    virtual void ShowHeldMessages() = 0;
    virtual void SetStreamAbort(bool on) = 0;
    virtual bool StreamAbort() const = 0;
    virtual void HandleSensorLost() = 0;
};

class CDlgMeasureDiagram : public CDialog,
                           public ILinkMeasurePane,
                           public IFramePaneSettings,
                           public IMeasureAdjustRun {
public:
    static constexpr int PANE_ID = 138;
    // Controls.
    enum : UINT {
        IDC_GROUP = 1088,
        IDC_START = 1150,
        IDC_STOP = 1151,
        IDC_TRIGGER = 1152,
        IDC_CONTROL = 1154,
        IDC_LED_CONTROL = 1157,
        IDC_LED_TRIGGER = 1158,
        IDC_LED_SLAVE = 1159,
        IDC_UNCERTAINTY = 1160,
        IDC_SINGLE = 1162,
        IDC_DEFAULT = 1203,
        IDC_CYCLES = 1204,
        IDC_RATE = 1245,
        IDC_SERIAL = 1246,
        IDC_RANGE = 1256,
        IDC_AUTO_REPEAT = 1341,
        IDC_SENSOR_GROUP = 1362,
        IDC_SENSOR_1 = 1371,
        IDC_LED_ABORT = 1390,
        IDC_ABORT_GROUP = 1413,
        IDC_MAX_POINTS = 1430,
        IDC_TRIGGER_LIMIT = 1431,
        IDC_PROGRESS = 1432,
        IDC_DURATION = 1433,
        IDC_POINTS_LABEL = 1435,
        IDC_DURATION_GROUP = 1436,
        // Developer diagnostics.
        IDC_MONITOR_GROUP = 1370,
        IDC_CYCLES_LABEL = 1368,
        IDC_DIAGNOSTICS_OFF = 1770,
        // The value simulation of the multi-sensor streams: on; one gap (sensor, bytes) or two;
        // from which value number on.
        IDC_SIMULATE = 1777,
        IDC_ONE_GAP = 1778,
        IDC_TWO_GAPS = 1779,
        IDC_GAP_SENSOR = 1771,
        IDC_GAP_BYTES = 1772,
        IDC_GAP1_SENSOR = 1773,
        IDC_GAP1_BYTES = 1774,
        IDC_GAP2_SENSOR = 1775,
        IDC_GAP2_BYTES = 1776,
        IDC_SIM_SENSOR_LABEL = 1781,
        IDC_SIM_BYTES_LABEL = 1782,
        IDC_SIM_FROM_LABEL = 1783,
        IDC_FROM_VALUE = 1784,
    };
    // The receive statistics: per kind a row label and the figures of sensors 1 to 4.
    static constexpr std::array<UINT, 7> IDC_STAT_LABEL{1411, 1380, 1366, 1389, 1367, 1412, 1445};
    static constexpr std::array<UINT, 7> IDC_STAT_FIRST{1381, 1385, 1391, 1401, 1405, 1441, 1446};
    static constexpr std::array<UINT, 13> IDC_SIMULATION{
        IDC_SIMULATE,        IDC_ONE_GAP,        IDC_TWO_GAPS,    IDC_GAP_SENSOR, IDC_GAP_BYTES,
        IDC_GAP1_SENSOR,     IDC_GAP1_BYTES,     IDC_GAP2_SENSOR, IDC_GAP2_BYTES, IDC_SIM_SENSOR_LABEL,
        IDC_SIM_BYTES_LABEL, IDC_SIM_FROM_LABEL, IDC_FROM_VALUE};
    // Window timers.
    enum : UINT_PTR {
        TIMER_BLINK = 0,
        TIMER_SEARCH_AGAIN = 1,
        TIMER_WATCHDOG = 5,
        TIMER_CONTROL_ENABLE = 7,
        TIMER_INIT_TIMEOUT = 9,
        TIMER_REFRESH = linktimer::PANE_SENSORS_CHANGED,
        TIMER_SINGLE_SHOT = linktimer::PANE_SINGLE_SHOT,
        TIMER_SLAVE_SETUP = 45,
        TIMER_AUTO_STORAGE = 62,
        TIMER_PROGRESS = 63,
        TIMER_TIME_EXPIRED = 64,
        TIMER_SENSOR_REMOVED = 65,
        TIMER_RUN_BROKE_OFF = 66,
        TIMER_HELD_MESSAGES = 67,
    };
    static constexpr int STATE_TRIGGER_ACTIVE = 12;

    CDlgMeasureDiagram(CMainFrame& frame, IMeasurePaneHost& host);
    ~CDlgMeasureDiagram() override;

    // Creates the pane as a hidden child page of the view.
    BOOL CreatePage(CWnd* parent, const CRect& rect);

    // --- Run control
    void OnBtnMeasureStart();
    // True when the run started.
    bool StartMeasurement();
    void OnBtnMeasureStop();
    void OnBtnTrigger();
    void OnBtnSingleShot();
    void OnChkTriggerAutoRepeat();
    bool ApplyButtonStates();
    // The Trigger button's text as the trigger's state and the auto-repeat box ask for.
    void UpdateTriggerButtonText();
    void SetRunButtons();
    void SetTriggerArmedButtons();
    void SetStoppingButtons();
    void SetDefaults();
    int LoadSettings();
    // The end of a run as far as the pane takes part.
    void EvaluateRun();
    void OnRunEnded();
    // The run's values are written: a close asked for during the run goes on now.
    void OnRunWritten();
    void OnAutoStorageDone(int firstCall);
    // The duration or count limit was reached by the recording.
    void StopForRunTime(bool disableStopButton);

    // --- Texts and sensor lines
    bool UpdateLanguage();
    bool UpdateSensorInfoTexts(int languageOffset);
    // The uncertainty line after its label (5199, its colons taken out here).
    std::string UncertaintyLine(std::string label, bool bothChannels, int languageOffset) const;

    // --- Duration list and progress
    void FillDurationOptions() override;
    void OnSelchangeDuration();
    void ShowDurationLimit();
    void ShowTriggerStopLimit();
    // The chart's store for the chosen duration, once it holds no finished run that the user may
    // still save or look at; with a run in it, the new size waits for the next run's start.
    void ReserveChartStore(int points, int curves);
    void ReservePendingChartStore();
    // The text of edit 1431 for the trigger's stop limit, in the current language.
    std::string TriggerStopLimitText() const;
    CDurationOptions& Durations() { return m_durations; }

    // --- Sensor events, lamps, control signal
    void ShowConnectedSensor();
    void LogConnectedSensor(int code);
    void UpdateTriggerLed();
    void ResetSlaveLed();
    void OnBtnControl();
    void UpdateSensorChecks();
    void OnChkSensor(int sensor);
    void OnLedSlaveSetup();
    void SendSlaveSetup();

    // ILinkMeasurePane
    CMsgWnd& Window() override { return *this; }
    MeasureRunState& RunState() override { return m_psMsureDgrm->run; }
    void ClearWatchdogFlags() override;
    void SetSlavesReady(bool ready) override;
    void SetAbortReasonCaption(const std::string& caption) override { m_ledAbort.SetWindowText(caption); }
    CMultimediaTimer& MultimediaTimer() override { return m_mmTimer; }
    void AcquisitionTick() override;
    void OnSensorConnected(int code) override;
    void OnSensorRestarted() override;
    void OnSensorDetached() override;
    void DisconnectSensor() override;
    // The run ended because its sensor was pulled out: once the run's end is through, a message
    // says that the connection is gone.
    void ReportSensorRemoved();
    // The box that says a sensor is lost, the status line saying so while it stands.
    void ShowSensorLostBox(int germanId);
    void UpdateControlLed() override;
    void SetControlSignalState(bool on) override;
    void ToggleControlSignal(int mode) override;
    void SetRefreshOnShow() override { m_iLanguagePending = 1; }
    std::string ButtonVisibilityText() const override {
        return ::ButtonVisibilityText(m_psMsureDgrm->sIsVisible);
    }
    void ReceiveStatistic(ReceiveStat kind, int sensor, int value) override;

    // --- Developer diagnostics
    // The name of a workflow state, for trace texts.
    static std::string ZMCodeToText(int state);
    void ShowDiagnosticControls(bool show);
    void OnChkSimulate();
    void OnChkOneGap();
    void OnChkTwoGaps();
    bool m_bDeveloperMode = false;
    const CReceiveStatistics& Statistics() const { return m_statistics; }

    // IMeasureAdjustRun: what the measurement settings pane asks of this pane.
    void StopMeasure() override;
    // The texts are set anew at the next paint; on show that is at once.
    void SetLanguagePending() override {
        m_iLanguagePending = 1;
        Invalidate();
    }
    void ClearMultiSensorReady() override { m_bMultiSensorReady = false; }
    void TakeReadingSoon() override;
    void OnStartSourceChanged(int source) override;
    bool IsSensorActivated() const override { return m_bSensorConnected; }

    // IFramePaneSettings: the stored trigger auto-repeat.
    const CheckedRecordLayout& RecordLayout() const override;
    std::vector<std::uint8_t>& Record() override { return m_recordBytes; }
    void OnRecordChecked(RecordLoad result) override;
    void AddToSnapshot(SettingsSnapshot& snapshot) override;

    // --- State read by the program and the tests
    MsureDgrmRecord& Run() { return *m_psMsureDgrm; }
    MeasureDgrmStruct& Stored() { return *m_psMeasureDgrm; }
    bool IsTriggerArmedWaiting() const;
    // A run is on, or it has ended and its end has yet to say why its stream broke off.
    bool IsRunLossUnreported() const;
    bool m_bSeriesStartCopy = true;
    // A new series begins: the IO/NIO results file writes its header.
    bool m_bSeriesStart = false;
    // A run or an armed trigger was started and its end has not been done yet.
    bool m_bRunEndPending = false;
    bool m_bRunEvaluationPending = false;
    bool m_bProtocolErrorEnd = false;
    bool m_bWatchdogWarned = false;
    // The watchdog's waits for input that came but was not handed on yet, since the last sample
    // taken (m_nSamplesAtUnreadWait): bounded, or bytes that never make a record would hold the
    // run's end off for ever.
    int m_nUnreadWatchdogWaits = 0;
    std::uint64_t m_nSamplesAtUnreadWait = 0;
    bool m_bSensorConnected = false;
    // The serial number each sensor slot was last logged as connected with; none since a detach.
    std::array<std::optional<std::uint32_t>, 4> m_loggedSerial{};
    bool m_bMultiSensorReady = false;
    bool m_bTriggerFirstPress = true;
    bool m_bClearChart = true;
    // A sensor was shown and the displays have not asked it for a reading since.
    bool m_bDisplaysAwaitReading = false;
    // The run ended as its sensor fell silent: the displays end on the run's final values, as its
    // chart and file do, until a sensor is shown or a run starts.
    bool m_bDisplaysEndOnRun = false;
    int m_iLanguagePending = 0;
    int m_iAutoStorageCycles = 0;
    // The diagram was saved while the run's values were still being written: the cycle goes on
    // (with the call's argument) once they are in their file.
    std::optional<int> m_oAutoStorageDoneWaiting;
    // The store size chosen while a finished run was kept in the store: points and curves.
    std::optional<std::pair<int, int>> m_oPendingChartStore;
    CLedButton& AbortLamp() { return m_ledAbort; }
    CLedButton& TriggerLamp() { return m_ledTrigger; }
    CLedButton& ControlLamp() { return m_ledControl; }
    CLedButton& SlaveLamp() { return m_ledSlave; }
    CProgressCtrl& Progress() { return m_progress; }

    void OnTimer(UINT_PTR id) override;
    void OnShowPane(int status);

protected:
    std::vector<DlgControl> Layout() const override;
    void CreateCustom(UINT id, const CRect& rect) override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnDestroy() override;
    void OnPaint(CDC& dc) override;

private:
    std::string Text(int germanId) const;
    int LanguageOffset() const;
    bool SeveralSensors() const;
    bool IsStreaming() const;
    bool IsRs485Stator() const;
    bool IsLinkReadyForRun() const;
    bool StartRun();
    void WaitForSlaveSetUp();
    void SetStatus(int germanId);
    void SetAbortLamp(UINT state, const std::string& text);
    void OnWatchdog();
    UINT WatchdogInterval() const;
    void ReportRunBrokeOff();
    void CloseHandshake();
    void LayoutControls(int cx, int cy);
    CSize ViewNeed() const;
    void UpdateViewNeed();
    void RelayoutDurationRow();
    void EnableButton(UINT id, std::uint8_t flag, bool startButton);
    // Tells the link the gaps the simulation controls ask for.
    void ApplySimulatedGaps();
    void UpdateGapControls();

    CMainFrame& m_frame;
    IMeasurePaneHost& m_host;
    MsureDgrmRecord* m_psMsureDgrm;  // the run's (IMeasurePaneHost::MeasureRun)
    std::unique_ptr<MeasureDgrmStruct> m_psMeasureDgrm;
    std::vector<std::uint8_t> m_recordBytes;
    CMultimediaTimer m_mmTimer;
    CDurationOptions m_durations;
    CLedButton m_ledControl;
    CLedButton m_ledTrigger;
    CLedButton m_ledSlave;
    CLedButton m_ledAbort;
    CProgressCtrl m_progress;
    CReceiveStatistics m_statistics;
    bool m_bDiagnosticsShown = false;
    bool m_bFirstInit = true;
    bool m_bRunWritePending = false;
    int m_nSlaveSetupCount = 0;
};
