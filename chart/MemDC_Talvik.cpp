#include "chart/MemDC_Talvik.h"

CMemDC_Talvik::CMemDC_Talvik(CDC* target, CRect clip, CRect rect)
    : m_pTarget(target), m_rect(rect), m_clip(clip), m_bMemDC(!target->IsPrinting()) {
    Begin(0);
}

CMemDC_Talvik::CMemDC_Talvik(CDC* target, int narrow) : m_pTarget(target), m_bMemDC(!target->IsPrinting()) {
    target->GetClipBox(&m_rect);
    Begin(narrow);
}

void CMemDC_Talvik::Begin(int narrow) {
    if (m_bMemDC) {
        m_image = std::make_unique<CImageDC>(m_rect.Width() - narrow, m_rect.Height());
        Attach(m_image->GetSafeHdc());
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
