/*
 * Sizes and feeds the three groups of rings. InitAveraging prepares the display and rate-reduction
 * rings for a run; ReduceByAveraging then turns N fed values into one averaged point. The
 * calibration rings get their fixed size at construction and again from ResetCalibrationFifos.
 */
#include "displays/AveragingRings.h"

#include <algorithm>

CAveragingRings::CAveragingRings() {
    for (CMovingAverage& ring : m_aCalibrationRing) ring.SetSize(CALIBRATION_SIZE);
}

int CAveragingRings::AveragingSize(int averagingIndex) {
    // E.g. index 3 gives 8 values; index 0 or 10 gives 1.
    return averagingIndex >= 1 && averagingIndex <= 9 ? 1 << averagingIndex : 1;
}

void CAveragingRings::ResetAndResizeRing(CMovingAverage& ring, int size) {
    ring.Reset();
    // A negative size becomes 0.
    ring.SetSize(static_cast<std::size_t>(std::max(size, 0)));
}

void CAveragingRings::InitAveraging(int mode, int activePorts,
                                    const std::array<int, CHANNELS>& averagingIndex, int reductionFactor) {
    // Any other mode changes nothing.
    if (mode < 0 || mode > 2) return;
    // E.g. one active port still prepares channels 0 and 1; seven gives 4.
    const int n = std::clamp(activePorts, 2, CHANNELS);
    for (int c = 0; c < n; ++c)
        ResetAndResizeRing(DisplayAverageRing(c),
                           mode == 1 ? 1 : AveragingSize(averagingIndex[static_cast<std::size_t>(c)]));
    if (mode != 0) return;
    // A factor below 1 would never yield a point: one value per point is the least.
    const int size = std::max(reductionFactor, 1);
    // Ring 0 is the x value, so n channels need rings 0 to n; with n = 4 all five.
    for (int i = 0; i <= n; ++i) {
        Reduction& r = m_aRateReductionRing[static_cast<std::size_t>(i)];
        r.nCounter = 1;
        r.nSize = size;
        ResetAndResizeRing(r.ring, size);
    }
}

bool CAveragingRings::ReduceByAveraging(int index, double value, bool recordStarted, double* result) {
    if (index < 0 || index >= REDUCTIONS) return false;
    Reduction& r = m_aRateReductionRing[static_cast<std::size_t>(index)];
    // A factor of 1 passes every value through without touching the ring.
    if (r.nSize == 1) {
        if (result) *result = value;
        return true;
    }
    r.ring.AddValue(value);
    // The counter starts at 1: with N = 4 the first three values raise it to 4 and give nothing,
    // the fourth gives the ring's average. Before the record starts, values still go into the ring
    // but the count stays, so no point comes out.
    if (r.nCounter < r.nSize) {
        if (recordStarted) ++r.nCounter;
        return false;
    }
    r.ring.GetAverage(result);
    r.nCounter = 1;
    return true;
}

void CAveragingRings::ResetCalibrationFifos() {
    for (CMovingAverage& ring : m_aCalibrationRing) ResetAndResizeRing(ring, CALIBRATION_SIZE);
}
