// A dialog window whose controls are made from a layout in dialog units and addressed by their
// numeric IDs, modeless (a top-level window, or a child page inside another window) or modal. Every
// user action on a control reaches the dialog as WM_COMMAND (MAKEWPARAM(id, code), 0), sent at once:
// BN_CLICKED for buttons, check boxes and radios, EN_CHANGE for edits and number fields (also when
// the program changes them), CBN_SELCHANGE and CBN_DROPDOWN for lists, DTN_DATETIMECHANGE for date
// and time fields, TCN_SELCHANGE for tabs. Buttons 1 (OK) and 2 (Cancel), and the window's close
// box, reach OnOK and OnCancel.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DialogService.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Rect.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboNotify.h"
#include "platform/ui/Edit.h"
#include "platform/wnd/Wnd.h"

class QWidget;
class QObject;
class CDluLayout;

constexpr WORD DTN_DATETIMECHANGE = 0x0F01;
constexpr WORD TCN_SELCHANGE = 0x0F02;

// One control of a dialog's layout; rect is (x, y, width, height) in dialog units.
struct DlgControl {
    enum Kind {
        Static,
        GroupBox,
        PushButton,
        DefPushButton,
        CheckBox,
        Radio,       // in the group of the radio before it
        RadioFirst,  // starts a group of radios
        Edit,
        Number,     // a number field with up-down arrows whose range the field enforces
        DropList,   // a list to choose from
        DropCombo,  // a list with its own text field
        Date,       // a date field
        Time,       // a time-of-day field
        Tab,        // tabs over a framed area
        EtchedLine,
        BlackFrame,  // a filled black rectangle
        Picture,     // a picture the program sets (SetPicture)
        Custom,      // a self-drawn child window the dialog creates itself (CreateCustom)

        // Labels with their text centred, or wrapping onto further lines; a sunken one-line text
        // field the program writes; a list shown open (LBN_SELCHANGE on a choice, kept sorted when
        // sorted is set).
        StaticCentered,
        StaticMultiLine,
        StatusLine,
        ListBox,
        // A text field of several lines; Return starts a new line.
        EditMultiLine,
    };
    Kind kind;
    UINT id;  // 0xFFFF for a control nothing addresses
    std::string text;
    int x, y, cx, cy;
    bool disabled = false;
    std::vector<std::string> items;  // list items
    UINT buddyId = 0;                // Number: the second ID (the up-down arrows) that names it too
    bool sorted = false;             // ListBox: items kept in sorted order
};

class CDialog : public CWnd {
public:
    // title: the window title; the size in dialog units.
    CDialog(std::string title, int cxDlu, int cyDlu);
    ~CDialog() override;

    // Modeless: a top-level window (parent nullptr) or a child page of parent. Builds the layout,
    // runs OnInitDialog and shows the window unless hidden is set.
    BOOL CreateDlg(CWnd* parent, bool child, bool hidden = false);
    // Modal: builds the window, runs OnInitDialog and waits (running the event loop) until
    // EndDialog; its answer. Tests drive dialogs modeless instead.
    int DoModal();
    void EndDialog(int result);
    bool IsModalRunning() const { return m_modal; }

    // Dialog units to pixels of the dialog's font, with the room its controls' texts take.
    CRect DluToPixels(int x, int y, int cx, int cy) const;

    // Controls by ID.
    QWidget* GetDlgItem(UINT id) const;
    // A control's place in the dialog's client area, in pixels (empty for an unknown ID).
    void MoveDlgItem(UINT id, const CRect& rect);
    CRect GetDlgItemRect(UINT id) const;
    void SetDlgItemText(UINT id, std::string_view text);
    std::string GetDlgItemText(UINT id) const;
    // The most characters a one-line edit field takes from the user.
    void LimitDlgItemText(UINT id, int chars);
    void EnableDlgItem(UINT id, BOOL enable);
    BOOL IsDlgItemEnabled(UINT id) const;
    void ShowDlgItem(UINT id, BOOL show);
    BOOL IsDlgItemVisible(UINT id) const;
    // Moves a control (dialog units) and sizes the dialog anew (dialog units), for a layout that
    // grows when it shows more.
    void MoveDlgItem(UINT id, int x, int y, int cx, int cy);
    // Gives a control another place in dialog units that the layout keeps arranging as it does the
    // places of the dialog's template: it grows with its text and moves what stands after it.
    void PlaceDlgItem(UINT id, int x, int y, int cx, int cy);
    void ResizeDialog(int cxDlu, int cyDlu);
    // An edit field's selection (characters; start == end is the caret).
    void GetEditSel(UINT id, int* start, int* end) const;
    void SetEditSel(UINT id, int start, int end);
    // Gives a control the keyboard focus.
    void FocusDlgItem(UINT id);
    BOOL HasDlgItemFocus(UINT id) const;
    void CheckDlgButton(UINT id, UINT check);
    UINT IsDlgButtonChecked(UINT id) const;
    // Checks id and clears the other radios from first to last (in the order of the layout).
    void CheckRadioButton(UINT first, UINT last, UINT id);
    // The ID of the checked radio among first ... last, 0 for none.
    UINT GetCheckedRadioButton(UINT first, UINT last) const;
    // Number fields.
    void SetRange(UINT id, int lower, int upper);
    void SetDlgItemInt(UINT id, int value);
    int GetDlgItemInt(UINT id) const;
    // Lists (drop-down lists and list boxes).
    void ResetContent(UINT id);
    int AddString(UINT id, const std::string& text);
    int GetCount(UINT id) const;
    int GetCurSel(UINT id) const;
    int SetCurSel(UINT id, int index);
    std::string GetLBText(UINT id, int index) const;
    // A list item drawn by the program: the picture shown before (or as) the item.
    void SetItemImage(UINT id, int index, const CBitmap& picture);
    // A picture control's picture.
    void SetPicture(UINT id, const CBitmap& picture);
    // Date and time fields, as days since 30 December 1899 with the time of day as the fraction.
    void SetDateTime(UINT id, double date);
    double GetDateTime(UINT id) const;
    // Tabs.
    void DeleteAllTabs(UINT id);
    int InsertTab(UINT id, int index, const std::string& text);
    int GetTabCount(UINT id) const;
    int GetCurTab(UINT id) const;
    void SetCurTab(UINT id, int index);
    // Where a page goes inside the tab control, in the dialog's client coordinates.
    CRect GetTabPageRect(UINT id) const;

    // What a user does, for the dialog's own tests and scripts: a click, a choice in a list, a tab.
    void ClickDlgItem(UINT id);
    void ChooseItem(UINT id, int index);
    void ChooseTab(UINT id, int index);

protected:
    // The layout, built by CreateDlg and DoModal before OnInitDialog.
    virtual std::vector<DlgControl> Layout() const = 0;
    // A Custom control of the layout: the derived dialog creates its window at rect (pixels).
    virtual void CreateCustom(UINT id, const CRect& rect);
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    // A control's notification; the default handles OK and Cancel.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    class Filter;
    void Build(CWnd* parent, bool child);
    void Notify(UINT id, WORD code);
    void AddControl(const DlgControl& c);
    // Dialog units in pixels of the dialog's font, without the layout's widening for texts.
    CRect UnitsToPixels(int x, int y, int cx, int cy) const;
    std::vector<std::pair<UINT, QWidget*>> RadioRun(UINT first, UINT last) const;

    std::string m_title;
    int m_cxDlu;
    int m_cyDlu;
    int m_baseX = 6;
    int m_baseY = 13;
    bool m_modal = false;
    int m_result = 0;
    QObject* m_loop = nullptr;
    Filter* m_filter = nullptr;
    CDluLayout* m_layout = nullptr;  // owned by the dialog's window
    std::map<UINT, QWidget*> m_items;
    std::vector<std::pair<UINT, QWidget*>> m_radios;  // in layout order
    std::vector<CBitmap> m_keep;
};

namespace plat {
// While set, every modal dialog is handed to the hook instead of running its modal loop: the hook
// gets it built, initialised and shown and acts as the user (a click on one of its buttons ends
// it); a dialog it leaves open is closed as by its close box. Tests and tools look at and answer
// the program's dialogs through it, so no modal loop runs in them.
using ModalDialogHook = std::function<void(CDialog&)>;
void SetModalDialogHook(ModalDialogHook hook);
}  // namespace plat

// What a window and its controls show now, as a bitmap (for looking at dialogs and popups).
CBitmap GrabWindowPicture(const CWnd& wnd);
