#pragma once
// The trigger of a run: it starts when a channel's value crosses the start threshold (or the start
// time has come) and stops when a channel's value crosses the stop threshold (or the chart holds
// enough points). A threshold only counts once the value has been on the far side of the
// hysteresis band since the trigger was armed, so a run armed above a rising threshold waits for
// the value to fall and rise again.
//
// The frame owns one, arms it through the measuring pane and tests every new channel value with
// CheckTriggerThresholds right after the value has been computed (tare included).

#include <array>
#include <cstdint>

#include "sensorlink/MeasureRunState.h"

struct ChannelDisplayRecord;

// What the trigger needs of the frame and the measuring pane at the moment it acts.
class ITriggerHost {
public:
    virtual ~ITriggerHost() = default;
    // The measuring pane's trigger switch.
    virtual bool TriggerActive() const = 0;
    // The link shows the next value in the channel forms at once.
    virtual void ResetDisplayDecimation() = 0;
    // The pane starts the armed run (its series-start flag copied first) and stops it.
    virtual void StartTriggeredRun() = 0;
    virtual void StopTriggeredRun() = 0;
    // Seconds since 1970.
    virtual std::int64_t Now() const = 0;
    // The largest point counter of the active sensors in the chart.
    virtual std::int64_t MaxCounterOfActiveSensors() const = 0;
};

// Sources of the start and the stop.
enum TriggerSource : int {
    TRIGGER_OFF = 0,
    TRIGGER_CHANNEL_A = 1,
    TRIGGER_CHANNEL_D = 4,
    TRIGGER_START_TIME = 5,
    TRIGGER_STOP_DURATION = 5,
    TRIGGER_STOP_COUNT = 6,
};
// 0: the value rises to the threshold; 1: it falls to it.
enum TriggerDirection : int { TRIGGER_OVER_RUN = 0, TRIGGER_UNDER_RUN = 1 };

// The sensors and channel displays behind the hysteresis.
struct TriggerSensorInputs {
    int nActivePorts = 0;
    // Upper range value of channel A of each sensor record, and of channel B of sensor 0, in the
    // sensor's base unit.
    std::array<double, 4> adUpperRangeA{};
    double dUpperRangeB0 = 0.0;
    // Sensor 0: its device type and sensor-record byte 5 (0: channel B is not measured).
    int nDeviceType0 = 0;
    std::uint8_t bySensorByte5 = 0;
    // The channel display records A to D.
    std::array<const ChannelDisplayRecord*, 4> apDisplay{};
};

struct TriggerSettings {
    int iStartSource = TRIGGER_OFF;
    int iStartDirection = TRIGGER_OVER_RUN;
    std::int64_t tStartTime = 0;
    double dStartValue = 0.0;
    int iStopSource = TRIGGER_OFF;
    int iStopDirection = TRIGGER_OVER_RUN;
    double dStopValue = 0.0;
    // Stop by count: the points of the run. Stop by duration: the duration in seconds, the period
    // between two values and the chart's reduction factor.
    double dMeasureCount = 0.0;
    double dMeasureDuration = 0.0;
    double dMeasurePeriod = 0.0;
    int nReductionFactor = 1;
};

class CTriggerThresholds {
public:
    static constexpr double NO_HYSTERESIS = -6.66666;
    static constexpr double ADU_START_HYSTERESIS = 300.1;
    static constexpr double ADU_STOP_HYSTERESIS = 300.2;
    // The unit text number of raw converter counts.
    static constexpr int UNIT_ADU = 319;

    // run: the run's state, whose trigger marks this test sets.
    CTriggerThresholds(ITriggerHost& host, MeasureRunState& run)
        : m_bTriggerStarted(run.bTriggerStarted), m_bStopReached(run.bStopReached), m_host(host) {}

    // The band a value must cross before a threshold of this source counts: 1 % of the source
    // sensor's upper range in the unit shown for the channel, the fixed marker for raw counts.
    static double ComputeTriggerHysteresis(int source, bool stop, const TriggerSensorInputs& sensors);

    // The chart points after which a stop by duration or count ends the run (0 for other sources).
    // The chart counts one point per reduction group, so the duration is divided by the period
    // times the reduction factor.
    static std::int64_t StopPointCount(const TriggerSettings& settings);

    // Every arming of the trigger: sources and thresholds taken, hysteresis computed, the arming
    // flags derived again, the start not yet happened.
    void Arm(const TriggerSettings& settings, const TriggerSensorInputs& sensors);

    // The test of channel n's new value v.
    void CheckTriggerThresholds(int n, double v, int activePorts);

    // The link's stop of the measurement.
    void ClearStarted() { m_bTriggerStarted = false; }

    // Views of the run's state: the start happened; a stop event came (the run records no further
    // value, not even the one that ended it).
    bool& m_bTriggerStarted;
    bool& m_bStopReached;

    double StartHysteresis() const { return m_dStartHysteresis; }
    double StopHysteresis() const { return m_dStopHysteresis; }
    bool StartArmed() const { return m_bStartArmed; }
    bool StopArmed() const { return m_bStopArmed; }
    std::int64_t StopPoints() const { return m_nStopPoints; }

private:
    void JustArmedHandling();
    // One threshold test; true at the crossing.
    static bool Crossed(double v, int direction, double threshold, double hysteresis, bool& armed);
    void StartEvent();
    void StopEvent();

    ITriggerHost& m_host;
    int m_iStartSource = TRIGGER_OFF;
    int m_iStopSource = TRIGGER_OFF;
    int m_iStartDirection = TRIGGER_OVER_RUN;
    int m_iStopDirection = TRIGGER_OVER_RUN;
    std::int64_t m_tStartTime = 0;
    double m_dStartThreshold = 0.0;
    double m_dStopThreshold = 0.0;
    double m_dStartHysteresis = NO_HYSTERESIS;
    double m_dStopHysteresis = NO_HYSTERESIS;
    bool m_bStartArmed = false;
    bool m_bStopArmed = false;
    bool m_bJustArmed = false;
    std::int64_t m_nStopPoints = 0;
};
