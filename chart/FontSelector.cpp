/*
 * Selects the font, or a copy enlarged by the print factors, and restores the earlier font when
 * destroyed.
 */
#include "chart/FontSelector.h"

CFontSelector::CFontSelector(const CFont& font, CDCEx* dc, bool scale) : m_pDC(dc) {
    dc->EnsureScale();
    if (dc->IsScaling() && scale) {
        LOGFONT lf = font.LogFont();
        // A height of -12 at 6.25 becomes -13 * 6.25, truncated to -81.
        lf.lfHeight = static_cast<int>(static_cast<float>(lf.lfHeight - 1) * dc->GetYFactor());
        lf.lfWidth = static_cast<int>(static_cast<float>(lf.lfWidth) * dc->GetXFactor());
        CFont scaled;
        scaled.CreateFontIndirect(&lf);
        m_oldFont = dc->SelectObject(scaled);
    } else {
        m_oldFont = dc->SelectObject(font);
    }
}

CFontSelector::~CFontSelector() {
    m_pDC->SelectObject(m_oldFont);
}
