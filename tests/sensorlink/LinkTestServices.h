// Small stand-ins for the frame, the panes and the displays around the link: they record what the
// link asks of them, keep the state the link reads, and run the pane timers the link arms the way
// the real panes will (timer 9 closes an unstable connection, timer 5 ends the run).
#pragma once

#include <algorithm>
#include <array>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/DialogService.h"
#include "platform/MsgWnd.h"
#include "platform/StringTable.h"
#include "sensorlink/ComPort.h"
#include "sensorlink/LinkServices.h"
#include "sensorlink/LinkTimers.h"
#include "sensorlink/MovingAverage.h"
#include "sensorlink/MultimediaTimer.h"
#include "tests/sensorlink/ComPortProbe.h"

namespace linktest {

// A pane window: kills each timer first, records it, and runs the pane's step for it.
class CTestWindow : public CMsgWnd {
public:
    // Releases the window's handle before the base class is destroyed.
    ~CTestWindow() override { ReleaseHandle(); }
    // The timer is killed before it is recorded or handled, so each SetTimer fires at most once. A
    // handler may then re-arm the same id, as the baud-rate wait does, without the new timer being
    // killed afterwards.
    void OnTimer(UINT_PTR id) override {
        KillTimer(id);
        fired.push_back(id);
        if (onTimer) onTimer(id);
    }
    std::function<void(UINT_PTR)> onTimer;
    // Timer ids in the order they fired; re-armed timers appear once per expiry.
    std::vector<UINT_PTR> fired;
};

// The connection pane's port list: rows of eight cells.
class CTestPortList : public ILinkPortList {
public:
    int GetItemCount() const override { return static_cast<int>(rows.size()); }
    // Rows or columns out of range give an empty string rather than failing, so a test may read
    // cells the link never wrote.
    std::string GetItemText(int row, int column) const override {
        if (row < 0 || row >= GetItemCount() || column < 0 || column >= 8) return {};
        return rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
    }
    // Writing past the last row grows the list. From empty, SetItemText(2, 0, "x") leaves three
    // rows, and rows 0 and 1 have all eight cells empty. Negative rows and columns outside 0..7
    // are ignored.
    void SetItemText(int row, int column, const std::string& text) override {
        if (row < 0 || column < 0 || column >= 8) return;
        if (row >= GetItemCount()) rows.resize(static_cast<std::size_t>(row) + 1);
        rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = text;
    }
    // Text is always black. The background comes from backgrounds only when that vector reaches
    // the row; otherwise it is a default LinkRgb. Out-of-range cells return false and leave both
    // outputs untouched.
    bool GetItemColors(int row, int column, LinkRgb& text, LinkRgb& background) const override {
        if (row < 0 || row >= GetItemCount() || column < 0 || column >= 8) return false;
        text = LinkRgb{0, 0, 0};
        const auto r = static_cast<std::size_t>(row);
        background = r < backgrounds.size() ? backgrounds[r] : LinkRgb{};
        return true;
    }
    // Clears the rows only: backgrounds stays as set, so colours still line up with row numbers
    // after a refill.
    void DeleteAllItems() override { rows.clear(); }
    // Only records the flag; nothing is repainted.
    void SetRedraw(bool on) override { redraw = on; }

    // Each row has exactly eight cells, matching the column bound checked in every accessor.
    std::vector<std::array<std::string, 8>> rows;
    std::vector<LinkRgb> backgrounds;  // by row; white where none is given
    bool redraw = true;
};

// One object answers for every interface the link asks for. Calls without state are appended to
// calls as text with their arguments, and Called and CountOf query them. Calls that carry state
// set public fields that tests read or preset. Several answers also drive the link back, re-arming
// timers or changing its flow state, the way the real panes would.
class CLinkTestServices : public ILinkFrame,
                          public ILinkDisplays,
                          public ILinkMeasurePane,
                          public ILinkMeasureSettings,
                          public ILinkSoftwareConfigDialog,
                          public ILinkConnectionPane,
                          public ILinkStartUpDialog,
                          public ILinkInfoPane,
                          public ILinkDiagnosisPane,
                          public ILinkCalibrationPane,
                          public ILinkDocumentation,
                          public ISampleSink {
public:
    // Registers with the link; the measuring pane's timers 9 and 5 then act on it.
    void Attach(CComPort& link) {
        // The pointer is stored first because the handlers below and several answers use it. The
        // timer handler dereferences it without a check, so pane timers must not fire before
        // Attach.
        m_link = &link;
        link.COM_SetServices(Services());
        link.COM_SetSampleSink(this);
        // Each id is tested in its own if, not an else chain, so every branch is checked for every
        // expiry. The search guard only arms the frame's start-search timer when the link has a
        // frame window.
        paneWindow.onTimer = [this](UINT_PTR id) {
            if (id == linktimer::PANE_INIT_TIMEOUT) m_link->COM_CloseUnstableConnection();
            if (id == linktimer::PANE_WATCHDOG) OnWatchdog();
            // The connection pane waits for every sensor's baud-rate acknowledgement, then restarts them.
            if (id == linktimer::CONNECTION_BAUD_ALL_WAIT) {
                // Polls until the link's restart index reaches its count of active ports. With
                // three active ports and an index of 1, the timer is re-armed for another
                // CONNECTION_STEP_MS; at index 3, every sensor is restarted once.
                if (In(*m_link).m_nRestartIndex < In(*m_link).m_nCountActivePorts)
                    paneWindow.SetTimer(id, linktimer::CONNECTION_STEP_MS);
                else
                    m_link->COM_RestartAllSensors();
            }
            // The connection pane's search guard starts a new search a second later.
            if (id == linktimer::CONNECTION_SEARCH_GUARD && m_link->COM_GetFrameWindow())
                m_link->COM_GetFrameWindow()->SetTimer(linktimer::FRAME_START_SEARCH, 1000);
        };
    }
    // Every pane pointer is this same object. The software configuration dialog is not set here:
    // the link reaches it through SoftwareConfigDialog, and Attach registers the sample sink
    // separately.
    CLinkServices Services() {
        CLinkServices s;
        s.pFrame = this;
        s.pDisplays = this;
        s.pMeasurePane = this;
        s.pMeasureSettings = this;
        s.pConnectionPane = this;
        s.pStartUpDialog = this;
        s.pInfoPane = this;
        s.pDiagnosisPane = this;
        s.pCalibrationPane = this;
        s.pDocumentation = this;
        return s;
    }
    // The match is exact, so arguments must be spelled as recorded, e.g. "InitAveraging(2)" or
    // "SetIgnoreDeviceChange(1)".
    bool Called(const std::string& call) const {
        for (const auto& c : calls)
            if (c == call) return true;
        return false;
    }
    // Counts exact duplicates, e.g. how often the same ToggleControlSignal(1) was asked.
    int CountOf(const std::string& call) const {
        int n = 0;
        for (const auto& c : calls) n += c == call;
        return n;
    }

    // --- frame
    int GetLanguageOffset() const override { return languageOffset; }
    void BeginWaitCursorOnce() override { waitCursor = true; }
    void EndWaitCursorOnce() override { waitCursor = false; }
    int GetMeasureRateIndex() const override { return rateIndex; }
    void SetTriggerMode(bool on) override { triggerMode = on; }
    void SetTriggerStarted(bool on) override { triggerStarted = on; }
    void SetProtocolError(bool on) override { protocolError = on; }
    void SetSensorInitialised(bool on) override { sensorInitialised = on; }
    void InitAveraging(int mode) override { calls.push_back("InitAveraging(" + std::to_string(mode) + ")"); }
    // All four calibration rings are given size 300 on every reset.
    void ResetCalibrationFifos() override {
        calls.push_back("ResetCalibrationFifos");
        for (auto& ring : calibRings) ring.SetSize(300);
    }
    void SetViewBarTitles() override { calls.push_back("SetViewBarTitles"); }
    // Records the id only; no frame timer is actually killed.
    void KillFrameTimer(UINT_PTR id) override { killedFrameTimers.push_back(id); }
    bool IsSensorLogOn() const override { return logOn; }
    void WriteSensorLog(int sensor, const std::string& title, const std::string& body) override {
        logEntries.push_back(std::to_string(sensor) + "|" + title + "|" + body);
    }
    void PostAppExit() override { calls.push_back("PostAppExit"); }
    // No bounds check: ring must be 0..3.
    CMovingAverage* CalibrationRing(int ring) override { return &calibRings[ring]; }
    bool IsRunEnded() const override { return runEnded; }
    // Switching on with an attached link does what the frame would. It sets the link's flow to
    // ZM_STOP_MEASURE and, when a frame window exists, arms the device-change guard for 2500 ms.
    // Switching off only records the call and the flag.
    void SetIgnoreDeviceChange(bool on) override {
        calls.push_back(std::string("SetIgnoreDeviceChange(") + (on ? "1" : "0") + ")");
        ignoreDeviceChange = on;
        if (!on || !m_link) return;
        m_link->COM_SetZMCOMConfgFlow(ZM_STOP_MEASURE);
        if (m_link->COM_GetFrameWindow())
            m_link->COM_GetFrameWindow()->SetTimer(linktimer::FRAME_DEVICE_CHANGE_GUARD, 2500);
    }
    bool IsIgnoringDeviceChange() const override { return ignoreDeviceChange; }
    // Restoring the window state also drops the wait cursor, as a completed connection does.
    void RestoreWindowAndBarState() override {
        calls.push_back("RestoreWindowAndBarState");
        waitCursor = false;
    }

    // --- displays
    // --- the sample sink: stream samples are many, kept as values with the display countdown each
    // one came with.
    void OnStreamSample(const RawSample& sample) override {
        // Only the first two raw values are kept. The countdown is read at the moment of each
        // sample, so a test can trace how it ran down across the stream; it is 0 when no link is
        // attached.
        samples.push_back({sample.anRaw[0], sample.anRaw[1], m_link ? In(*m_link).m_nDisplayCountdown : 0});
    }
    // The readings outside the stream: a single reading, and the set-up's reading.
    void OnSingleSample(const RawSample&) override { Reading("OnSingleSample"); }
    void OnSetupReading() override { Reading("OnSetupReading"); }
    void OnMeasureValuesReset() override { ++measureValuesResets; }
    // Alongside the call, records the link's flow state at that instant, so a test can check which
    // state a reading arrived in. Without a link, only the call is recorded.
    void Reading(const std::string& call) {
        calls.push_back(call);
        if (m_link) statesAtUpdate.push_back(m_link->COM_GetZMCOMConfgFlow());
    }
    void UpdateChannelTables(int sensor, int mode, const SENSORRECORD*) override {
        calls.push_back("UpdateChannelTables(" + std::to_string(sensor) + "," + std::to_string(mode) + ")");
    }
    void ApplySoftwareScalingUnit(int sensor) override {
        calls.push_back("ApplySoftwareScalingUnit(" + std::to_string(sensor) + ")");
    }
    // No bounds check: channel must be 0..3.
    ChannelDisplayRecord& ChannelDisplay(int channel) override { return display[channel]; }
    void InitChartForMeasurement(bool clear) override {
        calls.push_back(std::string("InitChartForMeasurement(") + (clear ? "1" : "0") + ")");
    }

    // --- measuring pane (the settings and information panes share its window here: their timer
    // ids differ from the measuring pane's)
    CMsgWnd& Window() override { return paneWindow; }
    // The same runState is read by ToggleControlSignal and OnWatchdog, so tests steer both through
    // it.
    MeasureRunState& RunState() override { return runState; }
    void ClearWatchdogFlags() override {
        calls.push_back("ClearWatchdogFlags");
        // Lets the next run's first watchdog expiry warn again instead of ending the run.
        watchdogWarned = false;
    }
    void SetSlavesReady(bool ready) override { slavesReady = ready; }
    void SetAbortReasonCaption(const std::string& caption) override { abortCaption = caption; }
    CMultimediaTimer& MultimediaTimer() override { return mmTimer; }
    // Counts the tick before the hook runs, so the hook sees the count including itself.
    void AcquisitionTick() override {
        ++ticks;
        if (onTick) onTick();
    }
    void OnSensorConnected(int code) override {
        calls.push_back("OnSensorConnected(" + std::to_string(code) + ")");
        // The link's busy flag is cleared before the hook runs, so the hook sees the configuration
        // as finished.
        if (m_link) In(*m_link).m_bConfigBusy = false;
        waitCursor = false;
        if (onSensorConnected) onSensorConnected(code);
    }
    void OnSensorDetached() override { calls.push_back("OnSensorDetached"); }
    void ReceiveStatistic(ReceiveStat kind, int sensor, int value) override {
        // Only missing-value reports for sensors 0..3 with a negative value are counted.
        // (MissingValues, 2, -5) adds one to missingValues[2]; a value of 3, or sensor 4, is
        // ignored.
        if (kind == ReceiveStat::MissingValues && sensor >= 0 && sensor < 4 && value < 0)
            ++missingValues[static_cast<std::size_t>(sensor)];
    }
    void DisconnectSensor() override { calls.push_back("DisconnectSensor"); }
    void UpdateControlLed() override { calls.push_back("UpdateControlLed"); }
    void SetControlSignalState(bool on) override { controlReported = on; }
    // The call is recorded for every mode, but only mode 1 with an attached link acts.
    // nControlSignal 0 asks the link to switch the control signal on and 1 to switch it off. Any
    // other value is reset to 0 without asking the link.
    void ToggleControlSignal(int mode) override {
        calls.push_back("ToggleControlSignal(" + std::to_string(mode) + ")");
        if (!m_link || mode != 1) return;
        if (runState.nControlSignal == 0)
            m_link->COM_SetControlOnSOSM();
        else if (runState.nControlSignal == 1)
            m_link->COM_SetControlOffSOSM();
        else
            runState.nControlSignal = 0;
    }
    // --- documentation
    void SetRunStopTime(std::int64_t seconds) override { runStopTime = seconds; }
    void SetRefreshOnShow() override { calls.push_back("SetRefreshOnShow"); }
    void OnSerialNumberWriteEnded(int sensor, bool written) override {
        calls.push_back("OnSerialNumberWriteEnded(" + std::to_string(sensor) + "," + (written ? "1" : "0") +
                        ")");
    }
    std::string ButtonVisibilityText() const override { return "buttons"; }

    // --- measurement settings (its window is a window of its own)
    bool IsChannelActive(int channel) const override { return channelActive[channel]; }
    double GetMeasuringPeriod() const override { return measuringPeriod; }
    void RefreshChannelTexts(int channel) override {
        calls.push_back("RefreshChannelTexts(" + std::to_string(channel) + ")");
    }
    void RefreshAfterSensorChange(int offset) override {
        calls.push_back("RefreshAfterSensorChange(" + std::to_string(offset) + ")");
    }
    // The dialog is reachable only while swConfigOpen is set; otherwise the link gets null.
    ILinkSoftwareConfigDialog* SoftwareConfigDialog() override { return swConfigOpen ? this : nullptr; }
    void ShowReadValue(int a, int b) override {
        calls.push_back("ShowReadValue(" + std::to_string(a) + "," + std::to_string(b) + ")");
    }

    // --- set-up pages
    ILinkPortList& PortList() override { return portList; }
    bool IsOnlyPreviousPortsChecked() const override { return onlyPreviousPorts; }
    void FillPortList() override { calls.push_back("FillPortList"); }
    // Writes columns 0, 4 and 6; a serial of 0 shows "n.a.". States 8, 5 and 7 select table texts
    // 125, 126 and 133, loaded at 5000 plus text plus languageOffset: state 8 with the default
    // offset of 1000 loads string 6125. Any other state is shown as its number.
    void UpdateRow(const std::string& displayName, int row, int state, std::uint32_t serial) override {
        portList.SetItemText(row, 0, displayName);
        portList.SetItemText(row, 4, serial ? std::to_string(serial) : "n.a.");
        const int text = state == 8 ? 125 : state == 5 ? 126 : state == 7 ? 133 : -1;
        portList.SetItemText(row, 6,
                             text < 0
                                 ? std::to_string(state)
                                 : plat::LoadStringOrEmpty(static_cast<UINT>(5000 + text + languageOffset)));
    }
    void OnPortListUpdated() override { calls.push_back("OnPortListUpdated"); }
    void EndSearchProgress() override { calls.push_back("EndSearchProgress"); }
    int CountSensorInterfacePorts() override { return interfacePorts; }
    void ClearBaudChangeFlag() override { calls.push_back("ClearBaudChangeFlag"); }
    void StepProgress(int mode) override { calls.push_back("StepProgress(" + std::to_string(mode) + ")"); }
    void EndProgress() override { calls.push_back("EndProgress"); }
    void ShowNoSensorFound() override { calls.push_back("ShowNoSensorFound"); }
    void InitProgress(int ports) override { calls.push_back("InitProgress(" + std::to_string(ports) + ")"); }
    // Keeps the latest port and the full order in which the link began them.
    void BeginPort(int port) override {
        progressPort = port;
        beganPorts.push_back(port);
    }
    bool IsUsbOnly() const override { return usbOnly; }
    void Hide() override { calls.push_back("HideStartUp"); }
    // The detection finds no multi-sensor device here; the frame goes on a moment later.
    void DetectMultiportDevices() override {
        calls.push_back("DetectMultiportDevices");
        // The connect-after-search timer is armed, 20 ms ahead, only when a test sets
        // armConnectAfterSearch and the link has a frame window.
        if (armConnectAfterSearch && m_link && m_link->COM_GetFrameWindow())
            m_link->COM_GetFrameWindow()->SetTimer(linktimer::FRAME_CONNECT_AFTER_SEARCH, 20);
    }
    bool HasMultiportGroups() const override { return multiportGroups > 0; }
    int MultiportGroupCount() const override { return multiportGroups; }
    // Linear search; duplicates in groupedEntries make no difference.
    bool IsPortGrouped(int entry) const override {
        return std::find(groupedEntries.begin(), groupedEntries.end(), entry) != groupedEntries.end();
    }
    void ShowMultiportAssignment(int row, int flag) override {
        calls.push_back("ShowMultiportAssignment(" + std::to_string(row) + "," + std::to_string(flag) + ")");
    }
    void AdvanceProgress(int mode) override {
        calls.push_back("AdvanceProgress(" + std::to_string(mode) + ")");
        if (onAdvanceProgress) onAdvanceProgress(mode);
    }
    void StartZeroPointCloseTimer() override { calls.push_back("StartZeroPointCloseTimer"); }
    void EnableButtons(bool enable) override { calibButtonsEnabled = enable; }
    bool IsAdjustUserCalib() const override { return adjustUserCalib; }
    bool IsInaccuracyUserCalib() const override { return inaccuracyUserCalib; }
    int GetInaccuracyAction() const override { return inaccuracyAction; }
    std::uint32_t GetNominalCount(int channel) const override { return nominalCount[channel]; }
    // The flags pointer is not recorded, only ask and kind. Without a calculate hook the answer is
    // always false.
    bool CalcualteCalibValues(bool ask, int kind, unsigned* flags) override {
        calls.push_back(std::string("CalcualteCalibValues(") + (ask ? "1," : "0,") + std::to_string(kind) +
                        ")");
        return calculate ? calculate(ask, kind, flags) : false;
    }
    void CloseScalingDialogWithOk() override { calls.push_back("CloseScalingDialogWithOk"); }
    int GetSelectedRow() const override { return selectedRow; }
    std::string GetRowBaudText(int) const override { return rowBaudText; }
    void EnableSearchControl() override { calls.push_back("EnableSearchControl"); }
    // No bounds check: sensor must be 0..3 and channel 0..1.
    std::uint32_t GetLowPassHz(int sensor, int channel) const override { return lowPassHz[sensor][channel]; }
    bool IsSwScalingChanged(int channel) const override { return swScalingChanged[channel]; }

    // The stream watchdog of the measuring pane: a warning at the first expiry of a run, the
    // protocol-error end at the next; then the link rests.
    void OnWatchdog() {
        // In a run, the first expiry re-arms the watchdog with the link's own period, marks the
        // warning and returns. A later expiry, or the first one after runEnded was set, shows the
        // protocol-error message and stops the measurement. Outside a run, only the lines after
        // the run check execute.
        if (runState.bRunning) {
            if (!watchdogWarned && !runEnded) {
                paneWindow.SetTimer(linktimer::PANE_WATCHDOG, static_cast<UINT>(In(*m_link).m_nWatchdogMs));
                watchdogWarned = true;
                calls.push_back("WatchdogWarning");
                return;
            }
            // The text is string 5267 plus languageOffset, 6267 with the default offset.
            AfxMessageBox(plat::LoadStringOrEmpty(static_cast<UINT>(5267 + languageOffset)), MB_OK);
            m_link->COM_StopMeasure();
        }
        // Reached after the stop and also when no run was going, so the link always ends in
        // ZM_STOP_MEASURE and RunEnded is recorded once per final expiry.
        m_link->COM_SetZMCOMConfgFlow(ZM_STOP_MEASURE);
        calls.push_back("RunEnded");
    }

    // One stream sample as kept by OnStreamSample.
    struct Sample {
        int a = 0;
        int b = 0;
        int countdown = 0;
    };

    // Added to every string-table id this class loads.
    int languageOffset = 1000;
    int rateIndex = 6;
    bool waitCursor = false;
    // triggerMode, triggerStarted and protocolError start true, so a test can see when the link
    // switches them off.
    bool triggerMode = true;
    bool triggerStarted = true;
    bool protocolError = true;
    bool sensorInitialised = false;
    bool logOn = false;
    bool slavesReady = true;
    std::string abortCaption;
    bool controlReported = false;
    bool swConfigOpen = false;
    bool runEnded = false;
    bool ignoreDeviceChange = false;
    bool onlyPreviousPorts = false;
    bool usbOnly = false;
    int progressPort = -1;
    bool armConnectAfterSearch = false;
    int multiportGroups = 0;          // found by the multi-sensor detection
    std::vector<int> groupedEntries;  // entries whose ports belong to one of them
    std::vector<int> beganPorts;
    CTestPortList portList;
    bool watchdogWarned = false;
    std::int64_t runStopTime = 0;
    std::vector<Sample> samples;
    std::array<bool, 2> channelActive{true, true};
    double measuringPeriod = 0.005;
    int interfacePorts = 1;
    int ticks = 0;
    std::function<void()> onTick;
    std::function<void(int)> onAdvanceProgress;
    // The measuring pane's answer to a sensor connected (a message box it shows, say).
    std::function<void(int)> onSensorConnected;
    // Text of each recorded call in order, as matched by Called and CountOf.
    std::vector<std::string> calls;
    std::vector<std::string> logEntries;
    std::vector<UINT_PTR> killedFrameTimers;
    // Flow state of the link at each recorded reading, in the same order as those readings.
    std::vector<int> statesAtUpdate;
    int measureValuesResets = 0;  // the link's resets of the shown values and holds
    std::array<ChannelDisplayRecord, 4> display{};
    MeasureRunState runState;
    std::array<int, 4> missingValues{};
    CTestWindow paneWindow;
    CMultimediaTimer mmTimer{0};
    std::array<CMovingAverage, 4> calibRings{};
    bool calibButtonsEnabled = true;
    bool adjustUserCalib = true;
    bool inaccuracyUserCalib = true;
    int inaccuracyAction = 0;
    std::array<std::uint32_t, 2> nominalCount{};
    std::function<bool(bool, int, unsigned*)> calculate;
    int selectedRow = 0;
    std::string rowBaudText;
    std::array<std::array<std::uint32_t, 2>, 4> lowPassHz{};
    std::array<bool, 4> swScalingChanged{};

private:
    // Null until Attach. Most answers check it before touching the link; OnWatchdog and the pane
    // timer handler do not.
    CComPort* m_link = nullptr;
};

}  // namespace linktest
