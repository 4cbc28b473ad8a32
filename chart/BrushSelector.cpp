/*
 * Each constructor selects a solid or hatched brush and keeps the previous brush, which the
 * destructor selects back.
 */
#include "chart/BrushSelector.h"

CBrushSelector::CBrushSelector(COLORREF colour, CDCEx* dc) : m_pDC(dc) {
    m_oldBrush = dc->SelectObject(CBrush(colour));
}

CBrushSelector::CBrushSelector(COLORREF colour, int hatch, CDCEx* dc) : m_pDC(dc) {
    m_oldBrush = dc->SelectObject(CBrush(hatch, colour));
}

CBrushSelector::~CBrushSelector() {
    // The context passed to the constructor must still exist when the selector is destroyed.
    m_pDC->SelectObject(m_oldBrush);
}
