/*
 * Forwards each drawing call to the attached CDcImpl, or does nothing and returns a zero, empty or
 * CLR_NONE value when none is attached. Selected objects, modes, clip and origin live in the
 * impl's state, so every CDC attached to one impl sees and changes the same settings. Own keeps an
 * impl alive for derived classes and attaches it. Attach and Detach only change the pointer, and
 * an owned impl stays owned until the CDC is destroyed.
 */
#include "platform/gdi/DC.h"

#include <QImage>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DcImpl.h"

CDC::CDC() = default;
CDC::~CDC() = default;

// Replacing an owned impl frees the previous one, so no other CDC may still be attached to it.
void CDC::Own(std::unique_ptr<CDcImpl> impl) {
    m_owned = std::move(impl);
    m_hDC = m_owned.get();
}

bool CDC::IsPrinting() const {
    return m_hDC && m_hDC->Caps().printing;
}

int CDC::GetDeviceCaps(int index) const {
    if (!m_hDC) return 0;
    const DcDeviceCaps& c = m_hDC->Caps();
    switch (index) {
        case LOGPIXELSX:
            return c.logPixelsX;
        case LOGPIXELSY:
            return c.logPixelsY;
        case HORZRES:
            return c.horzRes;
        case VERTRES:
            return c.vertRes;
        case NUMCOLORS:
            return c.numColors;
        case BITSPIXEL:
            return c.bitsPixel;
        case RASTERCAPS:
            // Bit and stretch blits are always reported as supported; any index not listed gives
            // 0.
            return RC_BITBLT | RC_STRETCHBLT;
        default:
            return 0;
    }
}

int CDC::SaveDC() {
    return m_hDC ? m_hDC->SaveDC() : 0;
}
// A positive level restores that save and drops it and every later one; a negative level counts
// back from the newest. E.g. with 3 saved, -1 restores the third and leaves 2, and 2 restores the
// second and leaves 1.
BOOL CDC::RestoreDC(int savedDC) {
    return m_hDC && m_hDC->RestoreDC(savedDC) ? TRUE : FALSE;
}

// The previous pen comes back so the caller can select it again; without an impl the result is a
// default pen.
CPen CDC::SelectObject(const CPen& pen) {
    if (!m_hDC) return CPen();
    return std::exchange(m_hDC->GetState().pen, pen);
}
CBrush CDC::SelectObject(const CBrush& brush) {
    if (!m_hDC) return CBrush();
    return std::exchange(m_hDC->GetState().brush, brush);
}
CFont CDC::SelectObject(const CFont& font) {
    if (!m_hDC) return CFont();
    return std::exchange(m_hDC->GetState().font, font);
}

void CDC::SelectStockObject(int index) {
    switch (index) {
        case NULL_PEN:
            SelectObject(CPen(PS_NULL, 0, 0));
            break;
        case BLACK_PEN:
            SelectObject(CPen(PS_SOLID, 1, 0));
            break;
        case WHITE_PEN:
            SelectObject(CPen(PS_SOLID, 1, RGB(255, 255, 255)));
            break;
        case NULL_BRUSH:
            SelectObject(CBrush::Null());
            break;
        case WHITE_BRUSH:
            SelectObject(CBrush(RGB(255, 255, 255)));
            break;
        case LTGRAY_BRUSH:
            SelectObject(CBrush(RGB(192, 192, 192)));
            break;
        case GRAY_BRUSH:
            SelectObject(CBrush(RGB(128, 128, 128)));
            break;
        case DKGRAY_BRUSH:
            SelectObject(CBrush(RGB(64, 64, 64)));
            break;
        case BLACK_BRUSH:
            SelectObject(CBrush(RGB(0, 0, 0)));
            break;
        case ANSI_VAR_FONT:
        case SYSTEM_FONT:
        case DEFAULT_GUI_FONT: {
            CFont font;
            // The three stock fonts differ only in weight: SYSTEM_FONT is bold, the others normal.
            // Any unknown index leaves the selection as it was.
            font.CreateFont(-11, 0, 0, 0, index == SYSTEM_FONT ? FW_BOLD : FW_NORMAL, 0, 0, 0,
                            DEFAULT_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
            SelectObject(font);
            break;
        }
        default:
            break;
    }
}

CPen CDC::GetCurrentPen() const {
    return m_hDC ? m_hDC->GetState().pen : CPen();
}
CBrush CDC::GetCurrentBrush() const {
    return m_hDC ? m_hDC->GetState().brush : CBrush();
}
CFont CDC::GetCurrentFont() const {
    return m_hDC ? m_hDC->GetState().font : CFont();
}

COLORREF CDC::SetTextColor(COLORREF colour) {
    // Each setter returns the old value through exchange, and 0 without an impl.
    return m_hDC ? std::exchange(m_hDC->GetState().textColour, colour) : 0;
}
COLORREF CDC::GetTextColor() const {
    return m_hDC ? m_hDC->GetState().textColour : 0;
}
COLORREF CDC::SetBkColor(COLORREF colour) {
    return m_hDC ? std::exchange(m_hDC->GetState().bkColour, colour) : 0;
}
COLORREF CDC::GetBkColor() const {
    return m_hDC ? m_hDC->GetState().bkColour : 0;
}
int CDC::SetBkMode(int mode) {
    return m_hDC ? std::exchange(m_hDC->GetState().bkMode, mode) : 0;
}
int CDC::GetBkMode() const {
    return m_hDC ? m_hDC->GetState().bkMode : 0;
}
int CDC::SetROP2(int mode) {
    return m_hDC ? std::exchange(m_hDC->GetState().rop2, mode) : 0;
}
int CDC::GetROP2() const {
    return m_hDC ? m_hDC->GetState().rop2 : 0;
}
int CDC::SetPolyFillMode(int mode) {
    return m_hDC ? std::exchange(m_hDC->GetState().polyFillMode, mode) : 0;
}
int CDC::SetStretchBltMode(int mode) {
    return m_hDC ? std::exchange(m_hDC->GetState().stretchMode, mode) : 0;
}
CPoint CDC::SetBrushOrg(int x, int y) {
    return m_hDC ? std::exchange(m_hDC->GetState().brushOrg, CPoint(x, y)) : CPoint();
}
CPoint CDC::SetWindowOrg(int x, int y) {
    // Later calls map logical to device by subtracting this origin.
    return m_hDC ? std::exchange(m_hDC->GetState().windowOrg, CPoint(x, y)) : CPoint();
}
CPoint CDC::GetWindowOrg() const {
    return m_hDC ? m_hDC->GetState().windowOrg : CPoint();
}

void CDC::IntersectClipRect(const CRect& rect) {
    if (!m_hDC) return;
    // The rectangle is moved to device space and cut by any existing clip, so this can only shrink
    // the clip. E.g. with origin (10, 0), (10, 0, 50, 20) becomes device (0, 0, 40, 20).
    CRect r = m_hDC->ToDevice(rect);
    const auto& clip = m_hDC->GetState().clip;
    if (clip) r.IntersectRect(*clip, r);
    m_hDC->SetClip(r);
}

void CDC::SelectClipRect(const CRect* rect) {
    if (!m_hDC) return;
    m_hDC->SetClip(rect ? std::optional<CRect>(m_hDC->ToDevice(*rect)) : std::nullopt);
}

void CDC::GetClipBox(CRect* rect) const {
    if (!m_hDC || !rect) return;
    const auto& s = m_hDC->GetState();
    // Without a clip the box is the whole device from its caps; adding the origin turns it back
    // into logical coordinates.
    const CRect device = s.clip ? *s.clip : CRect(0, 0, m_hDC->Caps().horzRes, m_hDC->Caps().vertRes);
    *rect = device;
    rect->OffsetRect(s.windowOrg.x, s.windowOrg.y);
}

CPoint CDC::MoveTo(int x, int y) {
    if (!m_hDC) return CPoint();
    const CPoint old = m_hDC->GetState().position;
    m_hDC->MoveTo(CPoint(x, y));
    return old;
}
// TRUE whenever an impl is attached, even when a null pen or R2_NOP draws nothing.
BOOL CDC::LineTo(int x, int y) {
    if (!m_hDC) return FALSE;
    m_hDC->LineTo(CPoint(x, y));
    return TRUE;
}
CPoint CDC::GetCurrentPosition() const {
    return m_hDC ? m_hDC->GetState().position : CPoint();
}
BOOL CDC::Polyline(std::span<const CPoint> points) {
    if (!m_hDC) return FALSE;
    m_hDC->Polyline(points);
    return TRUE;
}
BOOL CDC::LineSegments(std::span<const CPoint> ends) {
    if (!m_hDC) return FALSE;
    m_hDC->LineSegments(ends);
    return TRUE;
}
BOOL CDC::Polygon(std::span<const CPoint> points) {
    if (!m_hDC) return FALSE;
    m_hDC->Polygon(points);
    return TRUE;
}
BOOL CDC::Rectangle(const CRect& rect) {
    if (!m_hDC) return FALSE;
    m_hDC->Rectangle(rect);
    return TRUE;
}
BOOL CDC::Ellipse(const CRect& rect) {
    if (!m_hDC) return FALSE;
    m_hDC->Ellipse(rect);
    return TRUE;
}
void CDC::FillRect(const CRect& rect, const CBrush& brush) {
    if (m_hDC) m_hDC->FillRect(rect, brush);
}
void CDC::FillSolidRect(const CRect& rect, COLORREF colour) {
    if (m_hDC) m_hDC->FillSolidRect(rect, colour);
}
void CDC::FrameRect(const CRect& r, const CBrush& brush) {
    // Four one-pixel strips inside the rectangle, with the sides between the top and bottom rows
    // so no corner is painted twice. E.g. (0, 0, 4, 3) gives rows 0 and 2 and columns 0 and 3 at
    // row 1.
    if (!m_hDC || r.IsRectEmpty()) return;
    m_hDC->FillRect(CRect(r.left, r.top, r.right, r.top + 1), brush);
    m_hDC->FillRect(CRect(r.left, r.bottom - 1, r.right, r.bottom), brush);
    m_hDC->FillRect(CRect(r.left, r.top + 1, r.left + 1, r.bottom - 1), brush);
    m_hDC->FillRect(CRect(r.right - 1, r.top + 1, r.right, r.bottom - 1), brush);
}
void CDC::Draw3dRect(const CRect& r, COLORREF topLeft, COLORREF bottomRight) {
    const int x = r.left, y = r.top, cx = r.Width(), cy = r.Height();
    // The right and bottom edges use negative sizes, which the impl normalizes onto column x + cx
    // - 1 and row y + cy - 1. E.g. (0, 0, 10, 5) gives row 0 for x 0..8 and column 0 for y 0..3 in
    // topLeft, and column 9 and row 4 in bottomRight. As FillSolidRect, this leaves bottomRight as
    // the background colour.
    FillSolidRect(x, y, cx - 1, 1, topLeft);
    FillSolidRect(x, y, 1, cy - 1, topLeft);
    FillSolidRect(x + cx, y, -1, cy, bottomRight);
    FillSolidRect(x, y + cy, cx, -1, bottomRight);
}
void CDC::DrawFocusRect(const CRect& rect) {
    if (m_hDC) m_hDC->DrawFocusRect(rect);
}
BOOL CDC::PatBlt(int x, int y, int width, int height, DWORD rop) {
    if (!m_hDC) return FALSE;
    m_hDC->PatBlt(CRect(x, y, x + width, y + height), rop);
    return TRUE;
}
COLORREF CDC::SetPixel(int x, int y, COLORREF colour) {
    if (!m_hDC) return CLR_NONE;
    m_hDC->SetPixel(x, y, colour);
    // The requested colour is returned, not one read back from the device.
    return colour;
}
COLORREF CDC::GetPixel(int x, int y) const {
    return m_hDC ? m_hDC->GetPixel(x, y) : CLR_NONE;
}

BOOL CDC::TextOut(int x, int y, std::string_view text) {
    if (!m_hDC) return FALSE;
    m_hDC->TextOut(x, y, text);
    return TRUE;
}
int CDC::DrawText(std::string_view text, CRect* rect, UINT format) {
    return m_hDC ? m_hDC->DrawText(text, rect, format) : 0;
}
CSize CDC::GetTextExtent(std::string_view text) const {
    return m_hDC ? m_hDC->GetTextExtent(text) : CSize();
}
BOOL CDC::GetTextMetrics(TEXTMETRIC* tm) const {
    if (!m_hDC || !tm) return FALSE;
    *tm = m_hDC->GetTextMetrics();
    return TRUE;
}

BOOL CDC::BitBlt(int x, int y, int width, int height, const CDC* src, int xSrc, int ySrc, DWORD rop) {
    return StretchBlt(x, y, width, height, src, xSrc, ySrc, width, height, rop);
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, const CDC* src, int xSrc, int ySrc, int srcWidth,
                     int srcHeight, DWORD rop) {
    // A source with no image behind it cannot be copied from, so the call fails.
    if (!m_hDC || !src || !src->m_hDC || !src->m_hDC->Image()) return FALSE;
    // The source rectangle goes through the source context's own origin; the destination rectangle
    // is converted by the destination's BlitImage.
    const CRect srcDevice = src->m_hDC->ToDevice(CRect(xSrc, ySrc, xSrc + srcWidth, ySrc + srcHeight));
    m_hDC->BlitImage(CRect(x, y, x + width, y + height), *src->m_hDC->Image(), srcDevice, rop);
    return TRUE;
}

void CDC::DrawBitmap(const CRect& dst, const CBitmap& bitmap, const CRect& src) {
    // The source rectangle is in bitmap pixels and is not converted; the copy is always SRCCOPY.
    if (m_hDC && !bitmap.IsNull()) m_hDC->BlitImage(dst, bitmap.Image(), src, SRCCOPY);
}

void CDC::AlphaFill(const CRect& rect, COLORREF colour, BYTE alpha) {
    if (m_hDC) m_hDC->AlphaFill(rect, colour, alpha);
}
