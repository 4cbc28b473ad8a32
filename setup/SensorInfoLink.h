#pragma once
// What the sensor information page and its texts read of the sensor link, and the one command the
// page gives it: the rotor serial numbers a following write sends. The names are the link's own;
// the program hands the page the link behind this interface.

#include <cstdint>
#include <optional>
#include <string>

#include "sensorlink/PortEntry.h"
#include "sensorlink/SensorRecord.h"

class ISensorInfoLink {
public:
    virtual ~ISensorInfoLink() = default;

    // 0 none, 1 one sensor, 2 to 4 the sensors of a multi-sensor interface.
    virtual int CountActivePorts() const = 0;
    // The record of sensor slot 0 to 3.
    virtual const SENSORRECORD& Sensor(int sensor) const = 0;
    // The port table's entry of the current port, and that port's name with its description.
    virtual const PORTENTRY& PortEntry(int entry) const = 0;
    virtual int ActiveEntry() const = 0;
    virtual const std::string& ActivePort() const = 0;
    // With several sensors: the sensor at position 0 to 3 of the interface (else the channel).
    virtual int COM_GetSensorIndex(int channel) const = 0;
    // The link rests: no run, reading, search or write is under way.
    virtual bool IsStopped() const = 0;
    // Uncertainty in percent of channel A (channelSelector 1) or B of the sensor's active adjustment.
    virtual double COM_GetCalibValue(int sensor, bool* valid, std::uint8_t* calibState,
                                     const double* override, int channelSelector) const = 0;
    virtual bool COM_IsUserCalibEqualFactory(int sensor) const = 0;

    // The rotor serial number of channel 0 (A) or 1 (B) that the next serial-number write sends for
    // the sensor (frame timer 38); the record takes it once the sensor has acknowledged the write.
    virtual void COM_SetRotorSerialNumber(int sensor, int channel, const std::string& text) = 0;
    // What is waiting to be written, or nothing.
    virtual std::optional<std::string> COM_PendingRotorSerialNumber(int sensor, int channel) const = 0;
};
