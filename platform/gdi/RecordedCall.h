// One drawing call as a recording context saw it: the operation, its device coordinates and the
// state it drew with. Two calls that compare equal set the same pixels on the same picture.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/Brush.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Pen.h"
#include "platform/gdi/Rect.h"

struct CRecordedCall {
    std::string op;  // MoveTo, LineTo, Polyline, Polygon, Rectangle, Ellipse, FillRect, FillSolidRect,
                     // PatBlt, DrawFocusRect, TextOut, DrawText, TextLine, SetPixel, Blit, Blend,
                     // AlphaFill
    CRect rect;      // lines: (x1, y1, x2, y2); points: (x, y, x, y)
    std::vector<CPoint> points;
    std::string text;
    UINT format = 0;  // DrawText format, block-transfer code or fill colour
    CPen pen;
    CBrush brush;
    LOGFONT font;
    COLORREF textColour = 0;
    COLORREF bkColour = 0;
    int bkMode = 0;
    int rop2 = 0;
    int polyFillMode = 0;
    int stretchMode = 0;
    CPoint brushOrg;
    std::optional<CRect> clip;      // the context's, in device coordinates
    std::optional<CRect> textClip;  // TextLine: its own clip
    int underlinedChar = -1;        // TextLine
    std::int64_t image = 0;         // Blit, Blend: the source picture's key (its content)
    CRect source;                   // Blit: the rectangle taken from it

    std::string ToString() const;
    bool operator==(const CRecordedCall&) const = default;
};
