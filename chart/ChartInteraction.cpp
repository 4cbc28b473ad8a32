// The chart's interactive side: the modes, the mouse, wheel and key handling, the hit test with its
// notifications to the parent, and the commands.
#include <algorithm>

#include "chart/Chart.h"

namespace {

// The point being edited and the axis markers being dragged belong to whichever chart the mouse
// drags; the edited-point record is what the notification points to.
int g_editedCurve = -1;
// -1 when no point is picked. It is chosen once, on the first curve hit of a press, and kept while
// the button stays down, so a drag keeps editing the same point.
long g_editedPoint = -1;
// Index of the X-axis marker the mouse holds, or -1. It is taken by the first marker the mouse is
// inside once dragging starts, and cleared as soon as a marker pass runs without dragging.
int g_draggedXMarker = -1;
int g_draggedYMarker = -1;
// Its address goes out with kPointEdited and from GetEditedPoint. Being static, it stays valid
// after the notification returns, and it holds the last edit of any chart.
TEditedPoint g_editedRecord;

// Pixels a segment's bounding box is grown by before the exact test, so near-horizontal and
// near-vertical segments can still be hit.
constexpr int kSegmentSlack = 2;
// Width passed to HitTestSegment for the exact distance test.
constexpr int kSegmentWidth = 4;
// Half the thickness of the band around a marker line: a marker is hit within 10 pixels on either
// side, 20 in all.
constexpr int kMarkerSlack = 10;

// The curve of a legend line, whether the line names it by address or by index.
[[maybe_unused]] int LegendCurveIndex(const CChart& chart, const CChartDataSerie* curve) {
    // The overload is chosen by the type of TLegendEntry::curve, so only one of the two is ever
    // used.
    return chart.GetCurveIndex(curve);
}
[[maybe_unused]] int LegendCurveIndex(const CChart&, int curve) {
    return curve;
}

}  // namespace

// Shared by every chart; it holds whichever point was edited last.
const TEditedPoint& CChart::GetEditedPoint() {
    return g_editedRecord;
}

// The chart's own address goes in the last argument, so a parent with several charts can tell the
// sender.
void CChart::Notify(UINT message, WPARAM wParam) const {
    PostNotify(message, wParam, reinterpret_cast<LPARAM>(this));
}

// ---- modes --------------------------------------------------------------------------------------

void CChart::HideBuiltInLabel() {
    // Select, zoom, pan and reset hide the built-in label; edit and measure modes leave it as it
    // is.
    m_builtInLabel.SetVisible(false);
}

// Every X and Y axis stops autoscaling; pan mode calls this before any panning starts.
void CChart::AutoScaleOff() {
    for (CChartAxis& axis : m_yAxes) axis.SetAutoScale(false);
    for (CChartAxis& axis : m_xAxes) axis.SetAutoScale(false);
}

void CChart::SetSelectMode() {
    HideBuiltInLabel();
    m_iMode = kModeSelect;
    Invalidate();
}

void CChart::SetZoomMode() {
    HideBuiltInLabel();
    // The previous zoom rectangle is cleared so it is not shown before the new drag begins.
    m_rcZoom.SetRectEmpty();
    m_iMode = kModeZoom;
    Invalidate();
}

void CChart::SetPanMode() {
    HideBuiltInLabel();
    m_iMode = kModePan;
    AutoScaleOff();
    Invalidate();
}

void CChart::SetEditMode() {
    m_iMode = kModeEdit;
    Invalidate();
}

void CChart::SetMeasureMode() {
    // Only the rectangle in progress is cleared; the measures already kept in m_measures stay.
    m_rcMeasure.SetRectEmpty();
    m_iMode = kModeMeasure;
    Invalidate();
}

// The axes back to their full range change what is shown as a zoom does: the parent, which may show
// the range beside the chart (a scroll bar), hears it as it hears a zoom.
void CChart::ResetAxes() {
    HideBuiltInLabel();
    for (CChartAxis& axis : m_yAxes) axis.Reset();
    for (CChartAxis& axis : m_xAxes) axis.Reset();
    Notify(kZoomChanged, 0);
    Invalidate();
}

// LOWORD holds the command id; ids not listed go on to CWnd. The edit-object command runs a
// double-click hit test at the last mouse position.
BOOL CChart::OnCommand(WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
        case kCmdSelectMode:
            SetSelectMode();
            return TRUE;
        case kCmdInsertLabel:
            InsertLabel("");
            Invalidate();
            return TRUE;
        case kCmdZoomMode:
            SetZoomMode();
            return TRUE;
        case kCmdResetAxes:
            ResetAxes();
            return TRUE;
        case kCmdPanMode:
            SetPanMode();
            return TRUE;
        case kCmdEditObject:
            HitTest(true, false);
            return TRUE;
        case kCmdPrint:
            OnPrint();
            return TRUE;
        case kCmdLinearTrend:
            OnLinearTrend();
            return TRUE;
        case kCmdCubicTrend:
            OnCubicTrend();
            return TRUE;
        case kCmdCursorMode:
            SetCursorMode();
            return TRUE;
        case kCmdProperties:
            Notify(kPropertiesRequest, 0);
            return TRUE;
        case kCmdZoomBack:
            ZoomBack();
            return TRUE;
        case kCmdMeasureMode:
            SetMeasureMode();
            return TRUE;
        case kCmdEditMode:
            SetEditMode();
            return TRUE;
        default:
            return CWnd::OnCommand(wParam, lParam);
    }
}

// ---- mouse --------------------------------------------------------------------------------------

void CChart::UpdateCursorShape() {
    // A resize or move cursor over an active tracker wins over the mode's cursor; hitNothing falls
    // through to the mode.
    if (m_pActiveTracker) {
        switch (m_pActiveTracker->GetTracker().HitTest(m_ptMouse)) {
            case CRectTracker::hitTopLeft:
            case CRectTracker::hitBottomRight:
                SetCursor(IDC_SIZENWSE);
                return;
            case CRectTracker::hitTopRight:
            case CRectTracker::hitBottomLeft:
                SetCursor(IDC_SIZENESW);
                return;
            case CRectTracker::hitTop:
            case CRectTracker::hitBottom:
                SetCursor(IDC_SIZENS);
                return;
            case CRectTracker::hitLeft:
            case CRectTracker::hitRight:
                SetCursor(IDC_SIZEWE);
                return;
            case CRectTracker::hitMiddle:
                SetCursor(IDC_SIZEALL);
                return;
            default:
                break;
        }
    }
    // In edit mode the vertical arrows show only while a curve is selected, since only y can be
    // edited.
    if (m_iMode == kModePan)
        SetCursor(IDC_SIZEALL);
    else if (m_iMode == kModeZoom || m_iMode == kModeCursor)
        SetCursor(IDC_CROSS);
    else if (m_iMode == kModeSelect && m_bHover)
        SetCursor(IDC_HAND);
    else if (m_iMode == kModeEdit && m_iSelectedCurve != -1)
        SetCursor(IDC_SIZENS);
    else
        SetCursor(IDC_ARROW);
}

void CChart::OnLButtonDown(UINT, CPoint point) {
    SetFocus();
    // With the mouse captured, moves and the release still arrive when the mouse leaves the
    // window.
    SetCapture();
    m_ptMouseDown = point;
    if (m_iMode == kModeMeasure) {
        // SnapMeasurePoint may move point, so the press position is stored again from the snapped
        // point.
        SnapMeasurePoint(point);
        m_ptMouseDown = point;
        m_rcMeasure.SetRectEmpty();
    }
    m_ptMouse = point;
    m_bDragging = true;
    m_pObjectUnderMouse = nullptr;
    // Every object is checked, so the last one in the list containing the point becomes the object
    // under the mouse.
    for (CChartObject* object : GetObjects()) {
        if (object->GetRect().PtInRect(point)) m_pObjectUnderMouse = object;
        // m_iTrackHit < 0 lets only the first sizing object whose tracker is hit take the drag; it
        // is reset on button up.
        if (object->IsSizing() && m_iTrackHit < 0) {
            const int hit = object->GetTracker().HitTest(point);
            if (hit != CRectTracker::hitNothing) {
                // The object's frame follows the mouse until the button goes up.
                m_pActiveTracker = object;
                m_iTrackHit = hit;
                m_ptTrackStart = point;
                // The starting frame is kept so each move is the start plus the total offset, with
                // no error adding up over many moves.
                m_rcTrackStart = object->GetTracker().m_rect;
            }
        }
    }
}

void CChart::OnMouseMove(UINT flags, CPoint point) {
    // Each edge named by the hit code moves by the offset from the press. Dragging the left edge
    // from 100 to 90 gives r.left - 10. NormalizeRect swaps edges that cross, and a middle drag
    // moves the whole frame.
    if (m_iTrackHit >= 0 && m_pActiveTracker) {
        const int dx = point.x - m_ptTrackStart.x, dy = point.y - m_ptTrackStart.y;
        CRect r = m_rcTrackStart;
        const int hit = m_iTrackHit;
        if (hit == CRectTracker::hitMiddle) {
            r.OffsetRect(dx, dy);
        } else {
            if (hit == CRectTracker::hitTopLeft || hit == CRectTracker::hitBottomLeft ||
                hit == CRectTracker::hitLeft)
                r.left += dx;
            if (hit == CRectTracker::hitTopRight || hit == CRectTracker::hitBottomRight ||
                hit == CRectTracker::hitRight)
                r.right += dx;
            if (hit == CRectTracker::hitTopLeft || hit == CRectTracker::hitTopRight ||
                hit == CRectTracker::hitTop)
                r.top += dy;
            if (hit == CRectTracker::hitBottomLeft || hit == CRectTracker::hitBottomRight ||
                hit == CRectTracker::hitBottom)
                r.bottom += dy;
            r.NormalizeRect();
        }
        m_pActiveTracker->GetTracker().m_rect = r;
        m_ptMouse = point;
        // The return keeps a tracker drag from also panning, zooming or measuring.
        Invalidate(FALSE);
        return;
    }
    // Taken from the flags, so a drag ends even if the release was missed outside the window.
    m_bDragging = (flags & MK_LBUTTON) != 0;
    if (m_iMode == kModeMeasure && m_bDragging) SnapMeasurePoint(point);
    m_ptMouse = point;
    // In cursor mode each move snaps the cursor and tells the parent.
    if (m_iMode == kModeCursor) {
        SnapCursor();
        m_bCursorPlaced = true;
        InvalidateTools();
        Notify(kCursorMoved, 0);
    }
    // A light hover test, except in edit mode, where the full test runs on each move so a dragged
    // point follows the mouse.
    m_bHover = HitTest(false, m_iMode != kModeEdit);
    // (0, 0) stands for no anchor: the first move inside the plot only sets it, and later moves
    // pan from it. Dragging the right button in cursor mode pans too.
    if ((m_bDragging && m_iMode == kModePan) || (m_bRButtonHeld && m_iMode == kModeCursor)) {
        if (m_rcPlot.PtInRect(point)) {
            if (m_ptPanAnchor == CPoint(0, 0))
                m_ptPanAnchor = point;
            else
                Pan(point);
        }
    }
    // Press (50, 80) and mouse (20, 200) normalize to (20, 80, 50, 200); a plot of (30, 40, 400,
    // 180) clips that to (30, 80, 50, 180).
    if (m_bDragging && m_iMode == kModeZoom) {
        CRect r(m_ptMouseDown.x, m_ptMouseDown.y, m_ptMouse.x, m_ptMouse.y);
        r.NormalizeRect();
        r.left = std::max(r.left, m_rcPlot.left);
        r.top = std::max(r.top, m_rcPlot.top);
        r.right = std::min(r.right, m_rcPlot.right);
        r.bottom = std::min(r.bottom, m_rcPlot.bottom);
        m_rcZoom = r;
        InvalidateTools();
    }
    if (m_bDragging && m_iMode == kModeMeasure) {
        // Not normalized: the press corner is clamped only to the plot's left and top, and the
        // mouse corner only to its right and bottom.
        m_rcMeasure = CRect(std::max(m_ptMouseDown.x, m_rcPlot.left), std::max(m_ptMouseDown.y, m_rcPlot.top),
                            std::min(m_ptMouse.x, m_rcPlot.right), std::min(m_ptMouse.y, m_rcPlot.bottom));
        InvalidateTools();
    }
    UpdateCursorShape();
}

void CChart::OnLButtonUp(UINT, CPoint point) {
    if (!m_bDragging) return;
    // A finished tracker drag offers the frame to the object; if TakeTrackedRect refuses it, the
    // tracker goes back to the object's own rectangle.
    if (m_iTrackHit >= 0) {
        m_iTrackHit = -1;
        m_bDragging = false;
        ReleaseCapture();
        if (m_pActiveTracker) {
            CRect r = m_pActiveTracker->GetTracker().m_rect;
            if (!m_pActiveTracker->TakeTrackedRect(r))
                m_pActiveTracker->GetTracker().m_rect = m_pActiveTracker->GetRect();
        }
        Invalidate(FALSE);
        return;
    }
    ReleaseCapture();
    // Clearing the anchor makes the next pan start fresh instead of jumping from the old anchor.
    m_ptPanAnchor = CPoint(0, 0);
    m_ptMouseUp = point;
    m_bDragging = false;
    if (m_iMode == kModeMeasure) {
        SnapMeasurePoint(point);
        // Only a measure that IsValidMeasure accepts is kept.
        if (IsValidMeasure(m_currentMeasure)) m_measures.push_back(m_currentMeasure);
        m_rcMeasure.SetRectEmpty();
    }
    if (m_iMode == kModeCursor) {
        HitTest(false, false);
        // The notation goes on the first measure curve, at the index FindPointIndex gives for the
        // cursor's x. index starts at 0, the value used if FindPointIndex leaves it unchanged.
        const int c = m_measureCurves[0];
        if (c >= 0 && c < GetCurveCount()) {
            const int xAxis = GetCurve(c).GetXAxisIndex();
            if (xAxis >= 0 && xAxis < GetXAxisCount()) {
                long index = 0;
                GetXAxis(xAxis).FindPointIndex(&index, m_dCursorX, c);
                InsertDataNotation(c, index);
            }
        }
    }
    // The zoom is applied only when the button goes up, to the rectangle the moves built.
    if (m_iMode == kModeZoom) Zoom();
    if (m_iMode == kModeSelect || m_iMode == kModeEdit) HitTest(false, false);
    Invalidate();
}

void CChart::OnLButtonDblClk(UINT, CPoint point) {
    if (m_iMode != kModeSelect) return;
    m_ptMouse = point;
    // The tracker is dropped so the hit test can hand it to the object under the double click.
    m_pActiveTracker = nullptr;
    HitTest(true, false);
}

void CChart::OnRButtonDown(UINT, CPoint) {
    m_bRButtonHeld = true;
}

void CChart::OnRButtonUp(UINT, CPoint point) {
    m_ptMouse = point;
    // The hit test runs while m_bRButtonHeld is still true, so axis markers under the mouse are
    // deleted in this pass before the flag clears.
    HitTest(false, false);
    m_bRButtonHeld = false;
    m_ptPanAnchor = CPoint(0, 0);
    if (m_iMode == kModeCursor) {
        m_ptPrevCursor = CPoint(-1, -1);
        Invalidate();
    }
    // An object under the mouse opens its editor; the parent hears of the release only otherwise.
    if (m_pObjectUnderMouse && m_pObjectUnderMouse->GetRect().PtInRect(point)) {
        m_pObjectUnderMouse->Edit();
        return;
    }
    Notify(kRightButtonUp, 0);
}

BOOL CChart::OnMouseWheel(UINT flags, short delta, CPoint) {
    // Shift picks the Y axes. Each axis moves by a tenth of its range: 0..100 becomes -10..90 for
    // a negative delta and 10..110 otherwise.
    std::vector<CChartAxis>& axes = (flags & MK_SHIFT) ? m_yAxes : m_xAxes;
    for (CChartAxis& axis : axes) {
        axis.SetAutoScale(false);
        double min, max, step;
        axis.GetRange(&min, &max, &step);
        const double s = (max - min) / 10;
        if (delta < 0)
            axis.SetCurrentRange(min - s, max - s, 0);
        else
            axis.SetCurrentRange(min + s, max + s, 0);
    }
    // A range scrolled by the wheel is shown as a zoomed one is: the parent, which shows the range
    // beside the chart (the live chart's sliders), hears of it as it hears of a zoom.
    Notify(kZoomChanged, 0);
    Invalidate();
    return TRUE;
}

// ---- keys ---------------------------------------------------------------------------------------

bool CChart::DeleteObjectUnderMouse() {
    CChartObject* object = m_pObjectUnderMouse;
    // Only a sizing object can be deleted, and never the built-in label.
    if (!object || !object->IsSizing() || object == &m_builtInLabel) return false;
    std::erase_if(m_objects, [object](const std::unique_ptr<CChartObject>& o) { return o.get() == object; });
    // The pointers to the erased object are cleared so nothing refers to it afterwards.
    m_pObjectUnderMouse = nullptr;
    m_pActiveTracker = nullptr;
    m_iTrackHit = -1;
    Invalidate();
    return true;
}

void CChart::OnKeyDown(UINT key, UINT, UINT) {
    // OnKeyUp runs the same deletion, which then returns false because m_pObjectUnderMouse was
    // cleared here.
    if (key == VK_DELETE) DeleteObjectUnderMouse();
}

void CChart::OnKeyUp(UINT key, UINT, UINT) {
    // Each end moves by its sign times a tenth of the range. Plus (1, -1) turns 0..100 into
    // 10..90, and minus turns it into -10..110.
    const auto shift = [](std::vector<CChartAxis>& axes, double lowSign, double highSign) {
        for (CChartAxis& axis : axes) {
            double min, max, step;
            axis.GetRange(&min, &max, &step);
            const double s = (max - min) / 10;
            axis.SetCurrentRange(min + lowSign * s, max + highSign * s, 0);
        }
    };
    const bool cursor = m_iMode == kModeCursor;
    // A range the keys scrolled or zoomed is told to the parent as a zoom is (see the wheel).
    bool scrolled = true;
    switch (key) {
        case VK_DELETE:
            DeleteObjectUnderMouse();
            return;
        case VK_HOME:
            for (CChartAxis& axis : m_xAxes) axis.Reset();
            for (CChartAxis& axis : m_yAxes) axis.Reset();
            break;
        case VK_ADD:
            shift(m_xAxes, 1, -1);
            shift(m_yAxes, 1, -1);
            break;
        case VK_SUBTRACT:
            shift(m_xAxes, -1, 1);
            shift(m_yAxes, -1, 1);
            break;
        case VK_LEFT:
            // In cursor mode the arrows move the mouse point by one pixel. Otherwise left turns
            // the X range 0..100 into 10..110, and right into -10..90.
            if (cursor)
                --m_ptMouse.x;
            else
                shift(m_xAxes, 1, 1);
            // A cursor step changes no range, so no zoom notification is sent.
            scrolled = !cursor;
            break;
        case VK_RIGHT:
            if (cursor)
                ++m_ptMouse.x;
            else
                shift(m_xAxes, -1, -1);
            scrolled = !cursor;
            break;
        case VK_UP:
            if (cursor)
                --m_ptMouse.y;
            else
                shift(m_yAxes, -1, -1);
            scrolled = !cursor;
            break;
        case VK_DOWN:
            if (cursor)
                ++m_ptMouse.y;
            else
                shift(m_yAxes, 1, 1);
            scrolled = !cursor;
            break;
        default:
            // Other keys return before any notification or repaint.
            return;
    }
    if (scrolled) Notify(kZoomChanged, 0);
    // The cursor stays on a curve it comes near, as under the mouse.
    if (cursor) SnapCursor();
    Invalidate();
}

// ---- hit test -----------------------------------------------------------------------------------

bool CChart::HitTestYAxisMarkers(CChartAxis& axis, bool testOnly) {
    // Each marker is hit inside a band 2 kMarkerSlack high across the plot. Testing only returns
    // at once for a marker that is hovered while nothing is dragged.
    for (int j = 0; j < axis.GetMarkerCount(); ++j) {
        const TDataPoint at{0.0, axis.GetMarker(static_cast<UINT>(j)).value};
        const int y = axis.ValueToPoint(&at).y;
        const CRect r(m_rcPlot.left, y - kMarkerSlack, m_rcPlot.right, y + kMarkerSlack);
        const bool inside = r.PtInRect(m_ptMouse);
        if (testOnly && g_draggedYMarker == -1 && !m_bDragging && inside) return true;
        if (m_bRButtonHeld && inside) {
            // The next marker moves into this place and is looked at in turn.
            axis.DeleteMarker(static_cast<UINT>(j--));
            Invalidate();
            continue;
        }
        // While dragging, the first marker the mouse is in is captured, and its value then follows
        // the mouse's y.
        if (m_bDragging && g_draggedYMarker == -1 && inside) g_draggedYMarker = j;
        if (!m_bDragging) g_draggedYMarker = -1;
        if (m_bDragging && g_draggedYMarker == j) {
            axis.GetMarker(static_cast<UINT>(j)).value = axis.PixelToValue(m_ptMouse.y);
            Invalidate();
        }
    }
    return false;
}

bool CChart::HitTestXAxisMarkers(CChartAxis& axis, bool testOnly) {
    // The X counterpart: each marker is hit in a column 2 kMarkerSlack wide over the plot's
    // height, and a dragged one follows the mouse's x.
    for (int j = 0; j < axis.GetMarkerCount(); ++j) {
        const TDataPoint at{axis.GetMarker(static_cast<UINT>(j)).value, 0.0};
        const int x = axis.ValueToPoint(&at).x;
        const CRect r(x - kMarkerSlack, m_rcPlot.top, x + kMarkerSlack, m_rcPlot.bottom);
        const bool inside = r.PtInRect(m_ptMouse);
        if (testOnly && g_draggedXMarker == -1 && !m_bDragging && inside) return true;
        if (m_bRButtonHeld && inside) {
            // The next marker moves into this place and is looked at in turn.
            axis.DeleteMarker(static_cast<UINT>(j--));
            Invalidate();
            continue;
        }
        if (m_bDragging && g_draggedXMarker == -1 && inside) g_draggedXMarker = j;
        if (!m_bDragging) g_draggedXMarker = -1;
        if (m_bDragging && g_draggedXMarker == j) {
            axis.GetMarker(static_cast<UINT>(j)).value = axis.PixelToValue(m_ptMouse.x);
            Invalidate();
        }
    }
    return false;
}

// Returns true only for a hover test that finds something. A full test always returns false and
// reports through selection and notifications to the parent.
bool CChart::HitTest(bool doubleClick, bool testOnly) {
    if (!m_bInteractive) return false;
    // A double click is reported as the click message plus 3.
    const UINT dbl = doubleClick ? 3 : 0;
    bool hit = false;

    for (int i = 0; i < GetYAxisCount(); ++i) {
        CChartAxis& axis = GetYAxis(i);
        // In select mode, markers are looked at before the axis area itself.
        if (m_iMode == kModeSelect && HitTestYAxisMarkers(axis, testOnly)) return true;
        const bool inside = axis.GetRect().PtInRect(m_ptMouse);
        if (testOnly) {
            if (inside) return true;
            continue;
        }
        // A click outside a selected axis drops a new marker there at the mouse's value, and the
        // axis is then deselected.
        if (m_iMode == kModeSelect && axis.GetSelected() && !inside)
            axis.SetMarker(axis.GetMarkerCount(), axis.PixelToValue(m_ptMouse.y), 0, 0);
        axis.SetSelected(inside);
        if (inside) {
            hit = true;
            Notify(kYAxisClick + dbl, static_cast<WPARAM>(i));
        }
    }
    for (int i = 0; i < GetXAxisCount(); ++i) {
        CChartAxis& axis = GetXAxis(i);
        if (m_iMode == kModeSelect && HitTestXAxisMarkers(axis, testOnly)) return true;
        const bool inside = axis.GetRect().PtInRect(m_ptMouse);
        if (testOnly) {
            if (inside) return true;
            continue;
        }
        if (m_iMode == kModeSelect && axis.GetSelected() && !inside)
            axis.SetMarker(axis.GetMarkerCount(), axis.PixelToValue(m_ptMouse.x), 0, 0);
        axis.SetSelected(inside);
        if (inside) {
            // An X axis is reported only when no Y axis took the click.
            if (!hit) Notify(kXAxisClick + dbl, static_cast<WPARAM>(i));
            hit = true;
        }
    }

    // An object that takes the click clears useCurves, so a curve under it is neither selected nor
    // edited.
    bool useCurves = true;
    for (CChartObject* object : GetObjects()) {
        const bool inside = object->GetVisible() && object->GetRect().PtInRect(m_ptMouse);
        if (testOnly) {
            if (inside) return true;
            continue;
        }
        object->SetSelected(inside);
        if (inside && doubleClick) {
            hit = true;
            useCurves = false;
            object->BeginEdit();
        }
        if (inside && !object->IsEditing()) {
            // Only one object holds the tracker at a time; a later object also hit stays selected
            // but does not start sizing.
            if (!m_pActiveTracker) {
                object->BeginSize();
                m_pActiveTracker = object;
            }
            hit = true;
            useCurves = false;
        }
        // Leaving an object ends its editing and sizing, and frees the tracker if it held it.
        if (!inside && object->IsEditing()) object->EndEdit();
        if (!inside && object->IsSizing()) {
            if (m_pActiveTracker == object) m_pActiveTracker = nullptr;
            object->EndSize();
        }
    }

    if (!testOnly) m_iSelectedCurve = -1;
    // While the button is down the edited point is kept, so the drag stays on it.
    if (!m_bDragging) {
        g_editedCurve = -1;
        g_editedPoint = -1;
    }
    for (int i = 0; i < GetCurveCount(); ++i) {
        CChartDataSerie& curve = GetCurve(i);
        if (!curve.GetVisible()) continue;
        if (!testOnly) curve.SetSelected(false);
        if (!useCurves) continue;
        for (const CRect& s : curve.GetSegments()) {
            CRect r(s.left, s.top, s.right, s.bottom);
            r.NormalizeRect();
            r.InflateRect(kSegmentSlack, kSegmentSlack);
            // The cheap box test runs first; the exact distance test runs only for points inside
            // the box.
            if (!r.PtInRect(m_ptMouse) ||
                !CChartDataSerie::HitTestSegment(s.left, s.top, s.right, s.bottom, m_ptMouse.x, m_ptMouse.y,
                                                 kSegmentWidth))
                continue;
            if (testOnly) {
                Notify(kCurveHover, static_cast<WPARAM>(i));
                return true;
            }
            // Only the first curve hit, and only when no axis or object took the click, is
            // reported and may pick the point to edit. The x is shifted by half the marker size.
            if (!hit) {
                Notify(kCurveClick + dbl, static_cast<WPARAM>(i));
                m_iSelectedCurve = i;
                if (g_editedPoint == -1) {
                    const int xAxis = curve.GetXAxisIndex();
                    if (xAxis >= 0 && xAxis < GetXAxisCount()) {
                        CChartAxis& axis = GetXAxis(xAxis);
                        g_editedCurve = i;
                        axis.FindPointIndex(&g_editedPoint,
                                            axis.PixelToValue(m_ptMouse.x - curve.GetMarkerSize() / 2), i);
                    }
                }
            }
            // The break stops at the curve's first hit segment.
            curve.SetSelected(true);
            hit = true;
            break;
        }
        Notify(kCurveHover, static_cast<WPARAM>(-1));
    }

    m_bShowEditedValue = false;
    // The parent is told before SetPointY, so it can still read the old value beside the new one.
    // A borrowed array is copied by SetPointY, not written.
    if (m_iMode == kModeEdit && m_bDragging && g_editedCurve >= 0 && g_editedCurve < GetCurveCount() &&
        g_editedPoint >= 0 && g_editedPoint < GetCurve(g_editedCurve).GetCount()) {
        CChartDataSerie& curve = GetCurve(g_editedCurve);
        const int yAxis = curve.GetYAxisIndex();
        if (yAxis >= 0 && yAxis < GetYAxisCount()) {
            g_editedRecord.curve = g_editedCurve;
            g_editedRecord.point = static_cast<std::int32_t>(g_editedPoint);
            g_editedRecord.oldY = curve.GetY(static_cast<int>(g_editedPoint));
            g_editedRecord.newY = GetYAxis(yAxis).PixelToValue(m_ptMouse.y);
            Notify(kPointEdited, reinterpret_cast<WPARAM>(&g_editedRecord));
            curve.SetPointY(g_editedPoint, g_editedRecord.newY);
            m_dEditedValue = g_editedRecord.newY;
            m_bShowEditedValue = true;
            Invalidate();
        }
    }

    // Legend lines are looked at only when nothing else was hit. Each line's curve is selected
    // when the mouse is on that line, and the first line hit stops the loop.
    if (!hit) {
        for (const TLegendEntry& entry : m_legendEntries) {
            const bool inside = entry.rect.PtInRect(m_ptMouse);
            if (testOnly) {
                if (inside) return true;
                continue;
            }
            const int c = LegendCurveIndex(*this, entry.curve);
            if (c >= 0 && c < GetCurveCount()) GetCurve(c).SetSelected(inside);
            if (inside) {
                hit = true;
                break;
            }
        }
    }
    // A double click that hit nothing is reported separately.
    if (!hit && doubleClick && m_bInteractive) Notify(kEmptyDblClick, 0);
    return false;
}
