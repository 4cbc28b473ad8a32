/*
 * Places text, lines, boxes, check boxes, bitmap files and tables on one printed page. Every
 * operation goes through m_state, a PrintState holding the device context, mapping, edges, text
 * and flags, and m_printer draws from it. Rectangle, line, box and table calls guard it with
 * StateScope, while the row-based text calls leave their top, left, text and flags in it.
 * Coordinates are page units: device pixels in MM_TEXT, a 1000 by 1000 grid in MM_ANISOTROPIC.
 * Each Inch variant converts to units first and its result back to inches. Regions offset and
 * clamp coordinates and shade through ShadeScope; the page owns the regions and tables it creates,
 * and m_nextColumnBase carries the right end of the last text for continuing a line.
 */
#include "controls/print/PrintPage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "controls/print/DibFile.h"
#include "controls/print/PrintRegion.h"
#include "controls/print/PrintTable.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/PrintDC.h"

// Copies the whole state on entry and writes it back on exit, so changes made in between,
// including those m_printer makes, never outlive the call; members outside m_state, such as
// m_nextColumnBase, are not covered.
class CPrintPage::StateScope {
public:
    explicit StateScope(CPrintPage& page) : m_page(page), m_copy(page.m_state) {}
    ~StateScope() { m_page.m_state = m_copy; }
    StateScope(const StateScope&) = delete;
    StateScope& operator=(const StateScope&) = delete;

private:
    CPrintPage& m_page;
    PrintState m_copy;
};

class CPrintPage::ShadeScope {
public:
    // Shade 0 changes nothing; any other shade draws text on a transparent background, and a shade
    // above 2 also switches the text to white. Without a device context nothing is set or
    // restored.
    ShadeScope(CPrintPage& page, UINT shade) : m_page(page), m_shade(shade) {
        CDC* dc = page.m_state.pDC;
        if (!dc) return;
        if (shade != 0) m_oldBkMode = dc->SetBkMode(TRANSPARENT);
        if (shade > 2) m_oldColour = page.SetTextColor(RGB(255, 255, 255));
    }
    // Restores exactly what the constructor changed, through the device context the state holds at
    // that time.
    ~ShadeScope() {
        CDC* dc = m_page.m_state.pDC;
        if (!dc) return;
        if (m_shade != 0) dc->SetBkMode(m_oldBkMode);
        if (m_shade > 2) m_page.SetTextColor(m_oldColour);
    }
    ShadeScope(const ShadeScope&) = delete;
    ShadeScope& operator=(const ShadeScope&) = delete;

private:
    CPrintPage& m_page;
    UINT m_shade;
    int m_oldBkMode = OPAQUE;
    COLORREF m_oldColour = 0;
};

// Measures with a copy of the list because vsnprintf consumes it, then formats into a buffer one
// longer for the terminating null and drops that null. A null format, an empty result or a
// formatting error gives an empty string.
std::string FormatPrintText(const char* format, va_list args) {
    if (!format) return {};
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length <= 0) return {};
    std::string out(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<std::size_t>(length));
    return out;
}

namespace {

std::string Format(const char* format, va_list args) {
    return FormatPrintText(format, args);
}

}  // namespace

// Declares args_ and a const string named var from the calling function's variable arguments; fmt
// must be that function's last named parameter, and the fixed name allows one use per scope.
#define FORMAT_ARGS(var, fmt)                   \
    va_list args_;                              \
    va_start(args_, fmt);                       \
    const std::string var = Format(fmt, args_); \
    va_end(args_)

// ---- construction -------------------------------------------------------------------------------

CPrintPage::CPrintPage(int left, int top, int right, int bottom, CDC* dc, int mapMode) {
    // Any other map mode falls back to MM_TEXT.
    if (mapMode != MM_TEXT && mapMode != MM_ANISOTROPIC) mapMode = MM_TEXT;
    m_state.pDC = dc;
    m_state.mapping.mapMode = mapMode;
    // QueryOrientation reads the context from m_state, so pDC has to be set first.
    m_orientation = QueryOrientation();
    if (mapMode == MM_ANISOTROPIC) {
        // Anisotropic pages use a logical 1000 by 1000 grid stretched over a viewport at left,
        // top, with an extent of right by bottom, at least 1 each.
        m_state.mapping.windowExt = CSize(1000, 1000);
        m_state.mapping.viewportOrg = CPoint(left, top);
        m_state.mapping.viewportExt = CSize(right > 0 ? right : 1, bottom > 0 ? bottom : 1);
        m_state.pageWidth = m_state.pageHeight = 1000;
        m_state.left = m_state.top = 0;
        m_state.right = m_state.bottom = 1000;
    } else {
        // In MM_TEXT, units are device pixels and the edges are the given ones.
        m_state.pageWidth = right;
        m_state.pageHeight = bottom;
        m_state.left = left;
        m_state.top = top;
        m_state.right = right;
        m_state.bottom = bottom;
    }
    m_pixelsPerInchX = dc ? dc->GetDeviceCaps(LOGPIXELSX) : 0;
    m_pixelsPerInchY = dc ? dc->GetDeviceCaps(LOGPIXELSY) : 0;
    // Page size in inches from the device resolution, so 2550 pixels at 300 dpi is 8.5 inches;
    // without a resolution it is 0, and inch conversions then give 0.
    m_pageWidthInches = m_pixelsPerInchX > 0 ? static_cast<double>(right) / m_pixelsPerInchX : 0.0;
    m_pageHeightInches = m_pixelsPerInchY > 0 ? static_cast<double>(bottom) / m_pixelsPerInchY : 0.0;
    // Nothing printed yet: the last text ends at the page's top.
    m_state.lastRect = CRect(m_state.left, m_state.top, m_state.left, m_state.top);
    m_state.pTextMetrics = &m_textMetrics;
    // Half the width beyond the content width becomes the horizontal offset: an 8.5-inch portrait
    // page at 300 dpi in MM_TEXT has 0.5 inches extra, giving 150 / 2 = 75 units. This needs the
    // resolution and page inches set above.
    const double excess = CenteringExcessInches(m_orientation, m_pageWidthInches);
    m_state.horzOffset = excess > 0.0 ? InchesToUnits(excess, PRINT_HORZ) / 2 : 0;
}

CPrintPage::~CPrintPage() = default;

// Examples: landscape at 11 inches gives 0.5 and at 10.8 gives 0; portrait at 8.5 gives 0.5.
double CPrintPage::CenteringExcessInches(int orientation, double widthInches) {
    // Landscape pages wider than 10.9 inches are centred on 10.5 inches of content, others wider
    // than 8 inches on 8 inches.
    if (orientation == 2) return widthInches > 10.9 ? widthInches - 10.5 : 0.0;
    return widthInches > 8.0 ? widthInches - 8.0 : 0.0;
}

// Gives 0 without a context or when it is not printing, the printer's own value for a CPrintDC,
// and 1 for any other printing context.
int CPrintPage::QueryOrientation() const {
    CDC* dc = m_state.pDC;
    if (!dc || !dc->IsPrinting()) return 0;
    if (auto* print = dynamic_cast<CPrintDC*>(dc)) return print->GetOrientation();
    return 1;
}

// ---- states and units ---------------------------------------------------------------------------

bool CPrintPage::SaveState() {
    // The stack holds at most m_saved.size() states; a refused save is counted, so its matching
    // RestoreState does nothing instead of popping an older save.
    if (m_stackTop + 1 >= static_cast<int>(m_saved.size())) {
        ++m_refusedSaves;
        return false;
    }
    m_saved[static_cast<std::size_t>(++m_stackTop)] = m_state;
    return true;
}

void CPrintPage::RestoreState() {
    // Refusals are consumed first, so after one refused save the next restore leaves the state as
    // it is.
    if (m_refusedSaves > 0) {
        --m_refusedSaves;
        return;
    }
    // A restore without a save is ignored.
    if (m_stackTop < 0) return;
    m_state = m_saved[static_cast<std::size_t>(m_stackTop--)];
}

int CPrintPage::InchesToUnits(double inches, int direction) const {
    // Zero or negative inches give 0 units.
    if (inches <= 0.0) return 0;
    const bool horizontal = direction == PRINT_HORZ;
    // MM_TEXT multiplies by the resolution and truncates, so 0.5 inches at 300 dpi gives 150.
    if (m_state.mapping.mapMode == MM_TEXT)
        return static_cast<int>(inches * (horizontal ? m_pixelsPerInchX : m_pixelsPerInchY));
    // Otherwise it divides by inches per unit: 8.5 inches over 1000 units is 0.0085, so 1 inch
    // gives 117.6, truncated to 117.
    const double perUnit =
        horizontal ? m_pageWidthInches / m_state.pageWidth : m_pageHeightInches / m_state.pageHeight;
    return perUnit > 0.0 ? static_cast<int>(inches / perUnit) : 0;
}

double CPrintPage::UnitsToInches(int units, int direction) const {
    // Fewer than 1 unit gives 0 inches, as does a missing resolution.
    if (units < 1) return 0.0;
    const bool horizontal = direction == PRINT_HORZ;
    if (m_state.mapping.mapMode == MM_TEXT) {
        const int ppi = horizontal ? m_pixelsPerInchX : m_pixelsPerInchY;
        return ppi > 0 ? static_cast<double>(units) / ppi : 0.0;
    }
    return horizontal ? units * (m_pageWidthInches / m_state.pageWidth)
                      : units * (m_pageHeightInches / m_state.pageHeight);
}

void CPrintPage::ConvertRowCol(double& row, double& column) const {
    // Values are replaced in place by whole units stored in doubles, and negative positions become
    // 0.
    row = InchesToUnits(row, PRINT_VERT);
    column = InchesToUnits(column, PRINT_HORZ);
}

void CPrintPage::ConvertRect(double& top, double& left, double& bottom, double& right) const {
    top = InchesToUnits(top, PRINT_VERT);
    bottom = InchesToUnits(bottom, PRINT_VERT);
    left = InchesToUnits(left, PRINT_HORZ);
    right = InchesToUnits(right, PRINT_HORZ);
}

// ---- settings -----------------------------------------------------------------------------------

void CPrintPage::SetTextProvider(PrintTextProvider provider) {
    m_provider = std::move(provider);
}

// nullptr without a provider; the callers then print an empty text.
const char* CPrintPage::Provide(int userValue) const {
    return m_provider ? m_provider(userValue) : nullptr;
}

double CPrintPage::SetLineSpacing(double factor) {
    const double old = m_lineSpacing;
    // A non-positive factor keeps the old spacing; the old value is returned either way.
    if (factor > 0.0) m_lineSpacing = factor;
    return old;
}

std::string CPrintPage::ExchangeFaceName(const char* face) {
    std::string old = m_state.faceName;
    // A null face only reads the current name, and longer names are cut to kMaxFaceNameLength
    // characters.
    if (face) m_state.faceName = std::string(face).substr(0, kMaxFaceNameLength);
    return old;
}

double CPrintPage::GetNextColumn(BOOL inches, BOOL addSpace) {
    // Based on the right end of the last text; addSpace adds the font's widest character as a gap.
    const int value = m_nextColumnBase + (addSpace ? m_textMetrics.tmMaxCharWidth : 0);
    return inches ? UnitsToInches(value, PRINT_HORZ) : static_cast<double>(value);
}

COLORREF CPrintPage::SetTextColor(COLORREF colour) {
    // Without a device context nothing changes and 0 is returned.
    return m_state.pDC ? m_state.pDC->SetTextColor(colour) : 0;
}

int CPrintPage::SetFontSize(int points) {
    const int old = m_state.pointSize;
    m_state.pointSize = points;
    return old;
}

int CPrintPage::SetRightEdge(int edge) {
    const int old = m_state.right;
    // Positive values set the edge, -1 resets it to the page width, and 0 or any other negative
    // only reads it.
    if (edge > 0)
        m_state.right = edge;
    else if (edge == -1)
        m_state.right = m_state.pageWidth;
    return old;
}

double CPrintPage::SetRightEdgeInch(double inches) {
    const double old = UnitsToInches(m_state.right, PRINT_HORZ);
    // The old edge is returned in inches; -1.0 resets the edge to the page width.
    if (inches > 0.0)
        m_state.right = InchesToUnits(inches, PRINT_HORZ);
    else if (inches == -1.0)
        m_state.right = m_state.pageWidth;
    return old;
}

int CPrintPage::SetBottomEdge(int edge) {
    const int old = m_state.bottom;
    // -1 resets the edge to the page height; other non-positive values leave it.
    if (edge > 0)
        m_state.bottom = edge;
    else if (edge == -1)
        m_state.bottom = m_state.pageHeight;
    return old;
}

double CPrintPage::SetBottomEdgeInch(double inches) {
    const double old = UnitsToInches(m_state.bottom, PRINT_VERT);
    if (inches > 0.0)
        m_state.bottom = InchesToUnits(inches, PRINT_VERT);
    else if (inches == -1.0)
        m_state.bottom = m_state.pageHeight;
    return old;
}

// ---- texts at rows and columns ------------------------------------------------------------------

int CPrintPage::PutText(const std::string& text, int column, UINT flags, int pointSize) {
    // Nothing is printed once the column passes the right edge or the top passes the bottom, and
    // the unchanged top is returned.
    if (column > m_state.right || m_state.top > m_state.bottom) return m_state.top;
    // These settings stay in the state after the call, so the next row call keeps this text, size,
    // flags and left edge.
    m_state.text = text;
    if (pointSize > 0) m_state.pointSize = pointSize;
    if (flags != PRINT_KEEP_FLAGS) m_state.textFlags = flags;
    // Column -1 continues where the last text ended.
    m_state.left = column == -1 ? m_state.lastRight : column;
    m_printer.DrawText(m_state);
    m_nextColumnBase = m_state.lastRight;
    // The bottom of the printed text, where the next row can begin.
    return m_state.lastRect.bottom;
}

int CPrintPage::ExtraSpacing() const {
    // Spacing above 1 adds that fraction of the point size: 12 points with spacing 1.5 at 300 dpi
    // in MM_TEXT is 50 units, so it adds 25.
    if (m_lineSpacing <= 1.0) return 0;
    return static_cast<int>(InchesToUnits(m_state.pointSize / 72.0, PRINT_VERT) * (m_lineSpacing - 1.0));
}

int CPrintPage::RowOp(int row, int column, UINT flags, int pointSize, const std::string* text) {
    // The row stays in the state, unlike in rectangle operations.
    m_state.top = row;
    const int r = PutText(text ? *text : std::string(), column, flags, pointSize);
    return r + ExtraSpacing();
}

int CPrintPage::PrintfAt(int row, int column, const char* format, ...) {
    FORMAT_ARGS(text, format);
    return RowOp(row, column, PRINT_KEEP_FLAGS, 0, &text);
}

double CPrintPage::PrintfAtInch(double row, double column, const char* format, ...) {
    FORMAT_ARGS(text, format);
    // Row and column are converted to units, and the next row back to inches.
    const int r =
        RowOp(InchesToUnits(row, PRINT_VERT), InchesToUnits(column, PRINT_HORZ), PRINT_KEEP_FLAGS, 0, &text);
    return UnitsToInches(r, PRINT_VERT);
}

int CPrintPage::PrintfAtEx(int row, int column, UINT flags, int pointSize, const char* format, ...) {
    FORMAT_ARGS(text, format);
    return RowOp(row, column, flags, pointSize, &text);
}

double CPrintPage::PrintfAtExInch(double row, double column, UINT flags, int pointSize, const char* format,
                                  ...) {
    FORMAT_ARGS(text, format);
    const int r =
        RowOp(InchesToUnits(row, PRINT_VERT), InchesToUnits(column, PRINT_HORZ), flags, pointSize, &text);
    return UnitsToInches(r, PRINT_VERT);
}

int CPrintPage::PrintfAdvance(int row, int* column, UINT flags, int pointSize, const char* format, ...) {
    FORMAT_ARGS(text, format);
    // A null column starts at 0 and receives nothing back.
    const int r = RowOp(row, column ? *column : 0, flags, pointSize, &text);
    // The column becomes the right end of the printed text, in units, so calls can be chained
    // along one line.
    if (column) *column = static_cast<int>(GetNextColumn(FALSE, FALSE));
    return r;
}

double CPrintPage::PrintfAdvanceInch(double row, double* column, UINT flags, int pointSize,
                                     const char* format, ...) {
    FORMAT_ARGS(text, format);
    const int r = RowOp(InchesToUnits(row, PRINT_VERT), InchesToUnits(column ? *column : 0.0, PRINT_HORZ),
                        flags, pointSize, &text);
    // Returned in inches here, matching the inch arguments.
    if (column) *column = GetNextColumn(TRUE, FALSE);
    return UnitsToInches(r, PRINT_VERT);
}

int CPrintPage::ProvideAt(int row, int column, int userValue) {
    // Without a provider nothing is printed and 0 is returned, not the row.
    if (!m_provider) return 0;
    const char* p = Provide(userValue);
    const std::string text = p ? p : "";
    return RowOp(row, column, PRINT_KEEP_FLAGS, 0, &text);
}

double CPrintPage::ProvideAtInch(double row, double column, int userValue) {
    if (!m_provider) return 0.0;
    return UnitsToInches(
        ProvideAt(InchesToUnits(row, PRINT_VERT), InchesToUnits(column, PRINT_HORZ), userValue), PRINT_VERT);
}

int CPrintPage::ProvideAtEx(int row, int column, UINT flags, int pointSize, int userValue) {
    if (!m_provider) return 0;
    const char* p = Provide(userValue);
    const std::string text = p ? p : "";
    return RowOp(row, column, flags, pointSize, &text);
}

double CPrintPage::ProvideAtExInch(double row, double column, UINT flags, int pointSize, int userValue) {
    if (!m_provider) return 0.0;
    return UnitsToInches(ProvideAtEx(InchesToUnits(row, PRINT_VERT), InchesToUnits(column, PRINT_HORZ), flags,
                                     pointSize, userValue),
                         PRINT_VERT);
}

// ---- texts in rectangles ------------------------------------------------------------------------

void CPrintPage::RectOp(int top, int left, int bottom, int right, UINT flags, int pointSize,
                        const std::string& text) {
    // Everything set here is undone on return except m_nextColumnBase, which takes the draw's
    // right end before the scope ends.
    StateScope keep(*this);
    m_state.text = text;
    if (pointSize > 0) m_state.pointSize = pointSize;
    if (flags != PRINT_KEEP_FLAGS) m_state.textFlags = flags;
    m_state.left = left;
    m_state.top = top;
    m_state.right = right;
    m_state.bottom = bottom;
    m_printer.DrawText(m_state);
    m_nextColumnBase = m_state.lastRight;
}

// Compares in inches before conversion, with the same rule as TextInRect.
bool CPrintPage::RectOpInchesBeyondEdges(double top, double left) const {
    return left > UnitsToInches(m_state.right, PRINT_HORZ) || top > UnitsToInches(m_state.bottom, PRINT_VERT);
}

void CPrintPage::TextInRect(int top, int left, int bottom, int right, UINT flags, int pointSize,
                            const std::string& text) {
    // A rectangle starting beyond the right or bottom edge is skipped.
    if (left > m_state.right || top > m_state.bottom) return;
    RectOp(top, left, bottom, right, flags, pointSize, text);
}

void CPrintPage::TextInRectInch(double top, double left, double bottom, double right, UINT flags,
                                int pointSize, const std::string& text) {
    if (RectOpInchesBeyondEdges(top, left)) return;
    ConvertRect(top, left, bottom, right);
    RectOp(static_cast<int>(top), static_cast<int>(left), static_cast<int>(bottom), static_cast<int>(right),
           flags, pointSize, text);
}

void CPrintPage::ProvideInRect(int top, int left, int bottom, int right, UINT flags, int pointSize,
                               int userValue) {
    // The provider is asked only when the rectangle starts on the page.
    if (!m_provider || left > m_state.right || top > m_state.bottom) return;
    const char* p = Provide(userValue);
    RectOp(top, left, bottom, right, flags, pointSize, p ? p : "");
}

void CPrintPage::ProvideInRectInch(double top, double left, double bottom, double right, UINT flags,
                                   int pointSize, int userValue) {
    if (!m_provider || RectOpInchesBeyondEdges(top, left)) return;
    const char* p = Provide(userValue);
    ConvertRect(top, left, bottom, right);
    RectOp(static_cast<int>(top), static_cast<int>(left), static_cast<int>(bottom), static_cast<int>(right),
           flags, pointSize, p ? p : "");
}

// ---- bitmap files -------------------------------------------------------------------------------

BOOL CPrintPage::PrintBitmapFile(int top, int left, int bottom, int right, const std::string& file) {
    // The scope also undoes PrintDibFile's rewrite of right and bottom.
    StateScope keep(*this);
    m_state.left = left;
    m_state.top = top;
    m_state.right = right;
    m_state.bottom = bottom;
    m_state.text = file;
    return PrintDibFile(m_state);
}

BOOL CPrintPage::PrintBitmapFileInch(double top, double left, double bottom, double right,
                                     const std::string& file) {
    ConvertRect(top, left, bottom, right);
    return PrintBitmapFile(static_cast<int>(top), static_cast<int>(left), static_cast<int>(bottom),
                           static_cast<int>(right), file);
}

// ---- lines and boxes ----------------------------------------------------------------------------

void CPrintPage::DrawLine(int top, int left, int bottom, int right, int penWidth, UINT lineFlags) {
    StateScope keep(*this);
    // PRINT_KEEP_FLAGS keeps the current line flags; other flags apply to this line only.
    if (lineFlags != PRINT_KEEP_FLAGS) m_state.lineFlags = lineFlags;
    m_state.left = left;
    m_state.top = top;
    m_state.right = right;
    m_state.bottom = bottom;
    m_printer.DrawLine(m_state, penWidth);
}

void CPrintPage::DrawLineInch(double top, double left, double bottom, double right, int penWidth,
                              UINT lineFlags) {
    ConvertRect(top, left, bottom, right);
    DrawLine(static_cast<int>(top), static_cast<int>(left), static_cast<int>(bottom), static_cast<int>(right),
             penWidth, lineFlags);
}

void CPrintPage::DrawBox(int top, int left, int bottom, int right, int penWidth, UINT fillFlags,
                         UINT lineFlags) {
    StateScope keep(*this);
    if (lineFlags != PRINT_KEEP_FLAGS) m_state.lineFlags = lineFlags;
    // Fill flags follow the same rule as line flags.
    if (fillFlags != PRINT_KEEP_FLAGS) m_state.fillFlags = fillFlags;
    m_state.left = left;
    m_state.top = top;
    m_state.right = right;
    m_state.bottom = bottom;
    m_printer.DrawBox(m_state, penWidth);
}

void CPrintPage::DrawBoxInch(double top, double left, double bottom, double right, int penWidth,
                             UINT fillFlags, UINT lineFlags) {
    ConvertRect(top, left, bottom, right);
    DrawBox(static_cast<int>(top), static_cast<int>(left), static_cast<int>(bottom), static_cast<int>(right),
            penWidth, fillFlags, lineFlags);
}

// ---- check boxes --------------------------------------------------------------------------------

std::string CPrintPage::LabelText(const std::string& label) {
    // Labels keep their documented form, in which a percent sign is written as two; they are never
    // used as a format themselves.
    std::string out;
    // Each "%%" becomes one "%", while a lone percent sign stays, so "50%% off" gives "50% off".
    for (std::size_t i = 0; i < label.size(); ++i) {
        out += label[i];
        if (label[i] == '%' && i + 1 < label.size() && label[i + 1] == '%') ++i;
    }
    return out;
}

void CPrintPage::DrawCheckBox(const std::string& label, BOOL marked, int row, int column, int pointSize,
                              int labelFirst, int penWidth, UINT markFill, UINT textFlags) {
    // The scope undoes RowOp's changes to the row and text; m_nextColumnBase keeps the label's
    // end.
    StateScope keep(*this);
    // The box is one point size square: 12 points at 300 dpi in MM_TEXT gives 50 by 50 units.
    const int w = InchesToUnits(pointSize / 72.0, PRINT_HORZ);
    const int h = InchesToUnits(pointSize / 72.0, PRINT_VERT);
    const std::string text = LabelText(label);
    if (labelFirst == 1) {
        // With the label first, the box goes after the text plus one widest character.
        RowOp(row, column, textFlags, pointSize, &text);
        column = static_cast<int>(GetNextColumn(FALSE, TRUE));
    } else {
        // Otherwise the text starts two box widths to the right of the box at column.
        RowOp(row, column + 2 * w, textFlags, pointSize, &text);
    }
    // The outline is drawn with line and fill flags 0.
    DrawBox(row, column, row + h, column + w, penWidth, 0, 0);
    if (!marked) return;
    if (markFill != 0) {
        // A mark is either the box filled with markFill or, when markFill is 0, two diagonals
        // forming a cross.
        DrawBox(row, column, row + h, column + w, penWidth, markFill, 0);
    } else {
        DrawLine(row, column, row + h, column + w, penWidth, 0);
        DrawLine(row + h, column, row, column + w, penWidth, 0);
    }
}

void CPrintPage::DrawCheckBoxInch(const std::string& label, BOOL marked, double row, double column,
                                  int pointSize, int labelFirst, int penWidth, UINT markFill,
                                  UINT textFlags) {
    ConvertRowCol(row, column);
    DrawCheckBox(label, marked, static_cast<int>(row), static_cast<int>(column), pointSize, labelFirst,
                 penWidth, markFill, textFlags);
}

// ---- regions ------------------------------------------------------------------------------------

CPrintRegion* CPrintPage::CreateRegion(int top, int left, int bottom, int right, UINT shade) {
    // The page owns each region, so a returned pointer lives as long as the page; a region whose
    // Create fails is freed and nullptr returned. Create takes its edges as top, left, right,
    // bottom.
    auto region = std::make_unique<CPrintRegion>();
    region->m_shade = shade;
    if (!region->Create(this, top, left, right, bottom)) return nullptr;
    m_regions.push_back(std::move(region));
    return m_regions.back().get();
}

CPrintRegion* CPrintPage::CreateRegionInch(double top, double left, double bottom, double right, UINT shade) {
    ConvertRect(top, left, bottom, right);
    return CreateRegion(static_cast<int>(top), static_cast<int>(left), static_cast<int>(bottom),
                        static_cast<int>(right), shade);
}

void CPrintPage::PlaceInRegion(const CPrintRegion& region, int& top, int& left, int& bottom,
                               int& right) const {
    // Coordinates are relative to the region origin and clamped only at its right and bottom
    // edges: with origin row 100 and bottom 500, top 450 is placed at 500.
    top = std::min(top + region.m_rowOrigin, region.m_bottom);
    bottom = std::min(bottom + region.m_rowOrigin, region.m_bottom);
    left = std::min(left + region.m_columnOrigin, region.m_right);
    right = std::min(right + region.m_columnOrigin, region.m_right);
}

void CPrintPage::DrawLineInRegion(CPrintRegion* region, int top, int left, int bottom, int right,
                                  int penWidth, UINT lineFlags) {
    if (!region) return;
    PlaceInRegion(*region, top, left, bottom, right);
    // The shading stays set through the draw and is undone when the function returns.
    ShadeScope shade(*this, region->m_shade);
    DrawLine(top, left, bottom, right, penWidth, lineFlags);
}

void CPrintPage::DrawLineInRegionInch(CPrintRegion* region, double top, double left, double bottom,
                                      double right, int penWidth, UINT lineFlags) {
    ConvertRect(top, left, bottom, right);
    DrawLineInRegion(region, static_cast<int>(top), static_cast<int>(left), static_cast<int>(bottom),
                     static_cast<int>(right), penWidth, lineFlags);
}

void CPrintPage::DrawBoxInRegion(CPrintRegion* region, int top, int left, int bottom, int right, int penWidth,
                                 UINT fillFlags, UINT lineFlags) {
    if (!region) return;
    PlaceInRegion(*region, top, left, bottom, right);
    ShadeScope shade(*this, region->m_shade);
    DrawBox(top, left, bottom, right, penWidth, fillFlags, lineFlags);
}

void CPrintPage::DrawBoxInRegionInch(CPrintRegion* region, double top, double left, double bottom,
                                     double right, int penWidth, UINT fillFlags, UINT lineFlags) {
    ConvertRect(top, left, bottom, right);
    DrawBoxInRegion(region, static_cast<int>(top), static_cast<int>(left), static_cast<int>(bottom),
                    static_cast<int>(right), penWidth, fillFlags, lineFlags);
}

void CPrintPage::DrawCheckBoxInRegion(CPrintRegion* region, const std::string& label, BOOL marked, int row,
                                      int column, int pointSize, int labelFirst, int penWidth, UINT markFill,
                                      UINT textFlags) {
    if (!region) return;
    StateScope keep(*this);
    ShadeScope shade(*this, region->m_shade);
    // Text is limited to the region and starts at its left; the scope restores the page's edges
    // afterwards.
    m_state.bottom = region->m_bottom;
    m_state.right = region->m_right;
    m_state.left = region->m_columnOrigin;
    DrawCheckBox(label, marked, row + region->m_rowOrigin, column + region->m_columnOrigin, pointSize,
                 labelFirst, penWidth, markFill, textFlags);
}

void CPrintPage::DrawCheckBoxInRegionInch(CPrintRegion* region, const std::string& label, BOOL marked,
                                          double row, double column, int pointSize, int labelFirst,
                                          int penWidth, UINT markFill, UINT textFlags) {
    ConvertRowCol(row, column);
    DrawCheckBoxInRegion(region, label, marked, static_cast<int>(row), static_cast<int>(column), pointSize,
                         labelFirst, penWidth, markFill, textFlags);
}

int CPrintPage::RegionRowOp(CPrintRegion* region, int row, int column, UINT flags, int pointSize,
                            const std::string& text) {
    StateScope keep(*this);
    // Callers have already checked the region for null; the row is region-relative.
    m_state.top = row + region->m_rowOrigin;
    m_state.bottom = region->m_bottom;
    m_state.right = region->m_right;
    m_state.left = region->m_columnOrigin;
    int r = 0;
    {
        ShadeScope shade(*this, region->m_shade);
        // Shading covers only the text and is undone before the state is restored.
        r = PutText(text, column + region->m_columnOrigin, flags, pointSize);
    }
    // The result is made region-relative again, so a bottom of 350 with origin 100 returns 250
    // plus spacing; m_nextColumnBase stays in page units.
    return r - region->m_rowOrigin + ExtraSpacing();
}

int CPrintPage::PrintfInRegion(CPrintRegion* region, int row, int column, UINT flags, int pointSize,
                               const char* format, ...) {
    if (!region) return 0;
    FORMAT_ARGS(text, format);
    return RegionRowOp(region, row, column, flags, pointSize, text);
}

double CPrintPage::PrintfInRegionInch(CPrintRegion* region, double row, double column, UINT flags,
                                      int pointSize, const char* format, ...) {
    if (!region) return 0.0;
    FORMAT_ARGS(text, format);
    ConvertRowCol(row, column);
    return UnitsToInches(
        RegionRowOp(region, static_cast<int>(row), static_cast<int>(column), flags, pointSize, text),
        PRINT_VERT);
}

int CPrintPage::ProvideInRegion(CPrintRegion* region, int row, int column, UINT flags, int pointSize,
                                int userValue) {
    if (!m_provider || !region) return 0;
    const char* p = Provide(userValue);
    return RegionRowOp(region, row, column, flags, pointSize, p ? p : "");
}

double CPrintPage::ProvideInRegionInch(CPrintRegion* region, double row, double column, UINT flags,
                                       int pointSize, int userValue) {
    if (!m_provider || !region) return 0.0;
    ConvertRowCol(row, column);
    return UnitsToInches(
        ProvideInRegion(region, static_cast<int>(row), static_cast<int>(column), flags, pointSize, userValue),
        PRINT_VERT);
}

void CPrintPage::RegionRectOp(CPrintRegion* region, int top, int left, int bottom, int right, UINT flags,
                              int pointSize, const std::string& text, bool setNextColumn) {
    StateScope keep(*this);
    m_state.text = text;
    if (pointSize > 0) m_state.pointSize = pointSize;
    if (flags != PRINT_KEEP_FLAGS) m_state.textFlags = flags;
    // Region-relative corners are placed and clamped before drawing.
    PlaceInRegion(*region, top, left, bottom, right);
    m_state.left = left;
    m_state.top = top;
    m_state.right = right;
    m_state.bottom = bottom;
    {
        ShadeScope shade(*this, region->m_shade);
        m_printer.DrawText(m_state);
    }
    // Only the inch variants pass true; the unit variants leave the next column as it was.
    if (setNextColumn) m_nextColumnBase = m_state.lastRight;
}

void CPrintPage::TextInRegionRect(CPrintRegion* region, int top, int left, int bottom, int right, UINT flags,
                                  int pointSize, const std::string& text) {
    if (region) RegionRectOp(region, top, left, bottom, right, flags, pointSize, text, false);
}

void CPrintPage::TextInRegionRectInch(CPrintRegion* region, double top, double left, double bottom,
                                      double right, UINT flags, int pointSize, const std::string& text) {
    if (!region) return;
    ConvertRect(top, left, bottom, right);
    RegionRectOp(region, static_cast<int>(top), static_cast<int>(left), static_cast<int>(bottom),
                 static_cast<int>(right), flags, pointSize, text, true);
}

void CPrintPage::ProvideInRegionRect(CPrintRegion* region, int top, int left, int bottom, int right,
                                     UINT flags, int pointSize, int userValue) {
    if (!m_provider || !region) return;
    const char* p = Provide(userValue);
    RegionRectOp(region, top, left, bottom, right, flags, pointSize, p ? p : "", false);
}

void CPrintPage::ProvideInRegionRectInch(CPrintRegion* region, double top, double left, double bottom,
                                         double right, UINT flags, int pointSize, int userValue) {
    if (!m_provider || !region) return;
    const char* p = Provide(userValue);
    ConvertRect(top, left, bottom, right);
    RegionRectOp(region, static_cast<int>(top), static_cast<int>(left), static_cast<int>(bottom),
                 static_cast<int>(right), flags, pointSize, p ? p : "", true);
}

// ---- tables -------------------------------------------------------------------------------------

void CPrintPage::PlaceTable(PrintTableLayout& layout) {
    // A table needs 1 to kMaxPrintTableColumns columns and a non-negative row count; otherwise
    // nothing happens and layout.table is left untouched.
    if (layout.columns < 1 || layout.columns > kMaxPrintTableColumns || layout.rows < 0) return;
    // noHeadings 1 clears the heading lines in the caller's layout as well.
    if (layout.noHeadings == 1) layout.headingLines = 0;
    // The table works on a copy in units, so placing an inch layout again gives the same table.
    PrintTableLayout units = layout;
    // The copy gets no table pointer; only the caller's layout receives it.
    units.table = nullptr;
    if (units.inches) {
        units.top = InchesToUnits(units.top, PRINT_VERT);
        units.bottom = InchesToUnits(units.bottom, PRINT_VERT);
        units.left = InchesToUnits(units.left, PRINT_HORZ);
        units.right = InchesToUnits(units.right, PRINT_HORZ);
        for (int i = 0; i < units.columns; ++i)
            units.column[static_cast<std::size_t>(i)].width =
                InchesToUnits(units.column[static_cast<std::size_t>(i)].width, PRINT_HORZ);
    }
    // A table reaching past the page's right edge is not placed.
    if (m_state.right < units.right) return;
    StateScope keep(*this);
    // The page owns the table, and layout.table points at it so PrintfTableCell can find it.
    m_tables.push_back(std::make_unique<CPrintTable>(units, this));
    CPrintTable* table = m_tables.back().get();
    layout.table = table;
    table->DrawTable();
    const double bottom = table->Layout().bottom;
    // The bottom the table reached is handed back in the layout's own units.
    layout.bottom = layout.inches ? UnitsToInches(static_cast<int>(bottom), PRINT_VERT) : bottom;
}

void CPrintPage::PrintfTableCell(PrintTableLayout& layout, int row, int column, int pointSize, UINT flags,
                                 const char* format, ...) {
    // Only a table this page placed (and still owns) is filled.
    const bool ours =
        std::any_of(m_tables.begin(), m_tables.end(),
                    [&](const std::unique_ptr<CPrintTable>& t) { return t.get() == layout.table; });
    // The scan covers every table the page owns, so a pointer from another page is ignored.
    if (!layout.table || !ours) return;
    FORMAT_ARGS(text, format);
    StateScope keep(*this);
    // noGrid 0 writes the cell with grid lines; any other value uses the no-grid form.
    if (layout.table->Layout().noGrid == 0)
        layout.table->PutCell(text, row, column, pointSize, flags);
    else
        layout.table->PutCellNoGrid(text, row, column, pointSize, flags);
    // The next column follows the cell text, in page units.
    m_nextColumnBase = m_state.lastRight;
}
