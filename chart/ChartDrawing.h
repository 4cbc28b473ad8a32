// Free drawing helpers of the chart: the eight marker symbols, the size of a text that may span
// several lines, a translucent fill, and framed rectangles.
#pragma once

#include <string_view>

#include "chart/DCEx.h"

// (x, y) is the top-left corner of the size x size square the symbol fills; reserved is 0.
using MarkerDrawer = void (*)(int x, int y, int size, COLORREF colour, int reserved, CDCEx* dc);

void DrawMarkerSquare(int x, int y, int size, COLORREF colour, int reserved, CDCEx* dc);
void DrawMarkerCircle(int x, int y, int size, COLORREF colour, int reserved, CDCEx* dc);
void DrawMarkerCross(int x, int y, int size, COLORREF colour, int reserved, CDCEx* dc);
void DrawMarkerDiamond(int x, int y, int size, COLORREF colour, int reserved, CDCEx* dc);
void DrawMarkerTriangleLeft(int x, int y, int size, COLORREF colour, int reserved, CDCEx* dc);
void DrawMarkerTriangleUp(int x, int y, int size, COLORREF colour, int reserved, CDCEx* dc);
void DrawMarkerTriangleRight(int x, int y, int size, COLORREF colour, int reserved, CDCEx* dc);
void DrawMarkerTriangleDown(int x, int y, int size, COLORREF colour, int reserved, CDCEx* dc);

// A text with line feeds is measured as several lines; one without as a plain extent.
CSize GetMultiLineTextExtent(CDCEx* dc, std::string_view text);
void TransparentFill(CDC* dc, const CRect* rect, COLORREF colour, BYTE alpha);
void DrawRectFrame(CDCEx* dc, int x1, int y1, int x2, int y2, COLORREF colour);
void DrawFilledRect(CDCEx* dc, CRect rect, COLORREF fill, COLORREF line, int fillStyle);
