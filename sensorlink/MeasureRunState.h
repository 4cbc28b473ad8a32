#pragma once
// The run state of the measuring pane, which the link reads and changes when it starts and stops
// a measurement and when the sensor reports its control signal.

#include <cstdint>

struct MeasureRunState {
    bool bRunning = false;
    bool bTriggerArmed = false;
    bool bTrggrWasActivLastTime = false;
    bool bControlChangePending = false;  // the control-signal button was pressed during a run
    int nRunLight = 0;                   // 0, 1 or 2
    int nControlSignal = 0;              // 0 off, 1 on
};
