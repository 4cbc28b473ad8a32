// Tables on a printed page: a heading band with column titles, an outer border, row and column lines
// and shaded cell boxes, then the cells filled one by one.
#pragma once

#include <array>
#include <string>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Rect.h"

class CPrintPage;
class CPrintTable;
struct PrintState;

constexpr int kMaxPrintTableColumns = 25;

struct PrintTableColumn {
    double width = 0.0;
    std::string title;  // empty: "Col <n>"
    UINT shade = 0;     // fill flags of the column's cells
};

// What the caller describes; the page writes the bottom of the drawn table and the table object.
struct PrintTableLayout {
    int rowLineInterval = 0;  // 0: a line at every row; N: every Nth only, and no cell boxes
    BOOL inches = FALSE;      // top, left, right, bottom and widths in inches
    int equalWidths = 0;      // 1: all columns equally wide
    UINT headingShade = 0;
    int pointSize = 10;
    int penWidth = 1;
    int columns = 1;  // 1 to 25
    int rows = 0;
    BOOL outerBorder = FALSE;
    BOOL columnLines = FALSE;
    BOOL rowLines = FALSE;  // also limits cell text to the table's point size
    int noGrid = 0;         // 1: no border and no lines; not 0: cells without the grid inset
    int noHeadings = 0;
    int headingLines = 1;
    int linesPerRow = 1;  // 1 also makes cell text single-line and vertically centred
    double top = 0.0;
    double left = 0.0;
    double right = 0.0;
    double bottom = 0.0;  // written by the page
    std::array<PrintTableColumn, kMaxPrintTableColumns> column;
    CPrintTable* table = nullptr;  // written by the page, which owns the table
};

class CPrintTable {
public:
    // The table works on its own copy of the layout, in the page's units.
    CPrintTable(const PrintTableLayout& layout, CPrintPage* page);
    virtual ~CPrintTable() = default;

    virtual void DrawTable();
    virtual void PutCell(const std::string& text, int row, int column, int pointSize, UINT flags);
    virtual void PutCellNoGrid(const std::string& text, int row, int column, int pointSize, UINT flags);
    virtual void DrawHeadings();
    virtual void DrawOuterBorder();
    virtual void DrawRowLines();
    virtual void DrawColumnLines();
    // Height of a body row (1) or a heading row (0) in units.
    virtual int RowHeight(int body);
    virtual void DrawCellBox(int row, int column);

    const PrintTableLayout& Layout() const { return m_layout; }

private:
    int HeadingBand();
    CRect Cell(int row, int column);
    PrintState& State();

    PrintTableLayout m_layout;
    CPrintPage* m_page;
};
