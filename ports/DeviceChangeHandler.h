// How a port manager learns of device arrival and removal: of serial ports, HID devices and USB
// bulk interfaces. Either the caller's window is subscribed to the device watcher and its owner
// passes WM_DEVICECHANGE on to CPortMan::OnDeviceChange, or the handler keeps a message target of
// its own that does so. Both run on the UI thread, where the port manager opens and closes its port.
#pragma once

#include <memory>

#include "platform/WinTypes.h"

class CPortMan;
class CDeviceChangeReceiver;

class CDeviceChangeHandler {
public:
    // window: the caller's window, or null for a target of the handler's own. UI thread.
    CDeviceChangeHandler(HWND window, CPortMan* owner);
    virtual ~CDeviceChangeHandler();
    CDeviceChangeHandler(const CDeviceChangeHandler&) = delete;
    CDeviceChangeHandler& operator=(const CDeviceChangeHandler&) = delete;

    // The window that receives the notifications.
    HWND GetNotificationWindow() const { return m_hWnd; }

    void RegisterWindow(HWND window);
    bool RegisterAll();
    void UnregisterAll();

private:
    HWND m_hWnd = nullptr;
    bool m_bRegistered = false;
    std::unique_ptr<CDeviceChangeReceiver> m_pReceiver;
};
