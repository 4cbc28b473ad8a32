#pragma once
// The four channel display records A to D with the chart's reduction factor and the measuring-rate
// index behind them: reset, filled from a sensor after the link has read it, given the sensor's
// software-scaling unit, and copied back into the sensor record before its software configuration
// is written. The frame owns one and hands its records out through IDisplayFrame::ChannelDisplay.

#include <array>

#include "sensorlink/ChannelDisplayRecord.h"
#include "sensorlink/SensorRecord.h"

class IDisplayFrame;

class CChannelDisplayRecords {
public:
    static constexpr int RECORDS = 4;

    // All four records reset, no tare applied anywhere.
    CChannelDisplayRecords();

    // One record to its empty state: its units, unit choice, decimals, averaging, sign and its own
    // display switch (1 for A and B, 3 for C and D). The other records stay as they are.
    void ResetChannelDisplayRecord(int record);
    // Every record, and the reduction factor and the rate index to their defaults.
    void ResetAllChannelRecords();
    // Mode 0 resets every record; mode 1 sets the calibration divisors and fills the records from
    // the sensor (`source`, or the frame's own record of the sensor when null); other modes nothing.
    void UpdateChannelTables(IDisplayFrame& frame, int sensor, int mode, const SENSORRECORD* source);
    void SetCalibrationDivisor(IDisplayFrame& frame, int sensor, const SENSORRECORD& source);
    void FillChannelRecordsFromSensor(IDisplayFrame& frame, int sensor, const SENSORRECORD& source);
    // The software-scaling entry of the sensor's records from its scaling unit and factor.
    void ApplySoftwareScalingUnit(IDisplayFrame& frame, int sensor);
    // The display settings of the sensor's records into its sensor record, for the block write.
    void PrepareSoftwareConfigBlock(IDisplayFrame& frame, int sensor);

    ChannelDisplayRecord& Record(int record);
    const ChannelDisplayRecord& Record(int record) const;

    std::array<ChannelDisplayRecord, RECORDS> m_aRecord;
    int m_nReductionFactor = 1;
    int m_nMeasuringRateIndex = 11;
    // One channel only: an amplifier of stator type 5 without digital input.
    bool m_bSpecialStatorFlag = false;

private:
    struct ChannelFields;
    void FillChannelRecord(IDisplayFrame& frame, int sensor, int channel, const ChannelFields& fields,
                           const SENSORRECORD& source);
};
