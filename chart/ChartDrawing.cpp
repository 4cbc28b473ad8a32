/*
 * Free drawing helpers on a CDCEx: eight marker symbols, each filling the size by size square
 * whose top-left corner is (x, y), a text measure that handles line feeds, a translucent fill, and
 * framed rectangles. The filled markers build a black one-pixel pen selector and a brush selector
 * in the same scope as their single drawing call. The cross builds only a two-pixel pen in the
 * marker colour. On a black-and-white device every marker colour is replaced by black.
 */
#include "chart/ChartDrawing.h"

#include <array>

#include "chart/BrushSelector.h"
#include "chart/PenSelector.h"

namespace {

// Every marker colour goes through here, so on a black-and-white device fills and the cross are
// all drawn black.
COLORREF Fill(COLORREF colour, const CDCEx* dc) {
    return dc->IsBlackWhite() ? RGB(0, 0, 0) : colour;
}

// Shared by the diamond and the four triangles: a black one-pixel outline around the N corners, in
// the given order, filled with the marker colour.
template <std::size_t N>
void FilledPolygon(const std::array<CPoint, N>& pts, COLORREF colour, CDCEx* dc) {
    CPenSelector pen(RGB(0, 0, 0), 1, dc);
    CBrushSelector brush(Fill(colour, dc), dc);
    dc->Polygon(pts);
}

}  // namespace

// The rectangle runs from (x, y) to (x + s, y + s), the whole marker square.
void DrawMarkerSquare(int x, int y, int s, COLORREF colour, int, CDCEx* dc) {
    CPenSelector pen(RGB(0, 0, 0), 1, dc);
    CBrushSelector brush(Fill(colour, dc), dc);
    dc->Rectangle(x, y, x + s, y + s);
}

// The ellipse is inscribed in the marker square, so it is a circle of diameter s.
void DrawMarkerCircle(int x, int y, int s, COLORREF colour, int, CDCEx* dc) {
    CPenSelector pen(RGB(0, 0, 0), 1, dc);
    CBrushSelector brush(Fill(colour, dc), dc);
    dc->Ellipse(x, y, x + s, y + s);
}

// Two diagonals corner to corner, with no brush, in a two-pixel pen of the marker colour.
void DrawMarkerCross(int x, int y, int s, COLORREF colour, int, CDCEx* dc) {
    CPenSelector pen(Fill(colour, dc), 2, dc);
    dc->MoveTo(x, y);
    dc->LineTo(x + s, y + s);
    dc->MoveTo(x + s, y);
    dc->LineTo(x, y + s);
}

// Corners sit at the midpoints of the square's edges; s / 2 truncates, so for s = 9 the top corner
// is at x + 4.
void DrawMarkerDiamond(int x, int y, int s, COLORREF colour, int, CDCEx* dc) {
    FilledPolygon(
        std::array<CPoint, 4>{{{x + s / 2, y}, {x + s, y + s / 2}, {x + s / 2, y + s}, {x, y + s / 2}}},
        colour, dc);
}

// The base stands at x + s - 1; for s = 10 the triangle spans x to x + 9 and points left to (x, y
// + 5).
void DrawMarkerTriangleLeft(int x, int y, int s, COLORREF colour, int, CDCEx* dc) {
    FilledPolygon(std::array<CPoint, 3>{{{x + s - 1, y}, {x, y + s / 2}, {x + s - 1, y + s}}}, colour, dc);
}

void DrawMarkerTriangleUp(int x, int y, int s, COLORREF colour, int, CDCEx* dc) {
    FilledPolygon(std::array<CPoint, 3>{{{x + s / 2, y}, {x + s, y + s}, {x, y + s}}}, colour, dc);
}

void DrawMarkerTriangleRight(int x, int y, int s, COLORREF colour, int, CDCEx* dc) {
    FilledPolygon(std::array<CPoint, 3>{{{x, y}, {x + s, y + s / 2}, {x, y + s}}}, colour, dc);
}

void DrawMarkerTriangleDown(int x, int y, int s, COLORREF colour, int, CDCEx* dc) {
    FilledPolygon(std::array<CPoint, 3>{{{x, y}, {x + s, y}, {x + s / 2, y + s}}}, colour, dc);
}

// DrawText with DT_CALCRECT only measures into r; the width comes from r and the height is
// DrawText's return value.
CSize GetMultiLineTextExtent(CDCEx* dc, std::string_view text) {
    if (text.find('\n') == std::string_view::npos) return dc->CDC::GetTextExtent(text);
    CRect r;
    const int height = dc->DrawText(text, &r, DT_CALCRECT | DT_VCENTER | DT_CENTER);
    return CSize(r.Width(), height);
}

// Does nothing when either the device or the rectangle is null.
void TransparentFill(CDC* dc, const CRect* rect, COLORREF colour, BYTE alpha) {
    if (dc && rect) dc->AlphaFill(*rect, colour, alpha);
}

// Four lines, back to the starting corner, so the frame closes.
void DrawRectFrame(CDCEx* dc, int x1, int y1, int x2, int y2, COLORREF colour) {
    CPenSelector pen(colour, 1, dc);
    dc->MoveTo(x1, y1);
    dc->LineTo(x2, y1);
    dc->LineTo(x2, y2);
    dc->LineTo(x1, y2);
    dc->LineTo(x1, y1);
}

// Only fill style 6 paints the inside; every other style leaves the inside untouched and draws
// just the frame.
void DrawFilledRect(CDCEx* dc, CRect rect, COLORREF fill, COLORREF line, int fillStyle) {
    // Every colour is available on our devices, so the nearest colour is the colour itself.
    if (fillStyle == 6) dc->FillSolidRect(rect, fill);
    DrawRectFrame(dc, rect.left, rect.top, rect.right, rect.bottom, line);
}
