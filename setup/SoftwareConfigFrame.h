#pragma once
// What the software scaling dialog needs of the main frame and the link: the channel's display data,
// its sensor, one reading on request and the run flag that keeps the link from starting a run.

#include <string>

class ISoftwareConfigFrame {
public:
    virtual ~ISoftwareConfigFrame() = default;

    // 0 German, 1000 English, 2000 French.
    virtual int GetLanguageOffset() const = 0;
    virtual int ActiveSensorCount() const = 0;
    // The position (0 to 3) of the channel's sensor among the active sensors.
    virtual int SensorPosition(int channel) const = 0;
    // The measurand label of the channel's sensor page.
    virtual std::string MeasurandLabel(int channel) const = 0;

    // The upper range value as the channel form shows it: the number text, the unit text and the
    // factor of that unit (value in that unit = value in the sensor's own unit x factor).
    struct ShownRange {
        std::string number;
        std::string unit;
        double unitFactor = 1.0;
    };
    virtual ShownRange UpperRangeValue(int channel) = 0;
    // The converter count at full scale and the value per count in the sensor's own unit.
    virtual int FullScaleCount(int channel) const = 0;
    virtual double ValuePerCount(int channel) const = 0;
    // The factor of the channel's software unit entry; 0 while the channel has none.
    virtual double SoftwareUnitFactor(int channel) const = 0;

    // One single reading whose answer goes to the open scaling dialog.
    virtual void RequestReadingForScaling(int channel) = 0;
    // The measuring pane's run flag, set while the dialog is open.
    virtual void SetMeasureRunning(bool running) = 0;
    // The value with the given decimals in the language of the measured-values files.
    virtual std::string FormatDecimals(double value, int decimals) const = 0;
};
