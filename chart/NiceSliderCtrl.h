// A slider whose thumb jumps straight to the clicked point and follows the mouse, posting
// WM_HSCROLL (TB_THUMBTRACK while it moves, TB_THUMBPOSITION at the release) to a notify window or
// the parent.
#pragma once

#include "platform/ui/SliderCtrl.h"

class CNiceSliderCtrl : public CSliderCtrl {
public:
    CNiceSliderCtrl() = default;
    ~CNiceSliderCtrl() override;

    void SetNotifyWindow(CMsgWnd* wnd) { m_pNotifyWnd = wnd; }

protected:
    bool OnLButtonDown(UINT flags, CPoint point) override;
    bool OnMouseMove(UINT flags, CPoint point) override;
    bool OnLButtonUp(UINT flags, CPoint point) override;

private:
    // Moves the thumb to the point; true when the position changed.
    bool SetThumbFromPoint(CPoint point);
    void Notify(UINT code) const;

    bool m_bDragging = false;
    bool m_bDragChanged = false;
    CMsgWnd* m_pNotifyWnd = nullptr;
};
