// A one-line edit field placed over a cell of a drawn control, as a child of that control's window.
// Return, Escape and the loss of focus reach the virtual handlers; the field never handles them
// itself.
#pragma once

#include <string>
#include <string_view>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Rect.h"

class CWnd;
class QLineEdit;

class CCellEdit {
public:
    CCellEdit();
    virtual ~CCellEdit();
    CCellEdit(const CCellEdit&) = delete;
    CCellEdit& operator=(const CCellEdit&) = delete;

    // At rect in the parent's client area, with the text aligned as DT_LEFT, DT_CENTER or DT_RIGHT say.
    BOOL Create(CWnd* parent, const CRect& rect, UINT align, UINT id);
    void DestroyWindow();
    bool IsCreated() const { return m_edit != nullptr; }
    UINT GetDlgCtrlID() const { return m_id; }
    std::string GetWindowText() const;
    void SetWindowText(std::string_view text);
    // EM_SETSEL(0, -1).
    void SelectAll();
    void SetFocus();
    bool HasFocus() const;

protected:
    virtual void OnReturn() {}
    virtual void OnEscape() {}
    virtual void OnKillFocus() {}

private:
    friend class CCellLineEdit;
    QLineEdit* m_edit = nullptr;
    UINT m_id = 0;
};
