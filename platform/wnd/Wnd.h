// A window for custom-drawn controls: a message target (timers, posted and sent messages) that owns
// a widget and receives its paint, size, mouse, wheel, key, focus, capture, context-menu and tooltip
// events through the virtual handlers below, with mouse-key flags and virtual keys. Controls report
// to their parent window (or an owner set in its place) by posting or sending messages.
#pragma once

#include <string>
#include <string_view>

#include "platform/MsgWnd.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/Rect.h"
#include "platform/wnd/WndDefs.h"

class QWidget;
class CWndWidget;

class CWnd : public CMsgWnd {
public:
    CWnd();
    ~CWnd() override;

    // A child of parent (nullptr: a top-level window) at rect in the parent's client coordinates.
    BOOL Create(CWnd* parent, const CRect& rect, DWORD style = WS_CHILD | WS_VISIBLE, UINT id = 0);
    // A child of a widget of the platform layer (a dock, a layout's cell).
    BOOL CreateInWidget(QWidget* host, const CRect& rect, DWORD style = WS_CHILD | WS_VISIBLE, UINT id = 0);
    void DestroyWindow();
    bool IsCreated() const { return m_widget != nullptr; }
    QWidget* GetWidget() const;

    CWnd* GetParent() const { return m_parent; }
    // Where notifications go instead of the parent window.
    void SetOwner(CMsgWnd* owner) { m_owner = owner; }
    HWND GetNotifyTarget() const;
    BOOL PostNotify(UINT message, WPARAM wParam, LPARAM lParam) const;
    LRESULT SendNotify(UINT message, WPARAM wParam, LPARAM lParam) const;
    UINT GetDlgCtrlID() const { return m_id; }
    void SetDlgCtrlID(UINT id) { m_id = id; }

    void GetClientRect(CRect* rect) const;
    CRect GetClientRect() const;
    void GetWindowRect(CRect* rect) const;  // screen coordinates
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    void MoveWindow(const CRect& rect, BOOL repaint = TRUE) {
        MoveWindow(rect.left, rect.top, rect.Width(), rect.Height(), repaint);
    }
    void ClientToScreen(CPoint* point) const;
    void ScreenToClient(CPoint* point) const;

    BOOL ShowWindow(int showCommand);
    BOOL IsWindowVisible() const;
    BOOL EnableWindow(BOOL enable);
    BOOL IsWindowEnabled() const;
    void Invalidate(BOOL erase = TRUE);
    void InvalidateRect(const CRect* rect, BOOL erase = TRUE);
    // Paints now what is invalid.
    void UpdateWindow();
    void SetWindowText(std::string_view text);
    std::string GetWindowText() const;
    // The window's font: the one its own drawing selects, and the one that windows made for it
    // (an in-place editor) copy. Not created until one is set.
    void SetFont(const CFont& font) { m_font = font; }
    const CFont& GetFont() const { return m_font; }

    CWnd* SetFocus();
    static CWnd* GetFocus();
    // Mouse capture: the window gets the mouse until ReleaseCapture; the previous holder is told.
    CWnd* SetCapture();
    static BOOL ReleaseCapture();
    static CWnd* GetCapture();
    // The cursor shown over the window (IDC_*).
    void SetCursor(int cursorId);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    virtual void OnPaint(CDC& dc);
    virtual void OnSize(UINT type, int cx, int cy);
    virtual void OnLButtonDown(UINT flags, CPoint point);
    virtual void OnLButtonUp(UINT flags, CPoint point);
    virtual void OnLButtonDblClk(UINT flags, CPoint point);
    virtual void OnRButtonDown(UINT flags, CPoint point);
    virtual void OnRButtonUp(UINT flags, CPoint point);
    virtual void OnRButtonDblClk(UINT flags, CPoint point);
    virtual void OnMButtonDown(UINT flags, CPoint point);
    virtual void OnMButtonUp(UINT flags, CPoint point);
    virtual void OnMouseMove(UINT flags, CPoint point);
    virtual void OnMouseLeave();
    // delta in multiples of WHEEL_DELTA, point in screen coordinates.
    virtual BOOL OnMouseWheel(UINT flags, short delta, CPoint screenPoint);
    virtual void OnKeyDown(UINT key, UINT repeatCount, UINT flags);
    virtual void OnKeyUp(UINT key, UINT repeatCount, UINT flags);
    virtual void OnChar(UINT character, UINT repeatCount, UINT flags);
    virtual void OnSetFocus(CWnd* oldWnd);
    virtual void OnKillFocus(CWnd* newWnd);
    virtual void OnCaptureChanged(CWnd* newCapture);
    virtual void OnContextMenu(CWnd* wnd, CPoint screenPoint);
    // The tip for a point of the client area; empty: no tip there.
    virtual std::string OnToolTipText(CPoint point);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual void OnDestroy();
    // The window became visible (show TRUE), itself or with a window it is in, or hidden.
    virtual void OnShowWindow(BOOL show, UINT status);

private:
    friend class CWndWidget;
    BOOL CreateWidget(QWidget* parentWidget, CWnd* parent, const CRect& rect, DWORD style, UINT id);

    CWndWidget* m_widget = nullptr;
    CWnd* m_parent = nullptr;
    CMsgWnd* m_owner = nullptr;
    UINT m_id = 0;
    std::string m_text;
    CFont m_font;
};
