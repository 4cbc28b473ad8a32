/*
 * Sets the enable flags of the five run buttons for each stage of a run, recognises the armed set,
 * formats the flags for the trace and picks the Trigger button's text number. The sets are written
 * field-wise or by aggregate order: Start, Stop, SingleShot, Trigger, Ctrl.
 */
#include "measurement/MeasureRunRecord.h"

#include <cstdio>

namespace {
constexpr int kTextTriggerOn = 5371;
constexpr int kTextTriggerOff = 5372;
}  // namespace

void WriteRunButtonSet(RunButtonFlags& f, RunButtonSet set, bool triggerActive, bool streaming) {
    // Ctrl is disabled while streaming, and enabled otherwise in the running and armed sets.
    const std::uint8_t control = streaming ? 0 : 1;
    switch (set) {
        case RunButtonSet::Connected:
            // Everything but Stop is enabled.
            f = {1, 0, 1, 1, 1};
            break;
        case RunButtonSet::Running:
            // Only Stop is surely enabled; Trigger follows triggerActive.
            f = {0, 1, 0, static_cast<std::uint8_t>(triggerActive ? 1 : 0), control};
            break;
        case RunButtonSet::TriggerArmed:
            // Start and Trigger on, Stop and SingleShot off: the pattern IsTriggerArmedSet tests
            // for.
            f = {1, 0, 0, 1, control};
            break;
        case RunButtonSet::Stopping:
            // Start and Single keep what they show until the run has ended.
            f.BtnMeasureStop = 0;
            f.BtnTrigger = 0;
            f.BtnCtrl = 0;
            break;
        case RunButtonSet::NoSensor:
            f = {0, 0, 0, 0, 0};
            break;
    }
}

bool IsTriggerArmedSet(const RunButtonFlags& f) {
    // Ctrl is not compared, so the armed set is recognised whether or not streaming disabled it.
    return f.BtnMeasureStart == 1 && f.BtnMeasureStop == 0 && f.BtnTrigger == 1 && f.BtnSingleShot == 0;
}

std::string ButtonVisibilityText(const RunButtonFlags& f) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "\t\t\t sIsVisible.BtnMeasureStart   = %d\n\t\t\t sIsVisible.BtnMeasureStop    = %d\n"
                  "\t\t\t sIsVisible.BtnTrigger        = %d\n\t\t\t sIsVisible.BtnSingleShot     = %d\n"
                  "\t\t\t sIsVisible.BtnCtrl           = %d\n",
                  f.BtnMeasureStart, f.BtnMeasureStop, f.BtnTrigger, f.BtnSingleShot, f.BtnCtrl);
    return text;
}

int TriggerButtonTextId(bool triggerActive, bool triggerSwitchedOn, bool autoRepeatChecked) {
    // An active trigger always gives the off text; otherwise the off text only when the trigger is
    // switched on and auto-repeat is checked.
    if (triggerActive) return kTextTriggerOff;
    return triggerSwitchedOn && autoRepeatChecked ? kTextTriggerOff : kTextTriggerOn;
}
