#pragma once
// The frame's value distribution as the frame sees it: the measured-value displays implement it and
// the program registers it with the frame (CMainFrame::SetValueDistribution). The frame forwards
// the link's and its own requests to it; without one it leaves them out. UI thread only.

class CMovingAverage;

class IFrameValueDistribution {
public:
    virtual ~IFrameValueDistribution() = default;
    // event: 0 stream sample, 1 single reading, 2 calibration read-in, 3 redisplay after a settings
    // or language change, 4 a hold was reset, 5 the tare changed.
    virtual void UpdateDisplays(int event) = 0;
    // 0 measuring starts, 1 no smoothing, 2 smoothing from the settings.
    virtual void InitAveraging(int mode) = 0;
    virtual void ResetCalibrationFifos() = 0;
    // Ring 0 to 7 of the calibration read-in; null for any other number.
    virtual CMovingAverage* CalibrationRing(int ring) = 0;
};

// The channel display records as the frame's view commands need them; the displays implement it
// and the program registers it (CMainFrame::SetDisplayRecords).
class IFrameDisplayRecords {
public:
    virtual ~IFrameDisplayRecords() = default;
    // The display switch of channel 0 to 3 (0 hidden, 1 shown, 2 not available, 3 no channel).
    virtual void SetDigitalDisplaySwitch(int channel, int state) = 0;
    // Copies the display settings of the sensor's records into its sensor record, for the write of
    // its software configuration block.
    virtual void PrepareSoftwareConfigBlock(int sensor) = 0;
};
