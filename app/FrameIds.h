#pragma once
// The messages the main frame receives and the ids of its own one-shot timers. The timers of the
// link's sequences that the frame also carries are in sensorlink/LinkTimers.h.

#include "platform/WinTypes.h"

namespace frameid {

// Registration: a window announces itself with its own pointer in wParam.
constexpr UINT WM_REGISTER_VIEW = WM_USER + 0;
constexpr UINT WM_REGISTER_PANE_FIRST = WM_USER + 1;  // + 0 .. 7: the eight panes in view order
constexpr UINT WM_REGISTER_PANE_LAST = WM_USER + 8;
constexpr UINT WM_REGISTER_CHANNEL_FIRST = 1011;  // channel forms A to D: 1011 to 1014
constexpr UINT WM_REGISTER_CHANNEL_LAST = 1014;
constexpr UINT WM_REGISTER_DIAGRAM = WM_USER + 186;
constexpr LPARAM DIAGRAM_REGISTER_TAG = 222;
constexpr UINT WM_REGISTER_LIGHT = WM_USER + 501;
constexpr UINT WM_REGISTER_CALIB_FIRST = WM_USER + 205;  // the five calibration message dialogs
constexpr UINT WM_REGISTER_CALIB_LAST = WM_USER + 209;
constexpr LPARAM DIALOG_REGISTER_TAG = 999;
// The start-up dialog registers by a direct call with this tag and code.
constexpr int START_UP_REGISTER_TAG = 456;
constexpr UINT START_UP_REGISTER_CODE = WM_USER + 236;

// The export ticker's events, with the event code in wParam.
constexpr UINT WM_EXPORT_TICKER = 0xB6;
constexpr WPARAM EV_First = 0;
constexpr WPARAM EV_ConvertFileStarted = 1;
constexpr WPARAM EV_Count = 2;
constexpr WPARAM EV_Error = 3;
constexpr WPARAM EV_ConvertFileFinished = 4;

// A device-change step entered from its follow-up timer instead of the system.
constexpr LPARAM DEVICE_CHANGE_FOLLOW_UP = -1;

// Commands of the frame.
constexpr UINT ID_TOGGLE_SENSOR_LOG = 0x8101;  // Ctrl+Shift+L
constexpr UINT ID_VIEW_RESET_VIEWS = 10018;    // Ctrl+R

// The frame's own timers.
constexpr UINT_PTR TIMER_NODES_CHANGED_FOLLOW_UP = 16;
constexpr UINT_PTR TIMER_REMOVAL_FOLLOW_UP = 17;
constexpr UINT_PTR TIMER_MOUSE_MOVED = 21;
constexpr UINT_PTR TIMER_PANE_SWITCH_GUARD = 22;
constexpr UINT_PTR TIMER_STREAMING_SENSOR_EXIT = 47;
constexpr UINT_PTR TIMER_STATUS_TIME = 32782;
constexpr UINT_PTR TIMER_STATUS_WEEKDAY = 32783;
constexpr UINT_PTR TIMER_STATUS_DATE = 32784;
constexpr UINT DEVICE_FOLLOW_UP_MS = 1000;
constexpr UINT DEVICE_GUARD_MS = 2500;
constexpr UINT START_SEARCH_MS = 200;

// Control ids of the frame's windows.
constexpr UINT ID_STATUS_BAR = 59393;
constexpr UINT ID_NAVIGATION_TREE = 10000;
constexpr UINT ID_BAR_LIGHT = 122;
constexpr UINT ID_BAR_CHANNEL_A = 123;  // to 126 for channel D
constexpr UINT ID_BAR_NAVIGATION = 127;
constexpr UINT ID_BAR_DIAGRAM = 185;

// Status prompts: the navigation tree's control id and the menu commands 10001 to 10030.
constexpr UINT PROMPT_TREE = 10000;
constexpr UINT PROMPT_COMMAND_FIRST = 10001;
constexpr UINT PROMPT_COMMAND_LAST = 10030;
// The status line's idle state: the kept status text.
constexpr UINT PROMPT_IDLE = 57345;

}  // namespace frameid
