#include "setup/SoftwareScalingWrite.h"

#include <algorithm>

#include "sensorlink/ComPort.h"

bool WriteSoftwareScaling(CComPort& link, int sensor, bool channelB, double factor, const std::string& unit) {
    sensor = std::clamp(sensor, 0, CComPort::SENSORS - 1);
    StatorSoftwareConfigContent& config = link.m_aSensor[sensor].sStatorSoftwareConfig;
    const StatorSoftwareConfigContent held = config;
    (channelB ? config.dScaleFactorB : config.dScaleFactorA) = factor;
    (channelB ? config.strUnitB : config.strUnitA) = unit;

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
    if (!config.bBlockRead) return sent;
    // Until the acknowledgement the record keeps the sensor's scaling.
    config.dScaleFactorA = held.dScaleFactorA;
    config.dScaleFactorB = held.dScaleFactorB;
    config.strUnitA = held.strUnitA;
    config.strUnitB = held.strUnitB;
    return sent;
}
