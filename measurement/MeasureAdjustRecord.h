#pragma once
// The measurement settings record with what is stored beside it: loading from the settings store,
// the defaults, the reset of the trigger fields after a sensor change, and saving with fresh check
// fields. The settings pane owns one and shows it; the measuring pane, the recorder and the output
// texts read it.

#include <array>
#include <cstdint>
#include <string>

#include "measurement/MeasureAdjustStruct.h"

class CProfile;

// What the record needs to know about the connected sensors.
class IMeasureAdjustEnvironment {
public:
    virtual ~IMeasureAdjustEnvironment() = default;
    // The port name of the sensor link, or EmptyPortText() when no sensor is connected.
    virtual std::string CurrentPortName() const = 0;
    virtual std::string EmptyPortText() const = 0;
    virtual std::int32_t SerialNumberOfSensor1() const = 0;
    virtual bool SeveralSensors() const = 0;
    // An amplifier of stator type 5 with one channel only (no digital input).
    virtual bool SingleChannelAmplifier() const = 0;
};

class CMeasureAdjustRecord {
public:
    static constexpr const char* SECTION = "DespiteReset";
    static constexpr int MEASURAND_NOT_LOADED = -2;
    static constexpr int MEASURAND_NONE = -1;

    // Fills the record from the store when the stored block is exactly 240 bytes and the settings
    // version matches, together with the values beside it; otherwise the defaults. Returns 1.
    int LoadSettings(const CProfile& profile, bool versionMatches, const IMeasureAdjustEnvironment& env);
    int SetDefaults(const IMeasureAdjustEnvironment& env, const CProfile* profile = nullptr);
    // Each value stored beside the record (the programs run at start and stop, the limited
    // measurands and their limit texts) that is there, over what the record holds.
    void LoadStoredSeparateValues(const CProfile& profile);
    // Mode 0 resets the trigger fields for the defaults; mode 1 only when the sensor or its
    // channels changed since the last check. No sensor at all is no change: the fields wait for the
    // next one, which is compared with the last one by port and serial number. The last sensor is read
    // from the store once. Returns 1.
    int CheckSensorChanged(int mode, const IMeasureAdjustEnvironment& env, const CProfile* profile);
    // Writes the block with fresh check fields and the values beside it.
    void SaveSettings(CProfile& profile);
    // The start-up check of the stored block's check fields.
    bool CheckFieldsValid() const { return m_s.CheckFieldsValid(); }

    // Diagram axes for the defaults: time on X with the channels on the Y axes, or an X-Y diagram
    // over channel c. False when several sensors have no active channel (nothing changes then).
    bool LayoutTimeAxes(bool severalSensors);
    void LayoutXYAxes(int channel, bool severalSensors);

    MeasureAdjustStruct m_s;
    // Beside the block.
    std::string m_strStartAddProg;
    std::string m_strStopAddProg;
    std::array<int, 2> m_iIndexOfLimitedMeasurand{MEASURAND_NOT_LOADED, MEASURAND_NOT_LOADED};
    std::array<std::string, 4> m_strLimitText;  // lower 1, upper 1, lower 2, upper 2, as typed

private:
    void ResetChannelRecords();
    void LayoutTimeAxesOneSensor();
    void LayoutTimeAxesSeveralSensors();

    bool m_bLastSensorRead = false;
    std::string m_strLastComPort;
    std::int32_t m_iLastSerialNo = 0;
    // The last check found no sensor connected.
    bool m_bSensorAbsent = false;
};
