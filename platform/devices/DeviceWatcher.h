// Arrival and removal of serial devices, delivered to subscribed message targets as WM_DEVICECHANGE
// on the UI thread.
//
// Sources: the hot-plug monitor of the device manager (USB adapters plugged in or pulled out),
// changes of the device map file (an entry added is an arrival, an entry removed a removal), and open
// ports whose device has ended under them (a pseudo-terminal whose other side closed, an adapter
// that vanished), which report themselves with ReportVanished.
//
// Each change reaches every subscriber as WM_DEVICECHANGE with the event (DBT_DEVICEARRIVAL or
// DBT_DEVICEREMOVECOMPLETE) and lParam pointing at a DeviceChangeRecord, followed by
// WM_DEVICECHANGE with DBT_DEVNODES_CHANGED and lParam 0. The record belongs to the watcher and is
// valid until the handler returns: a handler copies what it keeps.
#pragma once

#include <string>

#include "platform/WinTypes.h"

constexpr WPARAM DBT_DEVNODES_CHANGED = 0x0007;
constexpr WPARAM DBT_DEVICEARRIVAL = 0x8000;
constexpr WPARAM DBT_DEVICEQUERYREMOVE = 0x8001;
constexpr WPARAM DBT_DEVICEQUERYREMOVEFAILED = 0x8002;
constexpr WPARAM DBT_DEVICEREMOVEPENDING = 0x8003;
constexpr WPARAM DBT_DEVICEREMOVECOMPLETE = 0x8004;

constexpr DWORD DBT_DEVTYP_PORT = 3;
constexpr DWORD DBT_DEVTYP_DEVICEINTERFACE = 5;

struct DeviceChangeRecord {
    DWORD deviceType = DBT_DEVTYP_PORT;  // always a port here
    std::string name;                    // the port's "COMn" name
    std::string path;                    // its device node
};

namespace plat {

class CDeviceWatcher {
public:
    // UI thread. The first subscriber starts watching; it returns once the watch is in place, so a
    // change made right after is seen. The last one to leave stops it. Subscriptions are counted:
    // a target subscribed twice gets each change once and stays subscribed until it left twice.
    static void Subscribe(HWND target);
    static void Unsubscribe(HWND target);

    // Any thread: the open device at path has ended. Delivered as a removal of portName (or of the
    // path when no name is known); a second report of the same device within two seconds, from here
    // or from the monitor, is dropped.
    static void ReportVanished(const std::string& path, const std::string& portName);
};

}  // namespace plat
