/*
 * Builds and runs the drop-down of the drawn combo box. CalcDropPlacement picks where it opens,
 * and CDropWnd::Create sizes the frameless popup to its widest item and lays the list and scroll
 * bar inside a 1-pixel frame, leaving the bottom-right square free for the size grip. The list
 * moves its selection as the pointer passes over it and, on release, posts the chosen row and then
 * a close request to the combo. The scroll bar and the wheel move the list's top row. Dragging the
 * grip resizes the popup within limits fixed at creation, and OnSize lays out the children again.
 */
#include "controls/combo/DropWnd.h"

#include "platform/gdi/ScreenDC.h"
#include "platform/gdi/SysColor.h"
#include "platform/wnd/Notify.h"
#include "platform/wnd/SystemMetrics.h"

DropPlacement CalcDropPlacement(int comboTop, int comboBottom, int h, int n, int screenHeight, int dropRows,
                                int minDropRows, int scrollBarHeight) {
    DropPlacement p;
    const int full = n * h + 2;
    const int y = comboBottom;
    // Opens above the combo when fewer than minDropRows whole rows fit below it. For example,
    // comboBottom 120, item height 16 and screen height 180 leave 60 / 16 = 3 rows; with a minimum
    // of 5 the drop-down goes above.
    if (h > 0 && (screenHeight - y) / h < minDropRows) {
        const int T = comboTop;
        if (dropRows != -1 && dropRows <= n) {
            // A requested row count that the items can fill sets the height above, plus the 2
            // frame pixels, clipped at the screen top.
            p.top = std::max(0, T - dropRows * h - 2);
            p.height = T - p.top;
        } else {
            p.top = std::max(0, T - full);
            // Without a row count, all rows plus the frame are used, cut short so the drop-down
            // ends at the combo's top. For example, comboTop 100 and 10 rows of 16 give full 162,
            // top 0 and height 100.
            p.height = p.top + full > T ? T - p.top : full;
        }
        return p;
    }
    p.top = y;
    // Below with 4 requested rows of 16 and 80 pixels to the screen bottom: min(64, 80) + 2 gives
    // 66. Without a row count, 10 rows need 162 pixels, which is more than 80, so the height
    // becomes 80.
    if (dropRows != -1 && dropRows <= n)
        p.height = std::min(dropRows * h, screenHeight - y) + 2;
    else if (y + full > screenHeight)
        p.height = screenHeight - y;
    else
        p.height = std::max(full, scrollBarHeight);
    return p;
}

// --- list --------------------------------------------------------------------------------------------

CDropListBox::CDropListBox(CDropComboBox& combo, std::vector<DropComboItem> items)
    : m_combo(combo), m_items(std::move(items)) {}

int CDropListBox::SetCurSel(int row) {
    const int n = GetCount();
    if (row < 0 || row >= n) return -1;
    int r = row;
    // Moving up, the search walks further up past disabled rows; moving down, it walks further
    // down. If it runs off the end, it falls back to the requested row. For example, with the
    // selection at 5, a request for 3 and rows 3 and 2 disabled, row 1 is selected.
    if (row < m_nSel) {
        while (r >= 0 && m_items[r].disabled) --r;
        if (r < 0) r = row;
    } else if (row > m_nSel) {
        while (r < n && m_items[r].disabled) ++r;
        if (r >= n) r = row;
    }
    // A disabled row is returned without changing the selection, so the caller can tell that
    // nothing was selected.
    if (m_items[r].disabled) return r;
    m_nSel = r;
    const int visible = std::max(1, GetVisibleCount());
    if (m_nSel < m_nTop) m_nTop = m_nSel;
    // Scrolls just enough to show the selection. With 8 visible rows, top 0 and selection 9, the
    // top becomes 2.
    if (m_nSel >= m_nTop + visible) m_nTop = m_nSel - visible + 1;
    if (m_pScroll) m_pScroll->SetScrollPos(m_nTop);
    Invalidate();
    return r;
}

int CDropListBox::SetTopIdx(int row, bool updateScrollBar) {
    // An empty list still accepts row 0, so the top can be reset to 0.
    if (row < 0 || row >= std::max(1, GetCount())) return -1;
    // The top is clamped so the last page stays full. With 20 rows, 8 visible and a request for
    // 15, the top becomes 12.
    m_nTop = std::min(row, std::max(0, GetCount() - GetVisibleCount()));
    if (updateScrollBar && m_pScroll) m_pScroll->SetScrollPos(m_nTop);
    Invalidate();
    return 0;
}

void CDropScrollBar::SetListBox(CDropListBox* list) {
    m_pList = list;
    if (list) SetScrollInfo(0, list->GetCount() - 1, list->GetVisibleCount(), 0);
}

// Counts only whole rows. A client 100 high with rows of 16 shows 6 rows; a height of zero or less
// gives 0.
int CDropListBox::GetVisibleCount() const {
    const int h = GetItemHeight();
    return h > 0 ? GetClientRect().Height() / h : 0;
}

void CDropListBox::OnPaint(CDC& dc) {
    const CRect client = GetClientRect();
    dc.FillSolidRect(client, GetSysColor(COLOR_WINDOW));
    const int h = GetItemHeight();
    const CFont oldFont = dc.SelectObject(m_combo.GetFont());
    dc.SetBkMode(TRANSPARENT);
    // Rows are drawn from the top row until the client bottom or the last item, whichever comes
    // first.
    for (int row = m_nTop, y = 0; row < GetCount() && y < client.bottom; ++row, y += h) {
        CRect rc(0, y, client.right, y + h);
        const bool selected = row == m_nSel;
        if (selected) dc.FillSolidRect(rc, GetSysColor(COLOR_HIGHLIGHT));
        // Gray text for a disabled row wins over the selected colour, although the highlight
        // background is still drawn.
        dc.SetTextColor(GetSysColor(m_items[row].disabled ? COLOR_GRAYTEXT
                                    : selected            ? COLOR_HIGHLIGHTTEXT
                                                          : COLOR_WINDOWTEXT));
        // The text is indented 3 pixels from the left edge, and long texts end in an ellipsis.
        rc.left += 3;
        dc.DrawText(m_items[row].text, &rc, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    dc.SelectObject(oldFont);
}

void CDropListBox::OnMouseMove(UINT, CPoint point) {
    const int row = RowAt(point);
    // Hovering an enabled row selects it, so the row under the pointer is the one a release
    // chooses.
    if (row >= 0 && row < GetCount() && row != m_nSel && !m_items[row].disabled) SetCurSel(row);
}

void CDropListBox::OnLButtonUp(UINT, CPoint point) {
    const int row = RowAt(point);
    // A release over a disabled row leaves the drop-down open.
    if (row >= 0 && row < GetCount() && m_items[row].disabled) return;
    // A selection left on a disabled row also keeps the drop-down open.
    if (m_nSel >= 0 && m_items[m_nSel].disabled) return;
    // Both messages are posted, so the combo handles them after this handler returns: first the
    // choice, then the close. A release with no selection only closes.
    if (m_nSel >= 0) m_combo.PostMessage(WM_DROPCOMBO_CHOOSE, static_cast<WPARAM>(m_nSel));
    m_combo.PostMessage(WM_DROPCOMBO_CLOSE);
}

BOOL CDropListBox::OnMouseWheel(UINT, short delta, CPoint) {
    // Each wheel notch moves 3 rows, whatever the size of the delta. SetTopIdx then clamps the top
    // further so the last page stays full.
    SetTopIdx(std::clamp(m_nTop + (delta > 0 ? -3 : 3), 0, std::max(0, GetCount() - 1)));
    return TRUE;
}

// --- window ------------------------------------------------------------------------------------------

CDropWnd::CDropWnd(CDropComboBox& combo, const std::vector<DropComboItem>& items)
    : m_combo(combo), m_list(combo, items) {}

CDropWnd::~CDropWnd() {
    ReleaseHandle();
}

BOOL CDropWnd::Create() {
    CRect combo;
    m_combo.GetWindowRect(&combo);
    const int h = m_combo.GetItemHeight();
    const int n = m_list.GetCount();
    const DropPlacement p =
        CalcDropPlacement(combo.top, combo.bottom, h, n, GetSystemMetrics(SM_CYSCREEN),
                          m_combo.GetDropRowCount(), m_combo.GetMinDropRows(), ScrollWidth());
    // As wide as the widest of the list's own items (a suggestion shows only some of the combo's).
    CScreenDC dc;
    dc.SelectObject(m_combo.GetFont());
    const int wider = (m_combo.GetExtendedStyle() & DCBS_WIDELIST) ? 14 : 0;
    int widest = 0;
    for (int row = 0; row < n; ++row)
        widest = std::max(widest, dc.GetTextExtent(m_list.GetText(row)).cx + wider);
    // The width is the widest text plus the scroll bar plus 8 pixels, but never narrower than the
    // combo itself. DCBS_WIDELIST adds 14 pixels per item before the maximum is taken.
    const int width = std::max(ScrollWidth() + widest + 8, combo.Width());
    m_minWidth = combo.Width();
    // The grip can widen or heighten the popup by at most 100 pixels beyond its opening size.
    m_max = CSize(width + 100, p.height + 100);
    if (!CWnd::Create(&m_combo, CRect(combo.left, p.top, combo.left + width, p.top + p.height),
                      WS_POPUP | WS_VISIBLE))
        return FALSE;
    if (!m_list.Create(this, CRect(1, 1, width - ScrollWidth() - 1, p.height - 1), WS_CHILD | WS_VISIBLE,
                       101))
        return FALSE;
    // The scroll bar stops one scroll bar width above the bottom, leaving the corner free for the
    // size grip.
    if (!m_scroll.Create(this, CRect(width - ScrollWidth() - 1, 1, width - 1, p.height - ScrollWidth()), 100))
        return FALSE;
    m_list.SetScrollBar(&m_scroll);
    m_scroll.SetListBox(&m_list);
    // A click anywhere but here or on the combo closes the drop-down.
    m_outside.Start(*this, m_combo, WM_DROPCOMBO_CLOSE);
    return TRUE;
}

void CDropWnd::OnSize(UINT, int cx, int cy) {
    if (m_list.IsCreated()) m_list.MoveWindow(1, 1, cx - ScrollWidth() - 2, cy - 2);
    m_scroll.MoveWindow(CRect(cx - ScrollWidth() - 1, 1, cx - 1, cy - ScrollWidth()));
    // The range and page are refreshed after a resize because the number of visible rows has
    // changed. The list's current top is kept.
    if (m_list.IsCreated())
        m_scroll.SetScrollInfo(0, m_list.GetCount() - 1, m_list.GetVisibleCount(), m_list.GetTopIndex());
}

LRESULT CDropWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_VSCROLL) {
        // The high word of wParam is taken as the new top row. The scroll bar is not updated
        // because it is already at that position.
        m_list.SetTopIdx(static_cast<int>(HIWORD(wParam)), false);
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CDropWnd::OnPaint(CDC& dc) {
    const CRect client = GetClientRect();
    dc.FillSolidRect(client, GetSysColor(COLOR_BTNFACE));
    dc.Draw3dRect(client, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DDKSHADOW));
    // Size grip: three diagonal strokes in the corner.
    CPen pen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    const CPen old = dc.SelectObject(pen);
    // The grip strokes sit at offsets 3, 7 and 11 from the corner.
    for (int i = 3; i <= 11; i += 4) {
        dc.MoveTo(client.right - 2, client.bottom - 2 - i);
        dc.LineTo(client.right - 2 - i, client.bottom - 2);
    }
    dc.SelectObject(old);
}

void CDropWnd::OnLButtonDown(UINT, CPoint point) {
    const CRect client = GetClientRect();
    // A press in the bottom-right square, one scroll bar width on each side, starts a resize.
    if (point.x >= client.right - ScrollWidth() && point.y >= client.bottom - ScrollWidth()) {
        m_bResizing = true;
        // The offset is the distance from the press to the corner, so the corner follows the
        // pointer without jumping to it.
        m_resizeOffset = CSize(client.right - point.x, client.bottom - point.y);
        SetCapture();
    }
}

void CDropWnd::OnMouseMove(UINT, CPoint point) {
    if (!m_bResizing) {
        const CRect client = GetClientRect();
        SetCursor(point.x >= client.right - ScrollWidth() && point.y >= client.bottom - ScrollWidth()
                      ? IDC_SIZENWSE
                      : IDC_ARROW);
        return;
    }
    CRect window;
    GetWindowRect(&window);
    // The width stays between the combo's width and the creation limit. The left and top edges
    // stay where they are.
    const int w = std::clamp(m_resizeOffset.cx + point.x, m_minWidth, m_max.cx);
    const int y = m_resizeOffset.cy + point.y;
    // The height gets 2 extra pixels. If the pointer is less than one scroll bar width from the
    // top, the height is held at that width plus 1; it is also capped at the creation limit.
    const int h = y < ScrollWidth() ? ScrollWidth() + 1 : y > m_max.cy ? m_max.cy : y + 2;
    MoveWindow(window.left, window.top, w, h);
}

void CDropWnd::OnLButtonUp(UINT, CPoint) {
    if (!m_bResizing) return;
    m_bResizing = false;
    ReleaseCapture();
    // The list is repainted once at the end of the drag, so it draws its rows for the final size.
    m_list.Invalidate();
}
