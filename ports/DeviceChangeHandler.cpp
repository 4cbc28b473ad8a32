#include "ports/DeviceChangeHandler.h"

#include "platform/devices/DeviceWatcher.h"
#include "ports/DeviceChangeReceiver.h"
#include "ports/PortMan.h"

namespace {

// A port manager's port may be a serial port, a HID device or a USB bulk interface: it hears of
// all three.
constexpr DWORD kPortClasses = DEVCLASS_PORT | DEVCLASS_HID | DEVCLASS_USB_BULK;

}  // namespace

CDeviceChangeHandler::CDeviceChangeHandler(HWND window, CPortMan* owner) {
    if (!window) {
        m_pReceiver = std::make_unique<CDeviceChangeReceiver>(owner);
        window = m_pReceiver->GetSafeHwnd();
        // Programs that lend each other ports reach the manager through its own window only.
        owner->AttachLendingWindow(window);
    }
    RegisterWindow(window);
}

CDeviceChangeHandler::~CDeviceChangeHandler() {
    UnregisterAll();
    if (m_pReceiver) m_pReceiver->OnClose();
}

void CDeviceChangeHandler::RegisterWindow(HWND window) {
    m_hWnd = window;
    RegisterAll();
}

bool CDeviceChangeHandler::RegisterAll() {
    UnregisterAll();
    if (!m_hWnd) return false;
    plat::CDeviceWatcher::Subscribe(m_hWnd, kPortClasses);
    m_bRegistered = true;
    return true;
}

void CDeviceChangeHandler::UnregisterAll() {
    if (!m_bRegistered) return;
    plat::CDeviceWatcher::Unsubscribe(m_hWnd, kPortClasses);
    m_bRegistered = false;
}
