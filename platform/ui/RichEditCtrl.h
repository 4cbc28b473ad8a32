// A rich-text edit control with the calls the program makes on it, over a Qt text edit: the
// selection, replacing it, the character format of the selection (colour and bold) and scrolling by
// lines. Positions count characters; a line break ("\r\n" or "\n") is one paragraph break.
#pragma once

#include <memory>
#include <string>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Rect.h"

class QTextEdit;
class QWidget;
class CWnd;

constexpr DWORD CFM_BOLD = 0x00000001;
constexpr DWORD CFM_COLOR = 0x40000000;
constexpr DWORD CFE_BOLD = 0x00000001;
constexpr DWORD CFE_AUTOCOLOR = 0x40000000;

struct CHARFORMAT {
    DWORD dwMask = 0;
    DWORD dwEffects = 0;
    COLORREF crTextColor = 0;
};

class CRichEditCtrl {
public:
    CRichEditCtrl();
    virtual ~CRichEditCtrl();
    CRichEditCtrl(const CRichEditCtrl&) = delete;
    CRichEditCtrl& operator=(const CRichEditCtrl&) = delete;

    // A child of parent (nullptr: a window of its own) at rect, with the control ID.
    BOOL Create(CWnd* parent, const CRect& rect, UINT id);
    BOOL CreateInWidget(QWidget* host, const CRect& rect, UINT id);
    UINT GetDlgCtrlID() const { return m_id; }

    void GetSel(long& start, long& end) const;
    void SetSel(long start, long end);
    // Replaces the selection; the caret follows the new text.
    void ReplaceSel(const std::string& text, BOOL canUndo = FALSE);
    // The format of the selection: mask CFM_COLOR | CFM_BOLD; the effects say bold and automatic colour.
    DWORD GetSelectionCharFormat(CHARFORMAT& cf) const;
    // Applies the masked parts of the format to the selection.
    BOOL SetSelectionCharFormat(const CHARFORMAT& cf);
    // Scrolls the view by whole lines (positive: down).
    void LineScroll(int lines, int chars = 0);
    std::string GetWindowText() const;
    void SetWindowText(const std::string& text);
    int GetFirstVisibleLine() const;
    void SetReadOnly(BOOL readOnly = TRUE);

    QTextEdit* Widget() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    UINT m_id = 0;
};
