/*
 * Implements an owner-drawn list whose cells can carry colours, images, check boxes, progress
 * bars, an in-place combo list or an in-place edit. Each row holds a text per column and a cell
 * record per column; records are made for the columns of the row's insertion, so record access
 * goes through RowCol. Geometry follows from m_nTop, the first row shown, and m_nLeft, the
 * horizontal scroll in pixels, which UpdateScrollBar keeps in range. A click opens an editor; the
 * editor sends messages back to WindowProc, which commits or cancels, and combo closes run from
 * short one-shot timers so that a completion replaces a pending cancellation.
 */
#include "controls/list/EditListCtrl.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "controls/list/EditListMessages.h"
#include "platform/gdi/ScreenDC.h"
#include "platform/gdi/SysColor.h"
#include "platform/wnd/Notify.h"

namespace {
// Control ID of the in-place edit window.
constexpr UINT kEditId = 99;
// All bits set: marks "no colour given" for InsertItem and SetItemTextAndColors, which then keep
// or restore the system colours.
const COLORREF kNoColour = static_cast<COLORREF>(-1);

}  // namespace

std::string CEditListCtrl::FormatProgressText(const std::string& format, int percent) {
    // The cell's text is used as a format with at most one integer conversion; anything else falls
    // back to the plain percentage so a stray conversion never reads past its argument.
    const std::string& f = format.empty() ? std::string("%d%%") : format;
    // Counts integer conversions: "%%" is skipped, flags and width digits are skipped, then the
    // letter decides. Example: "%d%%" counts 1 and gives "42%" for 42; "%s" counts 2 and falls
    // back to "42%"; an empty text uses "%d%%".
    int conversions = 0;
    for (std::size_t i = 0; i < f.size(); ++i) {
        if (f[i] != '%') continue;
        if (i + 1 < f.size() && f[i + 1] == '%') {
            ++i;
            continue;
        }
        // The extra check against '\0' is needed because strchr also matches the string's own
        // terminator.
        std::size_t j = i + 1;
        while (j < f.size() && std::strchr("-+ 0#", f[j]) && f[j] != '\0') ++j;
        while (j < f.size() && std::isdigit(static_cast<unsigned char>(f[j]))) ++j;
        // d or i counts one; any other letter, a precision dot or a lone "%" at the end counts
        // two, so it alone forces the fallback.
        conversions += j < f.size() && (f[j] == 'd' || f[j] == 'i') ? 1 : 2;
        i = j;
    }
    // snprintf cuts output longer than 127 characters and always terminates the buffer.
    char buffer[128];
    if (conversions > 1) {
        std::snprintf(buffer, sizeof buffer, "%d%%", percent);
    } else {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        // Reached with zero or one integer conversion only, so percent is the sole argument the
        // format can read.
        std::snprintf(buffer, sizeof buffer, f.c_str(), percent);
#pragma GCC diagnostic pop
    }
    return buffer;
}

// --- editors -------------------------------------------------------------------------------------

CEditListEdit::CEditListEdit(CEditListCtrl* list, std::string_view initialText)
    : m_pList(list), m_sInitial(initialText) {}

BOOL CEditListEdit::Create(CWnd* parent, const CRect& rect, UINT align, UINT id) {
    // The base window must exist before the font, text and selection can be applied; on failure
    // nothing else is set.
    if (!CCellEdit::Create(parent, rect, align, id)) return FALSE;
    // The text being edited keeps the look of the list's cells.
    if (const CWnd* list = m_pList ? m_pList : parent; list && list->GetFont().IsCreated())
        SetFont(list->GetFont().LogFont());
    // The whole initial text is selected so the first key typed replaces it, and the focus moves
    // here so keys reach the edit.
    SetWindowText(m_sInitial);
    SelectAll();
    SetFocus();
    return TRUE;
}

void CEditListEdit::Notify(UINT message) {
    // Only the first notification counts: the list destroys the edit when it handles it.
    const BOOL before = m_bNotified;
    // Set before the send, so any notification that arrives while the list is handling this one is
    // dropped.
    m_bNotified = TRUE;
    if (!before && m_pList) m_pList->SendMessage(message, 0, 0);
}

void CEditListEdit::OnReturn() {
    // Return commits exactly as losing the focus does.
    Notify(WM_XEDIT_KILL_FOCUS);
}

void CEditListEdit::OnEscape() {
    // Escape takes the cancel path, which restores the cell's initial text.
    Notify(WM_XEDIT_VK_ESCAPE);
}

void CEditListEdit::OnKillFocus() {
    Notify(WM_XEDIT_KILL_FOCUS);
}

CEditListCombo::CEditListCombo(CEditListCtrl* list) : CDropComboBox(list), m_pList(list) {}

void CEditListCombo::OnCancel() {
    // The list arms its cancel timer only when no completion is already pending.
    if (m_pList) m_pList->SendMessage(WM_XCOMBOLIST_VK_ESCAPE, 0, 0);
}

void CEditListCombo::OnComplete() {
    if (m_pList) m_pList->SendMessage(WM_XCOMBOLIST_COMPLETE, 0, 0);
}

void CEditListCombo::OnKillFocus(CWnd*) {
    // Losing the focus commits what the combo shows: one rule, so no race between cancelling and
    // completing decides the user's choice.
    m_bFocus = false;
    // The drop-down is closed before completing so the combo's shown selection is final.
    if (m_pDropWnd) CloseDrop();
    OnComplete();
}

// --- list ----------------------------------------------------------------------------------------

CEditListCtrl::CEditListCtrl() {
    // Every list starts in the 9-point font of ListFont; cell edits take the same font.
    SetFont(ListFont());
}

CEditListCtrl::~CEditListCtrl() {
    ReleaseHandle();
    m_pCombo.reset();
    m_pEdit.reset();
}

int CEditListCtrl::InsertColumn(int column, std::string_view text, UINT format, int width) {
    // Out-of-range positions clamp, so -1 inserts first and any index past the end appends.
    column = std::clamp(column, 0, GetColumnCount());
    m_columns.insert(m_columns.begin() + column, EditListColumn{std::string(text), width, format, 0});
    // Each row gets an empty text but no cell record, so a column added after a row was inserted
    // has no record in that row and RowCol rejects it there.
    for (Row& row : m_rows) row.texts.insert(row.texts.begin() + std::min<int>(column, row.texts.size()), "");
    UpdateScrollBar();
    Invalidate();
    return column;
}

BOOL CEditListCtrl::DeleteColumn(int column) {
    // Removes the text and the record only where the row has them, since older rows may lack
    // records for later columns.
    if (column < 0 || column >= GetColumnCount()) return FALSE;
    m_columns.erase(m_columns.begin() + column);
    for (Row& row : m_rows) {
        if (column < static_cast<int>(row.texts.size())) row.texts.erase(row.texts.begin() + column);
        if (column < static_cast<int>(row.cells.size())) row.cells.erase(row.cells.begin() + column);
    }
    UpdateScrollBar();
    Invalidate();
    return TRUE;
}

void CEditListCtrl::SetExtendedStyle(DWORD exStyle) {
    m_dwExStyle = exStyle;
    Invalidate();
}

void CEditListCtrl::ModifyStyle(DWORD remove, DWORD add) {
    m_dwStyle = (m_dwStyle & ~remove) | add;
    Invalidate();
}

int CEditListCtrl::InsertItem(int row, std::string_view text, COLORREF textColour, COLORREF backColour) {
    // A negative row is rejected; a row past the end is appended.
    if (row < 0) return -1;
    row = std::min(row, GetItemCount());
    Row r;
    // Every column gets an empty text and a record in window colours; the given text and colours
    // apply to the first column only, and kNoColour keeps the default.
    r.texts.assign(m_columns.size(), std::string());
    if (!r.texts.empty()) r.texts[0] = std::string(text);
    EditListCell defaults;
    defaults.textColour = GetSysColor(COLOR_WINDOWTEXT);
    defaults.backColour = GetSysColor(COLOR_WINDOW);
    r.cells.assign(m_columns.size(), defaults);
    if (!r.cells.empty()) {
        if (textColour != kNoColour) r.cells[0].textColour = textColour;
        if (backColour != kNoColour) r.cells[0].backColour = backColour;
    }
    m_rows.insert(m_rows.begin() + row, std::move(r));
    UpdateScrollBar();
    Invalidate();
    return row;
}

BOOL CEditListCtrl::DeleteAllItems() {
    // The editors go first since the row they were opened on is about to vanish; the scroll
    // position returns to the top.
    m_pCombo.reset();
    m_pEdit.reset();
    m_rows.clear();
    m_nTop = 0;
    UpdateScrollBar();
    Invalidate();
    return TRUE;
}

BOOL CEditListCtrl::RowCol(int row, int column) const {
    // A row's records were made for the columns of its time: a later column has none.
    return row >= 0 && row < GetItemCount() && column >= 0 && column < GetColumnCount() &&
           column < static_cast<int>(m_rows[row].cells.size());
}

EditListCell* CEditListCtrl::Cell(int row, int column) {
    return RowCol(row, column) ? &m_rows[row].cells[column] : nullptr;
}

const EditListCell* CEditListCtrl::GetCell(int row, int column) const {
    return RowCol(row, column) ? &m_rows[row].cells[column] : nullptr;
}

std::string CEditListCtrl::GetItemText(int row, int column) const {
    // Checks the row's texts rather than its records, so a column added later reads as an empty
    // string instead of failing.
    if (row < 0 || row >= GetItemCount() || column < 0 ||
        column >= static_cast<int>(m_rows[row].texts.size()))
        return {};
    return m_rows[row].texts[column];
}

BOOL CEditListCtrl::SetItemText(int row, int column, std::string_view text) {
    // Needs a cell record, so text cannot be set in a column added after this row.
    if (!RowCol(row, column)) return FALSE;
    m_rows[row].texts[column] = std::string(text);
    RedrawCell(row, column);
    return TRUE;
}

BOOL CEditListCtrl::SetItemTextAndColors(int row, int column, const char* text, COLORREF textColour,
                                         COLORREF backColour) {
    EditListCell* cell = Cell(row, column);
    if (!cell) return FALSE;
    // A null text keeps the cell's text; kNoColour restores the system colour for that part.
    if (text) m_rows[row].texts[column] = text;
    cell->textColour = textColour == kNoColour ? GetSysColor(COLOR_WINDOWTEXT) : textColour;
    cell->backColour = backColour == kNoColour ? GetSysColor(COLOR_WINDOW) : backColour;
    RedrawCell(row, column);
    return TRUE;
}

BOOL CEditListCtrl::GetItemColors(int row, int column, COLORREF& textColour, COLORREF& backColour) const {
    // Both outputs are zeroed first, so a failed call leaves 0 in them.
    textColour = backColour = 0;
    const EditListCell* cell = GetCell(row, column);
    if (!cell) return FALSE;
    textColour = cell->textColour;
    backColour = cell->backColour;
    return TRUE;
}

void CEditListCtrl::SetItemColors(int row, int column, COLORREF textColour, COLORREF backColour) {
    // Stores the colours without invalidating; they show at the next paint of the cell.
    if (EditListCell* cell = Cell(row, column)) {
        cell->textColour = textColour;
        cell->backColour = backColour;
    }
}

BOOL CEditListCtrl::GetModified(int row, int column) const {
    const EditListCell* cell = GetCell(row, column);
    return cell ? cell->modified : FALSE;
}

void CEditListCtrl::SetModified(int row, int column, BOOL modified) {
    if (EditListCell* cell = Cell(row, column)) cell->modified = modified;
}

int CEditListCtrl::GetCheckbox(int row, int column) const {
    const EditListCell* cell = GetCell(row, column);
    // -1 means the cell shows no check box.
    return cell ? cell->checkState : -1;
}

BOOL CEditListCtrl::SetCheckbox(int row, int column, int state) {
    EditListCell* cell = Cell(row, column);
    if (!cell) return FALSE;
    // Normalised to -1 (no box), 0 (clear) or 1 (ticked); e.g. 5 becomes 1, and the header box is
    // then brought in line.
    cell->checkState = state < 0 ? -1 : state == 0 ? 0 : 1;
    RedrawCell(row, column);
    ApplyHeaderCheckRule(column);
    return TRUE;
}

BOOL CEditListCtrl::SetProgress(int row, int column, BOOL showText, std::string_view text) {
    EditListCell* cell = Cell(row, column);
    if (!cell) return FALSE;
    // Setting a progress bar always restarts it at 0 percent.
    cell->progressShown = TRUE;
    cell->progressPercent = 0;
    cell->progressTextShown = showText;
    cell->progressText = std::string(text);
    RedrawCell(row, column);
    return TRUE;
}

void CEditListCtrl::UpdateProgress(int row, int column, int percent) {
    if (EditListCell* cell = Cell(row, column)) {
        // Kept within 0 to 100 so the bar never leaves its cell.
        cell->progressPercent = std::clamp(percent, 0, 100);
        RedrawCell(row, column);
    }
}

void CEditListCtrl::DeleteProgress(int row, int column) {
    if (EditListCell* cell = Cell(row, column)) {
        cell->progressShown = FALSE;
        cell->progressPercent = 0;
        RedrawCell(row, column);
    }
}

BOOL CEditListCtrl::SetComboBox(int row, int column, BOOL enable, std::vector<std::string>* entries,
                                int listRows, int initialSel, BOOL sort) {
    EditListCell* cell = Cell(row, column);
    // Fails without a record or an entry vector; an initial selection out of range becomes 0.
    if (!cell || !entries) return FALSE;
    const int count = static_cast<int>(entries->size());
    if (initialSel < 0 || initialSel >= count) initialSel = 0;
    cell->comboEnabled = enable;
    if (enable) {
        // Sorts the caller's vector in place, and the cell keeps only a pointer to it, so the
        // vector must stay alive while the cell may open its combo.
        if (sort && count > 0) {
            std::sort(entries->begin(), entries->end(), [](const std::string& a, const std::string& b) {
                return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                                    [](char x, char y) {
                                                        // Compares letters case-blind, so "beta" sorts
                                                        // before "Gamma".
                                                        return std::tolower(static_cast<unsigned char>(x)) <
                                                               std::tolower(static_cast<unsigned char>(y));
                                                    });
            });
        }
        cell->comboEntries = entries;
        cell->comboListRows = listRows;
        cell->comboInitialSel = initialSel;
        cell->comboSorted = sort;
        // The cell shows the initially selected entry, or nothing for an empty vector; disabling
        // keeps the stored entries and only clears the flag.
        m_rows[row].texts[column] = count > 0 ? (*entries)[initialSel] : std::string();
    }
    RedrawCell(row, column);
    return TRUE;
}

BOOL CEditListCtrl::SetEditable(int row, int column, BOOL editable) {
    EditListCell* cell = Cell(row, column);
    if (!cell) return FALSE;
    // Stored without a redraw; it only decides whether a click opens an edit.
    cell->editEnabled = editable;
    return TRUE;
}

CImageList* CEditListCtrl::SetImageList(CImageList* images) {
    CImageList* before = m_pImages;
    // Returns the previous image list, so the caller can restore it.
    m_pImages = images;
    Invalidate();
    return before;
}

BOOL CEditListCtrl::SetItemImage(int row, int column, int image) {
    EditListCell* cell = Cell(row, column);
    if (!cell) return FALSE;
    cell->image = image;
    RedrawCell(row, column);
    return TRUE;
}

BOOL CEditListCtrl::SetItemEnabled(int row, BOOL enabled) {
    // A row's enabled state lives in its first column's record; a row without one cannot be set.
    EditListCell* cell = Cell(row, 0);
    if (!cell) return FALSE;
    cell->enabled = enabled;
    Invalidate();
    return TRUE;
}

void CEditListCtrl::SetColumnWidth(int column, int width) {
    if (column < 0 || column >= GetColumnCount()) return;
    // Stored width includes the header spacing on both sides: asking for 50 with a spacing of 3
    // stores 56, which GetColumnWidth then returns.
    m_columns[column].width = std::max(0, width) + 2 * m_header.m_nSpacing;
    UpdateScrollBar();
    Invalidate();
}

int CEditListCtrl::GetColumnWidth(int column) const {
    return column >= 0 && column < GetColumnCount() ? m_columns[column].width : 0;
}

int CEditListCtrl::GetHeadingWidth(int column) const {
    if (column < 0 || column >= GetColumnCount()) return 0;
    const EditListColumn& c = m_columns[column];
    // Padding, plus the header box and a spacing when the column has a header image.
    int width = GetColumnPadding() + (c.image != 0 ? CEditListHeader::kBoxSize + m_header.m_nSpacing : 0);
    // One pixel more than the text, so that rounding in the drawing never elides it.
    if (!c.text.empty()) width += GetTextWidth(c.text) + 1;
    return width;
}

int CEditListCtrl::GetTextWidth(std::string_view text) const {
    if (text.empty()) return 0;
    // Measured on a screen device context with the list's font, so it works before the list is
    // painted.
    CScreenDC dc;
    const CFont old = dc.SelectObject(GetFont());
    const int width = dc.GetTextExtent(text).cx;
    dc.SelectObject(old);
    return width;
}

int CEditListCtrl::CellContentWidth(CDC& dc, int row, int column) const {
    const EditListCell* cell = GetCell(row, column);
    // A progress cell needs no width of its own: its bar fills whatever width the column has.
    if (cell && cell->progressShown) return 0;
    const std::string text = GetItemText(row, column);
    const int textWidth = text.empty() ? 0 : dc.GetTextExtent(text).cx;
    // As DrawCell places them: a box from 9 pixels in, its text 4 pixels after it; a plain text
    // within the margins on both sides. One pixel more, so that rounding never elides it.
    if (cell && cell->checkState != -1) {
        const int box = m_nRowHeight - 1;
        // Example with a row height of 17: the box is 16 wide; alone it needs 16 + 18 = 34, and
        // with a text 14 wide 9 + 16 + 4 + 14 + 1 = 44.
        return text.empty() ? box + 18 : 9 + box + 4 + textWidth + 1;
    }
    // An in-place list shows the text beside its drop button while it is open.
    const int button = cell && cell->comboEnabled ? CDropComboBox::kButtonWidth : 0;
    const int image = CellImageWidth(cell);
    return text.empty() ? image : image + textWidth + 2 * m_nTextMargin + button + 1;
}

int CEditListCtrl::GetCellContentWidth(int row, int column) const {
    return GetColumnContentWidth(column, row, row + 1);
}

int CEditListCtrl::GetColumnContentWidth(int column) const {
    return GetColumnContentWidth(column, 0, GetItemCount());
}

int CEditListCtrl::GetColumnContentWidth(int column, int firstRow, int endRow) const {
    CScreenDC dc;
    const CFont old = dc.SelectObject(GetFont());
    int widest = 0;
    // The row range is cut to existing rows, so endRow may lie past the end and firstRow below 0.
    for (int row = std::max(0, firstRow); row < std::min(endRow, GetItemCount()); ++row)
        widest = std::max(widest, CellContentWidth(dc, row, column));
    dc.SelectObject(old);
    return widest;
}

int CEditListCtrl::TotalColumnWidth() const {
    int total = 0;
    for (const EditListColumn& c : m_columns) total += c.width;
    return total;
}

CFont CEditListCtrl::ListFont() {
    CFont font;
    // 90 tenths of a point gives the 9-point list font.
    font.CreatePointFont(90, "Arial");
    return font;
}

BOOL CEditListCtrl::IsItemEnabled(int row) const {
    const EditListCell* cell = GetCell(row, 0);
    // A row without a first-column record reads as disabled.
    return cell ? cell->enabled : FALSE;
}

void CEditListCtrl::SelectOnly(int row) {
    // Single selection: every other row is cleared, and -1 clears them all.
    for (int i = 0; i < GetItemCount(); ++i) m_rows[i].selected = i == row;
    Invalidate();
}

BOOL CEditListCtrl::SelectItem(int row, BOOL ensureVisible) {
    const int before = GetSelectedItem();
    // Row -1 selects nothing (it never means "every row").
    const bool inList = row >= 0 && row < GetItemCount();
    SelectOnly(inList ? row : -1);
    if (inList && ensureVisible) EnsureVisible(row);
    // The parent follows the selection whoever moved it: a click, a key or the program.
    if (GetSelectedItem() != before) NotifyParent(LVN_ITEMCHANGED, GetSelectedItem(), 0);
    // -1 succeeds as "select nothing"; any other row outside the list fails after clearing the
    // selection.
    return inList || row == -1 ? TRUE : FALSE;
}

int CEditListCtrl::GetSelectedItem() const {
    for (int i = 0; i < GetItemCount(); ++i)
        if (m_rows[i].selected) return i;
    return -1;
}

int CEditListCtrl::GetHeaderCheckState(int column) const {
    // The header image doubles as the column's check state: 0 no header box, 1 not every row
    // ticked, 2 every row ticked.
    return column >= 0 && column < GetColumnCount() ? m_columns[column].image : -1;
}

BOOL CEditListCtrl::SetHeaderCheckState(int column, int image) {
    if (column < 0 || column >= GetColumnCount()) return FALSE;
    m_columns[column].image = image;
    Invalidate();
    return TRUE;
}

int CEditListCtrl::CountCheckedCells(int column) const {
    int n = 0;
    for (int row = 0; row < GetItemCount(); ++row)
        if (const EditListCell* cell = GetCell(row, column); cell && cell->checkState == 1) ++n;
    return n;
}

void CEditListCtrl::ApplyHeaderCheckRule(int column) {
    // Only columns showing a header box are kept in line. Example: 3 of 4 rows ticked gives 1, 4
    // of 4 gives 2; a row without a box in the column counts against the total.
    if (GetHeaderCheckState(column) <= 0) return;
    SetHeaderCheckState(column, CountCheckedCells(column) == GetItemCount() ? 2 : 1);
}

void CEditListCtrl::OnColumnClick(int column) {
    const int image = GetHeaderCheckState(column);
    if (image <= 0) return;
    // Clicking the header box toggles between 1 and 2, and every cell with a box follows: 2 ticks
    // them, 1 clears them.
    const int flipped = image == 1 ? 2 : 1;
    SetHeaderCheckState(column, flipped);
    // The header is repainted at once, before the loop touches the rows.
    UpdateWindow();
    for (int row = 0; row < GetItemCount(); ++row) {
        EditListCell* cell = Cell(row, column);
        if (!cell || cell->checkState == -1) continue;
        cell->checkState = flipped == 2 ? 1 : 0;
        cell->modified = TRUE;
        m_bListModified = TRUE;
        RedrawCell(row, column);
    }
}

// --- geometry ------------------------------------------------------------------------------------

BOOL CEditListCtrl::GetCellRect(int row, int column, CRect& rect) const {
    if (row < 0 || row >= GetItemCount() || column < 0 || column >= GetColumnCount()) return FALSE;
    // Columns' widths are summed from the left, less the horizontal scroll; rows count from
    // m_nTop, so a row above it gets a y inside or above the header. Example: row 5 with m_nTop 3
    // starts two row heights below the header.
    int x = -m_nLeft;
    for (int c = 0; c < column; ++c) x += m_columns[c].width;
    const int y = kHeaderHeight + (row - m_nTop) * m_nRowHeight;
    rect = CRect(x, y, x + m_columns[column].width, y + m_nRowHeight);
    return TRUE;
}

void CEditListCtrl::RedrawCell(int row, int column) {
    CRect rc;
    if (!GetCellRect(row, column, rc)) return;
    // Grown by 2 pixels so the repaint also covers the cell's edges.
    rc.InflateRect(2, 2);
    InvalidateRect(&rc);
}

int CEditListCtrl::HitRow(CPoint point) const {
    if (point.y < kHeaderHeight) return -1;
    // Integer division picks the row slot: with a row height of 17, y = kHeaderHeight + 40 falls
    // in slot 2 past m_nTop.
    const int row = m_nTop + (point.y - kHeaderHeight) / m_nRowHeight;
    const int x = point.x + m_nLeft;
    // A point below the last row or beside the columns hits nothing.
    return row < GetItemCount() && x >= 0 && x < TotalColumnWidth() ? row : -1;
}

int CEditListCtrl::HitColumn(int row, CPoint point) const {
    for (int c = 0; c < GetColumnCount(); ++c) {
        CRect rc;
        if (GetCellRect(row, c, rc) && rc.PtInRect(point)) return c;
    }
    return -1;
}

int CEditListCtrl::VisibleRows() const {
    // The horizontal scroll bar, when shown, takes a row slot's height from the bottom; at least
    // one row always counts.
    const int below = ColumnsOverflow() ? CScrollBarCtrl::GetSystemWidth() : 0;
    return std::max(1, (GetClientRect().Height() - kHeaderHeight - below) / m_nRowHeight);
}

bool CEditListCtrl::ColumnsOverflow() const {
    const CRect client = GetClientRect();
    const int total = TotalColumnWidth();
    if (total > client.Width()) return true;
    // Rows that need the vertical bar take its width from the columns.
    const int rows = std::max(1, (client.Height() - kHeaderHeight) / m_nRowHeight);
    return GetItemCount() > rows && total > client.Width() - CScrollBarCtrl::GetSystemWidth();
}

void CEditListCtrl::EnsureVisible(int row) {
    const int visible = VisibleRows();
    // Scrolls as little as needed: up so the row is first, or down so it is the last fully visible
    // row.
    if (row < m_nTop) m_nTop = row;
    if (row >= m_nTop + visible) m_nTop = row - visible + 1;
    UpdateScrollBar();
    Invalidate();
}

void CEditListCtrl::UpdateScrollBar() {
    // Nothing to place before the window exists; the bars are created on the first call after it
    // does.
    if (!IsCreated()) return;
    const CRect client = GetClientRect();
    const int visible = VisibleRows();
    const int n = GetItemCount();
    const bool vertical = n > visible;
    const bool horizontal = ColumnsOverflow();
    const int w = CScrollBarCtrl::GetSystemWidth();
    const int bottom = client.bottom - (horizontal ? w : 0);
    // Example: 30 rows with 10 visible allow m_nTop 0 to 20.
    m_nTop = std::clamp(m_nTop, 0, std::max(0, n - visible));
    if (!m_scroll.IsCreated()) m_scroll.Create(this, CRect(), 0);
    // The vertical bar runs from below the header down to the horizontal bar's top.
    m_scroll.MoveWindow(CRect(client.right - w, kHeaderHeight, client.right, bottom));
    m_scroll.ShowWindow(vertical);
    m_scroll.SetScrollInfo(0, n - 1, visible, m_nTop);

    // The horizontal bar spans the client width less the vertical bar; m_nLeft is kept so the last
    // column's right edge can reach the view's right edge but not pass it.
    const int shown = std::max(1, client.Width() - (vertical ? w : 0));
    const int total = TotalColumnWidth();
    m_nLeft = std::clamp(m_nLeft, 0, std::max(0, total - shown));
    if (!m_hscroll.IsCreated()) m_hscroll.Create(this, CRect(), 0, true);
    m_hscroll.MoveWindow(CRect(client.left, bottom, client.left + shown, client.bottom));
    m_hscroll.ShowWindow(horizontal);
    m_hscroll.SetScrollInfo(0, std::max(0, total - 1), shown, m_nLeft);
}

void CEditListCtrl::OnSize(UINT, int, int) {
    UpdateScrollBar();
}

int CEditListCtrl::ToolHitTest(CPoint point) const {
    const int row = HitRow(point);
    if (row < 0) return -1;
    const int column = HitColumn(row, point);
    // Each cell gets its own tool ID: row 2, column 3 gives 2004; 0 is left unused so cell (0, 0)
    // is 1.
    return column < 0 ? -1 : row * 1000 + column + 1;
}

std::string CEditListCtrl::OnToolTipText(CPoint point) {
    const int row = HitRow(point);
    if (row < 0) return {};
    const EditListCell* cell = GetCell(row, HitColumn(row, point));
    // Tooltips are cut to 79 characters.
    return cell ? cell->toolTip.substr(0, 79) : std::string();
}

// --- drawing -------------------------------------------------------------------------------------

int CEditListCtrl::CellImageWidth(const EditListCell* cell) const {
    // No width without an image index, an image list, or an image at that index.
    if (!cell || cell->image == -1 || !m_pImages || !m_pImages->HasImage(cell->image)) return 0;
    return m_header.m_nSpacing + m_pImages->GetImageWidth();
}

// The image stands a spacing in from the left, centred in the row, cut at the cell's edges.
int CEditListCtrl::DrawCellImage(CDC& dc, const EditListCell& cell, const CRect& rc, COLORREF back) const {
    // Fills the whole cell first, so the caller's text only needs to start past the returned
    // width.
    dc.FillSolidRect(rc, back);
    const int width = CellImageWidth(&cell);
    if (width == 0) return 0;
    const int left = rc.left + m_header.m_nSpacing;
    const int top = (rc.top + rc.bottom) / 2 - m_pImages->GetImageHeight() / 2;
    const int saved = dc.SaveDC();
    dc.IntersectClipRect(rc);
    m_pImages->Draw(&dc, cell.image, CPoint(left, top), ILD_TRANSPARENT);
    dc.RestoreDC(saved);
    return width;
}

void CEditListCtrl::CellColours(int row, int column, const EditListCell& cell, COLORREF& text,
                                COLORREF& back) const {
    text = cell.textColour;
    back = cell.backColour;
    // A disabled row's text is grey; selected colours then override it.
    if (!IsItemEnabled(row)) text = GetSysColor(COLOR_GRAYTEXT);
    // Selection colours apply to a selected row's first column, or to all its columns with
    // full-row select.
    if (!m_rows[row].selected || !((m_dwExStyle & LVS_EX_FULLROWSELECT) || column == 0)) return;
    // Focused list: highlight colours; unfocused with show-selection-always: button face;
    // otherwise the cell keeps its own colours.
    if (GetFocus() == this) {
        text = GetSysColor(COLOR_HIGHLIGHTTEXT);
        back = GetSysColor(COLOR_HIGHLIGHT);
    } else if (m_dwStyle & LVS_SHOWSELALWAYS) {
        text = GetSysColor(COLOR_WINDOWTEXT);
        back = GetSysColor(COLOR_BTNFACE);
    }
}

void CEditListCtrl::DrawCell(CDC& dc, int row, int column, const CRect& rc) {
    // A cell without a record is drawn in the default window colours, so later columns of older
    // rows still paint their area.
    const bool hasRecord = RowCol(row, column);
    EditListCell fallback;
    fallback.textColour = GetSysColor(COLOR_WINDOWTEXT);
    fallback.backColour = GetSysColor(COLOR_WINDOW);
    const EditListCell& cell = hasRecord ? m_rows[row].cells[column] : fallback;
    const std::string text = GetItemText(row, column);
    dc.SetBkMode(TRANSPARENT);

    if (cell.progressShown) {
        CRect box = rc;
        box.left += 1;
        box.bottom -= 1;
        dc.FillSolidRect(box, RGB(224, 224, 224));
        dc.Draw3dRect(box, RGB(0, 0, 0), GetSysColor(COLOR_BTNSHADOW));
        const int percent = std::clamp(cell.progressPercent, 0, 100);
        // At 0 percent only the empty box is drawn, and no label.
        if (percent <= 0) return;
        CRect bar(box.left + 1, box.top + 1, 0, box.bottom - 1);
        // Example: cell from 0 to 100 gives a box from 1 to 100 and at 50 percent a bar from 2 to
        // 2 + 98 * 50 / 100 - 1 = 50.
        bar.right = bar.left + (box.right - bar.left) * percent / 100 - 1;
        dc.FillSolidRect(bar, GetSysColor(COLOR_HIGHLIGHT));
        if (cell.progressTextShown) {
            const std::string label = FormatProgressText(cell.progressText, percent);
            CRect inner = box;
            inner.DeflateRect(1, 1);
            const UINT format = DT_CENTER | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
            int saved = dc.SaveDC();
            // The label is drawn twice with complementary clips, in highlight text over the bar
            // and in the cell's text colour beyond it, so it stays readable where the bar ends.
            dc.IntersectClipRect(bar);
            dc.SetTextColor(GetSysColor(COLOR_HIGHLIGHTTEXT));
            CRect t = inner;
            dc.DrawText(label, &t, format);
            dc.RestoreDC(saved);
            saved = dc.SaveDC();
            dc.IntersectClipRect(CRect(bar.right, box.top, box.right, box.bottom));
            dc.SetTextColor(cell.textColour);
            t = inner;
            dc.DrawText(label, &t, format);
            dc.RestoreDC(saved);
        }
        return;
    }

    COLORREF textColour, backColour;
    CellColours(row, column, cell, textColour, backColour);
    dc.FillSolidRect(rc, backColour);
    if (cell.checkState != -1) {
        // The box is square with the row's height less one, 9 pixels in from the left.
        CRect box(rc.left + 9, rc.top, 0, rc.bottom - 1);
        box.right = box.left + box.Height();
        if (text.empty()) {
            // Without text the box is centred: a 60-wide cell with a 16-pixel box puts it at 30 -
            // 8 - 1 = 21.
            box.left = rc.left + rc.Width() / 2 - box.Height() / 2 - 1;
            box.right = box.left + box.Height();
        }
        dc.FillSolidRect(box, GetSysColor(COLOR_WINDOW));
        dc.FrameRect(box, CBrush(RGB(51, 102, 153)));
        if (cell.checkState == 1)
            DrawCheckTick(dc, box, IsItemEnabled(row) ? RGB(51, 153, 51) : GetSysColor(COLOR_GRAYTEXT));
        if (!text.empty()) {
            CRect t(box.right + 4, rc.top, rc.right, rc.bottom);
            dc.SetTextColor(textColour);
            dc.DrawText(text, &t, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
        }
        return;
    }
    CRect t = rc;
    // The image fills the background; the text starts after the width the image took.
    t.left += DrawCellImage(dc, cell, rc, backColour);
    if (text.empty()) return;
    t.DeflateRect(m_nTextMargin, 0);
    const UINT format = m_columns[column].format;
    // The column's format picks the alignment: centre, right, or left for anything else.
    const UINT align = format == LVCFMT_CENTER ? DT_CENTER : format == LVCFMT_RIGHT ? DT_RIGHT : DT_LEFT;
    dc.SetTextColor(textColour);
    const CFont normal = dc.GetCurrentFont();
    if (cell.bold) {
        // The bold font is the current font's LOGFONT with bold weight, selected for this one
        // DrawText and swapped back afterwards.
        LOGFONT lf = normal.LogFont();
        lf.lfWeight = FW_BOLD;
        CFont bold;
        bold.CreateFontIndirect(&lf);
        dc.SelectObject(bold);
    }
    dc.DrawText(text, &t, align | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    if (cell.bold) dc.SelectObject(normal);
}

void CEditListCtrl::OnPaint(CDC& dc) {
    const CRect client = GetClientRect();
    dc.SelectObject(GetFont());
    dc.FillSolidRect(client, GetSysColor(COLOR_WINDOW));
    // Rows are painted from the first shown one until a row starts below the client area; columns
    // of width 0 are skipped.
    for (int row = m_nTop; row < GetItemCount(); ++row) {
        CRect probe;
        GetCellRect(row, 0, probe);
        if (probe.top >= client.bottom) break;
        for (int c = 0; c < GetColumnCount(); ++c) {
            CRect rc;
            GetCellRect(row, c, rc);
            // A column of width 0 is kept out of sight, its text too.
            if (rc.Width() > 0) DrawCell(dc, row, c, rc);
        }
    }
    if ((m_dwExStyle & LVS_EX_GRIDLINES) && GetItemCount() > 0) {
        CPen grid(PS_SOLID, 1, GetSysColor(COLOR_BTNFACE));
        const CPen old = dc.SelectObject(grid);
        // Vertical grid lines sit one pixel inside each column's right edge; horizontal ones mark
        // every row slot down to the client's bottom, even below the last row.
        int x = -m_nLeft;
        for (const EditListColumn& c : m_columns) {
            x += c.width;
            dc.MoveTo(x - 1, kHeaderHeight);
            dc.LineTo(x - 1, client.bottom);
        }
        for (int y = kHeaderHeight + m_nRowHeight - 1; y < client.bottom; y += m_nRowHeight) {
            dc.MoveTo(-m_nLeft, y);
            dc.LineTo(x, y);
        }
        dc.SelectObject(old);
    }
    // The header is painted last so it covers anything scrolled under it.
    m_header.Paint(dc, CRect(0, 0, client.right, kHeaderHeight), m_columns, m_nLeft);
    if (GetItemCount() == 0) {
        CRect rc(client.left, kHeaderHeight + 10, client.right, client.bottom);
        dc.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
        dc.SetBkMode(TRANSPARENT);
        // DT_NOCLIP lets the message draw past its rectangle.
        dc.DrawText("There are no items to show in this view.", &rc,
                    DT_CENTER | DT_WORDBREAK | DT_NOPREFIX | DT_NOCLIP);
    }
}

// --- mouse and keys ------------------------------------------------------------------------------

void CEditListCtrl::NotifyParent(UINT code, int row, int column) {
    // Row and column go out as item and sub-item; the sender's window and control ID fill the
    // header.
    NMLISTVIEW nm;
    nm.hdr.hwndFrom = GetSafeHwnd();
    nm.hdr.idFrom = GetDlgCtrlID();
    nm.hdr.code = code;
    nm.iItem = row;
    nm.iSubItem = column;
    SendNotify(WM_NOTIFY, GetDlgCtrlID(), reinterpret_cast<LPARAM>(&nm));
}

void CEditListCtrl::SendToParent(UINT message, int row, int column) {
    // Row in wParam, column in lParam.
    SendNotify(message, static_cast<WPARAM>(row), static_cast<LPARAM>(column));
}

int CEditListCtrl::HitDivider(CPoint point) const {
    constexpr int kGrip = 4;
    // Only the header band holds dividers; each lies within 4 pixels of a column's right edge.
    if (point.y < 0 || point.y >= kHeaderHeight) return -1;
    int hit = -1;
    int x = -m_nLeft;
    // With columns of no width the edges lie on one another: the last of them is dragged, so a
    // hidden column can be pulled open again.
    for (int c = 0; c < GetColumnCount(); ++c) {
        x += m_columns[static_cast<std::size_t>(c)].width;
        if (point.x >= x - kGrip && point.x <= x + kGrip) hit = c;
    }
    return hit;
}

void CEditListCtrl::OnMouseMove(UINT, CPoint point) {
    // Without a drag the cursor only shows whether a divider lies under the pointer.
    if (m_nTrackColumn < 0) {
        SetCursor(HitDivider(point) >= 0 ? IDC_SIZEWE : IDC_ARROW);
        return;
    }
    auto& column = m_columns[static_cast<std::size_t>(m_nTrackColumn)];
    // Width follows the drag from where it began: start width 80 pressed at x 200, now at 170
    // gives 50; it never goes below 0.
    const int width = std::max(0, m_nTrackStartWidth + point.x - m_nTrackStartX);
    if (width == column.width) return;
    column.width = width;
    UpdateScrollBar();
    Invalidate(FALSE);
}

void CEditListCtrl::OnLButtonUp(UINT, CPoint) {
    // Ends a column drag and frees the mouse; without one it does nothing.
    if (m_nTrackColumn < 0) return;
    m_nTrackColumn = -1;
    ReleaseCapture();
}

void CEditListCtrl::OnLButtonDown(UINT, CPoint point) {
    // The list takes the focus first, so an open combo or edit loses it.
    SetFocus();
    // A divider wins over a column click: the drag starts and the mouse is captured until the
    // button is released.
    if (const int divider = HitDivider(point); divider >= 0) {
        m_nTrackColumn = divider;
        m_nTrackStartX = point.x;
        m_nTrackStartWidth = m_columns[static_cast<std::size_t>(divider)].width;
        SetCapture();
        NotifyParent(HDN_BEGINTRACK, -1, divider);
        return;
    }
    if (point.y < kHeaderHeight) {
        int x = -m_nLeft;
        for (int c = 0; c < GetColumnCount(); ++c) {
            if (point.x >= x && point.x < x + m_columns[c].width) {
                // The header box rule runs before the parent hears of the column click.
                OnColumnClick(c);
                NotifyParent(LVN_COLUMNCLICK, -1, c);
                break;
            }
            x += m_columns[c].width;
        }
        return;
    }
    const int row = HitRow(point);
    if (row < 0) {
        // A click below the rows closes an open combo the same way Escape does, after a short
        // delay.
        if (m_pCombo) SetTimer(kTimerComboCancel, 50);
        NotifyParent(NM_CLICK, -1, -1);
        return;
    }
    if (!IsItemEnabled(row)) return;  // a disabled row takes no click
    const int column = HitColumn(row, point);
    EditListCell* cell = Cell(row, column);
    // No record under the pointer (a later column, or past the columns): the row is only selected.
    if (!cell) {
        SelectItem(row, FALSE);
        NotifyParent(NM_CLICK, row, column);
        return;
    }
    if (cell->checkState != -1) {
        // The parent hears of the box first; the row is selected afterwards.
        cell->checkState = cell->checkState == 0 ? 1 : 0;
        cell->modified = TRUE;
        m_bListModified = TRUE;
        RedrawCell(row, column);
        SendToParent(WM_EDITLIST_CHECKBOX_CLICKED, row, column);
        ApplyHeaderCheckRule(column);
        SelectItem(row, FALSE);
    } else {
        // Combo wins over edit when a cell has both enabled.
        SelectItem(row, FALSE);
        if (cell->comboEnabled)
            OpenCombo(row, column);
        else if (cell->editEnabled)
            OpenEdit(row, column);
    }
    NotifyParent(NM_CLICK, row, column);
}

void CEditListCtrl::OnLButtonDblClk(UINT flags, CPoint point) {
    // A double click on the header acts as two clicks; on a cell as a second click, after which the
    // parent hears of the double click on the row.
    OnLButtonDown(flags, point);
    if (point.y < kHeaderHeight) return;
    const int row = HitRow(point);
    if (row >= 0 && IsItemEnabled(row)) NotifyParent(NM_DBLCLK, row, HitColumn(row, point));
}

void CEditListCtrl::OnRButtonDown(UINT, CPoint point) {
    // A right click on an enabled row only selects it.
    const int row = HitRow(point);
    if (row >= 0 && IsItemEnabled(row)) SelectItem(row, FALSE);
}

BOOL CEditListCtrl::OnMouseWheel(UINT, short delta, CPoint) {
    // An open edit is committed first, as a scroll bar click does.
    if (m_pEdit) CommitEdit();
    // Each wheel notch direction moves three rows regardless of the delta's size; UpdateScrollBar
    // then clamps m_nTop.
    m_nTop += delta > 0 ? -3 : 3;
    UpdateScrollBar();
    Invalidate();
    return TRUE;
}

void CEditListCtrl::OnKeyDown(UINT key, UINT, UINT) {
    const int remembered = GetSelectedItem();
    const int n = GetItemCount();
    // Any other key reselects the current row, which changes nothing and so notifies no one.
    if (n == 0) return;
    const int visible = VisibleRows();
    int moved;
    switch (key) {
        case VK_DOWN:
            moved = remembered + 1;
            break;
        case VK_UP:
            moved = remembered - 1;
            break;
        case VK_NEXT:
            moved = remembered + visible;
            break;
        case VK_PRIOR:
            moved = remembered - visible;
            break;
        case VK_HOME:
            moved = 0;
            break;
        case VK_END:
            moved = n - 1;
            break;
        default:
            SelectItem(remembered, FALSE);
            return;
    }
    // With no selection every movement key starts at row 0; targets are clamped into the list.
    if (remembered < 0) moved = 0;
    moved = std::clamp(moved, 0, n - 1);
    if (IsItemEnabled(moved)) {
        SelectItem(moved, TRUE);
        return;
    }
    int found = -1;
    // A disabled target is skipped. Down and Page Down search onward from it, then backward from
    // the last row; Up and Page Up search backward, then forward. Example: rows 0 to 4 with 3
    // disabled, Down from 2 selects 4.
    if (key == VK_DOWN || key == VK_NEXT) {
        for (int r = moved; r < n && found < 0; ++r)
            if (IsItemEnabled(r)) found = r;
        for (int r = n - 1; r >= 0 && found < 0; --r)
            if (IsItemEnabled(r)) found = r;
    } else if (key == VK_UP || key == VK_PRIOR) {
        for (int r = moved; r >= 0 && found < 0; --r)
            if (IsItemEnabled(r)) found = r;
        for (int r = 1; r < n && found < 0; ++r)
            if (IsItemEnabled(r)) found = r;
    }
    // Home or End onto a disabled row finds nothing and keeps the current selection.
    SelectItem(found >= 0 ? found : remembered, TRUE);
}

// --- editors -------------------------------------------------------------------------------------

void CEditListCtrl::OpenCombo(int row, int column) {
    EditListCell* cell = Cell(row, column);
    // Refuses a cell without a record, a column narrower than 5 pixels, a disabled row, or a
    // second combo.
    if (!cell || m_columns[column].width < 5 || !IsItemEnabled(row) || m_pCombo) return;
    CRect rc;
    GetCellRect(row, column, rc);
    // The combo sits one pixel higher and one further right than the cell.
    rc.top -= 1;
    rc.left += 1;
    m_nComboRow = row;
    m_nComboCol = column;
    m_pCombo = std::make_unique<CEditListCombo>(this);
    if (!m_pCombo->Create(WS_CHILD | WS_VISIBLE, rc, this, 0)) {
        m_pCombo.reset();
        return;
    }
    // Empty entries are left out of the combo's list.
    if (cell->comboEntries)
        for (const std::string& e : *cell->comboEntries)
            if (!e.empty()) m_pCombo->AddString(e);
    m_pCombo->SetDropRowCount(cell->comboListRows);

    std::string text;
    // The initial selection is used once, on the first open; it is then cleared, so later opens
    // start from the cell's text.
    if (cell->comboEntries && cell->comboInitialSel >= 0 && cell->comboInitialSel < m_pCombo->GetCount()) {
        text = m_pCombo->GetLBText(cell->comboInitialSel);
        m_rows[row].texts[column] = text;
        cell->comboInitialSel = -1;
    }
    if (text.empty()) text = m_rows[row].texts[column];
    int index = 0;
    // An empty cell takes the first entry; a text not in the list falls back to index 0.
    if (text.empty()) {
        if (m_pCombo->GetCount() > 0) m_rows[row].texts[column] = m_pCombo->GetLBText(0);
    } else {
        index = std::max(0, m_pCombo->FindStringExact(-1, text));
    }
    m_pCombo->SetCurSel(index);
    // Remembered so the completion can tell whether the choice changed the cell.
    m_sInitialText = m_pCombo->GetLBText(index);
    SetTimer(kTimerUnlock, 50);
    m_pCombo->SetFocus();
    m_pCombo->UpdateWindow();
}

void CEditListCtrl::OpenEdit(int row, int column) {
    EditListCell* cell = Cell(row, column);
    // Same refusals as the combo; the row is then scrolled into view.
    if (!cell || m_columns[column].width < 5 || !IsItemEnabled(row) || m_pEdit) return;
    EnsureVisible(row);
    CRect rc;
    GetCellRect(row, column, rc);
    // A column whose left edge lies outside the view is scrolled sideways to start at the list's left.
    if (rc.left < 0 || rc.left > GetClientRect().Width()) {
        m_nLeft += rc.left;
        UpdateScrollBar();
        Invalidate();
        GetCellRect(row, column, rc);
    }
    // One pixel taller, 2 in from the left, 4 narrower than the column, cut at the client's right
    // edge.
    rc.bottom += 1;
    rc.left += 2;
    rc.right = std::min(rc.left + m_columns[column].width - 4, GetClientRect().right);
    const UINT format = m_columns[column].format;
    const UINT align = format == LVCFMT_CENTER ? DT_CENTER : format == LVCFMT_RIGHT ? DT_RIGHT : DT_LEFT;
    m_sInitialText = m_rows[row].texts[column];
    m_nEditRow = row;
    m_nEditCol = column;
    m_pEdit = std::make_unique<CEditListEdit>(this, m_sInitialText);
    // A failed create leaves no edit, so the next click may try again.
    if (!m_pEdit->Create(this, rc, align, kEditId)) m_pEdit.reset();
}

void CEditListCtrl::CommitEdit() {
    // Without an edit window the cell keeps its text: nothing was typed that could replace it.
    std::string text = m_sInitialText;
    if (m_pEdit && m_pEdit->IsCreated()) {
        text = m_pEdit->GetWindowText();
        if (text.empty()) text = m_sInitialText;
    }
    m_pEdit.reset();
    const int row = m_nEditRow, column = m_nEditCol;
    EditListCell* cell = Cell(row, column);
    if (!cell) return;
    m_rows[row].texts[column] = text;
    // Only a changed text marks the cell and the list modified; the parent hears of the end of
    // every edit.
    if (text != m_sInitialText) {
        cell->modified = TRUE;
        m_bListModified = TRUE;
    }
    RedrawCell(row, column);
    SendToParent(WM_EDITLIST_EDIT_END, row, column);
}

void CEditListCtrl::CancelEdit() {
    m_pEdit.reset();
    // Restores the text the cell had when the edit opened.
    if (Cell(m_nEditRow, m_nEditCol)) {
        m_rows[m_nEditRow].texts[m_nEditCol] = m_sInitialText;
        RedrawCell(m_nEditRow, m_nEditCol);
    }
}

void CEditListCtrl::OnTimer(UINT_PTR id) {
    // Every timer here fires once: it is killed on arrival.
    KillTimer(id);
    // A cancel redraws the cell and destroys the combo, leaving the cell's text as it was.
    if (id == kTimerComboCancel && m_pCombo) {
        RedrawCell(m_nComboRow, m_nComboCol);
        m_pCombo.reset();
    } else if (id == kTimerComboComplete && m_pCombo) {
        const int sel = m_pCombo->GetCurSel();
        EditListCell* cell = Cell(m_nComboRow, m_nComboCol);
        // A completion copies the chosen entry into the cell, marks it modified only if it differs
        // from the text at opening, and tells the parent.
        if (sel >= 0 && cell) {
            const std::string text = m_pCombo->GetLBText(sel);
            m_rows[m_nComboRow].texts[m_nComboCol] = text;
            RedrawCell(m_nComboRow, m_nComboCol);
            if (text != m_sInitialText) {
                cell->modified = TRUE;
                m_bListModified = TRUE;
            }
            SendToParent(WM_EDITLIST_COMBO_SELECTION, m_nComboRow, m_nComboCol);
        }
        m_pCombo.reset();
    }
}

LRESULT CEditListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_VSCROLL || message == WM_HSCROLL) {
        // A click on a scroll bar ends an open edit, as one outside the cells does.
        if (m_pEdit) CommitEdit();
        (message == WM_VSCROLL ? m_nTop : m_nLeft) = static_cast<int>(HIWORD(wParam));
        UpdateScrollBar();
        Invalidate();
        return 0;
    }
    if (message == WM_XEDIT_KILL_FOCUS) {
        CommitEdit();
        return 0;
    }
    if (message == WM_XEDIT_VK_ESCAPE) {
        CancelEdit();
        return 0;
    }
    if (message == WM_XCOMBOLIST_COMPLETE) {
        // One close per combo: a completion replaces a pending cancellation.
        KillTimer(kTimerComboCancel);
        SetTimer(kTimerComboComplete, 50);
        return 0;
    }
    if (message == WM_XCOMBOLIST_VK_ESCAPE) {
        // Escape arms a cancel only when no completion is already pending, so a choice just made
        // is not discarded.
        if (!IsTimerArmed(kTimerComboComplete)) SetTimer(kTimerComboCancel, 50);
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
