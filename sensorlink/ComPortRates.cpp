// Measuring rates, the reset of records and values, the channel calibration records, the
// uncertainty of the active calibration and the scale factors of the channels.
#include <algorithm>

#include "platform/DialogService.h"
#include "sensorlink/ComPort.h"

namespace {

// Put into the target channel's factor at the start of COM_CalcScaleFactors. It stays there when
// that channel's display record has a nominal count of 0, because apply then returns before
// writing.
constexpr double kFactorWithoutCount = 1.00000123;
// Used only for the channel A call of apply, and only when the selected unit's text id is
// kUnitTextCelsius. The range and the count play no part in it.
constexpr double kDegreeCelsiusFactor = 0.03125;
// Unit texts whose factor is not derived from the range: raw converter units and degrees Celsius.
constexpr int kUnitTextRaw = 319;
constexpr int kUnitTextCelsius = 539;

// Returns a part to its default-constructed state but keeps nReadResult. A record reset therefore
// still shows how each block's last read went.
template <typename Part>
void ResetPart(Part& part) {
    const auto result = part.nReadResult;
    part = Part{};
    part.nReadResult = result;
}

}  // namespace

// Both tables are indexed by the measure-rate index and have RATE_COUNT entries. For example,
// index 0 gives divider 250 and poll period 1 ms, and index 13 gives divider 1 and 100 ms.
const std::array<int, CComPort::RATE_COUNT> CComPort::kDisplayDivider{250, 125, 62, 50, 25, 12, 10, 10, 5, 2,
                                                                      1,   1,   1,  1,  1,  1,  1,  1,  1, 1};
const std::array<int, CComPort::RATE_COUNT> CComPort::kPollPeriodMs{
    1, 1, 1, 1, 2, 4, 5, 6, 10, 20, 33, 40, 50, 100, 1000, 1200, 3000, 6000, 60000, 3600000};

// Without a frame, or with an index outside 0..RATE_COUNT-1, all four settings keep their values.
// The countdown restarts at the new divider, and only indices below FIRST_POLLED_RATE select
// stream mode.
void CComPort::COM_SetMeasureRate() {
    if (!m_services.pFrame) return;
    const int index = m_services.pFrame->GetMeasureRateIndex();
    if (index < 0 || index >= RATE_COUNT) return;
    m_nDisplayDivider = kDisplayDivider[index];
    m_nDisplayCountdown = kDisplayDivider[index];
    m_bStreamMode = index < FIRST_POLLED_RATE;
    m_nPollPeriodMs = kPollPeriodMs[index];
}

// Every part except the software configuration keeps its read result through ResetPart. That
// part's read result returns to its default with the rest of the part. bNoDigitalInput and bAmxUsb
// are set to true rather than cleared.
void CComPort::COM_ResetSensorRecords() {
    for (SENSORRECORD& record : m_aSensor) {
        record.byNakCode = 0;
        record.byOkByte = 0;
        record.byCalibState = 0;
        record.bySupportInfo = 0;
        record.bOem = false;
        record.byStatorId = 0;
        record.byStatorRev = 0;
        record.byRotorId = 0;
        record.byRotorRev = 0;
        record.byWatchdogT = 0;
        record.bNoDigitalInput = true;
        record.bAmxUsb = true;
        ResetPart(record.sStatorHeader);
        ResetPart(record.sStatorHardware);
        ResetPart(record.sStatorOperation);
        ResetPart(record.sRotorHeader);
        ResetPart(record.sRotorFactoryCalib);
        ResetPart(record.sRotorUserCalib);
        // The texts of the two parts that hold texts stay as they are.
        std::string serialA = std::move(record.sRotorOperation.strSerialA);
        std::string serialB = std::move(record.sRotorOperation.strSerialB);
        ResetPart(record.sRotorOperation);
        record.sRotorOperation.strSerialA = std::move(serialA);
        record.sRotorOperation.strSerialB = std::move(serialB);
        // The software configuration returns to its empty state, read result included.
        std::string unitA = std::move(record.sStatorSoftwareConfig.strUnitA);
        std::string unitB = std::move(record.sStatorSoftwareConfig.strUnitB);
        record.sStatorSoftwareConfig = StatorSoftwareConfigContent{};
        record.sStatorSoftwareConfig.strUnitA = std::move(unitA);
        record.sStatorSoftwareConfig.strUnitB = std::move(unitB);
    }
}

// Raw readings are zeroed only while m_bRawReadingsReset is false, and that flag is then set.
void CComPort::COM_ResetMeasureValues() {
    ChannelReadings& v = m_sValues;
    if (!m_bRawReadingsReset) {
        v.anRaw.fill(0);
        m_bRawReadingsReset = true;
    }
    // Each previous value is set one above the current reading, so every channel differs from its
    // previous value. For example, a raw value of 0 gives a previous value of 1.
    for (int c = 0; c < ChannelReadings::CHANNELS; ++c) v.anRawPrev[c] = v.anRaw[c] + 1;
    // The shown values and the holds are the sink's: it starts them anew.
    if (m_pSampleSink) m_pSampleSink->OnMeasureValuesReset();
    // Factors are recalculated for each active sensor, up to SENSORS. With no active ports, none
    // are recalculated.
    for (int sensor = 0; sensor < std::min(m_nCountActivePorts, SENSORS); ++sensor)
        COM_CalcScaleFactors(sensor);
}

// Everything in each record apart from the three kept fields returns to its default-constructed
// value.
void CComPort::COM_InitChannelRecords() {
    for (CalibChannelRecord& record : m_sCalib) {
        // The adjustment's gain and control value and the dialog's check-box choice are kept.
        const int gain = record.nAdjustGain;
        const int control = record.nAdjustControl;
        const bool noControlCheck = record.bNoControlCheck;
        record = CalibChannelRecord{};
        record.nAdjustGain = gain;
        record.nAdjustControl = control;
        record.bNoControlCheck = noControlCheck;
    }
}

void CComPort::COM_ClearControlFlags() {
    m_sCalib[0].bControlOn = false;
    m_sCalib[1].bControlOn = false;
}

void CComPort::COM_SetControlFlags() {
    m_sCalib[0].bControlOn = true;
    m_sCalib[1].bControlOn = true;
}

// True when either of the first two channel records has control switched on.
bool CComPort::COM_IsControlOn() const {
    return m_sCalib[0].bControlOn || m_sCalib[1].bControlOn;
}

// An override pointer wins over the record. Otherwise the uncertainty comes from the factory
// calibration (state 2) or the user calibration (state 3). Any other state gives 0.0. A
// channelSelector of 1 picks A, and any other value picks B. For example, state 3, selector 0 and
// dUncertaintyB 0.8 return 0.8 with valid set to true. State 0 returns 0.0 with valid set to
// false.
double CComPort::COM_GetCalibValue(int sensor, bool* valid, std::uint8_t* calibState, const double* override,
                                   int channelSelector) const {
    const SENSORRECORD& record = m_aSensor[std::clamp(sensor, 0, SENSORS - 1)];
    double value = 0.0;
    if (override) {
        value = *override;
    } else if (record.byCalibState == 2 || record.byCalibState == 3) {
        const RotorCalibContent& calib =
            record.byCalibState == 2 ? record.sRotorFactoryCalib : record.sRotorUserCalib;
        value = channelSelector == 1 ? calib.dUncertaintyA : calib.dUncertaintyB;
    }
    if (calibState) *calibState = record.byCalibState;
    // Only values strictly between 0 and 5 count as valid, so 0.0 and 5.0 are both invalid.
    if (valid) *valid = value > 0.0 && value < 5.0;
    return value;
}

// Only a sensor in calibration state 3 can match. Gains, offsets, control values and nominal
// counts are compared; the uncertainties are not.
bool CComPort::COM_IsUserCalibEqualFactory(int sensor) const {
    const SENSORRECORD& record = m_aSensor[std::clamp(sensor, 0, SENSORS - 1)];
    if (record.byCalibState != 3) return false;
    const RotorCalibContent& u = record.sRotorUserCalib;
    const RotorCalibContent& f = record.sRotorFactoryCalib;
    return u.nGainA == f.nGainA && u.nOffsetA == f.nOffsetA && u.nGainB == f.nGainB &&
           u.nOffsetB == f.nOffsetB && u.nControlA == f.nControlA && u.nControlB == f.nControlB &&
           u.nNominalCountA == f.nNominalCountA && u.nNominalCountB == f.nNominalCountB;
}

// Without a frame or displays, the method only shows the message and changes no factor. Single
// mode means fewer than two active ports, unless the state is ZMX_REACTIVATE_SENSORS. In single
// mode sensor data goes to channel 0; otherwise it goes to the sensor's own channel, clamped to
// the channel range.
void CComPort::COM_CalcScaleFactors(int sensor) {
    ILinkDisplays* displays = m_services.pDisplays;
    if (!m_services.pFrame || !displays) {
        AfxMessageBox("The calculation of scale factors will be made later", MB_OK);
        return;
    }
    sensor = std::clamp(sensor, 0, SENSORS - 1);
    const bool single = m_nCountActivePorts < 2 && m_iZMCOMConfgFlow != ZMX_REACTIVATE_SENSORS;
    const int target = single ? 0 : std::clamp(m_anSensorChannel[sensor], 0, ChannelReadings::CHANNELS - 1);
    auto& factors = m_sValues.adScaleFactor;
    factors[target] = kFactorWithoutCount;

    const int state = m_iZMCOMConfgFlow;
    // For sensor 0, outside the two scaling writes, channels 1 and up first return to factor 1.0.
    // A later apply may overwrite that value.
    if (sensor == 0 && state != ZM_CNFG_SW_CONFIG_SET_SCALING_A && state != ZM_CNFG_SW_CONFIG_SET_SCALING_B) {
        for (int c = 1; c < ChannelReadings::CHANNELS; ++c) {
            factors[c] = 1.0;
            displays->ChannelDisplay(c).dStandardUnitFactor = 1.0;
        }
    }

    // Factor of the selected unit and of the standard unit: range value × unit factor / count.
    auto apply = [&](int channel, int record, double upperRange, bool celsiusCase) {
        // A display record with a zero nominal count is skipped, which also avoids dividing by
        // zero. For example, a range of 500, a unit factor of 1 and a count of 20000 give 0.025.
        // The raw unit takes its unit factor unchanged.
        ChannelDisplayRecord& display = displays->ChannelDisplay(record);
        if (display.nNominalCount == 0) return;
        const double count = display.nNominalCount;
        const int selected = std::clamp(display.nSelectedUnit, 0, ChannelDisplayRecord::UNITS - 1);
        const double unitFactor = display.adUnitFactor[selected];
        if (display.anUnitStringId[selected] == kUnitTextRaw)
            factors[channel] = unitFactor;
        else if (celsiusCase && display.anUnitStringId[selected] == kUnitTextCelsius)
            factors[channel] = kDegreeCelsiusFactor;
        else
            factors[channel] = upperRange * unitFactor / count;
        // The standard-unit factor always uses the standard unit of the record, whichever unit is
        // selected.
        const int standard = std::clamp(COM_GetStandardUnitIndex(record), 0, ChannelDisplayRecord::UNITS - 1);
        display.dStandardUnitFactor = upperRange * display.adUnitFactor[standard] / count;
    };
    apply(target, sensor, m_aSensor[sensor].sRotorHeader.dUpperRangeA, true);
    // With more than one active port, each sensor fills only its own channel.
    if (!single) return;
    // In single mode, channel B of sensor 0 fills channel 1 without the Celsius case. A
    // digital-input sensor then forces channel 1's factor back to 1.0.
    apply(1, 1, m_aSensor[0].sRotorHeader.dUpperRangeB, false);
    if (IsDigitalInputSensor(0)) factors[1] = 1.0;
}

// Maps the channel's quantity letter to a unit index. 'A', 'S' and 'd' give 0, 'D' gives 2, and
// any other letter gives 1. Without displays the result is also 1.
int CComPort::COM_GetStandardUnitIndex(int channel) const {
    if (!m_services.pDisplays) return 1;
    switch (m_services.pDisplays->ChannelDisplay(std::clamp(channel, 0, ChannelReadings::CHANNELS - 1))
                .byQuantity) {
        case 'A':
        case 'S':
        case 'd':
            return 0;
        case 'D':
            return 2;
        default:
            return 1;
    }
}
