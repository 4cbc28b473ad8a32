// Selects a solid or hatched brush into a chart drawing context for one scope.
#pragma once

#include "chart/DCEx.h"

class CBrushSelector {
public:
    CBrushSelector(COLORREF colour, CDCEx* dc);
    CBrushSelector(COLORREF colour, int hatch, CDCEx* dc);
    virtual ~CBrushSelector();
    CBrushSelector(const CBrushSelector&) = delete;
    CBrushSelector& operator=(const CBrushSelector&) = delete;

private:
    CDCEx* m_pDC;
    CBrush m_oldBrush;
};
