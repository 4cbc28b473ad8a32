/*
 * Each drawing override logs a CRecordedCall through Record, which copies the current state, and
 * then fills in the call's own fields through the returned reference. Coordinates go through
 * ToDevice before logging, except in DrawTextLine. Only MoveTo, LineTo, FillSolidRect and DrawText
 * also run the base implementation, so the position, the fill and DrawText's result behave as on a
 * plain context; the other calls only log.
 */
#include "platform/gdi/RecordingDcImpl.h"

#include <QImage>

CRecordingDcImpl::CRecordingDcImpl(const DcDeviceCaps& caps, std::vector<CRecordedCall>& log)
    : CDcImpl(nullptr, nullptr, caps), m_log(log) {}

CRecordedCall& CRecordingDcImpl::Record(std::string op, CRect rect) {
    const State& s = GetState();
    CRecordedCall call;
    call.op = std::move(op);
    call.rect = rect;
    call.pen = s.pen;
    call.brush = s.brush;
    call.font = s.font.LogFont();
    call.textColour = s.textColour;
    call.bkColour = s.bkColour;
    call.bkMode = s.bkMode;
    call.rop2 = s.rop2;
    call.polyFillMode = s.polyFillMode;
    call.stretchMode = s.stretchMode;
    call.brushOrg = s.brushOrg;
    call.clip = s.clip;
    m_log.push_back(std::move(call));
    // The reference stays valid only until the next push_back, so callers set their fields right
    // away.
    return m_log.back();
}

std::vector<CPoint> CRecordingDcImpl::Device(std::span<const CPoint> points) const {
    std::vector<CPoint> out;
    out.reserve(points.size());
    for (CPoint p : points) out.push_back(ToDevice(p));
    return out;
}

void CRecordingDcImpl::MoveTo(CPoint p) {
    const CPoint d = ToDevice(p);
    Record("MoveTo", CRect(d.x, d.y, d.x, d.y));
    CDcImpl::MoveTo(p);
}

void CRecordingDcImpl::LineTo(CPoint p) {
    // The start is read before the base LineTo moves the position, so the rectangle holds both
    // ends: from (10, 10), LineTo(20, 5) logs (10, 10, 20, 5) when the mapping is the identity.
    const CPoint a = ToDevice(GetState().position), b = ToDevice(p);
    Record("LineTo", CRect(a.x, a.y, b.x, b.y));
    CDcImpl::LineTo(p);
}

// Logged as the moves and lines it stands for.
void CRecordingDcImpl::LineSegments(std::span<const CPoint> ends) {
    // Points pair up as (0, 1), (2, 3) and so on. With five points, point 4 has no partner and is
    // dropped.
    for (std::size_t i = 1; i < ends.size(); i += 2) {
        MoveTo(ends[i - 1]);
        LineTo(ends[i]);
    }
}

void CRecordingDcImpl::Polyline(std::span<const CPoint> points) {
    // The rectangle stays all zero; the device points carry the shape.
    Record("Polyline", CRect()).points = Device(points);
}
void CRecordingDcImpl::Polygon(std::span<const CPoint> points) {
    Record("Polygon", CRect()).points = Device(points);
}
void CRecordingDcImpl::Rectangle(CRect r) {
    Record("Rectangle", ToDevice(r));
}
void CRecordingDcImpl::Ellipse(CRect r) {
    Record("Ellipse", ToDevice(r));
}
void CRecordingDcImpl::FillRect(CRect r, const CBrush& brush) {
    CRecordedCall& c = Record("FillRect", ToDevice(r));
    // The brush passed in is logged, not the one selected in the state.
    c.brush = brush;
}
void CRecordingDcImpl::FillSolidRect(CRect r, COLORREF colour) {
    Record("FillSolidRect", ToDevice(r)).format = colour;
    CDcImpl::FillSolidRect(r, colour);
}
void CRecordingDcImpl::PatBlt(CRect r, DWORD rop) {
    Record("PatBlt", ToDevice(r)).format = rop;
}
void CRecordingDcImpl::DrawFocusRect(CRect r) {
    Record("DrawFocusRect", ToDevice(r));
}

void CRecordingDcImpl::TextOut(int x, int y, std::string_view text) {
    const CPoint d = ToDevice(CPoint(x, y));
    const CSize size = GetTextExtent(text);
    // The rectangle spans the text's extent from its device start point.
    Record("TextOut", CRect(d.x, d.y, d.x + size.cx, d.y + size.cy)).text = text;
}

int CRecordingDcImpl::DrawText(std::string_view text, CRect* rect, UINT format) {
    // A null rectangle logs nothing and returns 0.
    if (!rect) return 0;
    CRecordedCall& c = Record("DrawText", ToDevice(*rect));
    c.text = text;
    c.format = format;
    return CDcImpl::DrawText(text, rect, format);
}

void CRecordingDcImpl::DrawTextLine(int x, int y, std::string_view text, const std::optional<CRect>& clip,
                                    int underlinedChar) {
    const CSize size = GetTextExtent(text);
    // x and y are logged as given, without ToDevice, unlike TextOut.
    CRecordedCall& c = Record("TextLine", CRect(x, y, x + size.cx, y + size.cy));
    c.text = text;
    c.textClip = clip;
    c.underlinedChar = underlinedChar;
}

void CRecordingDcImpl::SetPixel(int x, int y, COLORREF colour) {
    const CPoint d = ToDevice(CPoint(x, y));
    Record("SetPixel", CRect(d.x, d.y, d.x, d.y)).format = colour;
}

void CRecordingDcImpl::BlitImage(CRect dst, const QImage& src, CRect srcRect, DWORD rop) {
    CRecordedCall& c = Record("Blit", ToDevice(dst));
    c.format = rop;
    // The image's cacheKey stands for the source picture, so comparing calls needs no pixel
    // comparison.
    c.image = src.cacheKey();
    c.source = srcRect;
}

void CRecordingDcImpl::BlendImage(CPoint topLeft, const QImage& src) {
    const CPoint d = ToDevice(topLeft);
    // The rectangle is the source's own size placed at the device top-left, since blending does no
    // scaling.
    Record("Blend", CRect(d.x, d.y, d.x + src.width(), d.y + src.height())).image = src.cacheKey();
}

void CRecordingDcImpl::AlphaFill(CRect r, COLORREF colour, BYTE alpha) {
    CRecordedCall& c = Record("AlphaFill", ToDevice(r));
    c.format = colour;
    // The alpha is kept as decimal text in the text field, so 128 becomes "128".
    c.text = std::to_string(alpha);
}
