/*
 * Each constructor records target and area and calls Begin, which attaches an image of the area's
 * size or, on a printer, the target itself, and clears it to the target's background; the
 * destructor copies the image back and detaches.
 */
#include "chart/MemDC_Talvik.h"

#include <algorithm>

CMemDC_Talvik::CMemDC_Talvik(CDC* target, CRect clip, CRect rect)
    : m_pTarget(target), m_rect(rect), m_clip(clip), m_bMemDC(!target->IsPrinting()) {
    Begin(0, nullptr);
}

CMemDC_Talvik::CMemDC_Talvik(CDC* target, CRect clip, CRect rect, CBitmap& buffer)
    : m_pTarget(target), m_rect(rect), m_clip(clip), m_bMemDC(!target->IsPrinting()) {
    Begin(0, &buffer);
}

CMemDC_Talvik::CMemDC_Talvik(CDC* target, int narrow) : m_pTarget(target), m_bMemDC(!target->IsPrinting()) {
    target->GetClipBox(&m_rect);
    Begin(narrow, nullptr);
}

void CMemDC_Talvik::Begin(int narrow, CBitmap* buffer) {
    if (m_bMemDC) {
        // At least one pixel each way, so an empty or inverted area still yields a bitmap.
        const int width = std::max(1, m_rect.Width() - narrow), height = std::max(1, m_rect.Height());
        if (buffer && (buffer->GetWidth() != width || buffer->GetHeight() != height))
            buffer->CreateBitmap(width, height);
        m_image = buffer ? std::make_unique<CImageDC>(*buffer) : std::make_unique<CImageDC>(width, height);
        Attach(m_image->GetSafeHdc());
        // Moving the origin lets callers draw in target coordinates: the point m_rect.left,
        // m_rect.top lands at the bitmap's corner.
        SetWindowOrg(m_rect.left, m_rect.top);
    } else {
        Attach(m_pTarget->GetSafeHdc());
    }
    FillSolidRect(m_rect, m_pTarget->GetBkColor());
}

CMemDC_Talvik::~CMemDC_Talvik() {
    if (m_bMemDC) {
        const CRect& r = m_clip.IsRectEmpty() ? m_rect : m_clip;
        m_pTarget->BitBlt(r.left, r.top, r.Width(), r.Height(), this, r.left, r.top, SRCCOPY);
    }
    Detach();
}
