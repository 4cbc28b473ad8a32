#include "measurement/SoftwareScalingWrite.h"

#include <algorithm>

#include "sensorlink/SensorLink.h"
#include "sensorlink/ZMStates.h"

bool WriteSoftwareScaling(ISensorLink& link, int sensor, bool channelB, double factor,
                          const std::string& unit) {
    sensor = std::clamp(sensor, 0, ISensorLink::SENSORS - 1);
    const StatorSoftwareConfigContent held = link.Sensor(sensor).sStatorSoftwareConfig;
    StatorSoftwareConfigContent config = held;
    (channelB ? config.dScaleFactorB : config.dScaleFactorA) = factor;
    (channelB ? config.strUnitB : config.strUnitA) = unit;
    link.COM_SetSoftwareConfig(sensor, config);

    ILinkMeasurePane* pane = link.COM_GetServices().pMeasurePane;
    // During a run the link writes the record's settings once the run has ended.
    if (pane && pane->RunState().bRunning) {
        link.COM_ZMCOMConfgSetSoftwareConfigBlock(
            sensor, channelB ? ZM_CNFG_SW_CONFIG_SET_SCALING_B : ZM_CNFG_SW_CONFIG_SET_SCALING_A);
        return false;
    }
    const bool sent = link.COM_ZMCOMConfgSetSoftwareConfigBlock(
        sensor, channelB ? ZM_CNFG_SW_CONFIG_SET_SCALING_B : ZM_CNFG_SW_CONFIG_SET_SCALING_A);
    // A sensor without a stored block keeps the settings for the session: the link took them.
    StatorSoftwareConfigContent kept = link.Sensor(sensor).sStatorSoftwareConfig;
    if (!kept.bBlockRead) return sent;
    // Until the acknowledgement the record keeps the sensor's scaling.
    kept.dScaleFactorA = held.dScaleFactorA;
    kept.dScaleFactorB = held.dScaleFactorB;
    kept.strUnitA = held.strUnitA;
    kept.strUnitB = held.strUnitB;
    link.COM_SetSoftwareConfig(sensor, kept);
    return sent;
}
