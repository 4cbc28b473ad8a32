// A docking bar with a gripper band and a small hide button while it is docked.
#pragma once

#include "controls/docking/DockingBar.h"

struct CBarHideButton {
    BOOL pushed = FALSE;
    BOOL raised = FALSE;
    CPoint origin;  // relative to the bar window's top-left corner
    static constexpr int kSize = 11;

    CRect Rect() const { return CRect(origin.x, origin.y, origin.x + kSize, origin.y + kSize); }
    void Paint(CDC& dc) const;
};

class CDockingBarG : public CDockingBar {
public:
    CDockingBarG() = default;

    virtual BOOL HasGripper() const { return !IsFloatingBar(); }
    void CalcClientArea(CRect* rc, UINT dockBarId) override;
    int NcHitTest(CPoint point) override;

    const CBarHideButton& HideButton() const { return m_biHide; }
    int m_cyGripper = 12;

protected:
    void PaintGripper(CDC& dc, const CRect& client) override;
    void OnNcLButtonUp(int hitCode, CPoint point) override;
    void OnNcMouseMove(int hitCode, CPoint point, bool leftDown) override;
    // The button's state from the pointer: hover is a hit on the button.
    void UpdateButtonState(bool hover, bool down);

    CBarHideButton m_biHide;
};
