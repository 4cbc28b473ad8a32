/*
 * Wraps a QLabel on the parent window's widget. The low bits of the style choose the alignment and
 * whether text wraps. Text goes in and out as UTF-8 and is always shown as plain text. Every call
 * does nothing, or returns empty or FALSE, before Create and after DestroyWindow.
 */
#include "platform/ui/StaticText.h"

#include <QLabel>
#include <QPalette>
#include <algorithm>

#include "platform/gdi/Gdi.h"
#include "platform/wnd/Wnd.h"

CStaticText::CStaticText() = default;

CStaticText::~CStaticText() {
    DestroyWindow();
}

BOOL CStaticText::Create(std::string_view text, DWORD style, const CRect& rect, CWnd* parent, UINT id) {
    // Fails when already created, or when there is no parent or the parent has no widget.
    if (m_label || !parent || !parent->GetWidget()) return FALSE;
    m_label = new QLabel(parent->GetWidget());
    // Plain format shows markup such as "<b>" literally.
    m_label->setTextFormat(Qt::PlainText);
    // The type is compared as a whole value, not as separate bits. SS_CENTER centres and SS_RIGHT
    // right-aligns. SS_LEFTNOWORDWRAP is left-aligned on one line, and any other type is
    // left-aligned and wrapping.
    const DWORD type = style & SS_TYPEMASK;
    Qt::Alignment align = Qt::AlignLeft;
    if (type == SS_CENTER) align = Qt::AlignHCenter;
    if (type == SS_RIGHT) align = Qt::AlignRight;
    m_label->setAlignment(align | Qt::AlignVCenter);
    m_label->setWordWrap(type != SS_LEFTNOWORDWRAP);
    m_id = id;
    SetWindowText(text);
    MoveWindow(rect);
    // Hidden stays hidden when the parent is shown.
    m_label->setVisible((style & WS_VISIBLE) != 0);
    return TRUE;
}

void CStaticText::DestroyWindow() {
    // A second call deletes null and does nothing.
    delete m_label;
    m_label = nullptr;
}

QWidget* CStaticText::GetWidget() const {
    return m_label;
}

void CStaticText::SetWindowText(std::string_view text) {
    if (m_label) m_label->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

std::string CStaticText::GetWindowText() const {
    return m_label ? m_label->text().toStdString() : std::string();
}

void CStaticText::SetColours(COLORREF text, COLORREF back) {
    if (!m_label) return;
    QPalette palette = m_label->palette();
    // The text colour comes from the palette's WindowText role.
    palette.setColor(QPalette::WindowText, QColor(GetRValue(text), GetGValue(text), GetBValue(text)));
    palette.setColor(QPalette::Window, QColor(GetRValue(back), GetGValue(back), GetBValue(back)));
    m_label->setPalette(palette);
    m_label->setAutoFillBackground(false);
}

BOOL CStaticText::ShowWindow(int showCommand) {
    if (!m_label) return FALSE;
    // The returned value is the earlier visibility. isVisible is false while the parent is hidden,
    // even when the label itself is not hidden.
    const BOOL was = m_label->isVisible();
    m_label->setVisible(showCommand != SW_HIDE);
    return was;
}

BOOL CStaticText::IsWindowVisible() const {
    return m_label && m_label->isVisible();
}

void CStaticText::MoveWindow(const CRect& rect, BOOL /*repaint*/) {
    // Negative sizes become zero: a rectangle from left 10 to right 5 gives width 0.
    if (m_label)
        m_label->setGeometry(rect.left, rect.top, std::max(0, rect.Width()), std::max(0, rect.Height()));
}
