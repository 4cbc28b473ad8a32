// Selects a font into a chart drawing context for one scope. Selected for drawing while printing
// (scale true) the font is enlarged by the print factor; for measuring it is taken as it is.
#pragma once

#include "chart/DCEx.h"

class CFontSelector {
public:
    CFontSelector(const CFont& font, CDCEx* dc, bool scale);
    virtual ~CFontSelector();
    CFontSelector(const CFontSelector&) = delete;
    CFontSelector& operator=(const CFontSelector&) = delete;

private:
    CDCEx* m_pDC;
    CFont m_oldFont;
};
