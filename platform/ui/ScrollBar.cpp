/*
 * Puts a QScrollBar on the parent window's widget and reports each value change to the parent's
 * handle with SendMessage. The message is WM_VSCROLL, or WM_HSCROLL for a horizontal bar, carrying
 * SB_THUMBTRACK and the position in the high word and the control ID in lParam. SetScrollInfo and
 * SetScrollPos raise m_bSetting around their changes, so only the user's moves are reported. The
 * destroyed signal clears m_bar when the parent deletes the bar.
 */
#include "platform/ui/ScrollBar.h"

#include <QApplication>
#include <QScrollBar>
#include <QStyle>

#include "platform/wnd/Notify.h"
#include "platform/wnd/Wnd.h"

CScrollBarCtrl::CScrollBarCtrl() = default;

CScrollBarCtrl::~CScrollBarCtrl() {
    DestroyWindow();
}

BOOL CScrollBarCtrl::Create(CWnd* parent, const CRect& rect, UINT id, bool horizontal) {
    if (m_bar || !parent || !parent->GetWidget()) return FALSE;
    m_bar = new QScrollBar(horizontal ? Qt::Horizontal : Qt::Vertical, parent->GetWidget());
    // The bar never takes keyboard focus away from the control it scrolls.
    m_bar->setFocusPolicy(Qt::NoFocus);
    MoveWindow(rect);
    const HWND target = parent->GetSafeHwnd();
    const UINT message = horizontal ? WM_HSCROLL : WM_VSCROLL;
    QObject::connect(m_bar, &QScrollBar::valueChanged, [this, target, id, message](int value) {
        if (m_bSetting) return;
        ::SendMessage(target, message, (static_cast<WPARAM>(value & 0xFFFF) << 16) | SB_THUMBTRACK,
                      static_cast<LPARAM>(id));
    });
    // The parent window may take the bar with it.
    QObject::connect(m_bar, &QObject::destroyed, [this] { m_bar = nullptr; });
    m_bar->show();
    return TRUE;
}

void CScrollBarCtrl::DestroyWindow() {
    QScrollBar* bar = m_bar;
    m_bar = nullptr;
    if (bar) {
        // Disconnecting first keeps the destroyed handler from running during the delete.
        bar->disconnect();
        delete bar;
    }
}

void CScrollBarCtrl::MoveWindow(const CRect& rect) {
    if (m_bar) m_bar->setGeometry(rect.left, rect.top, std::max(0, rect.Width()), std::max(0, rect.Height()));
}

void CScrollBarCtrl::ShowWindow(bool show) {
    if (m_bar) m_bar->setVisible(show);
}

bool CScrollBarCtrl::IsWindowVisible() const {
    return m_bar && !m_bar->isHidden();
}

void CScrollBarCtrl::SetScrollInfo(int minimum, int maximum, int page, int position) {
    if (!m_bar) return;
    m_bSetting = true;
    // With 0 to 99 and a page of 10, the bar runs from 0 to 90. A page larger than the span pins
    // the maximum to the minimum.
    m_bar->setRange(minimum, std::max(minimum, maximum - page + 1));
    m_bar->setPageStep(std::max(1, page));
    // The bar holds a position outside the range at its nearer end.
    m_bar->setValue(position);
    m_bSetting = false;
}

int CScrollBarCtrl::GetScrollPos() const {
    return m_bar ? m_bar->value() : 0;
}

void CScrollBarCtrl::SetScrollPos(int position) {
    if (!m_bar) return;
    m_bSetting = true;
    m_bar->setValue(position);
    m_bSetting = false;
}

int CScrollBarCtrl::GetSystemWidth() {
    // The width comes from the application style's scroll bar extent.
    return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}
