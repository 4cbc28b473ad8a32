#pragma once
// The sensor link as the adjustment pane and its dialogs use it: the connected sensor's record, the
// calibration read-in with its channel records, and the writes that change a sensor's calibration.
// The pane and every step dialog reach the link only through this; the program hands it the link.
//
// UI thread only.

#include <cstdint>

#include "sensorlink/CalibChannelRecord.h"
#include "sensorlink/SensorRecord.h"

class ICalibrationLink {
public:
    virtual ~ICalibrationLink() = default;

    // --- Queries
    // 0 none, 1 one sensor, 2 to 4 the sensors of a multi-sensor interface in use.
    virtual int CountActivePorts() const = 0;
    virtual const SENSORRECORD& Sensor(int sensor) const = 0;
    // What the read-in found for channel 0 (A) or 1 (B), and the adjustment computed from it.
    virtual const CalibChannelRecord& CalibRecord(int channel) const = 0;
    // Uncertainty in percent of channel A (channelSelector 1) or B under the sensor's active
    // calibration; override replaces the lookup when given; valid: 0 < value < 5.
    virtual double COM_GetCalibValue(int sensor, bool* valid, std::uint8_t* calibState,
                                     const double* override, int channelSelector) const = 0;
    // The control flags of channels A and B: set outside an adjustment, cleared during its read-in.
    virtual bool COM_IsControlOn() const = 0;

    // --- Commands of the read-in
    // The adjustment's results (and the choice of a channel without built-in control) go into the
    // channel's record, from which the write of the new user calibration takes them.
    virtual void SetCalibRecord(int channel, const CalibChannelRecord& record) = 0;
    virtual void COM_InitChannelRecords() = 0;
    virtual void COM_ClearControlFlags() = 0;
    virtual void COM_SetControlFlags() = 0;
    virtual void SetAdjustRunning(bool running) = 0;
    // Phase 0 zero point first, 2 control value first, 1 the adjust value.
    virtual bool COM_ZMCOMConfgReadRawCalibInit(int phase) = 0;
    // The user cancelled: the polling stops, the control signal goes off again when the read-in
    // had switched it on, the link goes idle, and nothing the read-in found is computed or written.
    // False when that is too late: the new calibration is already being written.
    virtual bool COM_StopCalibReadIn() = 0;

    // The sensors of a multi-sensor interface are to be used one by one.
    virtual void COM_RequestSensorSeparation() = 0;

    // --- Writes
    // The sensor falls back to its factory calibration (only while it runs on its user calibration).
    virtual bool COM_ZMCOMConfgUserCalibDeactivate(int sensor) = 0;
    virtual bool COM_ZMCOMConfgSetInaccuracyUserCalib(int sensor, double uncertainty) = 0;
};
