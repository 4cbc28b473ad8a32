#include "platform/ui/ToolTipCtrl.h"

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD /*style*/) {
    if (!parent || m_pParent) return FALSE;
    m_pParent = parent;
    return TRUE;
}

int CToolTipCtrl::SetMaxTipWidth(int width) {
    const int before = m_nMaxTipWidth;
    m_nMaxTipWidth = width;
    return before;
}

void CToolTipCtrl::RelayEvent(UINT /*message*/, CPoint /*point*/) {
    // No tool is registered with the control, so no mouse message brings a tip.
}
