/*
 * Shows a frameless QPlainTextEdit as a child of the parent's widget at the given rect, and holds
 * it through a raw pointer. The edit is deleted by Destroy, by the next Create and by the
 * destructor, so at most one exists per object.
 */
#include "platform/wnd/InPlaceEdit.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

#include "platform/gdi/FontMap.h"
#include "platform/wnd/Wnd.h"

CInPlaceEdit::CInPlaceEdit() = default;
CInPlaceEdit::~CInPlaceEdit() {
    Destroy();
}

bool CInPlaceEdit::Create(CWnd* parent, const CRect& rect, UINT format, UINT id, const LOGFONT& font,
                          std::string_view text) {
    // An edit that is already open is deleted first, even when the new Create then fails.
    Destroy();
    if (!parent || !parent->GetWidget()) return false;
    m_id = id;
    m_edit = new QPlainTextEdit(parent->GetWidget());
    m_edit->setFrameShape(QFrame::NoFrame);
    m_edit->setFont(plat::MakeQFont(font));
    m_edit->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
    SetText(text);
    Qt::Alignment align = Qt::AlignLeft;
    // DT_RIGHT is tested last, so when both bits are set the text is aligned right. With neither
    // bit set, it is aligned left.
    if (format & DT_CENTER) align = Qt::AlignHCenter;
    if (format & DT_RIGHT) align = Qt::AlignRight;
    QTextOption option = m_edit->document()->defaultTextOption();
    option.setAlignment(align);
    m_edit->document()->setDefaultTextOption(option);
    m_edit->show();
    // Focus and select-all come after the text is set, so the first key typed replaces the whole
    // text.
    m_edit->setFocus();
    m_edit->selectAll();
    return true;
}

void CInPlaceEdit::Destroy() {
    delete m_edit;
    m_edit = nullptr;
}

bool CInPlaceEdit::IsCreated() const {
    return m_edit != nullptr;
}

std::string CInPlaceEdit::GetText() const {
    return m_edit ? m_edit->toPlainText().toStdString() : std::string();
}

void CInPlaceEdit::SetText(std::string_view text) {
    if (m_edit) m_edit->setPlainText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}
