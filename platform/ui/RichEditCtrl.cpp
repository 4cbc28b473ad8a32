#include "platform/ui/RichEditCtrl.h"

#include <QFontMetrics>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextEdit>

#include "platform/wnd/Wnd.h"

namespace {

QString FromUtf8(const std::string& s) {
    QString text = QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

}  // namespace

CRichEditCtrl::CRichEditCtrl() = default;

CRichEditCtrl::~CRichEditCtrl() {
    // A widget given to a parent belongs to it; one of its own goes with this object.
    m_owned.reset();
}

BOOL CRichEditCtrl::Create(CWnd* parent, const CRect& rect, UINT id) {
    if (parent && !parent->IsCreated()) return FALSE;
    return CreateInWidget(parent ? parent->GetWidget() : nullptr, rect, id);
}

BOOL CRichEditCtrl::CreateInWidget(QWidget* host, const CRect& rect, UINT id) {
    if (m_edit) return FALSE;
    m_edit = new QTextEdit(host);
    if (!host) m_owned.reset(m_edit);
    m_edit->setAcceptRichText(false);
    m_edit->setGeometry(rect.left, rect.top, std::max(0, rect.Width()), std::max(0, rect.Height()));
    m_edit->setObjectName(QString::number(id));
    m_id = id;
    m_edit->show();
    return TRUE;
}

void CRichEditCtrl::GetSel(long& start, long& end) const {
    start = end = 0;
    if (!m_edit) return;
    const QTextCursor c = m_edit->textCursor();
    start = c.selectionStart();
    end = c.selectionEnd();
}

void CRichEditCtrl::SetSel(long start, long end) {
    if (!m_edit) return;
    QTextCursor c = m_edit->textCursor();
    const int last = c.document()->characterCount() - 1;
    auto clamp = [last](long v) { return static_cast<int>(v < 0 || v > last ? last : v); };
    c.setPosition(clamp(start));
    c.setPosition(clamp(end), QTextCursor::KeepAnchor);
    m_edit->setTextCursor(c);
}

void CRichEditCtrl::ReplaceSel(const std::string& text, BOOL canUndo) {
    if (!m_edit) return;
    const bool undo = m_edit->isUndoRedoEnabled();
    if (!canUndo) m_edit->setUndoRedoEnabled(false);
    QTextCursor c = m_edit->textCursor();
    c.insertText(FromUtf8(text));
    m_edit->setTextCursor(c);
    if (!canUndo) m_edit->setUndoRedoEnabled(undo);
}

DWORD CRichEditCtrl::GetSelectionCharFormat(CHARFORMAT& cf) const {
    cf = CHARFORMAT();
    cf.dwMask = CFM_COLOR | CFM_BOLD;
    if (!m_edit) return cf.dwMask;
    const QTextCharFormat f = m_edit->textCursor().charFormat();
    if (f.fontWeight() >= QFont::Bold) cf.dwEffects |= CFE_BOLD;
    if (f.hasProperty(QTextFormat::ForegroundBrush)) {
        const QColor c = f.foreground().color();
        cf.crTextColor = RGB(c.red(), c.green(), c.blue());
    } else {
        cf.dwEffects |= CFE_AUTOCOLOR;
    }
    return cf.dwMask;
}

BOOL CRichEditCtrl::SetSelectionCharFormat(const CHARFORMAT& cf) {
    if (!m_edit) return FALSE;
    QTextCursor c = m_edit->textCursor();
    QTextCharFormat f;
    if (cf.dwMask & CFM_BOLD) f.setFontWeight((cf.dwEffects & CFE_BOLD) ? QFont::Bold : QFont::Normal);
    if (cf.dwMask & CFM_COLOR) {
        if (cf.dwEffects & CFE_AUTOCOLOR)
            f.clearForeground();
        else
            f.setForeground(
                QColor(GetRValue(cf.crTextColor), GetGValue(cf.crTextColor), GetBValue(cf.crTextColor)));
    }
    if (c.hasSelection()) {
        c.mergeCharFormat(f);
        if ((cf.dwMask & CFM_COLOR) && (cf.dwEffects & CFE_AUTOCOLOR)) {
            QTextCharFormat clear;
            clear.clearForeground();
            c.mergeCharFormat(clear);
        }
    } else {
        m_edit->mergeCurrentCharFormat(f);
    }
    return TRUE;
}

void CRichEditCtrl::LineScroll(int lines, int) {
    if (!m_edit) return;
    QScrollBar* bar = m_edit->verticalScrollBar();
    bar->setValue(bar->value() + lines * QFontMetrics(m_edit->font()).lineSpacing());
}

std::string CRichEditCtrl::GetWindowText() const {
    return m_edit ? m_edit->toPlainText().toStdString() : std::string();
}

void CRichEditCtrl::SetWindowText(const std::string& text) {
    if (m_edit) m_edit->setPlainText(FromUtf8(text));
}

int CRichEditCtrl::GetFirstVisibleLine() const {
    if (!m_edit) return 0;
    return m_edit->verticalScrollBar()->value() / std::max(1, QFontMetrics(m_edit->font()).lineSpacing());
}

void CRichEditCtrl::SetReadOnly(BOOL readOnly) {
    if (m_edit) m_edit->setReadOnly(readOnly != FALSE);
}
