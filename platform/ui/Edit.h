// A one-line edit field over a Qt line edit, with the calls the program makes on it. Positions count
// characters. Every change of the text, typed or set, is reported to the parent as WM_COMMAND
// (MAKEWPARAM(id, EN_CHANGE), 0), as it happens; a parent's handler may change the text again.
#pragma once

#include <string>
#include <string_view>

#include "platform/WinTypes.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/Rect.h"

class CWnd;
class QLineEdit;
class QWidget;

constexpr WORD EN_SETFOCUS = 0x0100;
constexpr WORD EN_KILLFOCUS = 0x0200;
constexpr WORD EN_CHANGE = 0x0300;

constexpr DWORD ES_LEFT = 0x0000;
constexpr DWORD ES_RIGHT = 0x0002;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_NOHIDESEL = 0x0100;
constexpr DWORD ES_READONLY = 0x0800;

class CEdit {
public:
    CEdit();
    virtual ~CEdit();
    CEdit(const CEdit&) = delete;
    CEdit& operator=(const CEdit&) = delete;

    // A child of parent at rect (client coordinates); style WS_VISIBLE, WS_DISABLED, ES_READONLY.
    BOOL Create(DWORD style, const CRect& rect, CWnd* parent, UINT id);
    void DestroyWindow();
    bool IsCreated() const { return m_edit != nullptr; }
    QWidget* GetWidget() const;
    CWnd* GetParent() const { return m_parent; }
    UINT GetDlgCtrlID() const { return m_id; }

    void SetWindowText(std::string_view text);
    std::string GetWindowText() const;
    int GetWindowTextLength() const;
    // Selection start and end (the caret stands at the end).
    void GetSel(int& start, int& end) const;
    // From start to end; start -1 removes the selection; end -1 means the end of the text.
    void SetSel(int start, int end, BOOL noScroll = FALSE);
    void ReplaceSel(std::string_view text, BOOL canUndo = FALSE);
    // Maximum number of characters the user can type.
    void LimitText(UINT chars);
    void SetReadOnly(BOOL readOnly);
    BOOL IsReadOnly() const;
    void SetMargins(int left, int right);
    void SetFont(const LOGFONT& font);

    void MoveWindow(const CRect& rect, BOOL repaint = TRUE);
    BOOL ShowWindow(int showCommand);
    BOOL IsWindowVisible() const;
    BOOL EnableWindow(BOOL enable);
    BOOL IsWindowEnabled() const;
    void SetFocus();
    BOOL HasFocus() const;

protected:
    virtual void OnSetFocus() {}
    virtual void OnKillFocus() {}
    // The Enter key in the field.
    virtual void OnReturnKey() {}

private:
    class Widget;
    friend class Widget;
    void Notify(WORD code);

    QLineEdit* m_edit = nullptr;
    CWnd* m_parent = nullptr;
    UINT m_id = 0;
};
