// A slider with the calls the program makes on it, over a Qt slider, with its own mouse handlers in
// front of the slider's (a handler that returns false leaves the event to the slider). Positions are
// integers from the range's minimum to its maximum; a vertical slider has its minimum at the top.
// A move the slider makes itself, for the keys or the wheel, is sent to the parent as WM_HSCROLL
// (WM_VSCROLL when vertical) with its code and the new position, the thumb already there; a move
// made by SetPos, or by a derived slider's own mouse handlers, is not.
#pragma once

#include <memory>

#include "platform/MsgWnd.h"
#include "platform/gdi/Rect.h"
#include "platform/wnd/Notify.h"

class CWnd;
class QWidget;
class CSliderWidget;

constexpr DWORD TBS_HORZ = 0x0000;
constexpr DWORD TBS_VERT = 0x0002;
// Codes of the WM_HSCROLL (WM_VSCROLL) a slider sends its parent when the user moves its thumb.
constexpr UINT TB_LINEUP = 0;
constexpr UINT TB_LINEDOWN = 1;
constexpr UINT TB_PAGEUP = 2;
constexpr UINT TB_PAGEDOWN = 3;
constexpr UINT TB_THUMBPOSITION = 4;
constexpr UINT TB_THUMBTRACK = 5;
constexpr UINT TB_TOP = 6;
constexpr UINT TB_BOTTOM = 7;

class CSliderCtrl : public CMsgWnd {
public:
    CSliderCtrl();
    ~CSliderCtrl() override;

    BOOL Create(DWORD style, const CRect& rect, CWnd* parent, UINT id);
    DWORD GetStyle() const { return m_style; }
    CWnd* GetParent() const { return m_parent; }
    UINT GetDlgCtrlID() const { return m_id; }
    QWidget* GetWidget() const;

    void SetRange(int min, int max, BOOL redraw = FALSE);
    int GetRangeMin() const;
    int GetRangeMax() const;
    void SetPos(int pos);
    int GetPos() const;
    // The groove the thumb runs in, in client coordinates.
    void GetChannelRect(CRect* rect) const;
    void SetFocus();
    // Position and size in the parent's client coordinates.
    void MoveWindow(const CRect& rect);

protected:
    friend class CSliderWidget;
    virtual bool OnLButtonDown(UINT flags, CPoint point);
    virtual bool OnMouseMove(UINT flags, CPoint point);
    virtual bool OnLButtonUp(UINT flags, CPoint point);

private:
    std::unique_ptr<CSliderWidget> m_widget;
    CWnd* m_parent = nullptr;
    DWORD m_style = 0;
    UINT m_id = 0;
    // The code of the slider's own move under way (-1: none, or a move made by a call).
    int m_pendingCode = -1;
};
