// An off-screen drawing context: everything drawn into it is copied to the target in one transfer
// when it ends, so a window never shows a half-drawn picture. On a printer it draws straight into
// the target.
#pragma once

#include <memory>

#include "platform/gdi/DC.h"
#include "platform/gdi/ImageDC.h"

class CMemDC_Talvik : public CDC {
public:
    // rect: the drawing area in target coordinates; clip: the part copied back (empty: all of it).
    CMemDC_Talvik(CDC* target, CRect clip, CRect rect);
    // The same drawing into a bitmap the caller keeps between paintings (re-created only when the
    // size changes), so a painting allocates no new surface.
    CMemDC_Talvik(CDC* target, CRect clip, CRect rect, CBitmap& buffer);
    // The target's clip box, with the bitmap narrow pixels narrower.
    CMemDC_Talvik(CDC* target, int narrow);
    ~CMemDC_Talvik() override;

private:
    void Begin(int narrow, CBitmap* buffer);

    CDC* m_pTarget;
    CRect m_rect;
    CRect m_clip;
    bool m_bMemDC;
    std::unique_ptr<CImageDC> m_image;
};
