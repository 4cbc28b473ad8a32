/*
 * Gives the base object empty drawing and editing hooks; BeginSize loads the hatched tracker with
 * the rectangle, and TakeTrackedRect takes a tracked one back only when moving and resizing are
 * both allowed.
 */
#include "chart/ChartObject.h"

void CChartObject::Draw(CDCEx*) {}
void CChartObject::BeginEdit() {}
void CChartObject::EndEdit() {}
void CChartObject::Edit() {}

void CChartObject::BeginSize() {
    m_bSizing = true;
    m_tracker.m_nStyle = CRectTracker::hatchedBorder | CRectTracker::resizeOutside;
    m_tracker.m_rect = m_rect;
}

void CChartObject::EndSize() {
    m_bSizing = false;
}

bool CChartObject::TakeTrackedRect(const CRect& rect) {
    if (!m_bMove || !m_bResize) return false;
    m_rect = rect;
    m_tracker.m_rect = rect;
    return true;
}
