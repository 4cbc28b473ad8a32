/*
 * Implements the printer primitives over a PrintState. Each one shifts the state's logical
 * rectangle right by horzOffset, converts it to device pixels through the state's mapping, selects
 * a font, pen or brush built from the state's flags, draws, and puts the old objects back. The
 * text calls write the laid-out extent back into the state as lastRight, lastHeight and lastRect,
 * in logical units, and callers read these to place the next element. MulDiv and PrintFillColour
 * are also provided for other code.
 */
#include "controls/print/Printer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/gdi/DC.h"

namespace {

int RoundDiv(std::int64_t num, std::int64_t den) {
    // Rounds to the nearest integer with halves away from zero: 7/2 gives 4 and -7/2 gives -4.
    return static_cast<int>(std::llround(static_cast<double>(num) / static_cast<double>(den)));
}

UINT DrawTextFormat(UINT flags) {
    // DT_NOPREFIX is always set so that '&' prints as itself. Centring wins over right alignment,
    // and text that is not single-line wraps at words.
    UINT format = DT_NOPREFIX;
    if (flags & PTF_CENTER)
        format |= DT_CENTER;
    else if (flags & PTF_RIGHT)
        format |= DT_RIGHT;
    if (flags & PTF_EXPANDTABS) format |= DT_EXPANDTABS;
    format |= (flags & PTF_SINGLELINE) ? DT_SINGLELINE : DT_WORDBREAK;
    if (flags & PTF_NOCLIP) format |= DT_NOCLIP;
    if (flags & PTF_VCENTER) format |= DT_VCENTER;
    return format;
}

CFont MakeFont(const PrintState& s, int escapement) {
    CFont font;
    // A negative height asks for the character height. At 10 points and 600 dpi it is -MulDiv(10,
    // 600, 72) = -83.
    font.CreateFont(-MulDiv(s.pointSize, s.pDC->GetDeviceCaps(LOGPIXELSY), 72), 0, escapement, 0,
                    (s.textFlags & PTF_BOLD) ? FW_BOLD : FW_NORMAL, (s.textFlags & PTF_ITALIC) ? 1 : 0,
                    (s.textFlags & PTF_UNDERLINE) ? 1 : 0, (s.textFlags & PTF_STRIKEOUT) ? 1 : 0, 0,
                    OUT_STROKE_PRECIS, CLIP_STROKE_PRECIS, PROOF_QUALITY, 0x22,
                    std::string_view(s.faceName).substr(0, kMaxFaceNameLength));
    return font;
}

// The extent goes back into page units without the centring offset, so that a text continued at the
// last right end lines up with the one before it.
void StoreLast(PrintState& s, const CRect& device) {
    CRect r = s.mapping.DPtoLP(device);
    // With a horzOffset of 50, a text that lies at 150 to 400 is stored as 100 to 350.
    r.OffsetRect(-s.horzOffset, 0);
    s.lastHeight = r.bottom - r.top;
    s.lastRight = r.right;
    s.lastRect = r;
}

int LinePenStyle(UINT flags) {
    // The checks run in order, so flags with both dash and dot give a dash.
    if (flags & PLF_DASH) return PS_DASH;
    if (flags & PLF_DOT) return PS_DOT;
    if (flags & PLF_DASHDOT) return PS_DASHDOT;
    if (flags & PLF_DASHDOTDOT) return PS_DASHDOTDOT;
    return PS_SOLID;
}

int BoxPenStyle(UINT flags) {
    // Box frames know only dash and dot; the dash-dot styles give a solid frame.
    if (flags & PLF_DASH) return PS_DASH;
    if (flags & PLF_DOT) return PS_DOT;
    return PS_SOLID;
}

CBrush FillBrush(UINT fillFlags) {
    COLORREF colour = 0;
    // Without a fill flag the null brush is used, so the frame's interior is not painted.
    return PrintFillColour(fillFlags, &colour) ? CBrush(colour) : CBrush::Null();
}

}  // namespace

int MulDiv(int a, int b, int c) {
    // The product is formed in 64 bits, so a * b cannot overflow before the division; a zero
    // divisor returns -1.
    if (c == 0) return -1;
    return RoundDiv(static_cast<std::int64_t>(a) * b, c);
}

bool PrintFillColour(UINT fillFlags, COLORREF* colour) {
    // The first flag in this order decides, so GREY together with BLACK gives grey.
    if (fillFlags & PFF_GREY)
        *colour = RGB(128, 128, 128);
    else if (fillFlags & PFF_LIGHTGREY)
        *colour = RGB(192, 192, 192);
    else if (fillFlags & PFF_DARKGREY)
        *colour = RGB(64, 64, 64);
    else if (fillFlags & PFF_BLACK)
        *colour = RGB(0, 0, 0);
    else
        return false;
    return true;
}

// ---- mapping ------------------------------------------------------------------------------------

CPoint CPageMapping::LPtoDP(CPoint p) const {
    if (mapMode != MM_ANISOTROPIC) return p;
    // The point is scaled and then shifted: with a window of 1000, a viewport of 4800 and an
    // origin of 100, x = 250 becomes 1200 + 100 = 1300.
    return CPoint(RoundDiv(static_cast<std::int64_t>(p.x) * viewportExt.cx, windowExt.cx) + viewportOrg.x,
                  RoundDiv(static_cast<std::int64_t>(p.y) * viewportExt.cy, windowExt.cy) + viewportOrg.y);
}

CPoint CPageMapping::DPtoLP(CPoint p) const {
    if (mapMode != MM_ANISOTROPIC) return p;
    // This reverses LPtoDP: 1300 minus 100 gives 1200, and 1200 * 1000 / 4800 gives 250.
    return CPoint(RoundDiv(static_cast<std::int64_t>(p.x - viewportOrg.x) * windowExt.cx, viewportExt.cx),
                  RoundDiv(static_cast<std::int64_t>(p.y - viewportOrg.y) * windowExt.cy, viewportExt.cy));
}

CRect CPageMapping::LPtoDP(const CRect& r) const {
    const CPoint a = LPtoDP(CPoint(r.left, r.top)), b = LPtoDP(CPoint(r.right, r.bottom));
    return CRect(a.x, a.y, b.x, b.y);
}

CRect CPageMapping::DPtoLP(const CRect& r) const {
    const CPoint a = DPtoLP(CPoint(r.left, r.top)), b = DPtoLP(CPoint(r.right, r.bottom));
    return CRect(a.x, a.y, b.x, b.y);
}

int CPageMapping::PenWidth(int logicalWidth) const {
    if (mapMode != MM_ANISOTROPIC || logicalWidth <= 0) return std::max(logicalWidth, 1);
    // A logical width of 3 on a 4800/1000 viewport gives 14.4, rounded to 14; widths of zero or
    // less give 1.
    return std::max(1, RoundDiv(static_cast<std::int64_t>(logicalWidth) * viewportExt.cx, windowExt.cx));
}

// ---- text ---------------------------------------------------------------------------------------

void CPrinter::MeasureText(PrintState& s) {
    if (!s.pDC) return;
    CDC& dc = *s.pDC;
    CRect r = s.mapping.LPtoDP(CRect(s.left + s.horzOffset, s.top, s.right + s.horzOffset, s.bottom));
    const int saved = dc.SaveDC();
    const CFont old = dc.SelectObject(MakeFont(s, 0));
    // DT_CALCRECT only measures the text: r grows or shrinks to the text's extent and nothing is
    // painted.
    dc.DrawText(s.text, &r, DrawTextFormat(s.textFlags) | DT_CALCRECT);
    dc.SelectObject(old);
    dc.RestoreDC(saved);
    StoreLast(s, r);
}

void CPrinter::DrawText(PrintState& s) {
    if (s.text.empty() || !s.pDC) return;
    CDC& dc = *s.pDC;
    CRect logical(s.left + s.horzOffset, s.top, s.right + s.horzOffset, s.bottom);
    // The right edge is held within the page width: with a page width of 1000 and a horzOffset of
    // 50, a right of 980 becomes 1030 after the shift and is cut back to 950.
    if (logical.right > s.pageWidth - s.horzOffset) logical.right = s.pageWidth - s.horzOffset;
    CRect r = s.mapping.LPtoDP(logical);

    const int saved = dc.SaveDC();
    const CFont oldFont = dc.SelectObject(MakeFont(s, m_textAngle));
    const UINT format = DrawTextFormat(s.textFlags);
    // A state without an extent takes the text's own.
    if (s.right == 0 && s.bottom == 0) dc.DrawText(s.text, &r, format | DT_CALCRECT);
    CRect extent = r;

    const bool boxed = (s.textFlags & PTF_BOXED) != 0;
    const int oldBkMode = dc.GetBkMode();
    const COLORREF oldColour = dc.GetTextColor();
    CBrush oldBrush;
    if (boxed) {
        // Any fill except plain grey is drawn behind transparent text, and dark grey and black
        // fills also get white text.
        if (s.fillFlags & (PFF_LIGHTGREY | PFF_DARKGREY | PFF_BLACK)) dc.SetBkMode(TRANSPARENT);
        if (s.fillFlags & (PFF_DARKGREY | PFF_BLACK)) dc.SetTextColor(RGB(255, 255, 255));
        oldBrush = dc.SelectObject(FillBrush(s.fillFlags));
        dc.Rectangle(r);
    }
    dc.DrawText(s.text, &r, format);
    if (boxed) {
        dc.SetBkMode(oldBkMode);
        dc.SetTextColor(oldColour);
    }
    // The extent is measured after drawing, from the rectangle as it was before drawing, so
    // lastRect holds the text's laid-out size rather than the box.
    dc.DrawText(s.text, &extent, format | DT_CALCRECT);
    if (boxed) dc.SelectObject(oldBrush);
    dc.SelectObject(oldFont);
    dc.RestoreDC(saved);

    StoreLast(s, extent);
    if (s.pTextMetrics) dc.GetTextMetrics(s.pTextMetrics);
    // The angle is reset only when text is actually drawn; an empty text keeps it for the next
    // call.
    m_textAngle = 0;
}

// ---- lines and boxes ----------------------------------------------------------------------------

void CPrinter::DrawLine(PrintState& s, int penWidth) {
    if (!s.pDC) return;
    CDC& dc = *s.pDC;
    const CPen oldPen =
        dc.SelectObject(CPen(LinePenStyle(s.lineFlags), s.mapping.PenWidth(penWidth), dc.GetTextColor()));
    const CPoint points[2] = {s.mapping.LPtoDP(CPoint(s.left + s.horzOffset, s.top)),
                              s.mapping.LPtoDP(CPoint(s.right + s.horzOffset, s.bottom))};
    dc.Polyline(points);
    dc.SelectObject(oldPen);
}

void CPrinter::DrawBox(PrintState& s, int penWidth) {
    if (!s.pDC) return;
    CDC& dc = *s.pDC;
    const CBrush oldBrush = dc.SelectObject(FillBrush(s.fillFlags));
    const CPen oldPen =
        dc.SelectObject(CPen(BoxPenStyle(s.lineFlags), s.mapping.PenWidth(penWidth), dc.GetTextColor()));
    const int l = s.left + s.horzOffset, r = s.right + s.horzOffset;
    const CPoint corners[4] = {s.mapping.LPtoDP(CPoint(l, s.top)), s.mapping.LPtoDP(CPoint(r, s.top)),
                               s.mapping.LPtoDP(CPoint(r, s.bottom)), s.mapping.LPtoDP(CPoint(l, s.bottom))};
    // A polygon closes the four-sided frame and fills it with the fill brush.
    dc.Polygon(corners);
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
}

void CPrinter::FillBox(PrintState& s) {
    COLORREF colour = 0;
    // Unlike DrawBox, this draws no frame, and without a fill flag it draws nothing.
    if (!s.pDC || !PrintFillColour(s.fillFlags, &colour)) return;
    s.pDC->FillRect(s.mapping.LPtoDP(CRect(s.left + s.horzOffset, s.top, s.right + s.horzOffset, s.bottom)),
                    CBrush(colour));
}
