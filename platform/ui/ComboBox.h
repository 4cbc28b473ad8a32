// A drop-down list with the calls the program makes on it, over a Qt combo box. Indexes count from
// 0; -1 means "none". Text searches ignore case, as the lists' users expect.
#pragma once

#include <memory>
#include <string>

#include "platform/WinTypes.h"
#include "platform/gdi/Rect.h"

class CWnd;
class QComboBox;
class QWidget;

constexpr int CB_ERR = -1;

class CComboBox {
public:
    // A combo box of its own, or one that stands in a dialog already (not owned then).
    CComboBox();
    explicit CComboBox(QComboBox* existing);
    ~CComboBox();
    CComboBox(const CComboBox&) = delete;
    CComboBox& operator=(const CComboBox&) = delete;

    // Shows the combo box of its own as a child of parent at rect.
    BOOL Create(DWORD style, const CRect& rect, CWnd* parent, UINT id);

    void ResetContent();
    // Appends the text; its index.
    int AddString(const std::string& text);
    int GetCount() const;
    int GetCurSel() const;
    // Selects index (-1 clears the selection); the index, or CB_ERR when it is out of range.
    int SetCurSel(int index);
    // The text at index, or "" when there is none.
    std::string GetLBText(int index) const;
    // The first item after startAfter (-1: from the top, wrapping round) that begins with text.
    int FindString(int startAfter, const std::string& text) const;
    // The same for an item equal to text.
    int FindStringExact(int startAfter, const std::string& text) const;
    // Selects FindString's item; its index, or CB_ERR with the selection unchanged.
    int SelectString(int startAfter, const std::string& text);

    // The data stored with an item; SetItemData answers CB_ERR for a bad index and GetItemData gives
    // 0xFFFFFFFF (CB_ERR) for one.
    int SetItemData(int index, DWORD data);
    DWORD GetItemData(int index) const;

    QComboBox* Widget() const { return m_pCombo; }

private:
    int Find(int startAfter, const std::string& text, bool exact) const;

    std::unique_ptr<QComboBox> m_pOwned;
    QComboBox* m_pCombo;
};
