#pragma once
// What the sensor link needs of the windows above it: the frame, the value displays, the measuring
// and measurement-settings panes and the set-up pages. Each of them implements its interface and
// registers itself with the link (CComPort::COM_SetServices); a pointer left null means that window
// does not exist (yet), and the link then leaves out what it would have asked of it.
//
// Everything here is called on the UI thread.

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/MsgWnd.h"
#include "platform/WinTypes.h"
#include "sensorlink/ChannelDisplayRecord.h"
#include "sensorlink/MeasureRunState.h"
#include "sensorlink/SensorRecord.h"

class CMovingAverage;
class CMultimediaTimer;

// The main frame.
class ILinkFrame {
public:
    virtual ~ILinkFrame() = default;
    // 0 German, 1000 English, 2000 French: added to a string number 5000 + n.
    virtual int GetLanguageOffset() const = 0;
    virtual void BeginWaitCursorOnce() = 0;
    virtual void EndWaitCursorOnce() = 0;
    // The measuring-rate index 0 to 19 chosen in the measurement settings.
    virtual int GetMeasureRateIndex() const = 0;
    virtual void SetTriggerMode(bool on) = 0;
    virtual void SetTriggerStarted(bool on) = 0;
    virtual void SetProtocolError(bool on) = 0;
    // Set when a sensor's initialisation has ended; gates the new-baud-rate step.
    virtual void SetSensorInitialised(bool on) = 0;
    // Re-sizes the channels' averaging rings: 0 from the rate and the reduction, 1 to one value,
    // 2 from the rate.
    virtual void InitAveraging(int mode) = 0;
    virtual void ResetCalibrationFifos() = 0;
    // The titles of the view bars in the current language, for the number of sensors.
    virtual void SetViewBarTitles() = 0;
    // The frame's own timers (status-bar clock, mouse movement, pane switch guard).
    virtual void KillFrameTimer(UINT_PTR id) = 0;
    // The sensor log (only written while it is switched on).
    virtual bool IsSensorLogOn() const = 0;
    virtual void WriteSensorLog(int sensor, const std::string& title, const std::string& body) = 0;
    // Ends the application through its exit command.
    virtual void PostAppExit() = 0;
    // Ring 0 to 3 of the calibration read-in (converter value A and B, reading A and B); null when
    // the frame keeps none.
    virtual CMovingAverage* CalibrationRing(int /*ring*/) { return nullptr; }
    // Copies the display settings of the sensor into its record before a software-configuration
    // write.
    virtual void PrepareSoftwareConfigBlock(int /*sensor*/) {}
    // Set once a sensor's initialisation has ended (the new-baud-rate step waits for it).
    virtual bool IsSensorInitialised() const { return true; }
    // The run has reached its stop condition (recording or trigger).
    virtual bool IsRunEnded() const = 0;
    // The guard that makes the frame pass over device changes; setting it also puts the link into
    // the idle state and arms frame timer 46.
    virtual void SetIgnoreDeviceChange(bool on) = 0;
    virtual bool IsIgnoringDeviceChange() const = 0;
    // Placement and bar state from the settings, once the first search has found a sensor.
    virtual void RestoreWindowAndBarState() = 0;
};

// The frame's value distribution and the channel displays.
class ILinkDisplays {
public:
    virtual ~ILinkDisplays() = default;
    // mode 0 resets the four channel display records; mode 1 fills record `sensor` from `record`.
    virtual void UpdateChannelTables(int sensor, int mode, const SENSORRECORD* record) = 0;
    // Puts the sensor's software-scaling unit and factor into its channel display records.
    virtual void ApplySoftwareScalingUnit(int sensor) = 0;
    virtual ChannelDisplayRecord& ChannelDisplay(int channel) = 0;
    // The diagram form prepares its chart for a measurement (and empties its curves with clear).
    virtual void InitChartForMeasurement(bool clear) = 0;
};

// The receive statistics of a multi-sensor stream, per sensor.
enum class ReceiveStat {
    MissingValues,       // a lost record was bridged (-1 counts one)
    IncompleteLines,     // a reception ended inside a record (-1 counts one)
    RemainingLength,     // bytes of a partial record kept
    MaxRxBuffer,         // the longest reception
    MaxRxBufferLast100,  // the same over the last 100 receptions
    MaxQueue,            // the longest queue of readings waiting for the other ports
    MaxQueueLast100,     // the same over the last 100 cycles
};

// The measuring pane.
class ILinkMeasurePane {
public:
    virtual ~ILinkMeasurePane() = default;
    // The pane's window, on which the link arms and kills the pane's timers.
    virtual CMsgWnd& Window() = 0;
    virtual MeasureRunState& RunState() = 0;
    virtual void ClearWatchdogFlags() = 0;
    virtual void SetSlavesReady(bool ready) = 0;
    // The pane's multimedia timer and what it does on each tick (on the UI thread).
    virtual CMultimediaTimer& MultimediaTimer() = 0;
    virtual void AcquisitionTick() = 0;
    // code 0: a sensor whose description is known is connected; 1006: the rotor serial number was
    // written to every sensor of a multi-sensor interface.
    virtual void OnSensorConnected(int code) = 0;
    // The sensor restarted after a configuration write and is read anew: its coming back is a
    // connect of its own.
    virtual void OnSensorRestarted() {}
    virtual void OnSensorDetached() = 0;
    // No port is open any more: the pane lets the sensor go.
    virtual void DisconnectSensor() = 0;
    virtual void UpdateControlLed() = 0;
    virtual void SetControlSignalState(bool on) = 0;
    // Sends the control-signal change: mode 1 during a measurement, 0 when idle.
    virtual void ToggleControlSignal(int mode) = 0;
    virtual void SetRefreshOnShow() = 0;
    virtual std::string ButtonVisibilityText() const = 0;
    // A figure of the receive statistics for the developer's diagnostics.
    virtual void ReceiveStatistic(ReceiveStat /*kind*/, int /*sensor*/, int /*value*/) {}
    // The caption of the lamp that tells why a run broke off.
    virtual void SetAbortReasonCaption(const std::string& /*caption*/) {}

    // The multimedia-timer callback: hands each tick to the pane given as user value.
    static void MeasureTimerProc(UINT /*timerId*/, void* user) {
        static_cast<ILinkMeasurePane*>(user)->AcquisitionTick();
    }
};

// The software-configuration dialog of the measurement settings.
class ILinkSoftwareConfigDialog {
public:
    virtual ~ILinkSoftwareConfigDialog() = default;
    virtual void ShowReadValue(int readingA, int readingB) = 0;
};

// The measurement settings pane and its settings record.
class ILinkMeasureSettings {
public:
    virtual ~ILinkMeasureSettings() = default;
    virtual CMsgWnd& Window() = 0;
    // channel 0 (A) or 1 (B) is switched on for measuring.
    virtual bool IsChannelActive(int channel) const = 0;
    // Seconds between two values of the chosen rate.
    virtual double GetMeasuringPeriod() const = 0;
    virtual void RefreshChannelTexts(int channel) = 0;
    virtual void RefreshAfterSensorChange(int languageOffset) = 0;
    // The open software-configuration dialog, or null.
    virtual ILinkSoftwareConfigDialog* SoftwareConfigDialog() = 0;
    // Cut-off frequency in Hz of channel 0 (A) or 1 (B) of the sensor.
    virtual std::uint32_t GetLowPassHz(int /*sensor*/, int /*channel*/) const { return 0; }
    // The software scaling of display channel n was changed.
    virtual bool IsSwScalingChanged(int /*channel*/) const { return false; }
    // A configuration write of this state was refused or not confirmed: the sensor keeps what it had.
    virtual void OnConfigWriteRefused(int /*state*/) {}
};

// A colour of the port list: red, green and blue.
struct LinkRgb {
    std::uint8_t r = 255;
    std::uint8_t g = 255;
    std::uint8_t b = 255;
    bool operator==(const LinkRgb&) const = default;
};

// The colours of the groups of multi-sensor interfaces in the connection pane's port list (light
// blue, light cyan, aquamarine, pale green): group g colours its rows with colour g, so a row's
// column-0 background tells whether the row belongs to an interface, and to which group. A row in
// any other colour is a port of its own, whatever the list's colours are.
inline constexpr std::array<LinkRgb, 4> kInterfaceGroupColours{
    {{176, 226, 255}, {187, 255, 255}, {127, 255, 212}, {193, 255, 193}}};

// The group (0 to 3) whose colour background is; -1 for any other colour.
inline int InterfaceGroupOfColour(const LinkRgb& background) {
    const auto* found = std::find(kInterfaceGroupColours.begin(), kInterfaceGroupColours.end(), background);
    return found == kInterfaceGroupColours.end() ? -1
                                                 : static_cast<int>(found - kInterfaceGroupColours.begin());
}

// The connection pane's list of ports: one row per port-table entry, cells addressed by row and
// column (0 display name, 2 baud rate, 4 serial number, 6 state text).
class ILinkPortList {
public:
    // The colours of a cell; false for a cell outside the list. A list that keeps no colours
    // answers false, and its rows count as white.
    virtual bool GetItemColors(int /*row*/, int /*column*/, LinkRgb& /*text*/,
                               LinkRgb& /*background*/) const {
        return false;
    }
    virtual ~ILinkPortList() = default;
    virtual int GetItemCount() const = 0;
    virtual std::string GetItemText(int row, int column) const = 0;
    virtual void SetItemText(int row, int column, const std::string& text) = 0;
    virtual void DeleteAllItems() = 0;
    virtual void SetRedraw(bool on) = 0;
};

// The interface group of the list's row by its column-0 background; -1 for a row of no interface
// (also a row the list keeps no colours for).
inline int InterfaceGroupOfRow(const ILinkPortList& list, int row) {
    LinkRgb text, background;
    if (!list.GetItemColors(row, 0, text, background)) return -1;
    return InterfaceGroupOfColour(background);
}

// The sensor connection pane.
class ILinkConnectionPane {
public:
    virtual ~ILinkConnectionPane() = default;
    // The pane's window, on which the search arms its 80-second guard (timer 8).
    virtual CMsgWnd& Window() = 0;
    virtual ILinkPortList& PortList() = 0;
    // Check box "only the ports that were available before".
    virtual bool IsOnlyPreviousPortsChecked() const = 0;
    // Rebuilds every row from the link's port table.
    virtual void FillPortList() = 0;
    // Writes one row from an entry.
    virtual void UpdateRow(const std::string& displayName, int row, int state,
                           std::uint32_t serialNumber) = 0;
    // After a re-selection: the pane's options and buttons again.
    virtual void OnPortListUpdated() = 0;
    virtual void EndSearchProgress() = 0;
    // The number of port entries whose name is a known sensor interface.
    virtual int CountSensorInterfacePorts() = 0;
    virtual void ClearBaudChangeFlag() = 0;
    // The row whose baud rate the user asked to change (its column 2 holds the new rate).
    virtual int GetBaudRequestRow() const { return GetSelectedRow(); }
    // The frame's timer 34: the activation the pane left pending after a release is carried out.
    virtual void CompletePendingActivation() {}
    // The row the user chose (the port entry index), -1 for none, and the baud-rate text of a row.
    virtual int GetSelectedRow() const { return -1; }
    // Writes the multi-sensor assignment texts into the rows (row -1: every row).
    virtual void ShowMultiportAssignment(int /*row*/, int /*flag*/) {}
    virtual std::string GetRowBaudText(int /*row*/) const { return {}; }
    // The search ended on a vanished port: the pane's search control may be used again.
    virtual void EnableSearchControl() {}
    // The Ethernet interface module behind the port of a row takes a new channel baud rate (and,
    // when asked, is waited for through its reboot); done reports the result on this thread.
    virtual void ApplyXPicoBaudrate(int /*row*/, int /*baud*/, bool /*waitForReboot*/,
                                    std::function<void(bool ok)> done) {
        done(false);
    }
};

// The start-up search dialog.
class ILinkStartUpDialog {
public:
    virtual ~ILinkStartUpDialog() = default;
    virtual void StepProgress(int mode) = 0;
    virtual void EndProgress() = 0;
    virtual void ShowNoSensorFound() = 0;
    virtual void InitProgress(int portCount) = 0;
    virtual void BeginPort(int portIndex) = 0;
    // Only the maker's USB interfaces are searched.
    virtual bool IsUsbOnly() const = 0;
    virtual void Hide() = 0;
};

// The sensor information pane.
class ILinkInfoPane {
public:
    virtual ~ILinkInfoPane() = default;
    virtual CMsgWnd& Window() = 0;
    virtual void SetRefreshOnShow() = 0;
    // The write of the sensor's rotor serial numbers has ended: taken by the sensor, or refused,
    // not answered or not sent (the record then still holds the sensor's own).
    virtual void OnSerialNumberWriteEnded(int /*sensor*/, bool /*written*/) {}
};

// The diagnosis pane.
class ILinkDiagnosisPane {
public:
    virtual ~ILinkDiagnosisPane() = default;
    virtual void DetectMultiportDevices() = 0;
    // The last detection found ports that belong to one multi-sensor device.
    virtual bool HasMultiportGroups() const = 0;
    // The number of multi-sensor devices the last detection found.
    virtual int MultiportGroupCount() const { return HasMultiportGroups() ? 1 : 0; }
    // The port of the entry belongs to one of them.
    virtual bool IsPortGrouped(int /*entry*/) const { return false; }
};

// The sensor adjustment pane and its step dialogs.
class ILinkCalibrationPane {
public:
    virtual ~ILinkCalibrationPane() = default;
    virtual void AdvanceProgress(int mode) = 0;
    // The zero-point dialog closes itself shortly.
    virtual void StartZeroPointCloseTimer() = 0;
    virtual void EnableButtons(bool /*enable*/) {}
    // The running adjustment, and the open uncertainty dialog, concern the user calibration.
    virtual bool IsAdjustUserCalib() const { return false; }
    virtual bool IsInaccuracyUserCalib() const { return false; }
    // 0 change A, 1 change B, 2 delete A, 3 delete B.
    virtual int GetInaccuracyAction() const { return 0; }
    virtual std::uint32_t GetNominalCount(int /*channel*/) const { return 0; }
    // The adjustment computation from the channel calibration records: readings kind 0 the
    // unsigned converter means, 1 the signed means; *flags receives its result bits.
    virtual bool CalcualteCalibValues(bool /*ask*/, int /*kind*/, unsigned* /*flags*/) { return false; }
    // Closes the scaling dialog as if OK had been pressed.
    virtual void CloseScalingDialogWithOk() {}
};

// The documentation settings of a run.
class ILinkDocumentation {
public:
    virtual ~ILinkDocumentation() = default;
    // Seconds since 1970 at which the run stopped.
    virtual void SetRunStopTime(std::int64_t seconds) = 0;
};

struct CLinkServices {
    ILinkFrame* pFrame = nullptr;
    ILinkDisplays* pDisplays = nullptr;
    ILinkMeasurePane* pMeasurePane = nullptr;
    ILinkMeasureSettings* pMeasureSettings = nullptr;
    ILinkConnectionPane* pConnectionPane = nullptr;
    ILinkStartUpDialog* pStartUpDialog = nullptr;
    ILinkInfoPane* pInfoPane = nullptr;
    ILinkDiagnosisPane* pDiagnosisPane = nullptr;
    ILinkCalibrationPane* pCalibrationPane = nullptr;
    ILinkDocumentation* pDocumentation = nullptr;
};
