/*
 * Allocates a bitmap the size of the rectangle, at least 1 by 1, so drawing can use the target's
 * coordinates, and copies it to the target on destruction.
 */
#include "controls/menu/ImageMenuMemDC.h"

#include <algorithm>

CImageMenuMemDC::CImageMenuMemDC(CDC* target, const CRect& rect)
    : CImageDC(std::max(1, rect.Width()), std::max(1, rect.Height())), m_target(target), m_rect(rect) {
    SetWindowOrg(rect.left, rect.top);
}

CImageMenuMemDC::~CImageMenuMemDC() {
    if (m_target) m_target->DrawBitmap(m_rect, GetBitmap(), CRect(0, 0, m_rect.Width(), m_rect.Height()));
}
