// A window's tool tip as the window system keeps one: made for a parent, active or not, with the
// widest its tips are drawn, and handed the parent's mouse messages to decide when a tip shows. Its
// tips are those of the tools registered with it: a control without tools shows none, and an
// inactive one none either.
#pragma once

#include "platform/gdi/Rect.h"
#include "platform/wnd/Wnd.h"

class CToolTipCtrl {
public:
    // The control of parent (style: the window system's tool tip styles, none needed). False without
    // a parent or when made already.
    BOOL Create(CWnd* parent, DWORD style = 0);
    bool IsCreated() const { return m_pParent != nullptr; }
    CWnd* GetParent() const { return m_pParent; }
    void Activate(BOOL active) { m_bActive = active != FALSE; }
    bool IsActive() const { return m_bActive; }
    // The widest a tip is drawn, in pixels (-1: as wide as its text); the width before.
    int SetMaxTipWidth(int width);
    int GetMaxTipWidth() const { return m_nMaxTipWidth; }
    // A mouse message of the parent at a point of its client area.
    void RelayEvent(UINT message, CPoint point);

private:
    CWnd* m_pParent = nullptr;
    bool m_bActive = true;
    int m_nMaxTipWidth = -1;
};
