#pragma once
// What the calibration read-in found for one channel, and the adjustment computed from it.

// Marks a mean that has not been read in.
inline constexpr double kCalibMeanNotRead = 66666.6666666;

struct CalibChannelRecord {
    int nAdjustOffset = 0;
    int nAdjustGain = 0;
    int nAdjustControl = 0;
    // Means of the unsigned converter values at the zero point, under the scaling load and with the
    // control signal on: rounded, and as doubles.
    int nRawZero = 0;
    int nRawScale = 0;
    int nRawControl = 0;
    double dRawZero = kCalibMeanNotRead;
    double dRawScale = kCalibMeanNotRead;
    double dRawControl = kCalibMeanNotRead;
    // The same for the signed readings.
    int nScalZero = 0;
    int nScalScale = 0;
    int nScalControl = 0;
    double dScalZero = kCalibMeanNotRead;
    double dScalScale = kCalibMeanNotRead;
    double dScalControl = kCalibMeanNotRead;
    bool bZeroDone = false;
    bool bScaleDone = false;
    bool bControlDone = false;
    bool bControlOn = true;  // the control signal is on outside an adjustment
    bool bReserved = false;
    bool bNoControlCheck = false;  // the adjustment skips the test of the control value
};
