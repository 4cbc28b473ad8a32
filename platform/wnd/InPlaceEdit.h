// A multi-line edit field placed over a drawn control to edit a text in place (a chart label).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Rect.h"

class CWnd;
class QPlainTextEdit;

class CInPlaceEdit {
public:
    CInPlaceEdit();
    ~CInPlaceEdit();
    CInPlaceEdit(const CInPlaceEdit&) = delete;
    CInPlaceEdit& operator=(const CInPlaceEdit&) = delete;

    // Shown at rect in the parent's client area with the font and text, the text aligned as the
    // DrawText format says (DT_LEFT, DT_CENTER, DT_RIGHT), focused and all selected.
    bool Create(CWnd* parent, const CRect& rect, UINT format, UINT id, const LOGFONT& font,
                std::string_view text);
    void Destroy();
    bool IsCreated() const;
    std::string GetText() const;
    void SetText(std::string_view text);
    UINT GetDlgCtrlID() const { return m_id; }

private:
    QPlainTextEdit* m_edit = nullptr;
    UINT m_id = 0;
};
