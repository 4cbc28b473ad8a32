/*
 * Arms a run's trigger from its settings and tests each new channel value against the start or
 * stop condition. Arm takes the sources, thresholds and directions, computes both hysteresis bands
 * and the stop point count, and clears the started flag. CheckTriggerThresholds then follows one
 * branch per value. It calls the host to start or stop the run and sets the started and
 * stop-reached flags it shares with the run's state.
 */
#include "measurement/TriggerThresholds.h"

#include <cmath>

#include "sensorlink/ChannelDisplayRecord.h"

namespace {

bool IsChannelSource(int source) {
    return source >= TRIGGER_CHANNEL_A && source <= TRIGGER_CHANNEL_D;
}

// 1 % of the range in the shown unit; the range is first brought to full scale when the
// calibration's nominal count is below 19000.
double BandFromRange(double upperRange, const ChannelDisplayRecord* display, bool stop) {
    double range = std::fabs(upperRange);
    if (display == nullptr) {
        return range / 100.0;
    }
    // A nominal count of 0 is left as it is, so there is no division by zero. Example: a range of
    // 100 with a nominal count of 12500 becomes 100 × 25000 / 12500 = 200, a band of 2 before the
    // unit factor.
    if (display->nNominalCount < 19000 && display->nNominalCount != 0) {
        range = range * 25000.0 / display->nNominalCount;
    }
    const int unit = display->nSelectedUnit;
    const bool validUnit = unit >= 0 && unit < ChannelDisplayRecord::UNITS;
    // Raw converter counts get the fixed start or stop marker instead of a scaled band.
    if (validUnit &&
        display->anUnitStringId[static_cast<std::size_t>(unit)] == CTriggerThresholds::UNIT_ADU) {
        return stop ? CTriggerThresholds::ADU_STOP_HYSTERESIS : CTriggerThresholds::ADU_START_HYSTERESIS;
    }
    const double factor = validUnit ? display->adUnitFactor[static_cast<std::size_t>(unit)] : 1.0;
    return range / 100.0 * factor;
}

}  // namespace

double CTriggerThresholds::ComputeTriggerHysteresis(int source, bool stop,
                                                    const TriggerSensorInputs& sensors) {
    if (!IsChannelSource(source)) {
        return NO_HYSTERESIS;
    }
    const bool severalSensors = sensors.nActivePorts > 1;
    if (source == 2 && !severalSensors) {
        // Channel B of the one sensor; a type-5 amplifier without channel B has no band.
        if (sensors.bySensorByte5 == 0 && sensors.nDeviceType0 == 5) {
            return 0.0;
        }
        return BandFromRange(sensors.dUpperRangeB0, sensors.apDisplay[1], stop);
    }
    // With one sensor only source 1 gets here (3 and 4 name no channel of it); with several
    // sensors channel n is sensor n, shown in its own display record.
    const auto index = static_cast<std::size_t>(source - 1);
    return BandFromRange(sensors.adUpperRangeA[index], sensors.apDisplay[index], stop);
}

std::int64_t CTriggerThresholds::StopPointCount(const TriggerSettings& s) {
    if (s.iStopSource == TRIGGER_STOP_COUNT) {
        // A count of 0 or less gives 0, and a fractional count is cut down, so 10.7 gives 10.
        return s.dMeasureCount > 0.0 ? static_cast<std::int64_t>(s.dMeasureCount) : 0;
    }
    if (s.iStopSource == TRIGGER_STOP_DURATION) {
        // Example: a duration of 10 s, a period of 0.5 s and a reduction of 2 give a point period
        // of 1 s and 10 points.
        const double pointPeriod = s.dMeasurePeriod * (s.nReductionFactor > 1 ? s.nReductionFactor : 1);
        if (pointPeriod <= 0.0 || s.dMeasureDuration <= 0.0) {
            return 0;
        }
        // A duration that is a whole number of periods must not lose a point to rounding.
        return static_cast<std::int64_t>(std::floor(s.dMeasureDuration / pointPeriod + 1e-9));
    }
    return 0;
}

void CTriggerThresholds::Arm(const TriggerSettings& s, const TriggerSensorInputs& sensors) {
    m_iStartSource = s.iStartSource;
    m_iStopSource = s.iStopSource;
    m_iStartDirection = s.iStartDirection;
    m_iStopDirection = s.iStopDirection;
    m_tStartTime = s.tStartTime;
    m_dStartThreshold = s.dStartValue;
    m_dStopThreshold = s.dStopValue;
    m_dStartHysteresis = ComputeTriggerHysteresis(m_iStartSource, false, sensors);
    m_dStopHysteresis = ComputeTriggerHysteresis(m_iStopSource, true, sensors);
    // A source that is not a channel has no band to cross, so it starts armed. A channel source
    // waits until its value has been beyond the band.
    m_bStartArmed = !IsChannelSource(m_iStartSource);
    m_bStopArmed = !IsChannelSource(m_iStopSource);
    m_nStopPoints = StopPointCount(s);
    m_bTriggerStarted = false;
    m_bJustArmed = true;
}

void CTriggerThresholds::JustArmedHandling() {
    // Only the first test after arming resets the display decimation.
    if (m_bJustArmed) {
        m_bJustArmed = false;
        m_host.ResetDisplayDecimation();
    }
}

bool CTriggerThresholds::Crossed(double v, int direction, double threshold, double hysteresis, bool& armed) {
    // Example of a rise to 10 with a band of 1. A value of 9 arms it, and a later 10.2 crosses. A
    // first value of 12 neither arms nor fires. Once set, armed stays set.
    if (direction == TRIGGER_OVER_RUN) {
        if (v <= threshold - hysteresis && !armed) {
            armed = true;
        }
        return v >= threshold && armed;
    }
    if (direction == TRIGGER_UNDER_RUN) {
        if (v >= threshold + hysteresis && !armed) {
            armed = true;
        }
        return v <= threshold && armed;
    }
    return false;
}

void CTriggerThresholds::StartEvent() {
    m_host.StartTriggeredRun();
    m_bTriggerStarted = true;
}

void CTriggerThresholds::StopEvent() {
    m_host.StopTriggeredRun();
    m_bTriggerStarted = false;
    m_host.ResetDisplayDecimation();
    m_bStopReached = true;
}

void CTriggerThresholds::CheckTriggerThresholds(int n, double v, int activePorts) {
    // Value n becomes source n + 1. With one port only n 0 and 1 count; with several ports, 0 to
    // 3. Any other n gets -1, which matches no channel source.
    const int lastChannel = activePorts > 1 ? 3 : 1;
    const int source = (n >= 0 && n <= lastChannel) ? n + 1 : -1;
    if (!m_host.TriggerActive()) {
        return;
    }
    // The branches are tried in order and only one runs. The off and time starts react only to
    // channel 0's value. The duration or count stop reacts to every value once the run has
    // started.
    if (m_iStartSource == source && !m_bTriggerStarted) {
        JustArmedHandling();
        if (Crossed(v, m_iStartDirection, m_dStartThreshold, m_dStartHysteresis, m_bStartArmed)) {
            StartEvent();
        }
    } else if (m_iStopSource == source && m_bTriggerStarted) {
        if (Crossed(v, m_iStopDirection, m_dStopThreshold, m_dStopHysteresis, m_bStopArmed)) {
            StopEvent();
        }
    } else if (m_iStartSource == TRIGGER_OFF && !m_bTriggerStarted && n == 0) {
        JustArmedHandling();
    } else if (m_iStartSource == TRIGGER_START_TIME && !m_bTriggerStarted && n == 0) {
        JustArmedHandling();
        if (m_host.Now() >= m_tStartTime) {
            StartEvent();
        }
    } else if ((m_iStopSource == TRIGGER_STOP_DURATION || m_iStopSource == TRIGGER_STOP_COUNT) &&
               m_bTriggerStarted) {
        // The run stops when the largest point counter of the active sensors reaches the count
        // computed at arming.
        if (m_host.MaxCounterOfActiveSensors() >= m_nStopPoints) {
            StopEvent();
        }
    }
}
