// The device context of CRecordingDC.
#pragma once

#include <vector>

#include "platform/gdi/DcImpl.h"
#include "platform/gdi/RecordedCall.h"

// Logs every drawing call into a vector it holds by reference, so whoever owns that vector must
// keep it alive while calls are recorded.
class CRecordingDcImpl : public CDcImpl {
public:
    CRecordingDcImpl(const DcDeviceCaps& caps, std::vector<CRecordedCall>& log);

    void MoveTo(CPoint p) override;
    void LineTo(CPoint p) override;
    void Polyline(std::span<const CPoint> points) override;
    void LineSegments(std::span<const CPoint> ends) override;
    void Polygon(std::span<const CPoint> points) override;
    void Rectangle(CRect r) override;
    void Ellipse(CRect r) override;
    void FillRect(CRect r, const CBrush& brush) override;
    void FillSolidRect(CRect r, COLORREF colour) override;
    void PatBlt(CRect r, DWORD rop) override;
    void DrawFocusRect(CRect r) override;
    void TextOut(int x, int y, std::string_view text) override;
    int DrawText(std::string_view text, CRect* rect, UINT format) override;
    void SetPixel(int x, int y, COLORREF colour) override;
    void BlitImage(CRect dst, const QImage& src, CRect srcRect, DWORD rop) override;
    void BlendImage(CPoint topLeft, const QImage& src) override;
    void AlphaFill(CRect r, COLORREF colour, BYTE alpha) override;

protected:
    void DrawTextLine(int x, int y, std::string_view text, const std::optional<CRect>& clip,
                      int underlinedChar) override;

private:
    // Record appends a call carrying the current state and returns it so the caller can complete
    // it. Device maps a list of points to device coordinates.
    CRecordedCall& Record(std::string op, CRect rect);
    std::vector<CPoint> Device(std::span<const CPoint> points) const;

    // Not owned; every Record pushes onto it.
    std::vector<CRecordedCall>& m_log;
};
