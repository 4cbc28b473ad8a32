#pragma once
// The run state of the whole program as the measuring pane keeps it: the part the sensor link reads
// and writes (running, trigger armed, the trigger and control lamps, a pending control toggle), the
// Trigger button's own state and the enable flags of the pane's five run buttons, with the sets the
// pane writes for each state of a run.

#include <cstdint>
#include <string>

#include "sensorlink/MeasureRunState.h"

// Enable flags of the five run buttons: 0 disables, 1 enables, any other value leaves the button
// as it is (for Start every value but 0 enables).
struct RunButtonFlags {
    std::uint8_t BtnMeasureStart = 0;
    std::uint8_t BtnMeasureStop = 0;
    std::uint8_t BtnSingleShot = 0;
    std::uint8_t BtnTrigger = 0;
    std::uint8_t BtnCtrl = 0;
    bool operator==(const RunButtonFlags&) const = default;
};

enum class RunButtonSet { Connected, Running, TriggerArmed, Stopping, NoSensor };

struct MsureDgrmRecord {
    // Shared with the link: bRunning, bTriggerArmed (the trigger is armed for the run),
    // bTrggrWasActivLastTime, bControlChangePending, nRunLight (trigger lamp), nControlSignal.
    MeasureRunState run;
    bool bTriggerSwitchedOn = false;
    bool bTriggerCancelled = false;
    RunButtonFlags sIsVisible;
};

// Writes one set of flags. triggerActive and streaming are read for the running and armed sets.
void WriteRunButtonSet(RunButtonFlags& flags, RunButtonSet set, bool triggerActive, bool streaming);

// The armed set is the one the frame's close command recognises as "the trigger waits".
bool IsTriggerArmedSet(const RunButtonFlags& flags);

// The flags for the trace; Trigger comes before SingleShot here.
std::string ButtonVisibilityText(const RunButtonFlags& flags);

// The German number of the Trigger button's text.
int TriggerButtonTextId(bool triggerActive, bool triggerSwitchedOn, bool autoRepeatChecked);
