// The bars of one dock area as the docking bars see it: rows of entries separated by breaks. An entry
// is a sizing bar, a bar of fixed size (another kind of control bar) or a placeholder that keeps the
// place of a bar that is elsewhere now.
#pragma once

#include <vector>

#include "platform/WinTypes.h"
#include "platform/gdi/Rect.h"

class CDockingBar;

class CDockBarArray {
public:
    struct Entry {
        enum Kind { Break, Placeholder, Sizing, Fixed } kind = Break;
        CDockingBar* bar = nullptr;  // Sizing
        CSize size;                  // Fixed: its window size
        bool visible = true;         // Fixed
    };

    explicit CDockBarArray(UINT id = 0) : m_id(id) {}

    UINT GetDlgCtrlID() const { return m_id; }
    bool IsHorz() const;
    std::vector<Entry>& Entries() { return m_entries; }
    const std::vector<Entry>& Entries() const { return m_entries; }

    void AddBreak() { m_entries.push_back(Entry{}); }
    void AddBar(CDockingBar* bar) { m_entries.push_back(Entry{Entry::Sizing, bar, {}, true}); }
    void AddFixed(CSize size, bool visible = true) {
        m_entries.push_back(Entry{Entry::Fixed, nullptr, size, visible});
    }
    void AddPlaceholder() { m_entries.push_back(Entry{Entry::Placeholder, nullptr, {}, false}); }
    void InsertBreak(int index);
    int FindBar(const CDockingBar* bar) const;

    // The rows' sizing bars, in order: what a layout applies.
    std::vector<std::vector<CDockingBar*>> SizingRows() const;

    // The rectangle the area may fill; empty: take the dock site's client rectangle.
    CRect m_rectLayout;
    bool m_bLayoutQuery = false;

private:
    UINT m_id;
    std::vector<Entry> m_entries;
};
