#pragma once
// What the value distribution asks of the windows around it: the channel forms that show a
// channel's value, tare and holds, and the measuring pane that runs the trigger test, records the
// values of a run and reacts to a lost sensor. Each window implements its interface and registers
// it with the distribution; a null pointer means that window does not exist (yet), and the
// distribution leaves out what it would have asked of it. UI thread only.

#include <array>
#include <string>

// The digital display form of one channel position.
class IChannelValueForm {
public:
    enum Field { FIELD_VALUE, FIELD_TARA, FIELD_MIN, FIELD_MAX, FIELD_COUNT };

    virtual ~IChannelValueForm() = default;
    // The form lets the field be written now (it limits how often each field changes).
    virtual bool MayUpdate(int field) const = 0;
    virtual void SetValueText(const std::string& text) = 0;
    virtual void SetTaraText(const std::string& text) = 0;
    virtual void SetMinText(const std::string& text) = 0;
    virtual void SetMaxText(const std::string& text) = 0;
};

// The measuring pane's run, its trigger test and its recorder.
class IMeasureRunServices {
public:
    virtual ~IMeasureRunServices() = default;
    virtual bool IsRunning() const = 0;
    // A stop condition was met and the run is ending.
    virtual bool IsRunEnding() const = 0;
    // The run's output is closed, or the run waits for its start trigger: nothing is recorded.
    virtual bool IsOutputClosed() const = 0;
    virtual bool IsWaitingForTrigger() const = 0;
    // The first value of the run was recorded.
    virtual bool IsRecordStarted() const = 0;
    // Tests the channel's new value against the trigger thresholds.
    virtual void CheckTriggerThresholds(int channel, double value) = 0;
    // One vector of the four channel values for the run's record.
    virtual void RecordValues(const std::array<double, 4>& values) = 0;
    // A lost sensor ends the run: the run stops, the diagram is stored and the focus goes to the
    // measuring pane.
    virtual void StopRunForLostSensor() = 0;
};
