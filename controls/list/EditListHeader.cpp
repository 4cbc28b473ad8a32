/*
 * Draws the list's header strip: a button-face band with one item per column, shifted left by the
 * scroll offset, each item holding an optional check box and its aligned text, and etched divider
 * lines between columns. Paint walks the columns left to right, hands DrawItem each column's
 * rectangle less the spacing on both sides, then frames the span the columns cover.
 */
#include "controls/list/EditListHeader.h"

#include "platform/gdi/SysColor.h"

// Draws seven vertical strokes, each 3 pixels tall, at the offsets in kTop from the box's top-left
// corner, then restores the previous pen.
void DrawCheckTick(CDC& dc, const CRect& box, COLORREF colour) {
    CPen pen(PS_SOLID, 1, colour);
    const CPen old = dc.SelectObject(pen);
    static constexpr int kTop[7][2] = {{9, 3}, {8, 4}, {7, 5}, {6, 6}, {5, 7}, {4, 6}, {3, 5}};
    for (const auto& t : kTop) {
        dc.MoveTo(box.left + t[0], box.top + t[1]);
        dc.LineTo(box.left + t[0], box.top + t[1] + 3);
    }
    dc.SelectObject(old);
}

CEditListHeader::CEditListHeader() : m_crText(GetSysColor(COLOR_BTNTEXT)) {}

void CEditListHeader::Paint(CDC& dc, const CRect& client, const std::vector<EditListColumn>& columns,
                            int scrollX) const {
    dc.FillSolidRect(client, GetSysColor(COLOR_BTNFACE));
    dc.SetBkColor(GetSysColor(COLOR_BTNFACE));
    dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
    // Starting at client.left - scrollX puts scrolled-away columns left of the client area; total
    // collects the widths for the frame.
    int x = client.left - scrollX, total = 0;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        CRect item(x, client.top, x + columns[i].width, client.bottom);
        CRect inner = item;
        inner.DeflateRect(m_nSpacing, 0);
        DrawItem(dc, inner, columns[i]);
        // No divider is drawn after the last column.
        if (m_bDividerLines && i + 1 < columns.size()) {
            CPen shadow(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW)),
                light(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
            const CPen old = dc.SelectObject(shadow);
            dc.MoveTo(item.right - 1, item.top + 2);
            dc.LineTo(item.right - 1, item.bottom - 2);
            dc.SelectObject(light);
            dc.MoveTo(item.right, item.top + 2);
            dc.LineTo(item.right, item.bottom - 2);
            dc.SelectObject(old);
        }
        x = item.right;
        total += columns[i].width;
    }
    if (total > 0) {
        CRect frame = client;
        // The frame stops at whichever comes first, the columns' end or the client's edge: client
        // 0..300, scrollX 50, total 500 gives right 300.
        frame.right = std::min(client.right, client.left - scrollX + total);
        dc.Draw3dRect(frame, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
    }
}

void CEditListHeader::DrawItem(CDC& dc, const CRect& rect, const EditListColumn& item) const {
    int imageWidth = 0;
    // Image 0 means no box; 2 adds a tick; any other non-zero value draws an empty box.
    if (item.image != 0 && rect.Width() > 0) {
        const CRect box(rect.left, rect.top + (rect.Height() - kBoxSize) / 2, rect.left + kBoxSize,
                        rect.top + (rect.Height() - kBoxSize) / 2 + kBoxSize);
        dc.FillSolidRect(box, GetSysColor(COLOR_WINDOW));
        dc.FrameRect(box, CBrush(RGB(51, 102, 153)));
        if (item.image == 2) DrawCheckTick(dc, box, RGB(51, 153, 51));
        imageWidth = kBoxSize;
    }
    const int offset = imageWidth ? imageWidth + m_nSpacing : 0;
    // The box is already drawn, so a column with no text still shows it.
    if (rect.Width() <= 0 || item.text.empty()) return;
    CRect text(rect.left + offset, rect.top, rect.right, rect.bottom);
    const UINT align = item.format == LVCFMT_CENTER  ? DT_CENTER
                       : item.format == LVCFMT_RIGHT ? DT_RIGHT
                                                     : DT_LEFT;
    dc.SetTextColor(m_crText);
    dc.SetBkMode(TRANSPARENT);
    dc.DrawText(item.text, &text, align | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
}
