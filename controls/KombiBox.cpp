/*
 * m_count counts AddItem calls since the last ResetContent and bounds the search of IndexOfData.
 */
#include "controls/KombiBox.h"

void CKombiBox::ResetContent() {
    m_count = 0;
    CComboBox::ResetContent();
}

int CKombiBox::AddItem(const std::string& text, DWORD data) {
    ++m_count;
    const int index = AddString(text);
    return SetItemData(index, data);
}

int CKombiBox::IndexOfData(DWORD data) const {
    int matches = 0;
    int found = -1;
    DWORD read = 0;
    for (UINT i = 0; i < m_count && read != static_cast<DWORD>(CB_ERR); ++i) {
        read = GetItemData(static_cast<int>(i));
        if (read == data) {
            ++matches;
            found = static_cast<int>(i);
        }
    }
    // Example: data 7 on items 1 and 4 gives -1, and data 7 on item 4 alone gives 4.
    return matches == 1 ? found : -1;
}
