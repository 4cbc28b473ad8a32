// The record of one item of an image menu: its text (with "&" mnemonics and an accelerator text
// after a tab), its image in the shared image table, its menu flags and its command.
#pragma once

#include <string>
#include <string_view>

#include "platform/WinTypes.h"

class CImageMenuData {
public:
    void SetText(std::string_view text) { m_text = std::string(text); }
    void SetTextA(std::string_view text) { SetText(text); }
    std::string GetTextA() const { return m_text; }
    const std::string& Text() const { return m_text; }

    int m_imageIndex = -1;  // index into the shared image table; -1 no image
    UINT m_flags = 0;       // the menu flags last given for the item
    UINT_PTR m_id = 0;      // command ID; the popup's handle for a popup item; 0 for a separator
    int m_mark = 0;         // used while the records are brought in line with the menu

private:
    std::string m_text;
};
