// A push button or check box over a Qt button, with the calls the program makes on it. A click is
// reported to the parent as WM_COMMAND (MAKEWPARAM(id, BN_CLICKED), 0).
#pragma once

#include <string>
#include <string_view>

#include "platform/WinTypes.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/Rect.h"

class CWnd;
class QAbstractButton;
class QWidget;

constexpr DWORD BS_PUSHBUTTON = 0x0000;
constexpr DWORD BS_CHECKBOX = 0x0002;
constexpr DWORD BS_AUTOCHECKBOX = 0x0003;
constexpr DWORD BS_3STATE = 0x0005;
constexpr DWORD BS_AUTO3STATE = 0x0006;
constexpr DWORD BS_TYPEMASK = 0x000F;

constexpr int BST_UNCHECKED = 0;
constexpr int BST_CHECKED = 1;
constexpr int BST_INDETERMINATE = 2;

constexpr WORD BN_CLICKED = 0;

class CButton {
public:
    CButton();
    virtual ~CButton();
    CButton(const CButton&) = delete;
    CButton& operator=(const CButton&) = delete;

    BOOL Create(std::string_view text, DWORD style, const CRect& rect, CWnd* parent, UINT id);
    void DestroyWindow();
    bool IsCreated() const { return m_button != nullptr; }
    QWidget* GetWidget() const;
    UINT GetDlgCtrlID() const { return m_id; }

    // BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE (check boxes; 0 for a push button).
    int GetCheck() const;
    void SetCheck(int check);
    void SetWindowText(std::string_view text);
    std::string GetWindowText() const;
    BOOL EnableWindow(BOOL enable);
    BOOL IsWindowEnabled() const;
    BOOL ShowWindow(int showCommand);
    BOOL IsWindowVisible() const;
    void MoveWindow(const CRect& rect, BOOL repaint = TRUE);
    // The size the button needs to show its text whole in its font (0 x 0 before it is created).
    CSize GetIdealSize() const;
    void SetFont(const LOGFONT& font);
    void SetFocus();
    bool HasFocus() const;

private:
    QAbstractButton* m_button = nullptr;
    CWnd* m_parent = nullptr;
    UINT m_id = 0;
};
