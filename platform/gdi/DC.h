// A drawing context handle. It draws through the device context it is attached to, so several
// handles may work on one context, as the chart's scaling context does on a painting context. The
// derived classes own their device context: a bitmap (CImageDC), a printer or PDF (CPrintDC), a
// log of calls (CRecordingDC), a measuring-only context (CScreenDC), or a painter handed over by a
// window (CPainterDC).
#pragma once

#include <memory>
#include <span>
#include <string_view>

#include "platform/gdi/Brush.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Pen.h"
#include "platform/gdi/Rect.h"

class CDcImpl;
class CBitmap;
using HDC = CDcImpl*;

class CDC {
public:
    CDC();
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    HDC GetSafeHdc() const { return m_hDC; }
    void Attach(HDC hdc) { m_hDC = hdc; }
    HDC Detach() {
        HDC h = m_hDC;
        m_hDC = nullptr;
        return h;
    }

    // Device.
    bool IsPrinting() const;
    int GetDeviceCaps(int index) const;

    // State.
    int SaveDC();
    BOOL RestoreDC(int savedDC);
    CPen SelectObject(const CPen& pen);
    CBrush SelectObject(const CBrush& brush);
    CFont SelectObject(const CFont& font);
    // NULL_PEN, BLACK_PEN, WHITE_PEN, the stock brushes and fonts.
    void SelectStockObject(int index);
    CPen GetCurrentPen() const;
    CBrush GetCurrentBrush() const;
    CFont GetCurrentFont() const;
    COLORREF SetTextColor(COLORREF colour);
    COLORREF GetTextColor() const;
    COLORREF SetBkColor(COLORREF colour);
    COLORREF GetBkColor() const;
    int SetBkMode(int mode);
    int GetBkMode() const;
    int SetROP2(int mode);
    int GetROP2() const;
    int SetPolyFillMode(int mode);
    int SetStretchBltMode(int mode);
    CPoint SetBrushOrg(int x, int y);
    CPoint SetWindowOrg(int x, int y);
    CPoint GetWindowOrg() const;

    // Clipping; the rectangles are logical.
    void IntersectClipRect(const CRect& rect);
    void SelectClipRect(const CRect* rect);  // nullptr: no clipping
    void GetClipBox(CRect* rect) const;

    // Lines and areas.
    CPoint MoveTo(int x, int y);
    CPoint MoveTo(CPoint p) { return MoveTo(p.x, p.y); }
    BOOL LineTo(int x, int y);
    BOOL LineTo(CPoint p) { return LineTo(p.x, p.y); }
    CPoint GetCurrentPosition() const;
    BOOL Polyline(std::span<const CPoint> points);
    // Separate lines from ends[2k] to ends[2k + 1], each as MoveTo and LineTo would draw it, in
    // one go; the position is left at the last end.
    BOOL LineSegments(std::span<const CPoint> ends);
    BOOL Polygon(std::span<const CPoint> points);
    BOOL Rectangle(int x1, int y1, int x2, int y2) { return Rectangle(CRect(x1, y1, x2, y2)); }
    BOOL Rectangle(const CRect& rect);
    BOOL Ellipse(int x1, int y1, int x2, int y2) { return Ellipse(CRect(x1, y1, x2, y2)); }
    BOOL Ellipse(const CRect& rect);
    void FillRect(const CRect& rect, const CBrush& brush);
    void FillSolidRect(const CRect& rect, COLORREF colour);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF colour) {
        FillSolidRect(CRect(x, y, x + cx, y + cy), colour);
    }
    void FrameRect(const CRect& rect, const CBrush& brush);
    void Draw3dRect(const CRect& rect, COLORREF topLeft, COLORREF bottomRight);
    void DrawFocusRect(const CRect& rect);
    BOOL PatBlt(int x, int y, int width, int height, DWORD rop);
    COLORREF SetPixel(int x, int y, COLORREF colour);
    COLORREF GetPixel(int x, int y) const;

    // Text.
    BOOL TextOut(int x, int y, std::string_view text);
    int DrawText(std::string_view text, CRect* rect, UINT format);
    CSize GetTextExtent(std::string_view text) const;
    BOOL GetTextMetrics(TEXTMETRIC* tm) const;

    // Block transfers from a raster context or a bitmap.
    BOOL BitBlt(int x, int y, int width, int height, const CDC* src, int xSrc, int ySrc, DWORD rop);
    BOOL StretchBlt(int x, int y, int width, int height, const CDC* src, int xSrc, int ySrc, int srcWidth,
                    int srcHeight, DWORD rop);
    void DrawBitmap(const CRect& dst, const CBitmap& bitmap, const CRect& src);
    // Source-over blend of one colour at a constant alpha.
    void AlphaFill(const CRect& rect, COLORREF colour, BYTE alpha);

protected:
    // For derived classes that create their own device context.
    void Own(std::unique_ptr<CDcImpl> impl);

private:
    HDC m_hDC = nullptr;
    std::unique_ptr<CDcImpl> m_owned;
};
