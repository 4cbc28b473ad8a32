/*
 * Places a rectangle on a page and draws into it through the page's shared PrintState. Each method
 * copies the state, writes the region's rectangle and settings into it, calls a printer primitive,
 * then copies the state back, so later page drawing sees the earlier values. Create sets the page;
 * until then the other methods do nothing.
 */
#include "controls/print/PrintRegion.h"

#include <algorithm>

#include "controls/print/PrintPage.h"

BOOL CPrintRegion::Create(CPrintPage* page, int top, int left, int right, int bottom) {
    m_page = page;
    m_top = top;
    m_left = left;
    m_right = right;
    m_bottom = bottom;
    if (!page) return FALSE;
    PrintState& s = page->m_state;
    if (top < 0 || left < 0 || right > s.pageWidth || bottom > s.pageHeight) return FALSE;
    // Bottom and right are cut to the state's current ones: a bottom of 900 under a state bottom
    // of 800 becomes 800.
    m_bottom = std::min(bottom, s.bottom);
    m_right = std::min(right, s.right);
    m_columnOrigin = m_left + 1;
    m_rowOrigin = m_top + 1;
    const PrintState keep = s;
    s.left = m_left;
    s.top = m_top;
    s.right = m_right;
    s.bottom = m_bottom;
    s.fillFlags = m_shade;
    page->m_printer.FillBox(s);
    s = keep;
    return TRUE;
}

void CPrintRegion::DrawTitle(const std::string& title, int pointSize, UINT textFlags, UINT fillFlags) {
    if (!m_page) return;
    PrintState& s = m_page->m_state;
    const PrintState keep = s;
    s.left = m_left;
    s.top = m_top;
    s.right = m_right;
    s.bottom = m_bottom;
    s.text = title;
    s.pointSize = pointSize;
    if (textFlags & PTF_BOXED) {
        // A boxed title is as high as its text, measured with the page's flags, plus a margin.
        s.bottom = 0;
        m_page->m_printer.MeasureText(s);
        s.bottom = s.lastRect.bottom + 10;
    } else {
        // The band is twice the point size in inches, so 12 points give 24/72 = 1/3 inch.
        s.bottom = m_top + m_page->InchesToUnits(2.0 * pointSize / 72.0, PRINT_VERT);
    }
    s.textFlags = textFlags | PTF_SINGLELINE | PTF_VCENTER;
    s.fillFlags = fillFlags;
    m_page->m_printer.DrawText(s);
    m_rowOrigin = s.bottom + 1;
    s = keep;
}

void CPrintRegion::DrawBorder() {
    if (!m_page) return;
    PrintState& s = m_page->m_state;
    const PrintState keep = s;
    s.left = m_left;
    s.top = m_top;
    s.right = m_right;
    s.bottom = m_bottom;
    m_page->m_printer.DrawBox(s, 1);
    s = keep;
}
