/*
 * Backs CEdit with a QLineEdit subclass that turns text changes, Return and focus events into
 * calls on its owner, and the owner passes them to its parent as WM_COMMAND notifications. Owner
 * and widget point at each other. DestroyWindow detaches the widget before deleting it, so it does
 * not write back. When the widget is deleted with its parent, its destructor clears m_edit, and
 * every method then acts as if there were no window.
 */
#include "platform/ui/Edit.h"

#include <QFocusEvent>
#include <QLineEdit>

#include "platform/gdi/FontMap.h"
#include "platform/wnd/Wnd.h"

class CEdit::Widget : public QLineEdit {
public:
    Widget(CEdit* owner, QWidget* parent) : QLineEdit(parent), m_owner(owner) {
        // textChanged also fires on SetWindowText, so programmatic changes report EN_CHANGE too.
        connect(this, &QLineEdit::textChanged, [this] {
            if (m_owner) m_owner->Notify(EN_CHANGE);
        });
        connect(this, &QLineEdit::returnPressed, [this] {
            if (m_owner) m_owner->OnReturnKey();
        });
    }
    ~Widget() override {
        if (m_owner) m_owner->m_edit = nullptr;
    }
    void Detach() { m_owner = nullptr; }

protected:
    void focusInEvent(QFocusEvent* e) override {
        QLineEdit::focusInEvent(e);
        if (m_owner) {
            m_owner->OnSetFocus();
            m_owner->Notify(EN_SETFOCUS);
        }
    }
    void focusOutEvent(QFocusEvent* e) override {
        QLineEdit::focusOutEvent(e);
        if (m_owner) {
            m_owner->OnKillFocus();
            m_owner->Notify(EN_KILLFOCUS);
        }
    }

private:
    CEdit* m_owner;
};

CEdit::CEdit() = default;

CEdit::~CEdit() {
    DestroyWindow();
}

BOOL CEdit::Create(DWORD style, const CRect& rect, CWnd* parent, UINT id) {
    // Fails when a window already exists or the parent has no widget; negative sizes are clamped
    // to 0.
    if (m_edit || !parent || !parent->GetWidget()) return FALSE;
    m_parent = parent;
    m_id = id;
    auto* w = new Widget(this, parent->GetWidget());
    m_edit = w;
    w->setGeometry(rect.left, rect.top, std::max(0, rect.Width()), std::max(0, rect.Height()));
    w->setReadOnly(style & ES_READONLY);
    if (style & ES_RIGHT) w->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    w->setEnabled(!(style & WS_DISABLED));
    if (style & WS_VISIBLE) w->show();
    return TRUE;
}

void CEdit::DestroyWindow() {
    if (!m_edit) return;
    static_cast<Widget*>(m_edit)->Detach();
    delete m_edit;
    m_edit = nullptr;
}

QWidget* CEdit::GetWidget() const {
    return m_edit;
}

void CEdit::Notify(WORD code) {
    // The code goes in the high word and the id in the low word, e.g. code 2 and id 5 give
    // 0x00020005.
    if (m_parent) m_parent->SendMessage(WM_COMMAND, (static_cast<WPARAM>(code) << 16) | (m_id & 0xFFFF), 0);
}

void CEdit::SetWindowText(std::string_view text) {
    if (m_edit) m_edit->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

std::string CEdit::GetWindowText() const {
    return m_edit ? m_edit->text().toStdString() : std::string();
}

int CEdit::GetWindowTextLength() const {
    // Counts UTF-16 units of the text, which can differ from the byte size of GetWindowText's
    // UTF-8 string.
    return m_edit ? static_cast<int>(m_edit->text().size()) : 0;
}

void CEdit::GetSel(int& start, int& end) const {
    start = end = 0;
    if (!m_edit) return;
    if (m_edit->hasSelectedText()) {
        start = m_edit->selectionStart();
        end = m_edit->selectionEnd();
    } else {
        // With nothing selected, both ends are the caret position.
        start = end = m_edit->cursorPosition();
    }
}

void CEdit::SetSel(int start, int end, BOOL) {
    if (!m_edit) return;
    const int length = static_cast<int>(m_edit->text().size());
    if (start < 0) {
        m_edit->deselect();
        return;
    }
    // A negative or too large end means the end of the text, e.g. SetSel(2, -1) on "hello" selects
    // from 2 to 5; a negative start only clears the selection.
    if (end < 0 || end > length) end = length;
    start = std::min(start, length);
    m_edit->setSelection(start, end - start);
}

void CEdit::ReplaceSel(std::string_view text, BOOL) {
    if (!m_edit) return;
    // As typing does: the selection goes, the text comes in at the caret, the caret follows it,
    // and the change is reported with the caret already in place.
    const bool readOnly = m_edit->isReadOnly();
    // Read-only is lifted for the insert and restored after it, so the program can replace text
    // the user cannot edit.
    m_edit->setReadOnly(false);
    m_edit->insert(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    m_edit->setReadOnly(readOnly);
}

void CEdit::LimitText(UINT chars) {
    // 0 or anything above 32767 becomes 32767.
    if (m_edit) m_edit->setMaxLength(chars == 0 || chars > 32767 ? 32767 : static_cast<int>(chars));
}

void CEdit::SetReadOnly(BOOL readOnly) {
    if (m_edit) m_edit->setReadOnly(readOnly);
}
BOOL CEdit::IsReadOnly() const {
    return m_edit && m_edit->isReadOnly();
}

void CEdit::SetMargins(int left, int right) {
    if (m_edit) m_edit->setTextMargins(left, 0, right, 0);
}

void CEdit::SetFont(const LOGFONT& font) {
    if (m_edit) m_edit->setFont(plat::MakeQFont(font));
}

void CEdit::MoveWindow(const CRect& rect, BOOL) {
    if (m_edit)
        m_edit->setGeometry(rect.left, rect.top, std::max(0, rect.Width()), std::max(0, rect.Height()));
}

BOOL CEdit::ShowWindow(int showCommand) {
    if (!m_edit) return FALSE;
    const BOOL was = m_edit->isVisible();
    // Any nonzero command shows the window, and the result is the visibility before the call.
    m_edit->setVisible(showCommand != 0);
    return was;
}
BOOL CEdit::IsWindowVisible() const {
    return m_edit && m_edit->isVisible();
}

BOOL CEdit::EnableWindow(BOOL enable) {
    if (!m_edit) return FALSE;
    const BOOL wasDisabled = !m_edit->isEnabled();
    m_edit->setEnabled(enable);
    // Returns TRUE when the window was disabled before the call.
    return wasDisabled;
}
BOOL CEdit::IsWindowEnabled() const {
    return m_edit && m_edit->isEnabled();
}

void CEdit::SetFocus() {
    if (m_edit) m_edit->setFocus(Qt::OtherFocusReason);
}
BOOL CEdit::HasFocus() const {
    return m_edit && m_edit->hasFocus();
}
