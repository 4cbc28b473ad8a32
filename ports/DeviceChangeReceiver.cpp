#include "ports/DeviceChangeReceiver.h"

#include "platform/devices/DeviceWatcher.h"
#include "ports/PortMan.h"

CDeviceChangeReceiver::CDeviceChangeReceiver(CPortMan* owner) : m_pOwner(owner) {}

CDeviceChangeReceiver::~CDeviceChangeReceiver() {
    ReleaseHandle();
}

LRESULT CDeviceChangeReceiver::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DEVICECHANGE) return OnDeviceChange(wParam, lParam);
    if (message == WM_CLOSE) {
        OnClose();
        return 0;
    }
    return CMsgWnd::WindowProc(message, wParam, lParam);
}

LRESULT CDeviceChangeReceiver::OnDeviceChange(WPARAM event, LPARAM data) {
    if (!data || m_bClosing || !m_pOwner) return 0;
    if (event != DBT_DEVICEARRIVAL && event != DBT_DEVICEREMOVEPENDING && event != DBT_DEVICEREMOVECOMPLETE)
        return 0;
    return m_pOwner->OnDeviceChange(event, data);
}
