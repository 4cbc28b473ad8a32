#pragma once
// What the value displays need of the main frame: the UI language, the four channel display
// records, the connected sensors and the link's state, the software configuration the displays'
// settings go into, and the two places outside the records where the record set-up leaves a
// channel's display switch. The frame implements it; the displays reach
// the frame only through it. UI thread only.

#include <array>
#include <cstdint>

#include "sensorlink/ChannelDisplayRecord.h"
#include "sensorlink/SensorRecord.h"

class IDisplayFrame {
public:
    virtual ~IDisplayFrame() = default;
    // 0 German, 1000 English, 2000 French.
    virtual int GetLanguageOffset() const = 0;
    virtual ChannelDisplayRecord& ChannelDisplay(int record) = 0;
    // The link's count of active ports, and whether it activates the sensors of an interface again.
    virtual int GetCountActivePorts() const = 0;
    virtual bool IsReactivatingSensors() const = 0;
    virtual const SENSORRECORD& SensorRecord(int sensor) const = 0;
    // The software configuration of the sensor that its next software-configuration write sends.
    virtual void SetSoftwareConfig(int sensor, const StatorSoftwareConfigContent& config) = 0;
    // The measurement settings' display entry of position 0 to 3: its bytes 0, 2, 3 and 4.
    virtual void SetDisplayEntry(int position, const std::array<std::uint8_t, 4>& bytes) = 0;
    // The view state's digital-view flag of position 0 to 3.
    virtual void SetDigitalViewFlag(int position, std::uint8_t displaySwitch) = 0;
};
