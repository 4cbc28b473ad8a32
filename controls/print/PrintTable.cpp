/*
 * Draws a table from a caller's layout onto a page. DrawTable fixes the column widths, then draws
 * the headings, border, row and column lines and cell boxes; PutCell and PutCellNoGrid then write
 * text into single cells. All geometry comes from RowHeight and Cell, which are recomputed from
 * the layout each time, so the cells line up with the grid drawn earlier. Drawing goes through the
 * page's shared PrintState. DrawTable and DrawCellBox restore that state, while the PutCell
 * methods leave their values in it.
 */
#include "controls/print/PrintTable.h"

#include <cstdio>

#include "controls/print/PrintPage.h"
#include "platform/gdi/DC.h"

namespace {

// Truncates toward zero, so 2.7 gives 2 and -2.7 gives -2; every position is truncated the same
// way so that lines and cells meet.
int Trunc(double v) {
    return static_cast<int>(v);
}

// Background mode and text colour for text on a shade, set back when the scope ends.
class CellShade {
public:
    // Any nonzero shade makes the text background transparent, and a shade value above 2 (for
    // instance PFF_DARKGREY or PFF_BLACK) also gets white text. The destructor undoes only what
    // was set here, and nothing at all without a DC.
    CellShade(PrintState& s, UINT shade) : m_dc(s.pDC), m_shade(shade) {
        if (!m_dc) return;
        if (shade > 2) m_colour = m_dc->SetTextColor(RGB(255, 255, 255));
        if (shade != 0) m_bkMode = m_dc->SetBkMode(TRANSPARENT);
    }
    ~CellShade() {
        if (!m_dc) return;
        if (m_shade != 0) m_dc->SetBkMode(m_bkMode);
        if (m_shade > 2) m_dc->SetTextColor(m_colour);
    }
    CellShade(const CellShade&) = delete;
    CellShade& operator=(const CellShade&) = delete;

private:
    CDC* m_dc;
    UINT m_shade;
    int m_bkMode = OPAQUE;
    COLORREF m_colour = 0;
};

}  // namespace

CPrintTable::CPrintTable(const PrintTableLayout& layout, CPrintPage* page) : m_layout(layout), m_page(page) {}

PrintState& CPrintTable::State() {
    return m_page->m_state;
}

int CPrintTable::RowHeight(int body) {
    // In MM_ANISOTROPIC the point size is used directly as units; otherwise points become device
    // pixels through LOGPIXELSY, which gives 0 without a DC.
    const double s =
        State().mapping.mapMode == MM_ANISOTROPIC
            ? static_cast<double>(m_layout.pointSize)
            : m_layout.pointSize / 72.0 * (State().pDC ? State().pDC->GetDeviceCaps(LOGPIXELSY) : 0);
    // At 10 points and 600 dpi, s is 83.33, so a body line is 125 and two lines per row give 250.
    // The value is truncated before it is multiplied.
    if (body) return Trunc(1.5 * s) * m_layout.linesPerRow;
    // A single heading line is 1.5 times the size (125 in the example above); with more heading
    // lines each one is the size itself (83).
    return m_layout.headingLines == 1 ? Trunc(s * 1.5) : Trunc(s);
}

int CPrintTable::HeadingBand() {
    return m_layout.noHeadings == 1 ? 0 : RowHeight(0) * m_layout.headingLines;
}

CRect CPrintTable::Cell(int row, int column) {
    const int r = RowHeight(1);
    // With a top of 100, a heading band of 125 and rows of 125, row 2 starts at 100 + 125 + 250 =
    // 475.
    const int top = Trunc(m_layout.top + HeadingBand() + static_cast<double>(r) * row);
    int left = Trunc(m_layout.left);
    // The left edge adds up the truncated widths of the earlier columns, exactly as
    // DrawColumnLines does, so text stays between its lines.
    for (int j = 0; j < column; ++j) left += Trunc(m_layout.column[static_cast<std::size_t>(j)].width);
    const int right = Trunc(left + m_layout.column[static_cast<std::size_t>(column)].width);
    return CRect(left, top, right, top + r);
}

void CPrintTable::DrawTable() {
    const PrintState keep = State();
    if (m_layout.equalWidths == 1) {
        // The span is divided with integer division: 1000 units over 3 columns give 333 each, and
        // DrawHeadings gives the leftover unit to the last column.
        const int width = Trunc(m_layout.right - m_layout.left) / m_layout.columns;
        for (int j = 0; j < m_layout.columns; ++j) m_layout.column[static_cast<std::size_t>(j)].width = width;
    }
    // Headings come first because they correct the last column's width, which the lines and boxes
    // then use; DrawOuterBorder also writes the table's bottom into the layout.
    DrawHeadings();
    DrawOuterBorder();
    DrawRowLines();
    DrawColumnLines();
    for (int j = 0; j < m_layout.columns; ++j)
        for (int i = 0; i < m_layout.rows; ++i) DrawCellBox(i, j);
    State() = keep;
}

void CPrintTable::DrawHeadings() {
    if (m_layout.noHeadings == 1) return;
    m_page->SetFontSize(m_layout.pointSize);
    const int hH = RowHeight(0);
    const int top = Trunc(m_layout.top);
    m_page->DrawBox(top, Trunc(m_layout.left), Trunc(hH * m_layout.headingLines + m_layout.top),
                    Trunc(m_layout.right), m_layout.penWidth, 0, 0);
    // The last column takes up what the truncated widths leave over (or give too much).
    int sum = Trunc(m_layout.left);
    for (int j = 0; j < m_layout.columns; ++j)
        sum += Trunc(m_layout.column[static_cast<std::size_t>(j)].width);
    // With a left of 0, a right of 1000 and three widths of 333, the sum is 999, so the last width
    // becomes 334. This changes only the table's copy of the layout.
    PrintTableColumn& last = m_layout.column[static_cast<std::size_t>(m_layout.columns - 1)];
    if (sum < m_layout.right)
        last.width += m_layout.right - sum;
    else if (sum > m_layout.right)
        last.width -= sum - m_layout.right;

    PrintState& s = State();
    int x = Trunc(m_layout.left);
    for (int j = 0; j < m_layout.columns; ++j) {
        const PrintTableColumn& c = m_layout.column[static_cast<std::size_t>(j)];
        s.text = c.title.empty() ? "Col " + std::to_string(j + 1) : c.title;
        s.left = x;
        s.top = top;
        s.right = Trunc(x + c.width);
        s.bottom = top + hH * m_layout.headingLines;
        s.textFlags = PTF_BOLD | PTF_BOXED | PTF_CENTER | PTF_VCENTER;
        s.fillFlags = m_layout.headingShade;
        {
            CellShade shade(s, m_layout.headingShade);
            m_page->m_printer.DrawText(s);
        }
        m_page->SetNextColumnBase(s.lastRight);
        // The next heading starts at this one's truncated right edge.
        x = s.right;
    }
}

void CPrintTable::DrawOuterBorder() {
    const int bottom = Trunc(m_layout.top) + HeadingBand() + RowHeight(1) * m_layout.rows;
    // The bottom is stored even when no border is drawn.
    m_layout.bottom = bottom;
    if (m_layout.outerBorder && m_layout.noGrid != 1)
        m_page->DrawBox(Trunc(m_layout.top), Trunc(m_layout.left), bottom, Trunc(m_layout.right),
                        m_layout.penWidth, 0, 0);
}

void CPrintTable::DrawRowLines() {
    if (!m_layout.rowLines || m_layout.noGrid == 1) return;
    const int r = RowHeight(1);
    // With headings, the lines fall at the top of each row, starting at the band's bottom edge.
    // Without headings, the first line is one row lower, so the lines fall at each row's bottom.
    const int y0 = Trunc(m_layout.top) + (m_layout.noHeadings == 1 ? r : HeadingBand());
    for (int i = 0; i < m_layout.rows; ++i) {
        // With an interval of 3, only i = 2, 5, 8 and so on get a line.
        if (m_layout.rowLineInterval != 0 && (i + 1) % m_layout.rowLineInterval != 0) continue;
        const int y = y0 + i * r;
        m_page->DrawLine(y, Trunc(m_layout.left), y, Trunc(m_layout.right), m_layout.penWidth, 0);
    }
}

void CPrintTable::DrawColumnLines() {
    if (!m_layout.columnLines || m_layout.noGrid == 1) return;
    const int y0 = Trunc(m_layout.top) + HeadingBand();
    const int y1 = y0 + RowHeight(1) * m_layout.rows;
    PrintState& s = State();
    int x = Trunc(m_layout.left);
    // Only the columns - 1 inner lines are drawn; the outer edges are left to the border.
    for (int j = 0; j + 1 < m_layout.columns; ++j) {
        x += Trunc(m_layout.column[static_cast<std::size_t>(j)].width);
        s.left = s.right = x;
        s.top = y0;
        s.bottom = y1;
        m_page->m_printer.DrawLine(s, m_layout.penWidth);
    }
}

void CPrintTable::DrawCellBox(int row, int column) {
    // With a row line interval set, no cell boxes are drawn at all.
    if (m_layout.rowLineInterval != 0) return;
    PrintState& s = State();
    const PrintState keep = s;
    const CRect cell = Cell(row, column);
    s.left = cell.left;
    s.top = cell.top;
    s.right = cell.right;
    s.bottom = cell.bottom;
    s.fillFlags = m_layout.column[static_cast<std::size_t>(column)].shade;
    // The box pen is always 1 unit wide, whatever the layout's penWidth is, and the fill comes
    // from the column's shade.
    m_page->m_printer.DrawBox(s, 1);
    s = keep;
}

void CPrintTable::PutCell(const std::string& text, int row, int column, int pointSize, UINT flags) {
    if (row < 0 || row >= m_layout.rows || column < 0 || column >= m_layout.columns) return;
    if (pointSize < 1) pointSize = m_layout.pointSize;
    // When row lines are shown with the grid, text larger than the table's point size is cut back
    // to it so it fits in the row.
    if (pointSize > m_layout.pointSize && m_layout.rowLines && m_layout.noGrid == 0)
        pointSize = m_layout.pointSize;
    const CRect cell = Cell(row, column);
    PrintState& s = State();
    // The text rectangle is inset 2 units from the cell on every side.
    s.left = cell.left + 2;
    s.top = cell.top + 2;
    s.right = cell.right - 2;
    s.bottom = cell.top + RowHeight(1) - 2;
    s.text = text;
    const UINT shade = m_layout.column[static_cast<std::size_t>(column)].shade;
    s.fillFlags = shade;
    s.textFlags = m_layout.linesPerRow == 1 ? flags | PTF_VCENTER | PTF_SINGLELINE : flags;
    s.pointSize = pointSize;
    // The shade settings stay in force until the function returns, after both the drawing and the
    // column base update.
    CellShade keep(s, shade);
    m_page->m_printer.DrawText(s);
    m_page->SetNextColumnBase(s.lastRight);
}

void CPrintTable::PutCellNoGrid(const std::string& text, int row, int column, int pointSize, UINT flags) {
    // This works only when noGrid is set. Rows are not checked against the row count, so a row
    // past the last one is placed further down.
    if (m_layout.noGrid == 0 || row < 0 || column < 0 || column >= m_layout.columns) return;
    if (pointSize < 1) pointSize = m_layout.pointSize;
    const CRect cell = Cell(row, column);
    PrintState& s = State();
    s.left = cell.left + 1;
    s.top = cell.top + 1;
    s.right = cell.right - 1;
    s.bottom = cell.top + RowHeight(1) - 1;
    s.text = text;
    const UINT shade = m_layout.column[static_cast<std::size_t>(column)].shade;
    s.fillFlags = shade;
    s.textFlags = flags;
    s.pointSize = pointSize;
    CellShade keep(s, shade);
    m_page->m_printer.DrawText(s);
    m_page->SetNextColumnBase(s.lastRight);
}
