/*
 * CCellLineEdit is the QLineEdit that CCellEdit creates; it hands key presses and focus changes to
 * its owner's virtual handlers, while CCellEdit keeps a pointer to it and forwards text,
 * selection, font and focus calls. Both links are cut before the widget goes away: Detach stops
 * calls into the owner, and the destroyed signal clears m_edit when the parent deletes the field.
 */
#include "platform/ui/CellEdit.h"

#include <QKeyEvent>
#include <QLineEdit>

#include "platform/gdi/FontMap.h"
#include "platform/wnd/Wnd.h"
#include "platform/wnd/WndWidget.h"

class CCellLineEdit : public QLineEdit {
public:
    CCellLineEdit(CCellEdit* owner, QWidget* parent) : QLineEdit(parent), m_owner(owner) {}
    void Detach() { m_owner = nullptr; }

protected:
    void keyPressEvent(QKeyEvent* e) override {
        // Keys without a virtual key (0) and keys OnKeyDown does not swallow reach the line edit
        // as usual.
        const UINT vk = CWndWidget::VirtualKey(e->key(), e->modifiers());
        if (m_owner && vk && m_owner->OnKeyDown(vk, e->modifiers() & Qt::AltModifier)) return;
        QLineEdit::keyPressEvent(e);
    }
    void focusInEvent(QFocusEvent* e) override {
        QLineEdit::focusInEvent(e);
        if (m_owner) m_owner->OnSetFocus();
    }
    void focusOutEvent(QFocusEvent* e) override {
        QLineEdit::focusOutEvent(e);
        if (m_owner) m_owner->OnKillFocus();
    }

private:
    CCellEdit* m_owner;
};

CCellEdit::CCellEdit() = default;

CCellEdit::~CCellEdit() {
    DestroyWindow();
}

BOOL CCellEdit::Create(CWnd* parent, const CRect& rect, UINT align, UINT id) {
    if (m_edit || !parent || !parent->GetWidget()) return FALSE;
    auto* edit = new CCellLineEdit(this, parent->GetWidget());
    edit->setFrame(false);
    // DT_CENTER wins over DT_RIGHT; neither gives left alignment.
    edit->setAlignment((align & DT_CENTER)  ? Qt::AlignHCenter
                       : (align & DT_RIGHT) ? Qt::AlignRight
                                            : Qt::AlignLeft);
    edit->setFont(parent->GetWidget()->font());
    edit->setGeometry(rect.left, rect.top, std::max(0, rect.Width()), std::max(0, rect.Height()));
    edit->show();
    // textEdited fires only for user edits, not for setText, which is what OnTextEdited promises.
    QObject::connect(edit, &QLineEdit::textEdited, [this](const QString&) { OnTextEdited(); });
    // The parent window may take the field with it.
    QObject::connect(edit, &QObject::destroyed, [this] { m_edit = nullptr; });
    m_edit = edit;
    m_id = id;
    return TRUE;
}

void CCellEdit::DestroyWindow() {
    if (!m_edit) return;
    auto* edit = static_cast<CCellLineEdit*>(m_edit);
    m_edit = nullptr;
    // The destroyed handler is dropped first, since the deferred deletion can run after this
    // object is gone.
    QObject::disconnect(edit, &QObject::destroyed, nullptr, nullptr);
    edit->Detach();
    edit->hide();
    // Deleting later lets DestroyWindow be called from OnReturn, OnEscape or OnKillFocus, which
    // run inside the field's own event handlers; the field is hidden at once meanwhile.
    edit->deleteLater();
}

std::string CCellEdit::GetWindowText() const {
    return m_edit ? m_edit->text().toStdString() : std::string();
}

void CCellEdit::SetWindowText(std::string_view text) {
    if (m_edit) m_edit->setText(QString::fromUtf8(text.data(), static_cast<int>(text.size())));
}

void CCellEdit::SelectAll() {
    if (m_edit) m_edit->selectAll();
}

void CCellEdit::SetFocus() {
    if (m_edit) m_edit->setFocus(Qt::OtherFocusReason);
}

bool CCellEdit::HasFocus() const {
    return m_edit && m_edit->hasFocus();
}

bool CCellEdit::OnKeyDown(UINT key, bool) {
    if (key == VK_RETURN) {
        OnReturn();
        return true;
    }
    if (key == VK_ESCAPE) {
        OnEscape();
        return true;
    }
    return false;
}

void CCellEdit::SetSel(int start, int end) {
    if (!m_edit) return;
    const int length = static_cast<int>(m_edit->text().size());
    // With 5 characters, SetSel(2, -1) selects 2 to 5; SetSel(7, 3) clamps start to 3 and leaves
    // an empty selection at 3.
    if (end < 0 || end > length) end = length;
    start = std::clamp(start, 0, end);
    m_edit->setSelection(start, end - start);
}

void CCellEdit::GetSel(int& start, int& end) const {
    start = end = 0;
    if (!m_edit) return;
    if (m_edit->hasSelectedText()) {
        start = m_edit->selectionStart();
        end = m_edit->selectionEnd();
    } else {
        // Without a selection both ends are the cursor position.
        start = end = m_edit->cursorPosition();
    }
}

void CCellEdit::SetFont(const LOGFONT& font) {
    if (m_edit) m_edit->setFont(plat::MakeQFont(font));
}

void CCellEdit::EnableWindow(bool enable) {
    if (m_edit) m_edit->setEnabled(enable);
}
