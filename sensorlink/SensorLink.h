#pragma once
// The front door of the sensor link: everything the panes, the displays, the measurement layer and
// the program may ask of the link and tell it. Queries are const and answer from the link's own
// state (a reference they return stays valid as long as the link; what it refers to changes with
// the link's work). Commands start the link's sequences: runs and readings, the control signal,
// searches and re-selections, configuration writes. The link's fields are its own; nothing above it
// writes them but through a command here.
//
// The frame owns the link and hands its windows this interface. UI thread only.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "sensorlink/CalibChannelRecord.h"
#include "sensorlink/ChannelReadings.h"
#include "sensorlink/LinkServices.h"
#include "sensorlink/PortEntry.h"
#include "sensorlink/SampleSink.h"
#include "sensorlink/SensorRecord.h"
#include "sensorlink/Talvik_Send.h"
#include "sensorlink/ValueSimulation.h"
#include "sensorlink/ZMStates.h"

class ISensorLink {
public:
    // Sensor slots of a multi-sensor interface, and the rows of the port tables.
    static constexpr int SENSORS = 4;
    static constexpr int PORT_ENTRIES = 256;

    virtual ~ISensorLink() = default;

    // The program supports a device of this stator ID and revision.
    static bool COM_CheckDeviceVersion(std::uint8_t statorId, std::uint8_t statorRev, bool oem);

    // --- The windows above the link register here; a slot left null is not asked.
    virtual void COM_SetServices(const CLinkServices& services) = 0;
    virtual const CLinkServices& COM_GetServices() const = 0;
    // The one receiver of the stream's samples (null: they are decoded and passed over).
    virtual void COM_SetSampleSink(ISampleSink* sink) = 0;

    // =============================================================================================
    // Queries

    // --- Connected sensors
    // The number of served sensors (ports in use): 0 none, 1 one sensor, 2 to 4 a multi-sensor
    // interface.
    virtual int CountActivePorts() const = 0;
    virtual int SensorsInUse() const = 0;
    // The sensor slot the link works with now.
    virtual int CurrentSensorIndex() const = 0;
    // The record of sensor slot 0 to 3 (an index outside is kept within the slots).
    virtual const SENSORRECORD& Sensor(int sensor) const = 0;
    // The display record (sensor) that feeds display channel A to D.
    virtual int COM_GetSensorIndex(int channel) const = 0;
    virtual bool COM_IsSensorReady() const = 0;
    virtual bool COM_IsControlOn() const = 0;
    // The slaves of a multi-sensor interface that acknowledged their set-up for the next run.
    virtual int SlaveAckCount() const = 0;
    // The sensors of a multi-sensor interface that have answered the request for all of them (a
    // new baud rate, a restart) so far.
    virtual int AckCountAll() const = 0;
    // Read and write bookkeeping of configuration block entry 0 to 7 (CTalvik_Send::BLOCK_...),
    // and the block's last answer as received (unstuffed).
    virtual const TalSendBlockEntry& BlockEntry(int entry) const = 0;
    virtual const std::string& BlockAnswer(int entry) const = 0;
    // What the calibration read-in found for channel 0 (A) or 1 (B), and its progress.
    virtual const CalibChannelRecord& CalibRecord(int channel) const = 0;
    virtual bool IsAdjustRunning() const = 0;
    // Uncertainty in percent of channel A (channelSelector 1) or B under the sensor's active
    // calibration; override replaces the lookup when given.
    virtual double COM_GetCalibValue(int sensor, bool* valid, std::uint8_t* calibState,
                                     const double* override, int channelSelector) const = 0;
    virtual bool COM_IsUserCalibEqualFactory(int sensor) const = 0;

    // --- Ports
    virtual int PortCount() const = 0;
    // Entry 0 to 255 of the port table, and of the table as it was before the last search.
    virtual const PORTENTRY& PortEntry(int entry) const = 0;
    virtual const PORTENTRY& PreviousPortEntry(int entry) const = 0;
    virtual int ActiveEntry() const = 0;
    // The display name of the open port ("COMn" and its description), the port manager's status
    // text, and the port used last (kept in the settings).
    virtual const std::string& ActivePort() const = 0;
    virtual const std::string& PortStatus() const = 0;
    virtual const std::string& LastUsedComPort() const = 0;
    virtual int Baudrate() const = 0;
    virtual int BaudrateMulti() const = 0;
    // The multi-sensor group of sensor slot 0 to 3 (-1 none).
    virtual int GroupOfSensor(int sensor) const = 0;
    // A port manager exists, and its port is open.
    virtual bool HasPort() const = 0;
    virtual bool IsPortOpen() const = 0;
    virtual bool IsFirstSearch() const = 0;
    virtual std::string COM_SplitPortDisplayName(std::string_view displayName) const = 0;
    // The name of the port the current port manager has open, or its status text when closed (then
    // equal to PortStatus()); empty without a port manager.
    virtual std::string CurrentPortName() const = 0;
    // The configuration of the connected sensor has been read since the last activation began.
    virtual bool IsConfigComplete() const = 0;
    // Group 0 to 3 of multi-sensor interfaces is the one connected.
    virtual bool IsGroupActive(int group) const = 0;
    // The port used last is not among the ports the last search found available.
    virtual bool COM_IsLastUsedPortMissing() const = 0;
    // The ports of a multi-sensor interface are not grouped after a search.
    virtual bool IsMultiportDetectionOff() const = 0;
    // The connection page's row that leads the multi-sensor group in use (-1 none), and whether the
    // row the user last clicked is an Ethernet interface port.
    virtual int LeaderRow() const = 0;
    virtual bool IsEthernetPort() const = 0;

    // --- States
    // The link's workflow state (sensorlink/ZMStates.h), for its own tests and diagnostics: the
    // windows above ask the questions below, which name what they wait for.
    virtual int COM_GetZMCOMConfgFlow() const = 0;
    // The link rests: no run, reading, search or write is under way.
    bool IsStopped() const { return COM_GetZMCOMConfgFlow() == ZM_STOP_MEASURE; }
    // A sensor is being found and set up (the start of a connection).
    bool IsInitializing() const { return COM_GetZMCOMConfgFlow() == ZM_START_INIT; }
    // The sensors of an interface are being given a new baud rate together; their restart follows.
    bool IsSettingBaudRateOfAll() const { return COM_GetZMCOMConfgFlow() == ZMX_NEW_BAUDRATE_ALL; }
    // The adjustment reads the raw values in, polled by the measuring timer.
    bool IsReadingRawForCalibration() const { return COM_GetZMCOMConfgFlow() == ZM_READ_RAW_CALIB_INIT; }
    // The recording told the link that the run reached its end condition.
    bool IsRunEndReached() const { return COM_GetZMCOMConfgFlow() == ZMX_RUN_END_REACHED; }
    // The stator's hardware block is being written.
    bool IsWritingHardwareBlock() const { return COM_GetZMCOMConfgFlow() == ZM_CNFG_ST_HARDWARE_BLOCK; }
    // The sensors of an interface are activated again after a change of their set-up.
    bool IsReactivatingSensors() const { return COM_GetZMCOMConfgFlow() == ZMX_REACTIVATE_SENSORS; }
    // A configuration write or re-connection is under way: the panes are not switched meanwhile.
    virtual bool IsConfigBusy() const = 0;
    virtual bool COM_HasPendingConfigWrite() const = 0;
    // The chosen rate streams (else single readings are polled).
    virtual bool IsStreamMode() const = 0;
    // The run's stream is being taken (cleared by the stop, a broken sequence or the sensor's end).
    virtual bool IsMeasureRunning() const = 0;
    // The stream watchdog's interval in milliseconds.
    virtual int WatchdogMs() const = 0;
    // Records the run waits for have come in but are not read yet: the program's own threads were
    // late (a crowded computer), the stream has not fallen silent.
    virtual bool IsStreamDataUnread() const = 0;
    // Data came from a port since the flag was last cleared (the polling tick reads and clears it).
    virtual bool IsDataReceived() const = 0;

    // --- Receive statistics
    virtual unsigned COM_GetStreamRecords() const = 0;
    virtual unsigned COM_GetBridgedSamples() const = 0;
    virtual unsigned COM_GetStreamProtocolErrors() const = 0;
    virtual unsigned COM_GetDroppedFrames() const = 0;
    virtual unsigned COM_GetDroppedBytes() const = 0;

    // =============================================================================================
    // Commands

    // --- Runs and readings
    virtual bool COM_StartMeasure(int iState, bool bClearChart) = 0;
    virtual bool COM_StopMeasure() = 0;
    virtual bool COM_SingleShot() = 0;
    // One reading of every sensor, or only of slot nSensor when the software configuration asks.
    virtual void COM_SingleShotAll(bool bForSwConfig, int nSensor) = 0;
    virtual void COM_SetMeasureRate() = 0;
    virtual void COM_CalcWatchdogInterval() = 0;
    virtual void COM_ResetMeasureValues() = 0;
    virtual void COM_ResetSensorRecords() = 0;
    virtual void COM_Set234ToSlave() = 0;
    virtual void COM_CalibPollTick() = 0;

    // --- The adjustment's read-in
    // Phase 0 zero point first, 2 control value first, 1 the adjust value.
    virtual bool COM_ZMCOMConfgReadRawCalibInit(int nStep) = 0;
    // The user cancelled the adjustment during a read-in: the polling stops, the control signal the
    // read-in switched on goes off again, the link goes idle, and what was read in so far is neither
    // computed nor written. False when that is too late: the new calibration is being written.
    virtual bool COM_StopCalibReadIn() = 0;
    // The adjustment's results (and the choice of a channel without built-in control) go into the
    // record of channel 0 (A) or 1 (B), from which the write of the new user calibration takes them.
    virtual void COM_SetCalibRecord(int channel, const CalibChannelRecord& record) = 0;
    virtual void COM_InitChannelRecords() = 0;
    // The control flags of channels A and B: cleared during a read-in, set again after it.
    virtual void COM_ClearControlFlags() = 0;
    virtual void COM_SetControlFlags() = 0;
    virtual void COM_SetAdjustRunning(bool running) = 0;
    // The sensors of a multi-sensor interface are to be used one by one (the adjustment asks for it
    // before it sends the user to the connection page): until the request ends, a search leaves
    // each sensor of an interface on its own port, and one of them is connected alone.
    virtual void COM_RequestSensorSeparation() = 0;
    // The user's Update connects the interface as a whole again.
    virtual void COM_EndSensorSeparation() = 0;
    virtual void COM_CloseUnstableConnection() = 0;
    // The link goes idle (the run, or the connection's report, is over).
    virtual void COM_SetIdle() = 0;
    // The run has reached its end condition (its duration): what the streams still deliver is
    // passed over.
    virtual void COM_SetRunEndReached() = 0;
    // The run has ended: the stream's gap and streaming flags are cleared for the next one.
    virtual void COM_EndRunStream() = 0;
    // The stream has fallen silent and the run ends: what it delivered whole goes on into the run.
    virtual void COM_HandOverStreamEnd() = 0;
    virtual void SetDataReceived(bool received) = 0;
    // The developer's value simulation of the multi-sensor streams: on or off, and the gaps it cuts
    // from value number fromValue on.
    virtual void COM_SetValueSimulation(bool on) = 0;
    virtual bool COM_IsValueSimulation() const = 0;
    virtual void COM_SetSimulatedGaps(std::span<const SimulatedGap> gaps, std::uint32_t fromValue) = 0;

    // --- Control signal
    virtual bool COM_SetControlOn() = 0;
    virtual bool COM_SetControlOff() = 0;
    virtual bool COM_SetControlOnSOSM() = 0;
    virtual bool COM_SetControlOffSOSM() = 0;

    // --- Ports, search and connection
    virtual void COM_SearchPorts(int mode) = 0;
    virtual void COM_ReselectPort(int sensor, int mode) = 0;
    // The user asked for the ports anew: the next re-selection lists them again (and groups a
    // multi-sensor interface found there).
    virtual void COM_RequestPortUpdate() = 0;
    // Before a new search over the ports: lets go of the ports of sensors 1 to 3 of a connected
    // multi-sensor interface, which the search could not probe while they are held.
    virtual void COM_ReleaseInterfacePorts() = 0;
    // Closes the current port (the port manager stays).
    virtual void COM_ClosePort() = 0;
    virtual std::string COM_MakePortDisplayName(std::string_view name) = 0;
    // The row of the port that stopped answering is shown as not available.
    virtual void COM_MarkPortNotAvailable(int entry) = 0;

    // --- What the user does on the connection page's port list
    // Connects the sensor on the port of a row (its entry): a new port manager for the frame window
    // when asked for (else the current one, closed, is taken), the row shown active, the sensor's
    // configuration read. The configuration-complete flag is cleared first. False when the port
    // did not open.
    virtual bool COM_ActivateRow(int row, const std::string& portName, bool newPortMan) = 0;
    // Lets go of the single sensor of the port: the port is closed, its row shown available.
    virtual void COM_ReleaseRow(const std::string& portName) = 0;
    // Lets go of every sensor of the connected multi-sensor interface: their rows shown available,
    // their ports closed, no group connected.
    virtual void COM_ReleaseGroup() = 0;
    // Lets go of whatever is connected, before another row is: the single sensor, or each sensor of
    // a multi-sensor interface.
    virtual void COM_ReleaseActive() = 0;
    // Group 0 to 3 is to be connected: the frame's timer 44 then opens its ports one by one.
    virtual void COM_BeginGroupActivation(int group) = 0;
    virtual void COM_SetMultiportDetectionOff(bool off) = 0;
    virtual void COM_SetLeaderRow(int row) = 0;
    virtual void COM_SetEthernetPort(bool ethernet) = 0;
    // With the ports of a multi-sensor interface in use, slot 0's port manager the current one:
    // every port of the interface is closed and its port manager deleted, and the link takes a
    // single port manager again, so that a search can look at each port on its own. False (and
    // nothing done) otherwise.
    virtual bool COM_CloseMultiSensorPorts() = 0;
    // The sensor at another bus address of a row's port, whose status answer the search kept, is
    // taken as the row's sensor: its stored answer is handled as if it had just arrived. False when
    // the entry keeps no answer for that address.
    virtual bool COM_SelectBusAddress(int row, std::uint8_t address) = 0;
    // The enabling flag of an entry in the current and the previous port table (entry -1: of every
    // entry of both).
    virtual void COM_SetPortEnabling(int entry, int flag) = 0;
    // The baud rate of an entry is no longer known (-1) or was set from outside.
    virtual void COM_SetEntryBaudrate(int row, int baud) = 0;
    // The state of an entry in the port table of the search before (the connection page marks the
    // row whose sensor it connected to write a new baud rate to).
    virtual void COM_SetPreviousEntryState(int row, int state) = 0;
    // One protocol frame sent by hand to the current port: false when it could not be written
    // (no port open). The long-status request puts the link in the long-status state first, so
    // that its answer is handled as after a connection's request.
    enum class DiagnosticFrame { ReadStatusLong, Ack, Nack, RestartSensor };
    virtual bool COM_SendDiagnosticFrame(DiagnosticFrame frame) = 0;

    // --- Configuration writes. A write takes its content from the sensor's record (and the
    // windows it asks); the record takes what was written once the sensor acknowledges it.
    // The software configuration a following write sends for the sensor.
    virtual void COM_SetSoftwareConfig(int sensor, const StatorSoftwareConfigContent& config) = 0;
    virtual bool COM_ZMCOMConfgSetSoftwareConfigBlock(int nSensor, int state) = 0;
    virtual bool COM_ZMCOMConfgSetNewLowPassFilter(int nSensor) = 0;
    virtual bool COM_ZMCOMConfgSetNewBaudrate(int nRow, std::uint8_t byBaudCode) = 0;
    virtual bool COM_ZMCOMConfgSetNewBaudrateAll(std::uint8_t byBaudCode) = 0;
    virtual bool COM_ZMCOMConfgSetSerialNumberRotorOperation(int nSensor, int nWhich) = 0;
    // The rotor serial number of channel 0 (A) or 1 (B) that the next serial-number write sends for
    // the sensor, and what waits to be written (the record takes a text once the sensor has
    // acknowledged it).
    virtual void COM_SetRotorSerialNumber(int sensor, int channel, const std::string& text) = 0;
    virtual std::optional<std::string> COM_PendingRotorSerialNumber(int sensor, int channel) const = 0;
    virtual bool COM_ZMCOMConfgUserCalibActivate(int nSensor) = 0;
    virtual bool COM_ZMCOMConfgUserCalibDeactivate(int nSensor) = 0;
    virtual bool COM_ZMCOMConfgSetNewUserCalib() = 0;
    virtual bool COM_ZMCOMConfgSetInaccuracyUserCalib(int nSensor, double dUncertainty) = 0;
    virtual bool COM_RestartSensor() = 0;
    virtual bool COM_RestartAllSensors() = 0;

    // --- The display countdown: the displays are written when it is 0 (the stream counts it down
    // to every n-th record); a single reading, a tare or a hold reset idle shows at once.
    virtual int DisplayCountdown() const = 0;
    virtual void COM_ResetDisplayCountdown() = 0;
    // The link's last readings of display channels A to D (signed 16-bit) and the scale factor that
    // turns each into the channel's unit.
    virtual const std::array<int, ChannelReadings::CHANNELS>& RawReadings() const = 0;
    virtual const std::array<double, ChannelReadings::CHANNELS>& ScaleFactors() const = 0;
};
