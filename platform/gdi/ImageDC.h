// A drawing context on a bitmap in memory: the off-screen surface of flicker-free painting, the
// source of block transfers, and the target of pixel tests. It can pose as another device (a
// printer's resolution and colours) for tests of print scaling.
#pragma once

#include <memory>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DC.h"

class QPainter;

class CImageDC : public CDC {
public:
    // A bitmap of its own, filled with the colour.
    CImageDC(int width, int height, COLORREF fill = RGB(255, 255, 255));
    // Draws into the caller's bitmap, which must outlive the context.
    explicit CImageDC(CBitmap& target);
    ~CImageDC() override;

    CBitmap& GetBitmap() { return *m_target; }
    const CBitmap& GetBitmap() const { return *m_target; }
    void SetDeviceCaps(int logPixels, int numColors, bool printing);

private:
    void Begin();

    CBitmap m_own;
    CBitmap* m_target;
    std::unique_ptr<QPainter> m_painter;
};
