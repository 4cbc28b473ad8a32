#pragma once
// The sensor link: everything the program knows about the serial ports, the sensors found on them
// and the conversation with the connected sensor, and the one workflow state machine
// (m_iZMCOMConfgFlow) that decides what each answer means.
//
// The link runs on the UI thread only. The port's receive thread hands received bytes over with a
// sent message (the host calls COM_OnReceive) and waits meanwhile; every further step of a sequence
// is a one-shot window timer. So no member needs a lock.
//
// Received bytes are cut into frames only when a frame is complete: the doubled 0x02 bytes are made
// single, the length and the check must hold, and only then does a handler see it. A frame that
// fails is dropped and counted; bytes received behind a frame stay for the next one.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/MsgWnd.h"
#include "sensorlink/CalibChannelRecord.h"
#include "sensorlink/ChannelReadings.h"
#include "sensorlink/LinkServices.h"
#include "sensorlink/MultiPortBuffer.h"
#include "sensorlink/MultiStreamDecoder.h"
#include "sensorlink/PortEntry.h"
#include "sensorlink/SensorLink.h"
#include "sensorlink/Talvik_Send.h"
#include "sensorlink/ValueSimulation.h"
#include "sensorlink/ZMStates.h"

class CPortManGui;

class CComPort : public CTalvik_Send, public ISensorLink {
public:
    using ResponseHandler = void (CComPort::*)();

    // Received bytes kept at most; older ones are dropped (a peer that floods the port while the
    // link waits for a command cannot make the text grow without bound).
    static constexpr std::size_t RECEIVE_TEXT_MAX = 65536;

    CComPort();
    ~CComPort();
    CComPort(const CComPort&) = delete;
    CComPort& operator=(const CComPort&) = delete;

    // --- The windows above the link ---------------------------------------------------------
    // The frame, panes and displays register here; the link asks only those that are set.
    void COM_SetServices(const CLinkServices& services) override { m_services = services; }
    const CLinkServices& COM_GetServices() const override { return m_services; }
    void COM_SetSampleSink(ISampleSink* sink) override { m_pSampleSink = sink; }
    // The window whose timers carry the link's own steps (the frame, or the link host).
    void COM_SetFrameWindow(CMsgWnd* window) { m_pFrameWnd = window; }
    CMsgWnd* COM_GetFrameWindow() const { return m_pFrameWnd; }

    // --- The host window's messages and timers ------------------------------------------------
    // The data and event messages of the ports (2000, 2200, 2101 + n, 2301 + n): handled is set
    // and the result returned; any other message is left to the window.
    LRESULT COM_OnLinkMessage(UINT message, WPARAM wParam, LPARAM lParam, bool* handled);
    // Runs the link step of a timer of the frame window (already killed); false for an id that is
    // no link step.
    bool COM_OnLinkTimer(UINT_PTR nIDEvent);

    // --- ISensorLink queries ------------------------------------------------------------------
    int CountActivePorts() const override { return m_nCountActivePorts; }
    int SensorsInUse() const override { return m_nSensorsInUse; }
    int CurrentSensorIndex() const override { return m_nCurrentSensor; }
    const SENSORRECORD& Sensor(int sensor) const override;
    int SlaveAckCount() const override { return m_nSlaveAckCount; }
    int AckCountAll() const override { return m_nRestartIndex; }
    const TalSendBlockEntry& BlockEntry(int entry) const override;
    const std::string& BlockAnswer(int entry) const override;
    const CalibChannelRecord& CalibRecord(int channel) const override;
    bool IsAdjustRunning() const override { return m_bAdjustRunning; }
    int PortCount() const override { return m_nPortCount; }
    const PORTENTRY& PortEntry(int entry) const override;
    const PORTENTRY& PreviousPortEntry(int entry) const override;
    int ActiveEntry() const override { return m_nActiveEntry; }
    const std::string& ActivePort() const override { return m_strActivePort; }
    const std::string& PortStatus() const override { return m_strPortStatus; }
    const std::string& LastUsedComPort() const override { return m_strLastUsedComPort; }
    int Baudrate() const override { return m_nBaudrate; }
    int BaudrateMulti() const override { return m_nBaudrateMulti; }
    int GroupOfSensor(int sensor) const override;
    bool HasPort() const override { return m_pPort != nullptr; }
    bool IsPortOpen() const override;
    bool IsFirstSearch() const override { return m_bFirstSearch; }
    bool IsConfigBusy() const override { return m_bConfigBusy; }
    bool IsStreamMode() const override { return m_bStreamMode; }
    bool IsMeasureRunning() const override { return m_bMeasureRunning; }
    int WatchdogMs() const override { return m_nWatchdogMs; }
    bool IsStreamDataUnread() const override;
    bool IsDataReceived() const override { return m_bDataReceived; }

    // --- ISensorLink commands that are no sequence of their own --------------------------------
    void COM_SetIdle() override { m_iZMCOMConfgFlow = ZM_STOP_MEASURE; }
    void COM_SetRunEndReached() override { m_iZMCOMConfgFlow = ZMX_RUN_END_REACHED; }
    void COM_EndRunStream() override;
    void COM_HandOverStreamEnd() override;
    void SetDataReceived(bool received) override { m_bDataReceived = received; }
    void COM_ClosePort() override;
    void COM_MarkPortNotAvailable(int entry) override;
    std::string CurrentPortName() const override;
    bool IsConfigComplete() const override { return m_bConfigDone; }
    bool IsGroupActive(int group) const override;
    bool IsMultiportDetectionOff() const override { return m_nMultiportDetectionOff != 0; }
    int LeaderRow() const override { return m_nLeaderRow; }
    bool IsEthernetPort() const override { return m_bEthernetPort; }
    bool COM_ActivateRow(int row, const std::string& portName, bool newPortMan) override;
    void COM_ReleaseRow(const std::string& portName) override;
    void COM_ReleaseGroup() override;
    void COM_ReleaseActive() override;
    void COM_BeginGroupActivation(int group) override;
    void COM_SetMultiportDetectionOff(bool off) override;
    void COM_SetLeaderRow(int row) override { m_nLeaderRow = row; }
    void COM_SetEthernetPort(bool ethernet) override { m_bEthernetPort = ethernet; }
    bool COM_CloseMultiSensorPorts() override;
    bool COM_SelectBusAddress(int row, std::uint8_t address) override;
    void COM_SetEntryBaudrate(int row, int baud) override;
    void COM_SetPreviousEntryState(int row, int state) override;
    void COM_SetPortEnabling(int entry, int flag) override;
    bool COM_SendDiagnosticFrame(DiagnosticFrame frame) override;
    void COM_SetSoftwareConfig(int sensor, const StatorSoftwareConfigContent& config) override;
    const std::array<int, ChannelReadings::CHANNELS>& RawReadings() const override { return m_sValues.anRaw; }
    const std::array<double, ChannelReadings::CHANNELS>& ScaleFactors() const override {
        return m_sValues.adScaleFactor;
    }
    int DisplayCountdown() const override { return m_nDisplayCountdown; }
    void COM_ResetDisplayCountdown() override { m_nDisplayCountdown = 0; }

    // --- What the frame, as the link's host, sets up and hands over -----------------------------
    // The port names and enabling flags kept in the settings, and the port used last.
    void COM_SetSavedPorts(const std::vector<std::pair<std::string, int>>& ports);
    void COM_SetLastUsedComPort(const std::string& name) { m_strLastUsedComPort = name; }
    // A configuration write or re-connection is over: the panes may be switched again.
    void COM_EndConfigBusy() { m_bConfigBusy = false; }
    // After the search, the ports of a multi-sensor interface are opened again one by one: a
    // re-selection already pending leaves that to itself.
    bool COM_IsReselectPending() const { return m_nReselectEntry > -1; }
    void COM_BeginGroupReactivation();
    // --- Device changes, as the frame follows them
    // A port arrived, the node changes after it are being followed, and the search that lists the
    // ports anew is to run (or is delayed until a run ends).
    bool COM_IsPortDeviceArrived() const { return m_bPortDeviceArrived; }
    void COM_NoteDeviceArrival(bool portArrived);
    void COM_EndPortArrival() { m_bPortDeviceArrived = false; }
    void COM_DelaySearch() { m_bSearchDelayed = true; }
    // The node changes after an arrival: a port that may be the one that changed is closed; an
    // open current port is closed, and one of a multi-sensor interface replaced by a new port
    // manager for the window. The port table is kept as the previous one.
    void COM_ClosePortsOnNodesChanged(HWND window);
    void COM_SetPortManRecreated() { m_bPortManRecreated = true; }
    // The port manager's status text, or the last one taken when there is no port manager.
    std::string COM_GetPortStatusText() const;
    // Sensor slot n of a multi-sensor interface has its port manager.
    bool COM_HasSensorPort(int n) const;
    // The port in use went during a run: the port's status text is taken as the active port.
    void COM_TakePortStatusAsActive() { m_strActivePort = m_strPortStatus; }
    // A removal the frame heard of goes to the port manager first (a second report of one removal
    // changes nothing there).
    void COM_PassRemovalToPort(WPARAM event, LPARAM data);

    // --- Port manager, port table, queries ---------------------------------------------------
    // A new port manager for the window, closed, with the link's baud rate; the old one is deleted.
    void COM_CreatePortMan(HWND window);
    void COM_SavePortList();
    void COM_SavePortListAlias() { COM_SavePortList(); }
    static PORTENTRY& COM_CopyPortEntry(PORTENTRY& destination, const PORTENTRY& source);
    static SENSORRECORD& COM_CopySensorRecord(SENSORRECORD& destination, const SENSORRECORD& source);
    // Gives the first count entries their enabling flags from the saved (name, flag) pairs; only
    // once per process unless force re-arms it.
    void COM_RestorePortEnabling(int count, bool force);
    // The text (trimmed, lower case) names the maker's USB sensor interface.
    static bool COM_IsMakerUsbDevice(std::string_view text);
    // Keeps a long-status answer in the entry at m_nSearchIndex under the current sensor's address
    // byte. Only addresses 0 and 1 have a slot: false (nothing kept) for any other.
    bool COM_StoreStatusAnswer(std::string_view answer);
    bool COM_HasBothStatusAnswers(int entry) const;
    bool COM_HasMultiSensorEntry() const;
    bool COM_IsLastUsedPortMissing() const override;
    void COM_EnableSequenceRecovery(bool on) { m_bSequenceRecovery = on; }
    void COM_CalcWatchdogInterval() override;

    // --- Commands ----------------------------------------------------------------------------
    bool COM_StartInit();
    void COM_BeginInit();
    // Run when the long-status answer of an initialisation does not come: the request goes out once
    // more, and only when that is not answered either is the connection closed as unstable.
    void COM_CloseUnstableConnection() override;
    bool COM_StartMeasure(int iState, bool bClearChart) override;
    bool COM_StartStream();
    bool COM_StartStreamMulti();
    bool COM_StopMeasure() override;
    bool COM_RestartSensor() override;
    bool COM_SingleShot() override;
    bool COM_SendSingleShot();
    void COM_SingleShotAll(bool bForSwConfig, int nSensor) override;
    bool COM_SetControlOn() override;
    bool COM_SetControlOff() override;
    bool COM_SetControlOnSOSM() override;
    bool COM_SetControlOffSOSM() override;
    bool COM_ZMCOMConfgReadRawCalibInit(int nStep) override;
    int COM_GetZMCOMConfgFlow() const override { return m_iZMCOMConfgFlow; }
    void COM_SetZMCOMConfgFlow(int state) { m_iZMCOMConfgFlow = state; }
    bool COM_IsSensorReady() const override;
    int COM_GetSensorIndex(int nChannel) const override;

    // --- Receive entry and dispatch ----------------------------------------------------------
    LRESULT COM_OnReceive(std::size_t count, const std::uint8_t* bytes);
    // An event of the single port (n -1) or of port n of a multi-sensor interface. Of the port's
    // events the link takes note only of bytes its receive queue had to drop: they count as dropped
    // bytes, and the first loss of a run is reported as an overflowing port buffer is.
    LRESULT COM_OnPortEvent(WPARAM bits, LPARAM value, int n = -1);
    // True when a complete, checked frame stands at the head of the text and its handler has been
    // chosen. Bytes ahead of it, and frames that fail, are dropped on the way.
    bool ZMCOMConfg_ExtractFrame();
    // Chooses MAIN_FKTPTR for the frame at the head; false when the frame is not wanted (it is then
    // dropped).
    bool ZMCOMConfg_Dispatch();
    // The text with each doubled 0x02 after byte 0 made single, at most as long as the expected
    // answer.
    std::string ZMCOMConfg_RemoveDoubledStx(std::string_view text) const;

    // Error reactions of the framing.
    void ZMCOMConfgERRCmdNotFound();
    void ZMCOMConfgERRDataFrameToSmall();
    void ZMCOMConfgERRCheckCmdFailed();
    void ZMCOMConfgERRCmdMissingAtSwitch();
    void ZMCOMConfgERRReaction();

    // Generic answer handlers.
    void ZMCOMConfg_AnalyseHello();
    void ZMCOMConfg_AnalyseAck();
    void ZMCOMConfg_AnalyseNack();

    // --- Configuration read chain ------------------------------------------------------------
    void ZMCOMConfg_AnalyseStatusLong();
    void ZMCOMConfg_AnalyseReadConfigStHeader();
    void ZMCOMConfg_AnalyseReadConfigStHardware();
    void ZMCOMConfg_AnalyseReadConfigStOperation();
    void ZMCOMConfg_AnalyseReadConfigStSoftwareConfiguration();
    void ZMCOMConfg_AnalyseReadConfigRtHeader();
    void ZMCOMConfg_AnalyseReadConfigRtFactCalib();
    void ZMCOMConfg_AnalyseReadConfigRtUserCalib();
    void ZMCOMConfg_AnalyseReadConfigRtOperation();
    void ZMCOMConfg_AnalyseReadConfigNothing() {}
    void ZMCOMConfg_AnalyseReadRaw();
    // Single readings in states 1, 22 and 27: decoded, then the initialisation ends (state 1) or the
    // reading is shown (state 27).
    void ZMCOMConfg_AnalyseReadRawInit();
    void ZMCOMConfg_InitializeSensorConfigurationDone();
    void ZMCOMConfg_ScheduleConnectionEnd();
    void ZMCOMConfg_ReapplySoftwareConfiguration();

    // --- Rates, records, scale factors, calibration values -----------------------------------
    void COM_SetMeasureRate() override;
    void COM_ResetSensorRecords() override;
    void COM_ResetMeasureValues() override;
    void COM_InitChannelRecords() override;
    void COM_ClearControlFlags() override;
    void COM_SetControlFlags() override;
    bool COM_IsControlOn() const override;
    // Uncertainty in percent of channel A (channelSelector 1) or B (anything else) under the
    // sensor's active calibration; override replaces the lookup when given.
    double COM_GetCalibValue(int sensor, bool* valid, std::uint8_t* calibState, const double* override,
                             int channelSelector) const override;
    bool COM_IsUserCalibEqualFactory(int sensor) const override;
    void COM_CalcScaleFactors(int sensor);
    int COM_GetStandardUnitIndex(int channel) const;

    // --- Multi-sensor interface ------------------------------------------------------------------
    // The entry for the data message of port slot n (2101 + n).
    LRESULT COM_OnReceiveMultiPort(std::size_t count, const std::uint8_t* bytes, int n);
    // Cuts the next complete answer out of slot n's buffer into m_strFrameMulti and chooses its
    // handler; false when none is complete.
    bool COM_ExtractFrameMulti(int n);
    void COM_SelectHandlerMulti();
    void ZMCOMConfg_AnalyseAckMulti();
    void ZMCOMConfg_AnalyseReadRawMulti();
    // Prepares every slave to start its stream on the master's signal; timer 61 watches the
    // acknowledgements.
    void COM_Set234ToSlave() override;
    // One reading of every sensor, or only of slot nSensor when the software configuration asks.
    bool COM_SingleShotMulti(int nSensor);
    void COM_ShowNotAllSensorsReady();
    // The slaves' acknowledgements of their set-up did not all come in time (frame timer 61).
    void COM_OnSlaveSetUpTimeout();
    bool COM_AllSensorsAcked() const;
    // Every available entry carries the same stator serial number (or none is available).
    bool COM_AllAvailablePortsShareSerial() const;
    // Puts the sensors of the active rows of the port list in an interface group's colour on the
    // display channels in the order of the index each sensor reports.
    void COM_BuildSensorIndexMap();
    // Opens the next port of a multi-sensor interface (after the last one opened) for sensor slot n.
    void COM_ReactivateInMode4xS(int nSensor, HWND window);
    // One step of the frame's timer that opens the interface's ports one a second; false once the
    // last slot is done.
    bool COM_ReactivateStep();
    void COM_DecodeMeasureStreamMulti(int n);
    const CMultiStreamDecoder& COM_GetMultiStream() const { return m_MultiStream; }
    // The developer's value simulation of the multi-sensor streams: on or off, and the gaps it cuts
    // from value number fromValue on.
    void COM_SetValueSimulation(bool on) override { m_bTestRamp = on; }
    bool COM_IsValueSimulation() const override { return m_bTestRamp; }
    void COM_SetSimulatedGaps(std::span<const SimulatedGap> gaps, std::uint32_t fromValue) override {
        m_ValueSimulation.SetGaps(gaps, fromValue);
    }
    // --- Configuration writes -----------------------------------------------------------------
    // Each builds its block from a copy and sends it; the link's copies and records take the new
    // content only when the sensor acknowledges it. A value a field cannot hold, or a write that
    // does not concern the connected sensor, is refused with a message before anything is sent.
    void COM_BeginConfigWrite(int state);
    bool COM_ZMCOMConfgUserCalibDeactivate(int nSensor) override;
    bool COM_ZMCOMConfgUserCalibActivate(int nSensor) override;
    bool COM_ZMCOMConfgSetNewUserCalib() override;
    bool COM_ZMCOMConfgSetInaccuracyUserCalib(int nSensor, double dUncertainty) override;
    bool COM_ZMCOMConfgSetSoftwareConfigBlock(int nSensor, int state) override;
    bool COM_ZMCOMConfgSetSerialNumberRotorOperation(int nSensor, int nWhich) override;
    // The rotor serial number of channel 0 (A) or 1 (B) that the next serial-number write sends for
    // the sensor, and what waits to be written. Frame timer 38 writes them, one sensor at a time;
    // the record takes a text once the sensor has acknowledged it.
    void COM_SetRotorSerialNumber(int sensor, int channel, const std::string& text) override;
    std::optional<std::string> COM_PendingRotorSerialNumber(int sensor, int channel) const override;
    // Frame timer 38: the serial numbers of the next sensor that has any waiting, once the link is idle.
    void COM_WritePendingSerialNumbers();
    bool COM_ZMCOMConfgSetNewBaudrate(int nRow, std::uint8_t byBaudCode) override;
    bool COM_ZMCOMConfgSetNewBaudrateIsSetRestartDevice();
    // The baud-rate code into every sensor of a multi-sensor interface; once each has acknowledged,
    // all of them restart.
    bool COM_ZMCOMConfgSetNewBaudrateAll(std::uint8_t byBaudCode) override;
    bool COM_RestartAllSensors() override;
    bool COM_ZMCOMConfgSetNewLowPassFilter(int nSensor) override;
    bool COM_ZMCOMConfgNewLowPassFilterIsSetRestartThatDevice();
    // The sensor acknowledged the pending write: the link's copy and record take its content.
    void COM_AdoptConfigWrite();
    // The sensor refused it: nothing changes, the user is told and the link goes idle.
    void COM_ConfigWriteRefused();
    // The sensor did not answer the pending write at all: as refused, with its own message.
    void COM_OnConfigWriteTimeout();
    // After the re-read that follows a write's restart: the block must hold what was written.
    void COM_VerifyConfigWrite();
    bool COM_HasPendingConfigWrite() const override { return m_pendingWrite.has_value(); }
    // The states in which the link waits for the acknowledgement of a block write.
    static bool COM_IsConfigWriteState(int state);
    // Baud-rate codes of the stator operation block (0 for a rate without one).
    static std::uint8_t COM_BaudrateToCode(int baudrate);
    static int COM_BaudCodeToBaudrate(std::uint8_t code);
    // The code of a baud-rate text of the port list ("230400", or the short form "230.4k").
    static std::uint8_t COM_BaudTextToCode(std::string_view text);

    // --- Calibration read-in ---------------------------------------------------------------------
    // One tick of the 25 ms polling: the next single reading once the last one was answered.
    void COM_CalibPollTick() override;
    // The sensor stopped answering during a read-in.
    void COM_OnCalibAnswerTimeout();
    // The user cancelled the adjustment during a read-in: the polling stops, the control signal
    // the read-in switched on goes off again, the link goes idle, and what was read in so far is
    // neither computed nor written. False when the read-in is over and its calibration is already
    // being written (or the sensor restarts with it).
    bool COM_StopCalibReadIn() override;
    void COM_SetCalibRecord(int channel, const CalibChannelRecord& record) override;
    void COM_SetAdjustRunning(bool running) override { m_bAdjustRunning = running; }
    void COM_RequestSensorSeparation() override { m_iSeparateSensors = 2; }
    void COM_EndSensorSeparation() override { m_iSeparateSensors = 0; }
    static constexpr int CALIB_SAMPLES = 300;
    // --- Port search ---------------------------------------------------------------------------
    // A chain of timer steps over every candidate port, from the last table entry down to entry 0.
    void COM_SearchPorts(int mode) override;
    void COM_SearchNextPort();
    void COM_SearchNoPort();
    void COM_SearchProbePort(int phase);
    // False when the request could not be written; the search has then moved on already.
    bool COM_SearchSendStatusRequest(const std::string& name, bool quiet);
    void COM_SearchCheckDevice(int sensor);
    bool COM_ActivatePort(int entry);
    // A probed device floods the port (a sensor left streaming, or no sensor at all): it is told to
    // stop, marked as not supported, the user hears of it once, and the search goes on.
    void COM_SearchStreamingDevice();
    void COM_ReportFloodingPort();
    void ReportFloodingPortLater();
    // Runs the search step a frame timer stands for; false for a timer that is none.
    bool COM_OnSearchTimer(UINT_PTR id);

    // --- Activation and re-selection --------------------------------------------------------------
    int COM_ActivateSelectedPort(int sensor, const std::string& name, int entry, int state);
    void COM_ReselectPort(int sensor, int mode) override;
    // Re-opens the port whose row shows "active" on a new port manager for the window.
    void COM_ReopenPorts(HWND window);
    // Before a new search over the ports: lets go of the ports of sensors 1 to 3 of a connected
    // multi-sensor interface. Held open, they could not be probed, and the search would find (and
    // connect) one sensor of the interface only.
    void COM_ReleaseInterfacePorts() override;
    void COM_RequestPortUpdate() override { m_bUpdateRequested = true; }
    // Closes and forgets the port managers of the sensor slots first to end - 1, all but m_pPort.
    void COM_CloseSensorPorts(int first, int end);
    // The connection after the search when no port belongs to a multi-sensor device; false when
    // one does (the multi-sensor set-up opens the ports then).
    bool COM_ConnectAfterSearch();
    std::string COM_MakePortDisplayName(std::string_view name) override;
    std::string COM_SplitPortDisplayName(std::string_view displayName) const override;

    // --- Port-list rows --------------------------------------------------------------------------
    bool COM_FillPortListTexts(int row, std::string name, int mode);
    static bool COM_TakeKnownBaudrate(int baud, int* target);

    // --- Measuring stream ----------------------------------------------------------------------
    // Chooses the decoder for the active channels, makes it the current handler and runs it.
    void COM_RunStreamDecoder();
    void COM_DecodeMeasureStream();
    void COM_DecodeMeasureStreamOneChannel();
    bool COM_IsSensorAckAtHead(std::string text) const;
    // Records decoded and handed on, samples made up for a lost record, broken sequences.
    unsigned COM_GetStreamRecords() const override { return m_nStreamRecords; }
    unsigned COM_GetBridgedSamples() const override { return m_nBridgedSamples; }
    unsigned COM_GetStreamProtocolErrors() const override { return m_nStreamProtocolErrors; }

    // --- Steps of the link's own timers (run by the host) --------------------------------------
    // A guarded request was not answered in time.
    void COM_OnAnswerTimeout();
    // Tells the user that a port buffer of a multi-sensor interface overflowed, or that a port's
    // receive queue lost bytes.
    void COM_ReportMultiBufferOverflow();

    // --- Receive statistics --------------------------------------------------------------------
    // Frames that were complete but failed their check or were not wanted, and stray bytes dropped
    // while looking for a frame head.
    unsigned COM_GetDroppedFrames() const override { return m_nDroppedFrames; }
    unsigned COM_GetDroppedBytes() const override { return m_nDroppedBytes; }

    // Texts of the link (string 5000 + n in the current language).
    static constexpr int TEXT_UNSTABLE_CONNECTION = 292;
    static constexpr int TEXT_ONE_SENSOR_PER_BUS = 359;
    static constexpr int TEXT_DISCONNECT_ODD_SENSORS = 360;
    static constexpr int TEXT_SENSOR_NO_ANSWER = 950;
    static constexpr int TEXT_START_NOT_SENT = 951;
    static constexpr int TEXT_ADJUSTMENT_FAILED = 269;
    static constexpr int TEXT_WRITE_VALUE_OUT_OF_RANGE = 960;
    static constexpr int TEXT_WRITE_REFUSED = 961;
    static constexpr int TEXT_WRITE_NOT_HELD = 962;
    static constexpr int TEXT_BAUD_ONLY_ACTIVE_ROW = 963;
    static constexpr int TEXT_CALIB_NO_ANSWER = 964;
    static constexpr int TEXT_BAUD_CODE_UNKNOWN = 965;
    static constexpr int TEXT_WRITE_NOT_CONFIRMED = 966;

    // The rate tables, by measuring-rate index 0 to 19.
    static constexpr int RATE_COUNT = 20;
    static constexpr int FIRST_POLLED_RATE = 13;
    static const std::array<int, RATE_COUNT> kDisplayDivider;
    static const std::array<int, RATE_COUNT> kPollPeriodMs;

protected:
    // The port write every request goes through; false without a port or when the port refuses.
    bool COM_WritePort(std::string_view request);
    // A request of the configuration read (states 1 and 25): guarded by the answer time-out.
    bool COM_WriteChainRequest(const std::string& request);

private:
    friend class CComPortProbe;

    // =========================================================================================
    // The link's data: its own. The windows above read it through the queries of ISensorLink and
    // change it through its commands; the link's tests reach it through CComPortProbe.

    std::string m_strLastUsedComPort;

    // Last 40-byte 'D' answer of each block as received (unstuffed), or the frame being written.
    std::string m_strBlockRtUserCalib;
    std::string m_strBlockRtFactCalib;
    std::string m_strBlockStHeader;
    std::string m_strBlockRtHeader;
    std::string m_strBlockStHardware;
    std::string m_strBlockStOperation;
    std::string m_strBlockStSoftwareConfig;
    std::string m_strBlockStSoftwareConfigNew;
    std::string m_strBlockRtOperation;

    std::unique_ptr<CPortManGui> m_pPort;
    // The port managers opened for the slots of a multi-sensor interface; slot 0's becomes m_pPort
    // once all are open.
    std::array<std::unique_ptr<CPortManGui>, SENSORS> m_apPortOfSensorOwned;
    // Port n of a multi-sensor interface; entry 0 may be the same object as m_pPort.
    std::array<CPortManGui*, SENSORS> m_pPortOfSensor{};
    std::string m_strPortStatus;
    std::string m_strReceiveCOM;
    std::array<CMultiPortBuffer, SENSORS> m_aReceiveMulti;
    std::string m_strActivePort;
    std::string m_strLastActivatedPort;
    // The serial number of the sensor on m_strLastActivatedPort when it was activated.
    std::uint32_t m_nLastActivatedSerial = 0;
    std::string m_strPortBeforeSearch;

    std::array<SENSORRECORD, SENSORS> m_aSensor;
    std::array<PORTENTRY, PORT_ENTRIES> m_aPortEntry;
    PORTENTRY m_PortEntrySpare;
    std::array<PORTENTRY, PORT_ENTRIES> m_aPortEntryPrev;

    int m_nBaudrate = -1;
    int m_nNewBaudrate = -1;
    int m_nBaudrateMulti = 115200;
    int m_nNewBaudrateEntry = -1;
    int m_nActiveEntry = 0;
    int m_nSearchIndex = 0;
    std::array<int, SENSORS> m_anGroupOfSensor{-1, -1, -1, -1};
    int m_nPortCount = 0;
    int m_nCountActivePorts = -1;
    // The sensors of a multi-sensor interface are to be used one by one (not 0): the adjustment
    // pane asks for it before it sends the user to the connection page.
    int m_iSeparateSensors = 0;
    int m_nSensorsInUse = 1;
    int m_nCurrentSensor = 0;
    int m_nSensorsFound = 0;
    bool m_bFirstSearch = true;
    int m_nReselectEntry = -1;
    int m_nLastFoundEntry = -1;
    int m_nLastReactivatedEntry = -1;
    // The rows the opening of an interface's ports has dealt with (opened, or failed to open), and
    // the row whose port each slot holds (-1 none): the slots follow the interface's own order,
    // not the rows'.
    std::array<bool, PORT_ENTRIES> m_abReactivatedRow{};
    std::array<int, SENSORS> m_anSlotEntry{-1, -1, -1, -1};
    // A row of the interface was passed over because the search had not read its sensor whole; and
    // the search that was started again for it once, so that a sensor that stays unreadable ends in
    // one message rather than in searches without end.
    bool m_bRowRecordUnread = false;
    bool m_bSearchedAgainForUnreadRow = false;
    // The search dropped a reading of the measuring pane (or the refresh that asks for one) of the
    // connection it replaces.
    bool m_bPaneReadingDropped = false;
    // The search about to start is the one started again for an unread row.
    bool m_bUnreadRowSearchStarting = false;
    // The port chosen after a search belongs to a multi-sensor interface: the interface's other
    // ports, listed as available, are opened with it.
    bool m_bOpenGroupedRows = false;
    int m_nEntryBeforeSearch = -1;
    bool m_bUpdateRequested = false;
    bool m_bPortManRecreated = false;
    bool m_bPortDeviceArrived = false;
    // m_bPortDeviceArrived was set when the running search listed the ports: only then has the
    // search seen the port that arrived.
    bool m_bArrivalListedBySearch = false;
    bool m_bConfigDone = false;
    std::array<int, PORT_ENTRIES> m_anComBaudrate{};
    std::string m_strMakerUsbPortLower;
    ResponseHandler m_pfnSearchStep = nullptr;
    bool m_bSearchDelayed = false;
    std::string m_strMakerUsbPort;
    std::array<int, PORT_ENTRIES> m_nPortAnswerCount{};
    bool m_bForceNextPort = false;
    int m_nMultiportDetectionOff = 0;
    int m_nLeaderRow = -1;
    // Held while an Ethernet interface module takes a new channel rate before its probe; a new
    // search (or the link's end) lets the probe go.
    std::shared_ptr<int> m_pModuleBaudToken;
    bool m_bEthernetPort = false;
    // The rates still to try on the current candidate, and the last-attempt marker (-2: the
    // candidate is done, -1: a fresh list, else the entry's rate when a retry was considered).
    std::vector<int> m_anSearchBaudList;
    int m_nSearchAttempt = -2;

    // Workflow.
    int m_iZMCOMConfgFlow = ZM_STOP_MEASURE;
    ResponseHandler MAIN_FKTPTR = nullptr;
    ResponseHandler ZMCOMC_PREV = nullptr;

    // Commands and configuration writes.
    bool m_bConfigBusy = false;
    bool m_bShowReadingInSwConfig = false;
    bool m_bRawAnswered = true;
    std::array<bool, SENSORS> m_abAckMulti{};
    // Set-ups sent to each slave whose acknowledgement has not been read yet.
    std::array<int, SENSORS> m_anSetUpAcksOwed{};
    std::array<int, SENSORS> m_anChannelSensor{0, 1, 2, 3};

    // Single readings.
    std::array<int, 2> m_anRawWord{};
    bool m_bControlReported = false;

    // Measuring stream.
    int m_iZMCOMConfgFlowOnAck = -1;
    bool m_bStreamMode = true;
    bool m_bStreaming = false;
    bool m_bMeasureRunning = true;
    std::uint8_t m_byExpectedCounter = 0;
    bool m_bSequenceRecovery = false;
    bool m_bGapPending = false;
    int m_nWatchdogMs = 500;
    bool m_bStreamEndedBySensor = false;
    int m_nDisplayDivider = 1;
    int m_nDisplayCountdown = 1;
    int m_nPollPeriodMs = 100;

    // Channel readings and calibration read-in.
    ChannelReadings m_sValues;
    std::array<CalibChannelRecord, SENSORS> m_sCalib{};
    int m_nCalibStep = 0;
    int m_nCalibSamples = 0;
    bool m_bAdjustRunning = false;

    // Multi-sensor interface.
    int m_nRestartIndex = 0;
    std::array<int, SENSORS> m_anSensorChannel{0, 1, 2, 3};
    // The developer's value simulation is on: the multi-sensor streams carry counts (and the
    // gaps set) in place of readings.
    bool m_bTestRamp = false;
    int m_nSlaveAckCount = 0;
    // The answer the multi-port handlers work on, cut out of the buffer of m_nCurrentSensor.
    std::string m_strFrameMulti;
    // Raw converter value and control state each sensor reported in its last single reading, by
    // display channel.
    std::array<int, SENSORS> m_anRawWordMulti{};
    std::array<bool, SENSORS> m_abControlReportedMulti{};
    // The run's stop condition was reached during a multi-sensor stream: what the streams still
    // send is dropped until the next run. The exchanges after the run (the slaves' set-up, a
    // reading) are read as after a Stop.
    bool m_bMultiRunEnded = false;
    // A port buffer overflowed, or a receive queue lost bytes, since the last run started (reported
    // once), the port's slot (-1: the single port) and whether the bytes were lost on their way in.
    bool m_bMultiOverflowReported = false;
    int m_nMultiOverflowSlot = -1;
    CValueSimulation m_ValueSimulation;
    bool m_bOverflowLostOnArrival = false;

    // A block write waiting for the sensor's acknowledgement.
    struct PendingConfigWrite {
        std::uint8_t blockNumber = 0;
        std::string frame;                  // unstuffed, as sent
        std::string* copy = nullptr;        // the link's copy of the block that takes it
        std::function<void()> adoptRecord;  // puts the written values into the sensor record
        bool verifyAfterRestart = false;
    };
    bool SendConfigWrite(PendingConfigWrite write, bool spoil, CPortManGui* port);
    bool RefuseConfigWrite(int textNumber);
    void DropConfigWrite(int textNumber);
    void BaudrateNotChanged();
    void SerialNumberWriteEnded(bool written);
    void EndCalibStep();
    void AddCalibAnswer();
    void RunAdjustment();
    void StopCalibPolling();

    enum class FrameCut { Ready, Incomplete, Broken };
    struct CutResult {
        FrameCut status = FrameCut::Incomplete;
        std::string frame;        // unstuffed
        std::size_t stuffed = 0;  // bytes of the text it took
    };
    static CutResult CutFrame(std::string_view text, std::size_t length);
    bool IsFrameHeadAt(std::size_t position) const;
    int HeadLength(std::uint8_t command) const;
    void ConsumeFrame(std::size_t length);
    void ProcessFrames();
    void NoteShortReception();
    // Counts towards the run's one report of lost received bytes (see COM_ReportMultiBufferOverflow).
    void NoteReceiveOverflow(int n, bool lostOnArrival);
    void LimitReceiveText();
    void EndAnswerTimeout(std::uint8_t answeredCommand);
    void AnswerTimedOut();
    void DetachAndClose(int textNumber);
    void AbandonInitRead();
    bool ExtendForUnreadInput(std::span<CPortManGui* const> ports, int& waits);
    void OnNewBaudrateChosen();
    // A baud-rate request waits at most this long for the configuration of its row's sensor.
    static constexpr int kBaudRequestMaxWaits = 150;
    static constexpr UINT kBaudRequestWaitMs = 100;
    int m_nBaudRequestWaits = 0;

    // The current sensor's record (index kept within the four slots).
    SENSORRECORD& CurrentSensor();
    const SENSORRECORD& CurrentSensor() const;
    void AnalyseBlock(int entry);
    int DecodeBlockInto(int entry, std::string_view frame, SENSORRECORD& record);
    void BlockOwnStep(int entry, int result, SENSORRECORD& record);
    void RequestBlock(std::uint8_t blockNumber);
    std::string& BlockRaw(int entry);
    static std::string CComPort::*BlockMember(int entry);

    void BuildSearchBaudList(int idx, int comNumber, bool fixed, bool cpr);
    void CloseProbePort();
    // A search or an interface's activation still under way gives way to a new search.
    void AbandonSearchAndActivation();
    // The measuring pane's reading of the connection a search replaces, and its refresh that asks
    // for one, are not to come during the search; they, or a reading whose answer the search cuts
    // off, are asked for again when the search takes the sensor back without a read.
    void DropPendingReadings();
    // The interface's ports are being opened one after another.
    bool IsActivatingInterface() const;
    // A step that ends the connection after its read is still to come.
    bool IsConnectionEndPending() const;
    // A new read of the connected port's sensor begins: the end of the last connection, still
    // pending, would break into it (its port closed for the grouping, opened again on a port manager
    // of its own, the link set at rest in the middle of the read). The new read ends the same way
    // once it is whole.
    void DropPendingConnectionEnd();
    // The interface whose slaves were being set up is let go: the set-up's wait ends with it.
    void DropSlaveSetUp();
    // A port of the connected interface is no longer open (its cable pulled).
    bool IsInterfacePortGone() const;
    void OpenEntryPort(const PORTENTRY& entry, int baud);
    int ChooseReselectCase(int& row);
    bool IsLastActivatedSensorBack(int row) const;
    bool IsSensorOfInterfaceInUse(int row) const;
    void RebuildPortListRows(int sensor, int row);
    void AwaitStreamStart(bool twoChannels);
    void DecodeStreamRecords(std::size_t width);
    bool CheckStreamCounter(std::uint8_t counter);
    bool IsAwaitedStreamAck(std::string_view record) const;
    std::array<std::uint8_t, 7> SensorAckFrame() const;
    bool IsSensorAckBeginning(std::string_view text) const;
    std::size_t FindStreamStartAnswer(std::string_view text) const;
    void BaudrateAllNotConfirmed();
    void StreamProtocolError();
    void HandOnRecord(std::string_view record, bool oneChannel);
    void HandOnSample();
    void HandSampleToSink();
    void ShowControlState(int state);
    void EmptyMultiBuffers();
    bool IsDigitalInputSensor(int sensor) const;
    std::string LoadText(int number) const;
    int LanguageOffset() const;
    void ArmFrameTimer(UINT_PTR id, UINT ms);
    void KillFrameTimer(UINT_PTR id);
    void ArmPaneTimer(UINT_PTR id, UINT ms);
    void KillPaneTimer(UINT_PTR id);
    void ArmConnectionTimer(UINT_PTR id, UINT ms);
    void KillConnectionTimer(UINT_PTR id);

    CLinkServices m_services;
    ISampleSink* m_pSampleSink = nullptr;
    CMsgWnd* m_pFrameWnd = nullptr;
    bool m_bEnablingRestoreArmed = true;
    bool m_bRawReadingsReset = false;
    int m_nInitRetries = 0;
    // A wait that ran out while its port held input not read yet goes on a little, a few times at
    // most: these count how often, for the status of an initialisation, an answer of the read
    // chain, and the slaves' acknowledgements of their set-up.
    int m_nInitUnreadWaits = 0;
    int m_nAnswerUnreadWaits = 0;
    int m_nSlaveUnreadWaits = 0;
    // The slaves' set-up has had its second wait.
    bool m_bSlaveSetUpWaitedAgain = false;
    // A port of a multi-sensor interface is being opened (a step of frame timer 44).
    bool m_bReactivationStepRunning = false;
    // The request that waits for its answer under the answer time-out.
    std::string m_strAwaitedRequest;
    std::uint8_t m_byAwaitedCommand = 0;
    int m_nAnswerRetries = 0;
    unsigned m_nDroppedFrames = 0;
    unsigned m_nDroppedBytes = 0;
    // Set by every data message; the polling tick reads and clears it.
    bool m_bDataReceived = false;

    // Hands the multi-sensor stream's sample vectors to the displays.
    class CMultiStreamHandOver : public IMultiStreamSink {
    public:
        explicit CMultiStreamHandOver(CComPort& link) : m_link(link) {}
        bool OnSampleVector(std::span<const int> readings) override;
        void OnMissingValue(int slot) override;
        void BeforeRecord() override;
        bool IsRunEnded() const override;
        bool TakeSetUpAck(int slot) override;
        bool AwaitsInterfaceAck() const override;
        void OnInterfaceAck() override;
        int CountActivePorts() const override;

    private:
        CComPort& m_link;
    };
    void StopAllMultiPorts();
    void StoreRunStopTime();
    void CountAnswerOfSlot(int n);
    void FinishReactivation();
    void SearchAgainForUnreadRow();
    // How many of the interface's sensors are connected, the others not read.
    std::string UnreadInterfaceSensorText() const;
    std::vector<int> ReactivationOrder(int count) const;
    bool ConnectGroupsAfterSearch(ILinkDiagnosisPane& diagnosis);
    int CountFoundSensors() const;
    void EndMultiStream(MultiStreamEvent event);
    CMultiStreamDecoder m_MultiStream;
    CMultiStreamHandOver m_MultiHandOver{*this};
    std::optional<PendingConfigWrite> m_pendingWrite;
    // Rotor serial numbers typed for sensor n, channel A and B, not yet written.
    std::array<std::array<std::optional<std::string>, 2>, SENSORS> m_aSerialToWrite;
    // The sensor whose serial numbers are being written, -1 while none is.
    int m_nSerialWriteSensor = -1;
    // The block a write's restart re-reads, and the ID and content bytes it must then hold.
    std::uint8_t m_byVerifyBlock = 0;
    std::string m_strVerifyContent;
    // The first port of the search found sending without pause, for its report at the search's end.
    std::string m_strFloodingPort;
    // The port the search probes sends without pause; it is closed at the search's next step.
    bool m_bProbeFloods = false;
    // The probed port did not open: it is tried once more after the port's pause.
    bool m_bProbeOpenRetry = false;
    // Bytes (doubled 0x02 counted once) received since the last probe request.
    std::size_t m_nProbeAnswerBytes = 0;
    // How often the probe's wait went on for bytes come but not yet read.
    int m_nProbeUnreadWaits = 0;
    // The exact description of each maker's USB interface shown as "Marvex USB", by port.
    std::map<std::string, std::string> m_mapMakerUsbPort;
    // The sensor record the next activation fills.
    int m_nActivationSlot = 0;
    unsigned m_nStreamRecords = 0;
    unsigned m_nBridgedSamples = 0;
    unsigned m_nStreamProtocolErrors = 0;
};
