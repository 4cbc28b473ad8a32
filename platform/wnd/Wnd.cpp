/*
 * Each CWnd creates a CWndWidget on Create or CreateInWidget and deletes it on DestroyWindow or
 * destruction. The widget calls the virtual handlers here; until it exists, the other methods do
 * nothing or return empty values. One holder of mouse capture is kept for all windows in
 * g_capture. Notifications go by message to the owner if one is set, else to the parent.
 */
#include "platform/wnd/Wnd.h"

#include <QApplication>
#include <QCursor>
#include <QWidget>

#include "platform/gdi/SysColor.h"
#include "platform/wnd/WndWidget.h"

namespace {

// The single window holding mouse capture among all CWnds, or nullptr; it is cleared when that
// window releases capture or is destroyed.
CWnd* g_capture = nullptr;

// IDC_ARROW and any id not listed fall to the arrow cursor.
Qt::CursorShape CursorShape(int id) {
    switch (id) {
        case IDC_IBEAM:
            return Qt::IBeamCursor;
        case IDC_WAIT:
            return Qt::WaitCursor;
        case IDC_CROSS:
            return Qt::CrossCursor;
        case IDC_SIZENWSE:
            return Qt::SizeFDiagCursor;
        case IDC_SIZENESW:
            return Qt::SizeBDiagCursor;
        case IDC_SIZEWE:
            return Qt::SizeHorCursor;
        case IDC_SIZENS:
            return Qt::SizeVerCursor;
        case IDC_SIZEALL:
            return Qt::SizeAllCursor;
        case IDC_NO:
            return Qt::ForbiddenCursor;
        case IDC_HAND:
            return Qt::PointingHandCursor;
        default:
            return Qt::ArrowCursor;
    }
}

}  // namespace

CWnd::CWnd() = default;

// Capture is dropped here without ReleaseCapture, so no OnCaptureChanged is sent. Detach comes
// before delete so that the widget's destructor leaves this object's fields alone.
CWnd::~CWnd() {
    ReleaseHandle();
    if (g_capture == this) g_capture = nullptr;
    if (m_widget) {
        m_widget->Detach();
        delete m_widget;
        m_widget = nullptr;
    }
}

BOOL CWnd::Create(CWnd* parent, const CRect& rect, DWORD style, UINT id) {
    // A parent without a widget cannot host a child, so Create fails; a null parent makes a
    // top-level window.
    if (parent && !parent->m_widget) return FALSE;
    return CreateWidget(parent ? parent->m_widget : nullptr, parent, rect, style, id);
}

BOOL CWnd::CreateInWidget(QWidget* host, const CRect& rect, DWORD style, UINT id) {
    return CreateWidget(host, nullptr, rect, style, id);
}

BOOL CWnd::CreateWidget(QWidget* parentWidget, CWnd* parent, const CRect& rect, DWORD style, UINT id) {
    // A second create returns FALSE and keeps the first widget. m_parent stays null for
    // CreateInWidget, so such a window notifies only an owner set with SetOwner.
    if (m_widget) return FALSE;
    m_parent = parent;
    m_id = id;
    m_widget = new CWndWidget(this, parentWidget);
    if (style & WS_POPUP) {
        // A pop-up beside its owner (a drop-down list): on top, no frame, and it leaves the keyboard
        // focus where it is.
        m_widget->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                 Qt::WindowDoesNotAcceptFocus);
        m_widget->setAttribute(Qt::WA_ShowWithoutActivating);
        m_widget->setFocusPolicy(Qt::NoFocus);
    } else if (parentWidget && (parentWidget->window()->windowFlags() & Qt::WindowDoesNotAcceptFocus)) {
        m_widget->setFocusPolicy(Qt::NoFocus);  // inside such a pop-up: a click leaves the focus alone
    }
    // Negative sizes are clamped: a rect with left 10 and right 5 gives width 0.
    m_widget->setGeometry(rect.left, rect.top, std::max(0, rect.Width()), std::max(0, rect.Height()));
    if (style & WS_DISABLED) m_widget->setEnabled(false);
    if (style & WS_VISIBLE) m_widget->show();
    return TRUE;
}

void CWnd::OnShowWindow(BOOL, UINT) {}

void CWnd::DestroyWindow() {
    // A second call returns here; OnDestroy runs while the widget still exists.
    if (!m_widget) return;
    OnDestroy();
    if (g_capture == this) ReleaseCapture();
    CWndWidget* w = m_widget;
    // The widget is detached before delete, so events sent while it is deleted reach no handler.
    m_widget = nullptr;
    w->Detach();
    delete w;
    // A timer still armed or a message posted before now would reach a window that is gone.
    RenewHandle();
}

QWidget* CWnd::GetWidget() const {
    return m_widget;
}

HWND CWnd::GetNotifyTarget() const {
    // The owner wins over the parent; with neither set, nothing is sent and PostNotify returns
    // FALSE, SendNotify 0.
    if (m_owner) return m_owner->GetSafeHwnd();
    return m_parent ? m_parent->GetSafeHwnd() : nullptr;
}

BOOL CWnd::PostNotify(UINT message, WPARAM wParam, LPARAM lParam) const {
    const HWND target = GetNotifyTarget();
    return target ? ::PostMessage(target, message, wParam, lParam) : FALSE;
}

LRESULT CWnd::SendNotify(UINT message, WPARAM wParam, LPARAM lParam) const {
    const HWND target = GetNotifyTarget();
    return target ? ::SendMessage(target, message, wParam, lParam) : 0;
}

void CWnd::GetClientRect(CRect* rect) const {
    if (rect) *rect = GetClientRect();
}

CRect CWnd::GetClientRect() const {
    return m_widget ? CRect(0, 0, m_widget->width(), m_widget->height()) : CRect();
}

void CWnd::GetWindowRect(CRect* rect) const {
    if (!rect || !m_widget) return;
    const QPoint tl = m_widget->mapToGlobal(QPoint(0, 0));
    *rect = CRect(tl.x(), tl.y(), tl.x() + m_widget->width(), tl.y() + m_widget->height());
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
    if (!m_widget) return;
    // Position is relative to the parent widget and the size is clamped to zero; repaint only
    // schedules an update.
    m_widget->setGeometry(x, y, std::max(0, width), std::max(0, height));
    if (repaint) m_widget->update();
}

void CWnd::ClientToScreen(CPoint* point) const {
    if (!point || !m_widget) return;
    const QPoint g = m_widget->mapToGlobal(QPoint(point->x, point->y));
    *point = CPoint(g.x(), g.y());
}

void CWnd::ScreenToClient(CPoint* point) const {
    if (!point || !m_widget) return;
    const QPoint l = m_widget->mapFromGlobal(QPoint(point->x, point->y));
    *point = CPoint(l.x(), l.y());
}

BOOL CWnd::ShowWindow(int showCommand) {
    if (!m_widget) return FALSE;
    // Returns the previous visibility. Every command except SW_HIDE simply shows the window.
    const BOOL wasVisible = m_widget->isVisible();
    m_widget->setVisible(showCommand != SW_HIDE);
    return wasVisible;
}

BOOL CWnd::IsWindowVisible() const {
    return m_widget && m_widget->isVisible();
}

BOOL CWnd::EnableWindow(BOOL enable) {
    if (!m_widget) return FALSE;
    const BOOL wasDisabled = !m_widget->isEnabled();
    m_widget->setEnabled(enable != FALSE);
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const {
    return m_widget && m_widget->isEnabled();
}

// The erase flag is ignored; update only schedules a paint, while UpdateWindow repaints at once.
void CWnd::Invalidate(BOOL) {
    if (m_widget) m_widget->update();
}

void CWnd::InvalidateRect(const CRect* rect, BOOL) {
    if (!m_widget) return;
    if (rect)
        m_widget->update(rect->left, rect->top, rect->Width(), rect->Height());
    else
        m_widget->update();
}

void CWnd::UpdateWindow() {
    if (m_widget) m_widget->repaint();
}

void CWnd::SetWindowText(std::string_view text) {
    // The text is always kept, but only a top-level widget shows it, as its title.
    m_text = std::string(text);
    if (m_widget && m_widget->isWindow()) m_widget->setWindowTitle(QString::fromStdString(m_text));
}

std::string CWnd::GetWindowText() const {
    return m_text;
}

CWnd* CWnd::SetFocus() {
    // Returns the window that had the focus, or nullptr when the focus was in a widget that
    // belongs to no CWnd.
    CWnd* old = GetFocus();
    if (m_widget) m_widget->setFocus(Qt::OtherFocusReason);
    return old;
}

CWnd* CWnd::GetFocus() {
    auto* w = dynamic_cast<CWndWidget*>(QApplication::focusWidget());
    return w ? w->Owner() : nullptr;
}

CWnd* CWnd::SetCapture() {
    // Taking capture again returns at once without callbacks. g_capture is set before the old
    // holder hears OnCaptureChanged, so GetCapture already answers with this window there.
    CWnd* old = g_capture;
    if (old == this) return old;
    g_capture = this;
    if (old) {
        if (old->m_widget && QWidget::mouseGrabber() == old->m_widget) old->m_widget->releaseMouse();
        old->OnCaptureChanged(this);
    }
    // The mouse is grabbed only while the widget is visible; otherwise the capture is only
    // recorded in g_capture.
    if (m_widget && m_widget->isVisible()) m_widget->grabMouse();
    return old;
}

BOOL CWnd::ReleaseCapture() {
    // Always returns TRUE, also when nobody holds capture. The holder is cleared before it is
    // told, and its grab is released only if it still holds one.
    CWnd* old = g_capture;
    if (!old) return TRUE;
    g_capture = nullptr;
    if (old->m_widget && QWidget::mouseGrabber() == old->m_widget) old->m_widget->releaseMouse();
    old->OnCaptureChanged(nullptr);
    return TRUE;
}

CWnd* CWnd::GetCapture() {
    return g_capture;
}

void CWnd::SetCursor(int cursorId) {
    if (m_widget) m_widget->setCursor(CursorShape(cursorId));
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) return OnCommand(wParam, lParam);
    return CMsgWnd::WindowProc(message, wParam, lParam);
}

void CWnd::OnPaint(CDC& dc) {
    // Fills the whole client area with the button-face colour, since the opaque widget needs every
    // pixel covered.
    dc.FillSolidRect(GetClientRect(), GetSysColor(COLOR_BTNFACE));
}
void CWnd::OnSize(UINT, int, int) {}
void CWnd::OnLButtonDown(UINT, CPoint) {}
void CWnd::OnLButtonUp(UINT, CPoint) {}
void CWnd::OnLButtonDblClk(UINT, CPoint) {}
void CWnd::OnRButtonDown(UINT, CPoint) {}
void CWnd::OnRButtonUp(UINT, CPoint) {}
void CWnd::OnRButtonDblClk(UINT, CPoint) {}
void CWnd::OnMButtonDown(UINT, CPoint) {}
void CWnd::OnMButtonUp(UINT, CPoint) {}
void CWnd::OnMouseMove(UINT, CPoint) {}
void CWnd::OnMouseLeave() {}
// FALSE marks the wheel unhandled, so the widget ignores the event and Qt passes it on to the
// parent widget.
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) {
    return FALSE;
}
void CWnd::OnKeyDown(UINT, UINT, UINT) {}
void CWnd::OnKeyUp(UINT, UINT, UINT) {}
void CWnd::OnChar(UINT, UINT, UINT) {}
void CWnd::OnSetFocus(CWnd*) {}
void CWnd::OnKillFocus(CWnd*) {}
void CWnd::OnCaptureChanged(CWnd*) {}
void CWnd::OnContextMenu(CWnd*, CPoint) {}
std::string CWnd::OnToolTipText(CPoint) {
    return {};
}
BOOL CWnd::OnCommand(WPARAM, LPARAM) {
    return FALSE;
}
void CWnd::OnDestroy() {}
