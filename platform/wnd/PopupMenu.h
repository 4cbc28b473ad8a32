// A context menu that returns the chosen command instead of sending it (0: nothing chosen). Tests
// put a script in place of the user.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/WinTypes.h"
#include "platform/gdi/Point.h"

class CWnd;

struct CPopupMenuItem {
    UINT id = 0;
    std::string text;  // "&" marks the mnemonic
    bool checked = false;
    bool separator = false;  // a line between entries; id and text unused
};

class CPopupMenu {
public:
    void AppendMenu(UINT id, std::string text, bool checked = false) {
        m_items.push_back({id, std::move(text), checked, false});
    }
    void AppendSeparator() { m_items.push_back({0, {}, false, true}); }
    const std::vector<CPopupMenuItem>& Items() const { return m_items; }
    UINT TrackPopupMenu(CPoint screenPoint, CWnd* owner) const;

    using Script = std::function<UINT(const std::vector<CPopupMenuItem>&)>;
    static void SetScript(Script script);

private:
    std::vector<CPopupMenuItem> m_items;
};
