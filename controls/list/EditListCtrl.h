// A report list whose every cell carries its own record: colours, a check box, a progress bar, an
// in-place combo box or edit field, a modified flag and a tool tip. It draws every cell itself, keeps
// disabled rows from being selected or edited, and reports the user's changes to its parent with
// three registered messages (wParam row, lParam column). Rows that do not fit scroll vertically,
// columns wider together than the list horizontally.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "controls/combo/DropComboBox.h"
#include "controls/list/EditListHeader.h"
#include "platform/gdi/ImageList.h"
#include "platform/ui/CellEdit.h"
#include "platform/ui/ScrollBar.h"
#include "platform/wnd/Wnd.h"

struct EditListCell {
    BOOL enabled = TRUE;  // counts in column 0 only: the row is enabled
    BOOL bold = FALSE;
    BOOL modified = FALSE;
    int image = -1;
    std::string toolTip;
    BOOL comboEnabled = FALSE;
    BOOL comboSorted = FALSE;
    std::vector<std::string>* comboEntries = nullptr;  // the caller's, must outlive the cell's use
    int comboListRows = 10;
    int comboInitialSel = -1;
    BOOL editEnabled = FALSE;
    COLORREF textColour;
    COLORREF backColour;
    BOOL progressShown = FALSE;
    int progressPercent = 0;
    std::string progressText;
    BOOL progressTextShown = TRUE;
    int checkState = -1;  // -1 none, 0 unchecked, 1 checked
};

class CEditListCtrl;

// Extended list styles and the list style the cell drawing follows.
constexpr DWORD LVS_EX_GRIDLINES = 0x00000001;
constexpr DWORD LVS_EX_FULLROWSELECT = 0x00000020;
constexpr DWORD LVS_SHOWSELALWAYS = 0x0008;

class CEditListEdit : public CCellEdit {
public:
    CEditListEdit(CEditListCtrl* list, std::string_view initialText);
    BOOL Create(CWnd* parent, const CRect& rect, UINT align, UINT id);

protected:
    void OnReturn() override;
    void OnEscape() override;
    void OnKillFocus() override;

private:
    void Notify(UINT message);
    CEditListCtrl* m_pList;
    std::string m_sInitial;
    BOOL m_bNotified = FALSE;
};

class CEditListCombo : public CDropComboBox {
public:
    explicit CEditListCombo(CEditListCtrl* list);
    void OnCancel() override;
    void OnComplete() override;

protected:
    void OnKillFocus(CWnd* next) override;

private:
    CEditListCtrl* m_pList;
};

class CEditListCtrl : public CWnd {
public:
    static constexpr int kHeaderHeight = 24;
    static constexpr UINT kTimerUnlock = 1, kTimerComboCancel = 2, kTimerComboComplete = 3;

    CEditListCtrl();
    ~CEditListCtrl() override;

    int InsertColumn(int column, std::string_view text, UINT format, int width);
    // Removes the column with its texts and cell records from every row.
    BOOL DeleteColumn(int column);
    void SetExtendedStyle(DWORD exStyle);
    DWORD GetExtendedStyle() const { return m_dwExStyle; }
    void ModifyStyle(DWORD remove, DWORD add);
    DWORD GetStyle() const { return m_dwStyle; }
    int InsertItem(int row, std::string_view text, COLORREF textColour = static_cast<COLORREF>(-1),
                   COLORREF backColour = static_cast<COLORREF>(-1));
    BOOL DeleteAllItems();
    int GetItemCount() const { return static_cast<int>(m_rows.size()); }
    int GetColumnCount() const { return static_cast<int>(m_columns.size()); }
    std::string GetItemText(int row, int column) const;
    BOOL SetItemText(int row, int column, std::string_view text);
    BOOL SetItemTextAndColors(int row, int column, const char* text, COLORREF textColour,
                              COLORREF backColour);
    BOOL GetItemColors(int row, int column, COLORREF& textColour, COLORREF& backColour) const;
    void SetItemColors(int row, int column, COLORREF textColour, COLORREF backColour);
    BOOL GetModified(int row, int column) const;
    void SetModified(int row, int column, BOOL modified);
    int GetCheckbox(int row, int column) const;
    BOOL SetCheckbox(int row, int column, int state);
    BOOL SetProgress(int row, int column, BOOL showText, std::string_view text = {});
    void UpdateProgress(int row, int column, int percent);
    void DeleteProgress(int row, int column);
    BOOL SetComboBox(int row, int column, BOOL enable, std::vector<std::string>* entries, int listRows,
                     int initialSel, BOOL sort);
    BOOL SetEditable(int row, int column, BOOL editable);
    // The list's small images, which a cell shows at its left before its text (the owner's list,
    // kept while the list uses it; nullptr: none); the list before.
    CImageList* SetImageList(CImageList* images);
    CImageList* GetImageList() const { return m_pImages; }
    // The cell's image: an index into the small images, -1 for none.
    BOOL SetItemImage(int row, int column, int image);
    BOOL SetItemEnabled(int row, BOOL enabled);
    virtual void SetColumnWidth(int column, int width);
    int GetColumnWidth(int column) const;
    // The width a column needs to show its heading whole (its box, if any, and its text in the
    // list's font), with the header item's spacing: what GetColumnWidth gives after SetColumnWidth
    // with that width less the spacing on both sides.
    int GetHeadingWidth(int column) const;
    // The spacing a column keeps on both sides of its content, counted in its width.
    int GetColumnPadding() const { return 2 * m_header.m_nSpacing; }
    // The width of a text in the list's font.
    int GetTextWidth(std::string_view text) const;
    // The column width a cell needs to show its text whole (with a check box, the box too); 0 for a
    // progress cell, whose text goes with its bar.
    int GetCellContentWidth(int row, int column) const;
    // The widest of a column's cells by GetCellContentWidth.
    int GetColumnContentWidth(int column) const;
    // The cell's text is shortened with an ellipsis in its column.
    bool IsCellTextCut(int row, int column) const {
        return GetCellContentWidth(row, column) > GetColumnWidth(column);
    }
    // How far the columns are scrolled to the left, in pixels.
    int GetScrollX() const { return m_nLeft; }
    BOOL IsItemEnabled(int row) const;
    BOOL SelectItem(int row, BOOL ensureVisible);
    int GetSelectedItem() const;
    int GetHeaderCheckState(int column) const;
    BOOL SetHeaderCheckState(int column, int image);
    int CountCheckedCells(int column) const;
    BOOL GetCellRect(int row, int column, CRect& rect) const;
    void RedrawCell(int row, int column);
    BOOL GetListModified() const { return m_bListModified; }
    const EditListCell* GetCell(int row, int column) const;
    // Tool id of the cell under a point (row x 1000 + column + 1), -1 off the cells.
    int ToolHitTest(CPoint point) const;
    int GetRowHeight() const { return m_nRowHeight; }
    // A progress cell's text: its format (at most one %d, "%%" for a percent sign; empty: "%d%%") filled
    // with the percentage. A format with any other conversion shows the plain percentage.
    static std::string FormatProgressText(const std::string& format, int percent);

    CEditListEdit* GetInPlaceEdit() const { return m_pEdit.get(); }
    CEditListCombo* GetInPlaceCombo() const { return m_pCombo.get(); }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void OnPaint(CDC& dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
    void OnTimer(UINT_PTR id) override;
    std::string OnToolTipText(CPoint point) override;

    void OnColumnClick(int column);
    void ApplyHeaderCheckRule(int column);
    void OpenCombo(int row, int column);
    void OpenEdit(int row, int column);
    void CommitEdit();
    void CancelEdit();
    void SendToParent(UINT message, int row, int column);
    BOOL RowCol(int row, int column) const;
    EditListCell* Cell(int row, int column);
    int HitRow(CPoint point) const;
    int HitColumn(int row, CPoint point) const;
    // The column whose right edge in the header lies under the point, or -1.
    int HitDivider(CPoint point) const;
    void EnsureVisible(int row);
    int VisibleRows() const;
    // Shows the vertical scroll bar while there are more rows than fit and the horizontal one while
    // the columns are wider than the list, and keeps them at the top row and the first column shown.
    void UpdateScrollBar();
    int TotalColumnWidth() const;
    // The horizontal scroll bar is needed: the columns are wider than the list.
    bool ColumnsOverflow() const;
    // The font a list has until it is given another.
    static CFont ListFont();
    // What GetCellContentWidth gives, measured with the list's font selected into dc.
    int CellContentWidth(CDC& dc, int row, int column) const;
    int GetColumnContentWidth(int column, int firstRow, int endRow) const;
    void NotifyParent(UINT code, int row, int column);
    void SelectOnly(int row);
    void DrawCell(CDC& dc, int row, int column, const CRect& rc);
    // The cell's image at the left of rc on its background; the width it takes before the text, 0
    // when the cell shows none.
    int DrawCellImage(CDC& dc, const EditListCell& cell, const CRect& rc, COLORREF back) const;
    // The width DrawCellImage gives the cell.
    int CellImageWidth(const EditListCell* cell) const;
    void CellColours(int row, int column, const EditListCell& cell, COLORREF& text, COLORREF& back) const;

    struct Row {
        std::vector<std::string> texts;
        std::vector<EditListCell> cells;  // one per column at insertion
        bool selected = false;
    };

    CEditListHeader m_header;
    CScrollBarCtrl m_scroll;
    CScrollBarCtrl m_hscroll;
    std::vector<EditListColumn> m_columns;
    std::vector<Row> m_rows;
    BOOL m_bListModified = FALSE;
    DWORD m_dwExStyle = 0;
    DWORD m_dwStyle = 0;
    int m_nTextMargin = 5;
    int m_nRowHeight = 20;
    int m_nTop = 0;
    int m_nLeft = 0;
    // A column's width being dragged in the header: the column (-1: none), where the drag began
    // and the width then.
    int m_nTrackColumn = -1;
    int m_nTrackStartX = 0;
    int m_nTrackStartWidth = 0;
    std::string m_sInitialText;
    std::unique_ptr<CEditListEdit> m_pEdit;
    int m_nEditRow = -1, m_nEditCol = -1;
    std::unique_ptr<CEditListCombo> m_pCombo;
    int m_nComboRow = -1, m_nComboCol = -1;
    CImageList* m_pImages = nullptr;
};
