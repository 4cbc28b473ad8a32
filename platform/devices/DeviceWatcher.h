// Arrival and removal of serial ports, HID devices and USB interfaces, delivered to subscribed message
// targets as WM_DEVICECHANGE on the UI thread.
//
// Sources: the hot-plug monitor of the device manager (a serial adapter plugged in or pulled out is a
// port's arrival or removal; a raw HID node that comes or goes, one of class DEVCLASS_HID; a USB
// interface that comes with the vendor's own class, or any that goes, one of class DEVCLASS_USB_BULK),
// changes of the device map file (an entry added is an arrival, an entry removed a removal), and open
// ports whose device has ended under them (a pseudo-terminal whose other side closed, an adapter that
// vanished), which report themselves with ReportVanished.
//
// A subscriber names the classes of devices it hears of. Each change of such a class reaches it as
// WM_DEVICECHANGE with the event (DBT_DEVICEARRIVAL or DBT_DEVICEREMOVECOMPLETE) and lParam pointing
// at a DeviceChangeRecord, followed by WM_DEVICECHANGE with DBT_DEVNODES_CHANGED and lParam 0. The
// record belongs to the watcher and is valid until the handler returns: a handler copies what it
// keeps.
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

// The classes of devices a subscriber hears of.
constexpr DWORD DEVCLASS_PORT = 0x1;  // serial ports: records of type DBT_DEVTYP_PORT
// HID devices: records of type DBT_DEVTYP_DEVICEINTERFACE whose path is the raw HID node
// ("/dev/hidraw3"), the path the HID library opens the device by.
constexpr DWORD DEVCLASS_HID = 0x2;
// USB interfaces of the vendor's own class, the kind a bulk port is served on: records of type
// DBT_DEVTYP_DEVICEINTERFACE whose path is "usb:<bus>-<port path>:<configuration>.<interface>", the
// path the USB library opens the interface by.
constexpr DWORD DEVCLASS_USB_BULK = 0x4;

struct DeviceChangeRecord {
    DWORD deviceType = DBT_DEVTYP_PORT;
    std::string name;  // a port's "COMn" name; empty for a device interface
    std::string path;  // a port's device node, or the interface's path
};

namespace plat {

class IDeviceEventSource;

class CDeviceWatcher {
public:
    // UI thread. The first subscriber starts watching; it returns once the watch is in place, so a
    // change made right after is seen. The last one to leave stops it. Subscriptions are counted:
    // a target subscribed twice gets each change once (of the classes of both subscriptions) and
    // stays subscribed until it left twice. A target leaves with the classes it subscribed with.
    static void Subscribe(HWND target, DWORD classes = DEVCLASS_PORT);
    static void Unsubscribe(HWND target, DWORD classes = DEVCLASS_PORT);

    // Any thread: the open device at path has ended. Delivered as a removal of the port portName (or
    // of the path when no name is known). A second removal of the same port within two seconds, from
    // here or from the monitor, is dropped, and so is a second one of the same device interface.
    static void ReportVanished(const std::string& path, const std::string& portName);

    // Tests: the source of the system's device events in place of the hot-plug monitor (nullptr: the
    // monitor again). Its events go the way the monitor's would, also where the process keeps away from
    // the machine's devices (see SystemDevices.h). Not while anyone is subscribed.
    static void SetEventSource(IDeviceEventSource* source);
};

}  // namespace plat
