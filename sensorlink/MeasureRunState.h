#pragma once
// The state of a measuring run, in one place: the run (CMeasurementRun) owns it; the measuring pane
// shows it and hands it to the link, which reads and changes it when it starts and stops a
// measurement and when the sensor reports its control signal. The frame, the recorder, the trigger
// test and the diagram form read it there (some through members of their own name that refer to it).

#include <cstdint>

struct MeasureRunState {
    bool bRunning = false;
    bool bTriggerArmed = false;
    bool bTrggrWasActivLastTime = false;
    bool bControlChangePending = false;  // the control-signal button was pressed during a run
    int nRunLight = 0;                   // 0, 1 or 2
    int nControlSignal = 0;              // 0 off, 1 on
    // The trigger's start threshold was crossed: the triggered run records.
    bool bTriggerStarted = false;
    // The run's stop condition has been reached: no further value is recorded, not even the one
    // that ended it.
    bool bStopReached = false;
    // The run has ended: the rest of a reception is not wanted.
    bool bRunEnded = false;
    // The stream broke off (watchdog, a pulled sensor): the last, possibly cut, vector is not written.
    bool bRunEndedByProtocolError = false;
    // That end came from a stream the link stopped for a broken sequence, not from a sensor that
    // fell silent: the user is told the stream was corrupted and the sensor stays connected.
    bool bStreamBroken = false;
    // A port was taken away from the system during the run: however the run ended (the stream may
    // fall silent before the removal is dealt with), the user is told the connection is gone.
    bool bPortRemoved = false;
    // The sensor is connected again once the run has ended (it was pulled out during the run).
    bool bReconnectPending = false;
    // An armed trigger run's chart takes at most nPointLimit points per active channel.
    bool bPointLimit = false;
    int nPointLimit = 0;
};
