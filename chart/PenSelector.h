// Selects a pen into a chart drawing context for one scope. While printing, a solid pen is widened by
// the print factor; styled pens keep their width.
#pragma once

#include "chart/DCEx.h"

class CPenSelector {
public:
    CPenSelector(COLORREF colour, int width, CDCEx* dc, int style = PS_SOLID);
    virtual ~CPenSelector();
    CPenSelector(const CPenSelector&) = delete;
    CPenSelector& operator=(const CPenSelector&) = delete;

private:
    CDCEx* m_pDC;
    CPen m_oldPen;
};
