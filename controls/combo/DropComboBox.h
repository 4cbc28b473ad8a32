// A drop-down-list combo box drawn by itself: its own items, the combo-box messages with its own
// semantics, keyboard and wheel selection, its own drop-down window, and the combo-box notifications
// to a notification window. Two hooks tell a derived class about cancellation and completion.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/CellEdit.h"
#include "platform/ui/ComboNotify.h"
#include "platform/wnd/Wnd.h"

class CDropWnd;

constexpr UINT CB_ADDSTRING = 0x143;
constexpr UINT CB_GETCOUNT = 0x146;
constexpr UINT CB_GETCURSEL = 0x147;
constexpr UINT CB_GETLBTEXT = 0x148;
constexpr UINT CB_GETLBTEXTLEN = 0x149;
constexpr UINT CB_RESETCONTENT = 0x14B;
constexpr UINT CB_SELECTSTRING = 0x14D;
constexpr UINT CB_SETCURSEL = 0x14E;
constexpr UINT CB_GETTOPINDEX = 0x15B;
constexpr UINT CB_SETTOPINDEX = 0x15C;

// Styles: a text field to type in (drop-down), or a list only (drop-down list).
constexpr DWORD CBS_DROPDOWN = 0x0002;
constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
constexpr DWORD CBS_AUTOHSCROLL = 0x0040;

// Extended style flags of the drawn combo box.
constexpr DWORD DCBS_INSETEDIT = 0x02;    // the text field sits 2 pixels inside the frame
constexpr DWORD DCBS_WIDELIST = 0x04;     // the drop-down measures item texts 14 pixels wider
constexpr DWORD DCBS_AUTOAPPEND = 0x08;   // typing completes to the first matching item
constexpr DWORD DCBS_AUTOSUGGEST = 0x10;  // typing opens a list of the matching items

constexpr UINT CBN_SETFOCUS = 3;
constexpr UINT CBN_KILLFOCUS = 4;
constexpr UINT CBN_EDITCHANGE = 5;
constexpr UINT CBN_EDITUPDATE = 6;
constexpr UINT CBN_CLOSEUP = 8;
constexpr UINT CBN_SELENDOK = 9;
constexpr UINT CBN_SELENDCANCEL = 10;

// Private messages between the combo and its drop-down window.
constexpr UINT WM_DROPCOMBO_CHOOSE = WM_USER + 1;
constexpr UINT WM_DROPCOMBO_CLOSE = WM_USER + 2;
constexpr UINT WM_DROPCOMBO_TOGGLE = WM_USER + 101;

struct DropComboItem {
    std::string text;
    BOOL disabled = FALSE;
};

class CDropComboBox;

// The text field of a drop-down combo box; its keys, focus and edits go to the combo.
class CDropComboEdit : public CCellEdit {
public:
    explicit CDropComboEdit(CDropComboBox& combo) : m_combo(combo) {}

protected:
    bool OnKeyDown(UINT key, bool alt) override;
    void OnSetFocus() override;
    void OnKillFocus() override;
    void OnTextEdited() override;

private:
    CDropComboBox& m_combo;
};

class CDropComboBox : public CWnd {
public:
    static constexpr UINT kEditId = 108;
    // The drop button at the right end: the system width of a vertical scroll bar's arrow.
    static constexpr int kButtonWidth = 17;

    explicit CDropComboBox(CMsgWnd* notify = nullptr);
    ~CDropComboBox() override;

    virtual BOOL Create(DWORD style, const CRect& rect, CWnd* parent, UINT id);
    virtual void OnCancel() {}
    virtual void OnComplete() {}

    // Replaces the items with the pieces of the string resource (0: the control ID) between line feeds.
    void LoadStringItems(UINT id);
    DWORD GetExtendedStyle() const { return m_dwExStyle; }
    void SetExtendedStyle(DWORD flags) { m_dwExStyle = flags; }
    // The edit's text in drop-down style, else the current text.
    void GetWindowText(std::string& text) const;
    CDropComboEdit* GetEdit() const { return m_pEdit.get(); }

    int AddString(std::string_view text);
    int GetCount() const { return static_cast<int>(m_items.size()); }
    int GetCurSel() const;
    int SetCurSel(int index);
    int FindStringExact(int start, std::string_view text) const;
    void GetLBText(int index, std::string& text) const;
    std::string GetLBText(int index) const;
    std::string GetComboText() const { return m_sText; }
    void ResetContent();
    void SetDropRowCount(int rows) { m_nDropRowCount = rows; }
    int GetDropRowCount() const { return m_nDropRowCount; }
    int GetMinDropRows() const { return m_nMinDropRows; }
    void SelectNext();
    void SelectPrevious();
    // For tests and the list: an item that keyboard and list skip.
    void SetItemDisabled(int index, BOOL disabled);
    const std::vector<DropComboItem>& Items() const { return m_items; }

    BOOL IsDropped() const { return m_bDropped; }
    CDropWnd* GetDropWnd() const { return m_pDropWnd.get(); }
    int GetItemHeight() const;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void OnPaint(CDC& dc) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnSetFocus(CWnd* old) override;
    void OnKillFocus(CWnd* next) override;

    void Notify(UINT code);
    // A key of the combo or its text field, before either handles it; true: swallowed.
    bool HandleKey(UINT key, bool alt);
    void OnEditSetFocus();
    void OnEditKillFocus();
    void OnEditUpdate();
    void CreateEdit();
    void OpenDrop(const std::vector<DropComboItem>& items);
    // Puts a chosen item's text into the combo (and its field).
    void ShowText(const std::string& text);
    void Toggle();
    void CloseDrop();
    void Choose(int row);
    void PageDown();
    void PageUp();
    void Step(int direction);

    friend class CDropComboEdit;
    CMsgWnd* m_pNotify;
    DWORD m_dwStyle = CBS_DROPDOWNLIST;
    DWORD m_dwExStyle = DCBS_INSETEDIT;
    std::unique_ptr<CDropComboEdit> m_pEdit;
    bool m_bFocusNotified = false;
    bool m_bFirstPaint = true;
    BOOL m_bAutoAppendAllowed = TRUE;
    int m_nIndex = -1;
    std::string m_sText;
    std::unique_ptr<CDropWnd> m_pDropWnd;
    CRect m_rcButton;
    BOOL m_bDropped = FALSE;
    std::vector<DropComboItem> m_items;
    int m_nWheel = 0;
    bool m_bFocus = false;
    bool m_bSelAccepted = false;
    int m_nMinDropRows = 5;
    int m_nDropRowCount = -1;
};
