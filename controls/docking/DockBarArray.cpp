/*
 * Holds one dock area's entries in order, with Break entries splitting them into rows, and answers
 * row questions for CDockingBar.
 */
#include "controls/docking/DockBarArray.h"

#include "controls/docking/DockingBar.h"

bool CDockBarArray::IsHorz() const {
    return m_id == AFX_IDW_DOCKBAR_TOP || m_id == AFX_IDW_DOCKBAR_BOTTOM;
}

void CDockBarArray::InsertBreak(int index) {
    // An index equal to the size appends the break; any index outside 0 to size is ignored.
    if (index < 0 || index > static_cast<int>(m_entries.size())) return;
    m_entries.insert(m_entries.begin() + index, Entry{});
}

int CDockBarArray::FindBar(const CDockingBar* bar) const {
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].kind == Entry::Sizing && m_entries[i].bar == bar) return static_cast<int>(i);
    return -1;
}

std::vector<std::vector<CDockingBar*>> CDockBarArray::SizingRows() const {
    // A break starts a new row only when the current row already holds a bar. Fixed entries,
    // placeholders and hidden bars never enter a row. For example, A, break, break, fixed, break,
    // B gives the rows [A] and [B], and a trailing empty row is dropped.
    std::vector<std::vector<CDockingBar*>> rows(1);
    for (const Entry& e : m_entries) {
        if (e.kind == Entry::Break) {
            if (!rows.back().empty()) rows.emplace_back();
        } else if (e.kind == Entry::Sizing && e.bar->IsVisible()) {
            rows.back().push_back(e.bar);
        }
    }
    if (rows.back().empty()) rows.pop_back();
    return rows;
}
