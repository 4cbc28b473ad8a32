#pragma once
// Timer ids of the link's sequences. Every step of a sequence arms a one-shot timer; the handler of
// the window it belongs to kills the timer first and then runs the step.

#include "platform/WinTypes.h"

namespace linktimer {

// Timers of the frame window (the link host).
constexpr UINT_PTR FRAME_END_PORT_SEARCH = 8;     // close the port, group the ports of an interface
constexpr UINT_PTR FRAME_CONNECTION_END = 15;     // titles, settings refresh, idle state
constexpr UINT_PTR FRAME_MOUSE_MOVED = 21;        // the frame's own
constexpr UINT_PTR FRAME_PANE_SWITCH_GUARD = 22;  // the frame's own
constexpr UINT_PTR FRAME_SEARCH_NO_ANSWER = 23;   // a probed port did not answer
constexpr UINT_PTR FRAME_SEARCH_CHECK = 24;       // the probed sensor's connection check
constexpr UINT_PTR FRAME_SEARCH_NEXT_PORT = 26;   // close the port, go on with the next one
constexpr UINT_PTR FRAME_NEW_BAUDRATE_SET = 35;   // the sensor took a new baud rate
constexpr UINT_PTR FRAME_RESTART_SENSOR = 41;     // restart after an uncertainty write
constexpr UINT_PTR FRAME_NEW_LOW_PASS_SET = 42;   // the sensor took a new low-pass filter
constexpr UINT_PTR FRAME_SLAVES_NOT_READY = 61;   // not every slave acknowledged its set-up
constexpr UINT_PTR FRAME_STATUS_DATE = 0x800E;    // the frame's status-bar clock
constexpr UINT_PTR FRAME_STATUS_TIME = 0x800F;
constexpr UINT_PTR FRAME_STATUS_CLOCK = 0x8010;
// A request of the configuration read got no answer in time: ask once more, then give up.
constexpr UINT_PTR FRAME_ANSWER_TIMEOUT = 70;
// The single reading that follows a control-signal acknowledgement outside an adjustment.
constexpr UINT_PTR FRAME_CONTROL_SINGLE_SHOT = 71;

// Steps of the configuration writes.
constexpr UINT_PTR FRAME_BAUD_CLOSE_PORT = 32;      // after the restart at a new rate: close the port
constexpr UINT_PTR FRAME_BAUD_SEARCH = 33;          // ... and search the sensor at its new rate
constexpr UINT_PTR FRAME_REACTIVATE_ROW = 34;       // the row chosen after a release is activated
constexpr UINT_PTR FRAME_NEW_BAUDRATE_CHOSEN = 36;  // a new baud rate chosen on the connection pane
constexpr UINT_PTR FRAME_SW_CONFIG_WRITE = 37;      // write the display settings to the sensor
constexpr UINT_PTR FRAME_SERIAL_NUMBER_WRITE = 38;  // write the rotor serial numbers
constexpr UINT_PTR FRAME_SW_CONFIG_RETRY = 39;      // software configuration waits for the run's end
// A calibration read-in got no answer in time.
constexpr UINT_PTR FRAME_CALIB_ANSWER_TIMEOUT = 72;
// A configuration write got no acknowledgement in time.
constexpr UINT_PTR FRAME_WRITE_ACK_TIMEOUT = 73;
// A port buffer of a multi-sensor interface overflowed: the user is told, outside the receive path.
constexpr UINT_PTR FRAME_MULTI_OVERFLOW_REPORT = 74;
// A port the search found sending without pause is named to the user once the search has ended.
constexpr UINT_PTR FRAME_FLOODING_PORT_REPORT = 75;
// Frame timers of the port search and the connection after it.
constexpr UINT_PTR FRAME_SEARCH_PROBE_OPEN = 13;     // open the candidate and send the probe
constexpr UINT_PTR FRAME_SEARCH_END_CLOSE = 27;      // close the port before the re-selection
constexpr UINT_PTR FRAME_RESELECT_PORT = 28;         // choose and activate the port to connect to
constexpr UINT_PTR FRAME_SEARCH_NEXT_RATE = 30;      // probe the candidate at its next baud rate
constexpr UINT_PTR FRAME_START_SEARCH = 31;          // a new search
constexpr UINT_PTR FRAME_DEVICE_CHANGE_GUARD = 46;   // the device-change guard has run out
constexpr UINT_PTR FRAME_CONNECT_AFTER_SEARCH = 14;  // re-open the active row after the grouping
constexpr UINT_PTR FRAME_REACTIVATE_4XS = 44;        // opens the next port of a multi-sensor interface
// A port of the interface was passed over because its sensor was not read whole: search again.
constexpr UINT_PTR FRAME_SEARCH_UNREAD_ROW = 76;
constexpr UINT SEARCH_UNREAD_ROW_MS = 500;
constexpr UINT REACTIVATE_4XS_STEP_MS = 1000;
// The steps that end a connection after its sensor has been read, each on its own timer: with
// several sensors found, the port closed for the grouping of an interface's ports, then the active
// row opened again; in every case, the link set at rest. Until the last has run the connection is
// still being made: any of them breaks into whatever the link is at meanwhile.
constexpr UINT_PTR CONNECTION_END_STEPS[] = {FRAME_END_PORT_SEARCH, FRAME_CONNECT_AFTER_SEARCH,
                                             FRAME_CONNECTION_END};

// Timers of the connection pane.
constexpr UINT_PTR CONNECTION_SEARCH_GUARD = 8;   // a search step did not come back: search anew
constexpr UINT_PTR CONNECTION_REFRESH_LIST = 3;   // every sensor has restarted: refresh the port list
constexpr UINT_PTR CONNECTION_BAUD_ALL_WAIT = 7;  // waits for the baud-rate acknowledgements of all sensors
constexpr UINT CONNECTION_STEP_MS = 500;
constexpr UINT SEARCH_GUARD_MS = 80000;

// Timers of the measuring pane.
constexpr UINT_PTR PANE_RUN_LIGHT = 0;
constexpr UINT_PTR PANE_WATCHDOG = 5;
constexpr UINT_PTR PANE_INIT_TIMEOUT = 9;
constexpr UINT_PTR PANE_SLAVE_SETUP = 45;
constexpr UINT_PTR PANE_SENSORS_CHANGED = 19;  // the sensors of a multi-sensor interface are open
constexpr UINT_PTR PANE_SINGLE_SHOT = 43;      // one reading of the connected sensor for the displays
constexpr UINT_PTR PANE_DELAYED_SEARCH = 1;    // a search delayed after a device change

// Timers of other panes.
constexpr UINT_PTR SETTINGS_REFRESH = 18;  // measurement settings pane
constexpr UINT_PTR INFO_UPDATE_ALL = 53;   // sensor information pane

// Delays in milliseconds.
constexpr UINT INIT_TIMEOUT_MS = 100;
constexpr UINT ANSWER_TIMEOUT_MS = 1000;
constexpr UINT STREAM_START_WATCHDOG_MS = 800;
constexpr UINT CONTROL_SINGLE_SHOT_MS = 150;
constexpr UINT CALIB_ANSWER_TIMEOUT_MS = 1500;
constexpr UINT WRITE_ACK_TIMEOUT_MS = 1500;
constexpr UINT SW_CONFIG_RETRY_MS = 500;
// A wait that runs out while its port holds input not read yet goes on by this much, so many times
// at most.
constexpr UINT UNREAD_INPUT_WAIT_MS = 100;
constexpr int UNREAD_INPUT_WAITS = 10;

}  // namespace linktimer
