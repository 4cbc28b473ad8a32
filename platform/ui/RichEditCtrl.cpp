/*
 * Wraps a QTextEdit made by Create or CreateInWidget, held through a QPointer inside Impl. If a
 * parent widget deletes the edit first, the pointer becomes null and every call does nothing or
 * returns empty or zero values. UTF-8 text coming in has "\r\n" and "\r" turned into "\n" before
 * it reaches the edit. The selection and format calls work on a copy of the edit's text cursor
 * and, where they change it, set it back on the edit.
 */
#include "platform/ui/RichEditCtrl.h"

#include <QFontMetrics>
#include <QPointer>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextEdit>

#include "platform/wnd/Wnd.h"

namespace {

// For example, "a\r\nb\rc" becomes "a\nb\nc", so each break occupies one position.
QString FromUtf8(const std::string& s) {
    QString text = QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

}  // namespace

// The control's widget; it goes with the control unless its parent took it with it first.
struct CRichEditCtrl::Impl {
    QPointer<QTextEdit> edit;
    // When the parent already deleted the edit, data() is null and the delete does nothing.
    ~Impl() { delete edit.data(); }
};

CRichEditCtrl::CRichEditCtrl() : m_impl(std::make_unique<Impl>()) {}

CRichEditCtrl::~CRichEditCtrl() = default;

QTextEdit* CRichEditCtrl::Widget() const {
    return m_impl->edit.data();
}

BOOL CRichEditCtrl::Create(CWnd* parent, const CRect& rect, UINT id) {
    // A parent that exists but is not created fails. A null parent makes a top-level edit.
    if (parent && !parent->IsCreated()) return FALSE;
    return CreateInWidget(parent ? parent->GetWidget() : nullptr, rect, id);
}

BOOL CRichEditCtrl::CreateInWidget(QWidget* host, const CRect& rect, UINT id) {
    // A second create fails while the widget lives, but succeeds again after a parent has deleted
    // it.
    if (m_impl->edit) return FALSE;
    auto* edit = new QTextEdit(host);
    m_impl->edit = edit;
    // Pasted rich text arrives as plain text.
    edit->setAcceptRichText(false);
    edit->setGeometry(rect.left, rect.top, std::max(0, rect.Width()), std::max(0, rect.Height()));
    // The object name carries the ID as decimal text, for example 1001 as "1001".
    edit->setObjectName(QString::number(id));
    m_id = id;
    edit->show();
    return TRUE;
}

void CRichEditCtrl::GetSel(long& start, long& end) const {
    QTextEdit* edit = Widget();
    start = end = 0;
    if (!edit) return;
    const QTextCursor c = edit->textCursor();
    start = c.selectionStart();
    end = c.selectionEnd();
}

void CRichEditCtrl::SetSel(long start, long end) {
    QTextEdit* edit = Widget();
    if (!edit) return;
    QTextCursor c = edit->textCursor();
    // characterCount includes the final paragraph separator, so last is the position after the
    // last character. For "abc", last is 3, and SetSel(0, -1) selects all three characters.
    const int last = c.document()->characterCount() - 1;
    auto clamp = [last](long v) { return static_cast<int>(v < 0 || v > last ? last : v); };
    c.setPosition(clamp(start));
    // The anchor goes to start and the caret to end. GetSel still reports the smaller value first,
    // because it reads selectionStart and selectionEnd.
    c.setPosition(clamp(end), QTextCursor::KeepAnchor);
    edit->setTextCursor(c);
}

void CRichEditCtrl::ReplaceSel(const std::string& text, BOOL canUndo) {
    QTextEdit* edit = Widget();
    if (!edit) return;
    const bool undo = edit->isUndoRedoEnabled();
    // With canUndo false, undo recording is off for the insert only, and the earlier setting is
    // restored afterwards.
    if (!canUndo) edit->setUndoRedoEnabled(false);
    QTextCursor c = edit->textCursor();
    c.insertText(FromUtf8(text));
    edit->setTextCursor(c);
    if (!canUndo) edit->setUndoRedoEnabled(undo);
}

DWORD CRichEditCtrl::GetSelectionCharFormat(CHARFORMAT& cf) const {
    QTextEdit* edit = Widget();
    // The mask always reports both colour and bold, even with no widget; the effects are then
    // empty.
    cf = CHARFORMAT();
    cf.dwMask = CFM_COLOR | CFM_BOLD;
    if (!edit) return cf.dwMask;
    const QTextCharFormat f = edit->textCursor().charFormat();
    // Any weight at or above Bold counts as bold.
    if (f.fontWeight() >= QFont::Bold) cf.dwEffects |= CFE_BOLD;
    // Without an explicit foreground the colour is reported as automatic, and crTextColor stays 0.
    if (f.hasProperty(QTextFormat::ForegroundBrush)) {
        const QColor c = f.foreground().color();
        cf.crTextColor = RGB(c.red(), c.green(), c.blue());
    } else {
        cf.dwEffects |= CFE_AUTOCOLOR;
    }
    return cf.dwMask;
}

BOOL CRichEditCtrl::SetSelectionCharFormat(const CHARFORMAT& cf) {
    QTextEdit* edit = Widget();
    if (!edit) return FALSE;
    QTextCursor c = edit->textCursor();
    QTextCharFormat f;
    if (cf.dwMask & CFM_BOLD) f.setFontWeight((cf.dwEffects & CFE_BOLD) ? QFont::Bold : QFont::Normal);
    if (cf.dwMask & CFM_COLOR) {
        if (cf.dwEffects & CFE_AUTOCOLOR)
            f.clearForeground();
        else
            f.setForeground(
                QColor(GetRValue(cf.crTextColor), GetGValue(cf.crTextColor), GetBValue(cf.crTextColor)));
    }
    // With a selection the format merges into the selected text; without one it becomes the format
    // for text typed next.
    if (c.hasSelection()) {
        c.mergeCharFormat(f);
        if ((cf.dwMask & CFM_COLOR) && (cf.dwEffects & CFE_AUTOCOLOR)) {
            QTextCharFormat clear;
            clear.clearForeground();
            c.mergeCharFormat(clear);
        }
    } else {
        edit->mergeCurrentCharFormat(f);
    }
    return TRUE;
}

void CRichEditCtrl::LineScroll(int lines, int) {
    QTextEdit* edit = Widget();
    if (!edit) return;
    QScrollBar* bar = edit->verticalScrollBar();
    // Lines become pixels through the edit font's line spacing: 3 lines at 17 px spacing move the
    // bar by 51 px. The scroll bar keeps the value inside its range, and the chars argument is
    // ignored.
    bar->setValue(bar->value() + lines * QFontMetrics(edit->font()).lineSpacing());
}

std::string CRichEditCtrl::GetWindowText() const {
    QTextEdit* edit = Widget();
    return edit ? edit->toPlainText().toStdString() : std::string();
}

void CRichEditCtrl::SetWindowText(const std::string& text) {
    QTextEdit* edit = Widget();
    if (edit) edit->setPlainText(FromUtf8(text));
}

int CRichEditCtrl::GetFirstVisibleLine() const {
    QTextEdit* edit = Widget();
    if (!edit) return 0;
    return edit->verticalScrollBar()->value() / std::max(1, QFontMetrics(edit->font()).lineSpacing());
}

void CRichEditCtrl::SetReadOnly(BOOL readOnly) {
    QTextEdit* edit = Widget();
    if (edit) edit->setReadOnly(readOnly != FALSE);
}
