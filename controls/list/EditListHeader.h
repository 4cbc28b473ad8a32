// The list's header: one item per column with its text and, where the column has one, a check box
// (image 1 unchecked, 2 checked; 0 none), divider lines and a raised frame.
#pragma once

#include <string>
#include <vector>

#include "platform/gdi/DC.h"

struct EditListColumn {
    std::string text;
    int width = 0;
    UINT format = 0;  // LVCFMT_LEFT, LVCFMT_RIGHT, LVCFMT_CENTER
    int image = 0;
};

constexpr UINT LVCFMT_LEFT = 0;
constexpr UINT LVCFMT_RIGHT = 1;
constexpr UINT LVCFMT_CENTER = 2;

class CEditListHeader {
public:
    CEditListHeader();

    // Draws the items of the columns into the header's rectangle (x already scrolled).
    void Paint(CDC& dc, const CRect& client, const std::vector<EditListColumn>& columns, int scrollX) const;
    // Draws an item's content into rect (already narrowed by the spacing).
    virtual void DrawItem(CDC& dc, const CRect& rect, const EditListColumn& item) const;
    virtual ~CEditListHeader() = default;

    static constexpr int kBoxSize = 13;  // the check box an item may show before its text
    int m_nSpacing = 6;
    BOOL m_bDividerLines = TRUE;
    COLORREF m_crText;
};

// The tick of a checked box: seven strokes of three pixels from these top points.
void DrawCheckTick(CDC& dc, const CRect& box, COLORREF colour);
