/*
 * Builds a Qt check box or push button from a Win32-style style word and reports its clicks to the
 * parent CWnd as WM_COMMAND. Create must run first: until then, and after DestroyWindow, the other
 * calls find m_button null and do nothing or return an empty, false or zero value.
 */
#include "platform/ui/Button.h"

#include <QCheckBox>
#include <QPushButton>

#include "platform/gdi/FontMap.h"
#include "platform/wnd/Wnd.h"

CButton::CButton() = default;

CButton::~CButton() {
    DestroyWindow();
}

BOOL CButton::Create(std::string_view text, DWORD style, const CRect& rect, CWnd* parent, UINT id) {
    // Refuses a second Create and a parent without a widget.
    if (m_button || !parent || !parent->GetWidget()) return FALSE;
    const QString label = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    // The low four bits pick the type: the four check-box types give a QCheckBox, tristate for
    // BS_3STATE and BS_AUTO3STATE; every other type, BS_PUSHBUTTON included, gives a QPushButton.
    const DWORD type = style & BS_TYPEMASK;
    if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE) {
        auto* box = new QCheckBox(label, parent->GetWidget());
        box->setTristate(type == BS_3STATE || type == BS_AUTO3STATE);
        m_button = box;
    } else {
        m_button = new QPushButton(label, parent->GetWidget());
    }
    m_parent = parent;
    m_id = id;
    // A rectangle with right left of left gets width 0 rather than a negative one.
    m_button->setGeometry(rect.left, rect.top, std::max(0, rect.Width()), std::max(0, rect.Height()));
    m_button->setEnabled(!(style & WS_DISABLED));
    QObject::connect(m_button, &QAbstractButton::clicked, [this] {
        if (m_parent)
            m_parent->PostMessage(WM_COMMAND, (static_cast<WPARAM>(BN_CLICKED) << 16) | (m_id & 0xFFFF), 0);
    });
    if (style & WS_VISIBLE) m_button->show();
    return TRUE;
}

void CButton::DestroyWindow() {
    delete m_button;
    m_button = nullptr;
}

QWidget* CButton::GetWidget() const {
    return m_button;
}

int CButton::GetCheck() const {
    auto* box = qobject_cast<QCheckBox*>(m_button);
    // A push button is not a QCheckBox, so it reads as unchecked.
    if (!box) return BST_UNCHECKED;
    switch (box->checkState()) {
        case Qt::Checked:
            return BST_CHECKED;
        case Qt::PartiallyChecked:
            return BST_INDETERMINATE;
        default:
            return BST_UNCHECKED;
    }
}

void CButton::SetCheck(int check) {
    auto* box = qobject_cast<QCheckBox*>(m_button);
    if (!box) return;
    // BST_INDETERMINATE on a two-state box falls to the else branch and unchecks it.
    if (check == BST_INDETERMINATE && box->isTristate())
        box->setCheckState(Qt::PartiallyChecked);
    else
        box->setCheckState(check == BST_CHECKED ? Qt::Checked : Qt::Unchecked);
}

void CButton::SetWindowText(std::string_view text) {
    if (m_button) m_button->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}
std::string CButton::GetWindowText() const {
    return m_button ? m_button->text().toStdString() : std::string();
}

BOOL CButton::EnableWindow(BOOL enable) {
    if (!m_button) return FALSE;
    // The result is the previous state: TRUE when the button had been disabled.
    const BOOL wasDisabled = !m_button->isEnabled();
    m_button->setEnabled(enable);
    return wasDisabled;
}
BOOL CButton::IsWindowEnabled() const {
    return m_button && m_button->isEnabled();
}

BOOL CButton::ShowWindow(int showCommand) {
    if (!m_button) return FALSE;
    const BOOL was = m_button->isVisible();
    // Any nonzero command shows the button; the result is whether it was visible before.
    m_button->setVisible(showCommand != 0);
    return was;
}
BOOL CButton::IsWindowVisible() const {
    return m_button && m_button->isVisible();
}

// The repaint flag is ignored.
void CButton::MoveWindow(const CRect& rect, BOOL) {
    if (m_button)
        m_button->setGeometry(rect.left, rect.top, std::max(0, rect.Width()), std::max(0, rect.Height()));
}

CSize CButton::GetIdealSize() const {
    if (!m_button) return CSize(0, 0);
    const QSize size = m_button->sizeHint();
    return CSize(size.width(), size.height());
}

void CButton::SetFont(const LOGFONT& font) {
    if (m_button) m_button->setFont(plat::MakeQFont(font));
}

void CButton::SetFocus() {
    if (m_button) m_button->setFocus(Qt::OtherFocusReason);
}

bool CButton::HasFocus() const {
    return m_button && m_button->hasFocus();
}
