#pragma once
// The frame's averaging rings: one per channel that smooths the shown value, five that reduce the
// rate of the values going into the chart (index 0 the x value, 1 to 4 the channels A to D), and
// eight that collect the readings of the calibration read-in. The frame owns one set.

#include <array>

#include "sensorlink/MovingAverage.h"

class CAveragingRings {
public:
    static constexpr int CHANNELS = 4;
    static constexpr int REDUCTIONS = CHANNELS + 1;
    static constexpr int CALIBRATION_RINGS = 8;
    static constexpr int CALIBRATION_SIZE = 300;

    CAveragingRings();

    // The number of values a display ring averages for an averaging index: 2^index for 1 to 9,
    // otherwise 1.
    static int AveragingSize(int averagingIndex);

    // Mode 0 (measuring starts): display rings of channels 0 to n-1 emptied and sized from their
    // averaging index, the rate-reduction rings 0 to n emptied and sized to the reduction factor.
    // Mode 1 (single reading, idle tare): display rings emptied without smoothing. Mode 2: display
    // rings as in mode 0, rate reduction untouched. n is the count of active ports, at least 2;
    // averagingIndex[c] is that of the channel's display record.
    void InitAveraging(int mode, int activePorts, const std::array<int, CHANNELS>& averagingIndex,
                       int reductionFactor);
    // Feeds the value into reduction ring `index`; true with the mean of the last N values every
    // N-th value once the run's record has begun (every value when N is 1).
    bool ReduceByAveraging(int index, double value, bool recordStarted, double* result);
    void ResetCalibrationFifos();
    static void ResetAndResizeRing(CMovingAverage& ring, int size);

    CMovingAverage& DisplayAverageRing(int channel) {
        return m_aDisplayAverageRing[static_cast<std::size_t>(channel)];
    }
    CMovingAverage& CalibrationRing(int ring) { return m_aCalibrationRing[static_cast<std::size_t>(ring)]; }

private:
    struct Reduction {
        CMovingAverage ring;
        int nCounter = 1;
        int nSize = 1;
    };
    std::array<CMovingAverage, CHANNELS> m_aDisplayAverageRing;
    std::array<Reduction, REDUCTIONS> m_aRateReductionRing;
    std::array<CMovingAverage, CALIBRATION_RINGS> m_aCalibrationRing;
};
