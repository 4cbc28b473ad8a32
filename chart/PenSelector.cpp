/*
 * The constructor keeps the pen it replaced and the destructor selects it back, so selectors must
 * end in reverse order.
 */
#include "chart/PenSelector.h"

CPenSelector::CPenSelector(COLORREF colour, int width, CDCEx* dc, int style) : m_pDC(dc) {
    dc->EnsureScale();
    if (dc->IsScaling() && style == PS_SOLID)
        width = static_cast<int>(static_cast<float>(width) * dc->GetXFactor());
    m_oldPen = dc->SelectObject(CPen(style, width, colour));
}

CPenSelector::~CPenSelector() {
    m_pDC->SelectObject(m_oldPen);
}
