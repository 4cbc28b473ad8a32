/*
 * Draws and drives the gripper band and hide button of a docked bar. CalcClientArea takes the band
 * out of the client area and places the button relative to the window's corner, and NcHitTest
 * reports a hit on the button as HTCLOSE. Non-client mouse moves and releases set the button's
 * pushed and raised flags, repainting the frame only when they change, and a release over the
 * button hides the bar.
 */
#include "controls/docking/DockingBarG.h"

#include "platform/gdi/SysColor.h"

void CBarHideButton::Paint(CDC& dc) const {
    const CRect rc = Rect();
    // Sunken frame while pressed, raised frame while hovered, no frame otherwise; the cross is
    // drawn in every state.
    if (pushed)
        dc.Draw3dRect(rc, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
    else if (raised)
        dc.Draw3dRect(rc, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
    // The close cross, drawn in the button text colour.
    CPen pen(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT));
    const CPen old = dc.SelectObject(pen);
    // The cross starts 3 pixels in from the button's corner and spans n = 11 - 6 = 5 pixels each
    // way.
    const int x = origin.x + 3, y = origin.y + 3, n = kSize - 6;
    // Two passes one pixel apart make each stroke two pixels wide; the second stroke runs from the
    // top right down to the bottom left, mirroring the first.
    for (int d = 0; d < 2; ++d) {
        dc.MoveTo(x + d, y);
        dc.LineTo(x + d + n, y + n);
        dc.MoveTo(x + d + n - 1, y);
        dc.LineTo(x + d - 1, y + n);
    }
    dc.SelectObject(old);
}

void CDockingBarG::CalcClientArea(CRect* rc, UINT dockBarId) {
    // Kept before the base call shrinks rc, so the button's origin can be made relative to the
    // window's top-left corner.
    const CRect window = *rc;
    CDockingBar::CalcClientArea(rc, dockBarId);
    if (!HasGripper()) return;
    CPoint origin;
    // Docked at the top or bottom, the band is on the left and the button sits at its top; docked
    // at the side, the band is on top and the button sits at its right end.
    if (dockBarId == AFX_IDW_DOCKBAR_TOP || dockBarId == AFX_IDW_DOCKBAR_BOTTOM) {
        rc->left += m_cyGripper;
        origin = CPoint(rc->left - 13, rc->top);
    } else {
        rc->top += m_cyGripper;
        origin = CPoint(rc->right - 12, rc->top - 13);
    }
    // Example: window left 100, client left after the band 112, so origin.x = 99 and the stored x
    // is -1 relative to the window.
    m_biHide.origin = CPoint(origin.x - window.left, origin.y - window.top);
}

int CDockingBarG::NcHitTest(CPoint point) {
    const int hit = CDockingBar::NcHitTest(point);
    // Only a bar with a band has a hide button; a floating bar's client area never hides it.
    if (hit == HTCLIENT && HasGripper() && m_biHide.Rect().PtInRect(point)) return HTCLOSE;
    return hit;
}

void CDockingBarG::PaintGripper(CDC& dc, const CRect& client) {
    if (!HasGripper()) return;
    CRect gripper = client;
    gripper.DeflateRect(1, 1);
    const CRect button = m_biHide.Rect();
    const bool horz = IsDockedHorz();
    if (horz) {
        gripper.left -= m_cyGripper;
        gripper.right = gripper.left + 3;
        gripper.top = button.bottom + 3;
    } else {
        gripper.top -= m_cyGripper;
        gripper.bottom = gripper.top + 3;
        gripper.right = button.left - 3;
    }
    dc.Draw3dRect(gripper, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
    gripper.OffsetRect(horz ? 3 : 0, horz ? 0 : 3);
    dc.Draw3dRect(gripper, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
    m_biHide.Paint(dc);
}

void CDockingBarG::OnNcLButtonUp(int hitCode, CPoint) {
    if (hitCode == HTCLOSE) ShowBar(false);
    UpdateButtonState(false, false);
}

void CDockingBarG::OnNcMouseMove(int hitCode, CPoint, bool leftDown) {
    UpdateButtonState(hitCode == HTCLOSE, leftDown);
}

void CDockingBarG::UpdateButtonState(bool hover, bool down) {
    if (!HasGripper()) return;
    const BOOL pushed = hover && down;
    const BOOL raised = hover && !down;
    if (pushed == m_biHide.pushed && raised == m_biHide.raised) return;
    m_biHide.pushed = pushed;
    m_biHide.raised = raised;
    if (m_pPane) m_pPane->UpdateNonClient();
}
