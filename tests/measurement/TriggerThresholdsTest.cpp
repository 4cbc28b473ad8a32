// The trigger of a run: hysteresis, threshold crossings in both directions, start time, stop by
// count and duration, and the channel forms told to show the deciding value at once.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "measurement/TriggerThresholds.h"
#include "sensorlink/ChannelDisplayRecord.h"

namespace {

struct FakeTriggerHost : ITriggerHost {
    bool active = true;
    std::int64_t now = 1000;
    std::int64_t maxCounter = 0;
    std::string events;   // S start, P stop, d display decimation reset
    MeasureRunState run;  // the run's state, whose trigger marks the test sets
    bool TriggerActive() const override { return active; }
    void ResetDisplayDecimation() override { events += 'd'; }
    void StartTriggeredRun() override { events += 'S'; }
    void StopTriggeredRun() override { events += 'P'; }
    std::int64_t Now() const override { return now; }
    std::int64_t MaxCounterOfActiveSensors() const override { return maxCounter; }
};

ChannelDisplayRecord Display(int unitId, double factor, int nominalCount) {
    ChannelDisplayRecord r;
    r.nSelectedUnit = 1;
    r.anUnitStringId[1] = unitId;
    r.adUnitFactor[1] = factor;
    r.nNominalCount = nominalCount;
    return r;
}

// One channel-value sequence against the start (channel A) and its events: "S" where the run
// started.
struct Sequence {
    const char* name;
    int direction;
    std::vector<double> values;
    const char* starts;  // per value: '.' nothing, 'S' start event
};

}  // namespace

TEST(TriggerThresholds, HysteresisTable) {
    const ChannelDisplayRecord newton = Display(528, 1.0, 25000);
    const ChannelDisplayRecord milli = Display(529, 1000.0, 25000);
    const ChannelDisplayRecord adu = Display(CTriggerThresholds::UNIT_ADU, 1.0, 25000);
    const ChannelDisplayRecord lowCounts = Display(528, 1.0, 12500);
    const ChannelDisplayRecord unknownCounts = Display(528, 1.0, 0);
    struct Case {
        const char* name;
        int source;
        bool stop;
        int ports;
        const ChannelDisplayRecord* a;
        const ChannelDisplayRecord* b;
        const ChannelDisplayRecord* c;
        int deviceType;
        std::uint8_t byte5;
        double expected;
    };
    for (const Case& c : {
             Case{"channel A, 1 % of 200", 1, false, 1, &newton, &newton, &newton, 3, 1, 2.0},
             Case{"negative range counts by its size", 1, true, 1, &newton, &newton, &newton, 3, 1, 2.0},
             Case{"unit factor applies", 1, false, 1, &milli, &newton, &newton, 3, 1, 2000.0},
             Case{"raw counts start", 1, false, 1, &adu, &newton, &newton, 3, 1, 300.1},
             Case{"raw counts stop", 1, true, 1, &adu, &newton, &newton, 3, 1, 300.2},
             Case{"counts below 19000 scale to 25000", 1, false, 1, &lowCounts, &newton, &newton, 3, 1, 4.0},
             Case{"unknown counts leave the range", 1, false, 1, &unknownCounts, &newton, &newton, 3, 1, 2.0},
             Case{"channel B of one sensor", 2, false, 1, &newton, &milli, &newton, 3, 1, 50.0},
             Case{"type 5 without channel B", 2, false, 1, &newton, &milli, &newton, 5, 0, 0.0},
             Case{"type 5 with channel B", 2, false, 1, &newton, &milli, &newton, 5, 1, 50.0},
             Case{"several sensors: source 2 is sensor 2", 2, false, 2, &newton, &milli, &newton, 5, 0,
                  3000.0},
             Case{"several sensors: sensor 3 in its own unit", 3, false, 3, &newton, &newton, &adu, 3, 1,
                  300.1},
             Case{"off", 0, false, 1, &newton, &newton, &newton, 3, 1, CTriggerThresholds::NO_HYSTERESIS},
             Case{"start time", 5, false, 1, &newton, &newton, &newton, 3, 1,
                  CTriggerThresholds::NO_HYSTERESIS},
             Case{"count", 6, true, 1, &newton, &newton, &newton, 3, 1, CTriggerThresholds::NO_HYSTERESIS},
         }) {
        TriggerSensorInputs s;
        s.nActivePorts = c.ports;
        s.adUpperRangeA = {c.stop && c.source == 1 ? -200.0 : 200.0, 300.0, 400.0, 500.0};
        s.dUpperRangeB0 = 5.0;
        s.nDeviceType0 = c.deviceType;
        s.bySensorByte5 = c.byte5;
        s.apDisplay = {c.a, c.b, c.c, &newton};
        EXPECT_DOUBLE_EQ(CTriggerThresholds::ComputeTriggerHysteresis(c.source, c.stop, s), c.expected)
            << c.name;
    }
}

TEST(TriggerThresholds, StartCrossingsWithHysteresis) {
    // Threshold 10, band 1 (1 % of a range of 100).
    for (const Sequence& q : {
             Sequence{"armed above: must fall to 9 first", 0, {12, 11, 10, 9.5, 10, 9, 9.5, 10}, ".......S"},
             Sequence{"exactly on the edge arms, exactly on the threshold fires", 0, {9, 10}, ".S"},
             Sequence{"rising from below", 0, {0, 5, 9.99}, "..."},
             Sequence{"jump past the threshold", 0, {0, 50}, ".S"},
             Sequence{"falling: armed below, needs 11 first", 1, {8, 10, 10.5, 11, 10.01, 10}, ".....S"},
             Sequence{"falling: edge arms, threshold fires", 1, {11, 10}, ".S"},
             Sequence{"falling from above", 1, {20, -3}, ".S"},
         }) {
        FakeTriggerHost host;
        CTriggerThresholds trigger(host, host.run);
        const ChannelDisplayRecord display = Display(528, 1.0, 25000);
        TriggerSensorInputs sensors;
        sensors.nActivePorts = 1;
        sensors.adUpperRangeA[0] = 100.0;
        sensors.apDisplay = {&display, &display, &display, &display};
        TriggerSettings settings;
        settings.iStartSource = 1;
        settings.iStartDirection = q.direction;
        settings.dStartValue = 10.0;
        trigger.Arm(settings, sensors);
        ASSERT_DOUBLE_EQ(trigger.StartHysteresis(), 1.0);
        std::string starts;
        for (double v : q.values) {
            const bool before = trigger.m_bTriggerStarted;
            trigger.CheckTriggerThresholds(0, v, 1);
            starts += (!before && trigger.m_bTriggerStarted) ? 'S' : '.';
        }
        EXPECT_EQ(starts, q.starts) << q.name;
    }
}

TEST(TriggerThresholds, RunFromStartToStopAndRearm) {
    FakeTriggerHost host;
    CTriggerThresholds trigger(host, host.run);
    const ChannelDisplayRecord display = Display(528, 1.0, 25000);
    TriggerSensorInputs sensors;
    sensors.nActivePorts = 1;
    sensors.adUpperRangeA[0] = 100.0;
    sensors.dUpperRangeB0 = 100.0;
    sensors.apDisplay = {&display, &display, &display, &display};
    TriggerSettings settings;
    settings.iStartSource = 1;  // A rises over 10
    settings.dStartValue = 10.0;
    settings.iStopSource = 2;  // B falls under 0
    settings.iStopDirection = TRIGGER_UNDER_RUN;
    settings.dStopValue = 0.0;
    trigger.Arm(settings, sensors);
    EXPECT_FALSE(trigger.StartArmed());
    EXPECT_FALSE(trigger.StopArmed());

    trigger.CheckTriggerThresholds(0, 0.0, 1);  // first value after arming: shown at once
    EXPECT_EQ(host.events, "d");
    trigger.CheckTriggerThresholds(1, -5.0, 1);  // B before the start: no stop test
    trigger.CheckTriggerThresholds(0, 20.0, 1);
    EXPECT_EQ(host.events, "dS");
    trigger.CheckTriggerThresholds(0, -50.0, 1);  // A no longer tested
    trigger.CheckTriggerThresholds(1, -5.0, 1);   // B still below: not yet armed
    trigger.CheckTriggerThresholds(1, 1.0, 1);    // on the band's edge: armed
    EXPECT_TRUE(trigger.StopArmed());
    EXPECT_EQ(host.events, "dS");
    trigger.CheckTriggerThresholds(1, 0.0, 1);
    EXPECT_EQ(host.events, "dSPd");
    EXPECT_FALSE(trigger.m_bTriggerStarted);
    EXPECT_TRUE(trigger.m_bStopReached);

    // A new arming needs the far side of the band again; the run's flags do not carry over.
    trigger.Arm(settings, sensors);
    EXPECT_FALSE(trigger.StartArmed());
    trigger.CheckTriggerThresholds(0, 20.0, 1);
    trigger.CheckTriggerThresholds(0, 20.0, 1);
    EXPECT_FALSE(trigger.m_bTriggerStarted);

    // Switched off: no value is tested.
    host.active = false;
    trigger.CheckTriggerThresholds(0, 0.0, 1);
    trigger.CheckTriggerThresholds(0, 20.0, 1);
    EXPECT_FALSE(trigger.m_bTriggerStarted);
}

TEST(TriggerThresholds, ChannelsMatchingASource) {
    // With one sensor, channels C and D name no source; with several sensors they do.
    for (int ports : {1, 2}) {
        FakeTriggerHost host;
        CTriggerThresholds trigger(host, host.run);
        TriggerSensorInputs sensors;
        sensors.nActivePorts = ports;
        sensors.adUpperRangeA = {100.0, 100.0, 100.0, 100.0};
        TriggerSettings settings;
        settings.iStartSource = 3;
        settings.dStartValue = 10.0;
        trigger.Arm(settings, sensors);
        for (double v : {0.0, 20.0}) trigger.CheckTriggerThresholds(2, v, ports);
        EXPECT_EQ(trigger.m_bTriggerStarted, ports > 1) << ports;
    }
}

TEST(TriggerThresholds, StartOffStartTimeAndPointStops) {
    FakeTriggerHost host;
    CTriggerThresholds trigger(host, host.run);
    TriggerSensorInputs sensors;
    sensors.nActivePorts = 1;

    // Off: never starts, only the first value after arming is shown at once (channel A only).
    TriggerSettings off;
    trigger.Arm(off, sensors);
    for (double v : {-1e9, 0.0, 1e9}) trigger.CheckTriggerThresholds(1, v, 1);
    for (double v : {-1e9, 0.0, 1e9}) trigger.CheckTriggerThresholds(0, v, 1);
    EXPECT_EQ(host.events, "d");
    EXPECT_FALSE(trigger.m_bTriggerStarted);

    // Start time: starts with the first channel A value at or after it.
    TriggerSettings timed;
    timed.iStartSource = TRIGGER_START_TIME;
    timed.tStartTime = 2000;
    timed.iStopSource = TRIGGER_STOP_COUNT;
    timed.dMeasureCount = 100.9;
    host.events.clear();
    trigger.Arm(timed, sensors);
    host.now = 1999;
    trigger.CheckTriggerThresholds(0, 0.0, 1);
    host.now = 2000;
    trigger.CheckTriggerThresholds(1, 0.0, 1);
    EXPECT_EQ(host.events, "d");
    trigger.CheckTriggerThresholds(0, 0.0, 1);
    EXPECT_EQ(host.events, "dS");

    // Stop by count: the integer part of the count, tested with every channel's value.
    host.maxCounter = 99;
    trigger.CheckTriggerThresholds(1, 0.0, 1);
    EXPECT_TRUE(trigger.m_bTriggerStarted);
    host.maxCounter = 100;
    trigger.CheckTriggerThresholds(1, 0.0, 1);
    EXPECT_EQ(host.events, "dSPd");
    EXPECT_TRUE(trigger.m_bStopReached);
}

TEST(TriggerThresholds, StopPointCountByDurationCountsChartPoints) {
    struct Case {
        int source;
        double count, duration, period;
        int reduction;
        std::int64_t points;
    };
    for (const Case& c : {
             Case{TRIGGER_STOP_DURATION, 0, 10.0, 0.1, 1, 100},
             Case{TRIGGER_STOP_DURATION, 0, 10.0, 0.1, 4, 25},  // one chart point per 4 values
             Case{TRIGGER_STOP_DURATION, 0, 1.0, 0.001, 1, 1000},
             Case{TRIGGER_STOP_DURATION, 0, 10.0, 0.0, 1, 0},
             Case{TRIGGER_STOP_COUNT, 100.7, 0, 0.1, 4, 100},
             Case{TRIGGER_STOP_COUNT, -3, 0, 0.1, 1, 0},
             Case{2, 100, 10, 0.1, 1, 0},
         }) {
        TriggerSettings s;
        s.iStopSource = c.source;
        s.dMeasureCount = c.count;
        s.dMeasureDuration = c.duration;
        s.dMeasurePeriod = c.period;
        s.nReductionFactor = c.reduction;
        EXPECT_EQ(CTriggerThresholds::StopPointCount(s), c.points)
            << c.source << " " << c.duration << " " << c.reduction;
    }
}
