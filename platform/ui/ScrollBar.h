// A scroll bar beside or below a drawn control: the control sets range, page and position, and gets
// every move the user makes as WM_VSCROLL, or WM_HSCROLL from a horizontal bar (SB_THUMBTRACK,
// position in the high word), sent to it.
#pragma once

#include "platform/WinTypes.h"
#include "platform/gdi/Rect.h"

class CWnd;
class QScrollBar;

class CScrollBarCtrl {
public:
    CScrollBarCtrl();
    ~CScrollBarCtrl();
    CScrollBarCtrl(const CScrollBarCtrl&) = delete;
    CScrollBarCtrl& operator=(const CScrollBarCtrl&) = delete;

    BOOL Create(CWnd* parent, const CRect& rect, UINT id, bool horizontal = false);
    void DestroyWindow();
    bool IsCreated() const { return m_bar != nullptr; }
    void MoveWindow(const CRect& rect);
    void ShowWindow(bool show);
    bool IsWindowVisible() const;
    // Positions from minimum to maximum - page + 1 can be reached.
    void SetScrollInfo(int minimum, int maximum, int page, int position);
    int GetScrollPos() const;
    void SetScrollPos(int position);
    // The system width of a vertical scroll bar, which is also the height of a horizontal one.
    static int GetSystemWidth();

private:
    QScrollBar* m_bar = nullptr;
    bool m_bSetting = false;
};
