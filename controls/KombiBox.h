// A combo box that adds a text with its item data in one call and finds the one item that carries
// a given item data.
#pragma once

#include <string>

#include "platform/ui/ComboBox.h"

class CKombiBox : public CComboBox {
public:
    CKombiBox() = default;
    // Over a combo box that stands in a dialog already (not owned).
    explicit CKombiBox(QComboBox* existing) : CComboBox(existing) {}

    // The counter goes back to 0 with the items.
    void ResetContent();
    // Counts the item even when adding fails; the result of storing the data.
    int AddItem(const std::string& text, DWORD data);
    // The index of the only item added with AddItem that carries data; -1 for none or several. An
    // item whose data reads as CB_ERR ends the search.
    int IndexOfData(DWORD data) const;

private:
    UINT m_count = 0;
};
