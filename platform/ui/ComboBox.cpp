/*
 * Wraps a QComboBox with list calls in the style of the Win32 combo box, returning CB_ERR for
 * indexes out of range. A box made by the default constructor is owned through m_pOwned until
 * Create gives it a parent; one passed in is only used, and Create refuses it.
 */
#include "platform/ui/ComboBox.h"

#include <QComboBox>
#include <QString>
#include <QVariant>

#include "platform/wnd/Wnd.h"

CComboBox::CComboBox() : m_pOwned(std::make_unique<QComboBox>()), m_pCombo(m_pOwned.get()) {}

CComboBox::CComboBox(QComboBox* existing) : m_pCombo(existing) {}

CComboBox::~CComboBox() = default;

// The id argument is not used.
BOOL CComboBox::Create(DWORD style, const CRect& rect, CWnd* parent, UINT) {
    if (!m_pOwned || !parent || !parent->GetWidget()) return FALSE;
    m_pCombo->setParent(parent->GetWidget());
    // The parent window may go first; it deletes the box then.
    QObject::connect(m_pCombo, &QObject::destroyed, [this] { (void)m_pOwned.release(); });
    m_pCombo->setGeometry(rect.left, rect.top, std::max(0, rect.Width()), std::max(0, rect.Height()));
    m_pCombo->setEnabled(!(style & WS_DISABLED));
    if (style & WS_VISIBLE) m_pCombo->show();
    return TRUE;
}

int CComboBox::SetItemData(int index, DWORD data) {
    if (index < 0 || index >= m_pCombo->count()) return CB_ERR;
    m_pCombo->setItemData(index, QVariant::fromValue<quint32>(data));
    return 0;
}

DWORD CComboBox::GetItemData(int index) const {
    if (index < 0 || index >= m_pCombo->count()) return static_cast<DWORD>(CB_ERR);
    return m_pCombo->itemData(index).value<quint32>();
}

void CComboBox::ResetContent() {
    m_pCombo->clear();
}

int CComboBox::AddString(const std::string& text) {
    // Qt selects the first item added to an empty box; here adding never selects.
    const int selected = m_pCombo->currentIndex();
    m_pCombo->addItem(QString::fromStdString(text));
    if (m_pCombo->currentIndex() != selected) m_pCombo->setCurrentIndex(selected);
    // addItem appends, so the new item's index is count - 1.
    return m_pCombo->count() - 1;
}

int CComboBox::GetCount() const {
    return m_pCombo->count();
}

int CComboBox::GetCurSel() const {
    return m_pCombo->currentIndex();
}

int CComboBox::SetCurSel(int index) {
    // -1 passes the check and clears the selection; any index out of range also clears it but
    // returns CB_ERR.
    if (index < -1 || index >= m_pCombo->count()) {
        m_pCombo->setCurrentIndex(-1);
        return CB_ERR;
    }
    m_pCombo->setCurrentIndex(index);
    return index;
}

std::string CComboBox::GetLBText(int index) const {
    if (index < 0 || index >= m_pCombo->count()) return {};
    return m_pCombo->itemText(index).toStdString();
}

int CComboBox::Find(int startAfter, const std::string& text, bool exact) const {
    const int count = m_pCombo->count();
    if (count == 0) return CB_ERR;
    const QString wanted = QString::fromStdString(text);
    // The search starts after startAfter and wraps: with 4 items and startAfter 2 it tries 3, 0,
    // 1, 2; -1 or an index out of range starts at 0.
    const int first = (startAfter < -1 || startAfter >= count) ? 0 : startAfter + 1;
    for (int n = 0; n < count; ++n) {
        const int i = (first + n) % count;
        const QString item = m_pCombo->itemText(i);
        // Both searches ignore case; the inexact one matches a prefix.
        const bool hit = exact ? item.compare(wanted, Qt::CaseInsensitive) == 0
                               : item.startsWith(wanted, Qt::CaseInsensitive);
        if (hit) return i;
    }
    return CB_ERR;
}

int CComboBox::FindString(int startAfter, const std::string& text) const {
    return Find(startAfter, text, false);
}

int CComboBox::FindStringExact(int startAfter, const std::string& text) const {
    return Find(startAfter, text, true);
}

int CComboBox::SelectString(int startAfter, const std::string& text) {
    const int i = FindString(startAfter, text);
    // On a miss the selection is left as it was.
    if (i != CB_ERR) m_pCombo->setCurrentIndex(i);
    return i;
}
