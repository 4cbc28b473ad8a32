// A one-line edit field placed over a drawn control, as a child of that control's window: a cell's
// in-place editor, or the text field of a drawn combo box. Every key press reaches OnKeyDown first;
// by default Return and Escape go to their own handlers and are never handled by the field itself.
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
    // Selection from start to end (characters); -1 as end: to the end of the text.
    void SetSel(int start, int end);
    void GetSel(int& start, int& end) const;
    void SetFont(const LOGFONT& font);
    void EnableWindow(bool enable);

protected:
    // A key before the field sees it (virtual key, with Alt held); true swallows it.
    virtual bool OnKeyDown(UINT key, bool alt);
    virtual void OnReturn() {}
    virtual void OnEscape() {}
    virtual void OnKillFocus() {}
    virtual void OnSetFocus() {}
    // The user changed the text (typing, deleting, pasting), not a call of SetWindowText.
    virtual void OnTextEdited() {}

private:
    friend class CCellLineEdit;
    QLineEdit* m_edit = nullptr;
    UINT m_id = 0;
};
