// The device context behind a CDC handle: the drawing state (pen, brush, font, colours, modes,
// current position, clip, window origin, saved states) and the primitives with the semantics the
// drawing code is written against. Painting goes through a QPainter when there is one; without a
// painter the context only measures. The recording context overrides the primitives to log them.
//
// Semantics kept here: integer coordinates; a line leaves out its end pixel; rectangles and
// ellipses cover [left, right) x [top, bottom) with a one-pixel pen drawn inside; a styled pen wider
// than one pixel draws solid; the opaque background mode fills dash gaps and text cells with the
// background colour; the NOT-XOR and XOR mixes work on raster targets; text is placed by the top-left
// corner of its cell and turned by the font's escapement.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/gdi/Brush.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Pen.h"
#include "platform/gdi/Rect.h"

class QPainter;
class QImage;
class QLine;
class QPoint;
class QRect;

struct DcDeviceCaps {
    int logPixelsX = 96;
    int logPixelsY = 96;
    int horzRes = 0;
    int vertRes = 0;
    int numColors = -1;  // -1: more than 256 colours
    int bitsPixel = 32;
    bool printing = false;
};

class CDcImpl {
public:
    struct State {
        CPen pen{PS_SOLID, 1, 0};
        CBrush brush{RGB(255, 255, 255)};
        CFont font;
        COLORREF textColour = 0;
        COLORREF bkColour = RGB(255, 255, 255);
        int bkMode = OPAQUE;
        int rop2 = R2_COPYPEN;
        int polyFillMode = ALTERNATE;
        int stretchMode = BLACKONWHITE;
        CPoint position;
        CPoint windowOrg;
        CPoint brushOrg;
        std::optional<CRect> clip;  // device coordinates; none = the whole device
    };

    // painter may be null (a measuring context); image is the raster target when there is one.
    CDcImpl(QPainter* painter, QImage* image, const DcDeviceCaps& caps);
    virtual ~CDcImpl();
    CDcImpl(const CDcImpl&) = delete;
    CDcImpl& operator=(const CDcImpl&) = delete;

    State& GetState() { return m_state; }
    const DcDeviceCaps& Caps() const { return m_caps; }
    DcDeviceCaps& GetCaps() { return m_caps; }
    QImage* Image() const { return m_image; }
    QPainter* Painter() const { return m_painter; }

    int SaveDC();
    bool RestoreDC(int level);
    void SetClip(std::optional<CRect> deviceRect);

    CPoint ToDevice(CPoint logical) const { return logical - m_state.windowOrg; }
    CRect ToDevice(const CRect& logical) const;

    // Primitives, all in logical coordinates.
    virtual void MoveTo(CPoint p);
    virtual void LineTo(CPoint p);
    virtual void Polyline(std::span<const CPoint> points);
    // Separate lines, each from ends[2k] to ends[2k + 1] as LineTo draws it; the position is left
    // at the last end.
    virtual void LineSegments(std::span<const CPoint> ends);
    virtual void Polygon(std::span<const CPoint> points);
    virtual void Rectangle(CRect r);
    virtual void Ellipse(CRect r);
    virtual void FillRect(CRect r, const CBrush& brush);
    virtual void FillSolidRect(CRect r, COLORREF colour);
    virtual void PatBlt(CRect r, DWORD rop);
    virtual void DrawFocusRect(CRect r);
    virtual void TextOut(int x, int y, std::string_view text);
    virtual int DrawText(std::string_view text, CRect* rect, UINT format);
    virtual void SetPixel(int x, int y, COLORREF colour);
    virtual COLORREF GetPixel(int x, int y) const;
    // Copies (and stretches) a rectangle of a raster source; the mix is a block-transfer code.
    virtual void BlitImage(CRect dst, const QImage& src, CRect srcRect, DWORD rop);
    // Draws an image with transparent pixels over what is there (image lists).
    virtual void BlendImage(CPoint topLeft, const QImage& src);
    virtual void AlphaFill(CRect r, COLORREF colour, BYTE alpha);

    TEXTMETRIC GetTextMetrics() const;
    CSize GetTextExtent(std::string_view text) const;

protected:
    // One laid-out line of DrawText at its device position, clipped to clip when given.
    virtual void DrawTextLine(int x, int y, std::string_view text, const std::optional<CRect>& clip,
                              int underlinedChar);

private:
    void PrepareStroke(bool withBrush);
    void PrepareComposition();
    void ApplyClip();
    // Draws the line, or adds it to `batch` (its lines and single pixels) to be drawn at once.
    struct StrokeBatch;
    void StrokeLine(CPoint a, CPoint b, StrokeBatch* batch = nullptr);
    // Whether lines of the pen may be written into the image directly.
    bool WritesLinesDirectly() const;
    // The image's pixels within the clip (one rectangle when lines are written directly).
    QRect ClipInImage() const;
    // Writes those lines of `lines` that it can into the image and takes them out of `lines`.
    void WriteLines(std::vector<QLine>& lines);
    // Writes one line into the image when it can; false when the painter is to draw it.
    bool WriteLine(QPoint from, QPoint to);
    bool PenIsNull() const { return m_state.pen.Style() == PS_NULL; }
    int LineHeight(UINT format) const;

    QPainter* m_painter;
    QImage* m_image;
    DcDeviceCaps m_caps;
    State m_state;
    std::vector<State> m_saved;
    std::optional<CRect> m_appliedClip;
    bool m_clipApplied = false;
    // The drawing state last handed to the painter for lines and areas; primitives that set the
    // painter otherwise clear it. Curves draw thousands of lines with one pen.
    struct AppliedStroke {
        CPen pen;
        CBrush brush;
        bool withBrush;
        int bkMode;
        COLORREF bkColour;
        int rop2;
        CPoint brushOrg;
        bool operator==(const AppliedStroke&) const = default;
    };
    std::optional<AppliedStroke> m_applied;
};
