/*
 * Routes the messages of the port manager's own window to it: device changes, the three lending
 * messages and WM_CLOSE. The lending message numbers come from function calls, so they are
 * compared one by one rather than used as switch cases. Once closing is set, nothing more reaches
 * the manager.
 */
#include "ports/DeviceChangeReceiver.h"

#include "platform/devices/DeviceWatcher.h"
#include "ports/InterProcMsg.h"
#include "ports/PortMan.h"

CDeviceChangeReceiver::CDeviceChangeReceiver(CPortMan* owner) : m_pOwner(owner) {}

CDeviceChangeReceiver::~CDeviceChangeReceiver() {
    ReleaseHandle();
}

LRESULT CDeviceChangeReceiver::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DEVICECHANGE) return OnDeviceChange(wParam, lParam);
    if (message == LendQueryMessage()) return OnQueryMessage(wParam, lParam);
    if (message == LendReturnMessage()) return OnReturnMessage(wParam, lParam);
    if (message == LendReplyMessage()) return OnReplyMessage(wParam, lParam);
    // WM_CLOSE does not go on to the base class; it only sets the closing flag.
    if (message == WM_CLOSE) {
        OnClose();
        return 0;
    }
    return CMsgWnd::WindowProc(message, wParam, lParam);
}

LRESULT CDeviceChangeReceiver::OnDeviceChange(WPARAM event, LPARAM data) {
    if (!data || m_bClosing || !m_pOwner) return 0;
    // Other device events are answered with 0 without reaching the manager.
    if (event != DBT_DEVICEARRIVAL && event != DBT_DEVICEREMOVEPENDING && event != DBT_DEVICEREMOVECOMPLETE)
        return 0;
    return m_pOwner->OnDeviceChange(event, data);
}

LRESULT CDeviceChangeReceiver::OnQueryMessage(WPARAM wParam, LPARAM lParam) {
    const HWND sender = reinterpret_cast<HWND>(wParam);
    // A query whose sender is this window's own handle is dropped, so the manager never answers
    // its own query.
    if (!m_bClosing && m_pOwner && sender != GetSafeHwnd()) m_pOwner->OnLendQuery(sender, lParam);
    return 0;
}

LRESULT CDeviceChangeReceiver::OnReturnMessage(WPARAM wParam, LPARAM) {
    const HWND sender = reinterpret_cast<HWND>(wParam);
    if (!m_bClosing && m_pOwner && sender != GetSafeHwnd()) m_pOwner->OnLendReturn(sender);
    return 0;
}

LRESULT CDeviceChangeReceiver::OnReplyMessage(WPARAM wParam, LPARAM lParam) {
    // Replies carry no sender check; only closing or a missing owner stops them.
    if (!m_bClosing && m_pOwner) m_pOwner->OnLendReply(reinterpret_cast<HWND>(wParam), lParam);
    return 0;
}
