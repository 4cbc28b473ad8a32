/*
 * Hosts a chart window with a scroll slider and a range slider that together pick the visible X
 * interval of up to CURVES curves. The points live in a CDataManager store guarded by m_csData,
 * and the chart draws straight from the store's arrays; showCurve, ShowCurve, ClearCurve and
 * UseRecord keep the chart's pointers matched to them. m_bBusy stops showCurve and SetXRange from
 * re-entering each other, and m_bSyncing stops slider notifications caused by our own slider
 * updates from being handled again. Slider moves only store the interval and start a timer;
 * ApplyInterval then sets the chart axis. Create must run once the window exists, before any curve
 * is added or shown.
 */
#include "displays/GraphicDisplayWnd.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>

#include "chart/NiceSliderCtrl.h"
#include "chart/RangeSlider.h"
#include "platform/DialogService.h"
#include "platform/gdi/SysColor.h"

namespace {
// Threshold below which an interval width or an X maximum counts as zero.
constexpr double kEpsilon = 2.220446049250313e-16;

// German defaults of the context menu, in menu order.
constexpr std::array<std::string_view, CGraphicDisplayWnd::kMenuTexts> kDefaultMenu = {
    "Selektieren",
    "Zoom in",
    "Zoom out",
    "Verschieben",
    "Cursor",
    "Raster ein/aus",
    "Auf X-Achse einpassen",
    "Auf Y-Achse einpassen",
    "Legende anzeigen",
    "Graph ein/aus",
    "Graph ausmessen",
    "Rücksetzen",
    "Eigenschaften"};

// Scroll-slider band style: client edge, border, tab stop, both sides, no ticks.
constexpr DWORD kSliderStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
}  // namespace

// Each window starts with its own empty store until UseRecord swaps in a shared one.
CGraphicDisplayWnd::CGraphicDisplayWnd() : m_pDataManager(std::make_shared<CDataManager>()) {
    for (std::size_t i = 0; i < kMenuTexts; ++i) m_strMenu[i] = kDefaultMenu[i];
}

CGraphicDisplayWnd::~CGraphicDisplayWnd() {
    ReleaseHandle();
    // The sheet edits the chart: it goes first.
    m_pSheet.reset();
    // The store is reset last, after the chart and sliders that read from it.
    m_pGraph.reset();
    m_pRangeSlider.reset();
    m_pSlider.reset();
    m_pDataManager.reset();
}

// Fails if the chart already exists or the window has not been created yet; the arguments are
// ignored.
bool CGraphicDisplayWnd::Create(CWnd* /*owner*/, UINT /*id*/, int /*reserved*/) {
    if (m_pGraph || !IsCreated()) return false;
    CRect chartRect, sliderRect, rangeRect;
    ComputeLayout(GetClientRect(), &chartRect, &sliderRect, &rangeRect);

    auto chart = std::make_unique<CChart>();
    // On failure m_pGraph stays empty, so no slider is made and a later Create can try again.
    if (!chart->Create(this, chartRect, WS_CHILD | WS_VISIBLE, 0)) return false;
    m_pGraph = std::move(chart);
    m_pGraph->SetInnerColor(m_crInner);
    m_pGraph->SetBackColor(m_crBack);
    m_pGraph->SetOuterColor(m_crOuter);
    // Two points make curve 0 with X axis 0 and Y axis 0; the curve goes again, the axes stay.
    static const TDataPoint kSeed[2] = {{0.0, 0.0}, {0.0, 0.0}};
    m_pGraph->SetData(kSeed, 2, 0, 0, 0, true, false, false);
    m_pGraph->SetShowLegend(false);
    m_pTooltip = m_pGraph->InsertLabel("");
    if (m_pTooltip) m_pTooltip->SetVisible(false);
    m_pGraph->SetUserString1(m_strUser1);
    m_pGraph->SetUserString2(m_strUser2);
    m_pGraph->DeleteCurve(0);
    m_pGraph->GetXAxis(0).SetShowMarker(false);

    m_pSlider = std::make_unique<CNiceSliderCtrl>();
    m_pSlider->Create(kSliderStyle, sliderRect, this, kSliderId);
    m_pSlider->SetNotifyWindow(this);
    // A slider position p stands for a right edge of p / kSliderSteps of the store's X maximum;
    // see SliderPosOf and OnHScroll.
    m_pSlider->SetRange(0, kSliderSteps, FALSE);

    m_pRangeSlider = std::make_unique<CRangeSlider>();
    m_pRangeSlider->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, rangeRect, this, kRangeSliderId);
    m_pRangeSlider->SetOwner(this);

    // Every curve with its Y axis and store array, from sample points; then hidden and emptied.
    m_bStoreReady = true;
    // Thirty sample points per curve give the chart every curve and Y axis; m_bStoreReady lets
    // AddPoint accept them.
    for (int i = 0; i < CURVES; ++i) {
        for (int x = 0; x < 10; ++x)
            for (int y = 0; y < 3; ++y) AddPoint(i, x, y);
        showCurve(i, true, true, true);
    }
    // From here, AddPoint rejects points until ReallocateMemory sets the flag again.
    m_bStoreReady = false;
    // Every curve ends up hidden, with its axis hidden unless it is axis 0.
    for (int i = 0; i < CURVES; ++i) showCurve(i, true, false, false);
    for (int i = 0; i < CURVES; ++i) SetCurveLineSize(i, 1);
    for (int i = 0; i < m_pGraph->GetYAxisCount(); ++i) m_pGraph->GetYAxis(i).SetLabel("");
    // Empties the sample points and, through ClearCurve, hides each curve again.
    for (int i = 0; i < CURVES; ++i) ClearCurve(i);
    FillDefaultDlgTexts();
    // The first painting with a run's curves would look up the fonts of their axes' markers.
    m_pGraph->PrepareFonts();
    return true;
}

// A null record or the current one changes nothing.
void CGraphicDisplayWnd::UseRecord(std::shared_ptr<CDataManager> record) {
    if (!record || record == m_pDataManager) return;
    std::lock_guard lock(m_csData);
    // A chart already built lets go of the old store's arrays before they are freed.
    if (m_pGraph)
        for (int curve = 0; curve < std::min(CURVES, m_pGraph->GetCurveCount()); ++curve)
            m_pGraph->GetCurve(curve).SetPoints(record->Data(curve), 0, false);
    // No curve counts as shown until showCurve or ShowCurve records its array again.
    m_pShownData = {};
    m_pDataManager = std::move(record);
}

// The flag is set before the lock so points can be added as soon as the store is resized.
void CGraphicDisplayWnd::ReallocateMemory(int pointsPerCurve, int curves) {
    m_bStoreReady = true;
    std::lock_guard lock(m_csData);
    m_pDataManager->ReallocateMemory(pointsPerCurve, curves, this);
}

// Returns 0 while the store is not ready. The message appears once, and only while the pending
// flag is still set.
int CGraphicDisplayWnd::AddPoint(int curve, double x, double y) {
    if (!m_bStoreReady) {
        if (s_bNotReadyMessagePending) {
            s_bNotReadyMessagePending = false;
            AfxMessageBox(std::string(kNotReadyMessage), MB_OK);
        }
        return 0;
    }
    std::lock_guard lock(m_csData);
    return m_pDataManager->addPoint(curve, x, y, this);
}

// The lock covers only the store and the chart pointer. It is released before showCurve, which
// takes it again.
bool CGraphicDisplayWnd::ClearCurve(int curve) {
    bool done;
    {
        std::lock_guard lock(m_csData);
        done = m_pDataManager->resetCurve(curve);
        // The next run is recorded into the same array: the chart lets go of the old points rather
        // than keep counting on what is being written over.
        if (done && m_pGraph && curve < m_pGraph->GetCurveCount() && m_pDataManager->Data(curve))
            m_pGraph->GetCurve(curve).SetPoints(m_pDataManager->Data(curve), 0, false);
    }
    if (done) {
        // A tooltip holds values of the points just dropped: it goes with them, and one still waiting
        // for its delay does not come up over the next run's curves.
        StopTooltipTimer();
        if (m_pTooltip && m_pTooltip->GetVisible()) HideTooltip();
        showCurve(curve, false, false, false);
    }
    return done;
}

bool CGraphicDisplayWnd::RemoveLastPoint(int curve) {
    std::lock_guard lock(m_csData);
    return m_pDataManager->RemoveLastPoint(curve);
}

// Shown means an array was recorded for the curve, not that the chart makes it visible.
bool CGraphicDisplayWnd::IsCurveShown(int curve) const {
    return curve >= 0 && curve < CURVES && m_pShownData[static_cast<std::size_t>(curve)] != nullptr;
}

// Curves the chart does not have yet are ignored, and their array is not recorded.
void CGraphicDisplayWnd::ShowCurve(int curve, const TDataPoint* points, int count) {
    if (!m_pGraph || curve < 0 || curve >= CURVES) return;
    if (curve < m_pGraph->GetCurveCount()) {
        // The store is about to free the array the chart draws from: the chart takes the new one
        // even while it holds no point yet.
        if (count > 0)
            m_pGraph->SetData(points, count, curve, 0, curve, false, false, false);
        else
            m_pGraph->GetCurve(curve).SetPoints(points, 0, false);
        m_pShownData[static_cast<std::size_t>(curve)] = points;
    }
}

// Returns while another showCurve or SetXRange is running. Inside, SetViewMode's SetXRange returns
// early for the same reason, so only the interval is recomputed.
void CGraphicDisplayWnd::showCurve(int curve, bool visible, bool showAxis, bool rescale) {
    if (m_bBusy || !m_pGraph) return;
    std::lock_guard lock(m_csData);
    m_bBusy = true;
    if (curve >= 0 && curve < CURVES && m_pDataManager->Data(curve)) {
        const int n = m_pDataManager->getCount(curve);
        const TDataPoint* data = m_pDataManager->Data(curve);
        // A curve index may only follow the existing ones; an empty store leaves the chart's curve.
        if (curve <= m_pGraph->GetCurveCount() && curve <= m_pGraph->GetYAxisCount()) {
            // The store knows the extent of all its points: the rescale takes it from there rather
            // than walking a record that grows through the run.
            CDataManager::Extent extent;
            // The extent is used only when the shown count equals the store's full count for the
            // curve.
            const bool known =
                n > 0 && n == m_pDataManager->StoredCount(curve) && m_pDataManager->GetExtent(curve, &extent);
            // The chart rescales by itself only when the extent is unknown; otherwise the axes are
            // set from the extent, and only after SetData succeeds.
            if (m_pGraph->SetData(data, n, curve, 0, curve, false, false, rescale && !known) && rescale &&
                known) {
                m_pGraph->GetXAxis(0).SetRange(extent.xMin, extent.xMax);
                m_pGraph->GetYAxis(curve).SetRange(extent.yMin, extent.yMax);
            }
            if (n > 0) m_pShownData[static_cast<std::size_t>(curve)] = data;
        }
        if (curve < m_pGraph->GetCurveCount()) {
            CChartDataSerie& serie = m_pGraph->GetCurve(curve);
            serie.SetMarkerSymbol(1);
            serie.SetMarkerSize(1);
            if (curve < m_pGraph->GetYAxisCount()) {
                CChartAxis& axis = m_pGraph->GetYAxis(curve);
                // Y axis 0 always stays visible. When axes are shown, curves 8 and above get
                // placement 1 and the others placement 0.
                axis.SetVisible(curve == 0 || showAxis);
                if (showAxis) axis.SetPlacement(curve >= 8 ? 1 : 0);
            }
            m_pGraph->SetCurveVisible(curve, visible);
        }
        SetViewMode(m_nViewMode);
    }
    m_bBusy = false;
}

// Mode 1 shows a trailing window that ends at the store's X maximum. For example, xmax 120 and
// width 30 give 90 to 120; with no width, the last interval stays. Any other mode shows the full X
// extent.
void CGraphicDisplayWnd::SetViewMode(int mode) {
    m_nViewMode = mode;
    // The store's m_bLastIndexMode is true only around its extent queries here, and is reset
    // before the range is applied.
    m_pDataManager->m_bLastIndexMode = true;
    const double xmax = m_pDataManager->getAbsoluteXMax();
    double left = m_dLeft, right = m_dRight;
    if (mode == 1) {
        if (m_dIntervalWidth > kEpsilon) {
            left = xmax - m_dIntervalWidth;
            right = xmax;
        }
    } else {
        left = m_pDataManager->getAbsoluteXMin();
        right = xmax;
    }
    m_pDataManager->m_bLastIndexMode = false;
    m_dLeft = left;
    m_dRight = right;
    // Inside showCurve this returns at once: the interval is only recomputed.
    SetXRange(left, right);
}

void CGraphicDisplayWnd::SetIntervalWidth(double width) {
    m_dIntervalWidth = width;
    SetViewMode(1);
}

// Sets the interval in either order of its ends and keeps m_dLeft at or below m_dRight. A call
// made while busy is dropped.
void CGraphicDisplayWnd::SetXRange(double a, double b) {
    if (m_bBusy) return;
    m_bBusy = true;
    std::lock_guard lock(m_csData);
    // Without an X axis nothing changes, and the busy flag is released.
    if (!HasXAxis()) {
        m_bBusy = false;
        return;
    }
    if (b > a) {
        m_pGraph->GetXAxis(0).SetRange(a, b);
        m_dLeft = a;
        m_dRight = b;
    } else {
        m_pGraph->GetXAxis(0).SetRange(b, a);
        m_dLeft = b;
        m_dRight = a;
    }
    SyncSliders();
    Redraw();
    m_bBusy = false;
}

// Note the order: upper receives the axis maximum and lower its minimum. All three are 0 without a
// chart or X axis.
void CGraphicDisplayWnd::GetXRange(double* upper, double* lower, double* step) const {
    double lo = 0.0, hi = 0.0, st = 0.0;
    if (m_pGraph && m_pGraph->GetXAxisCount() > 0) m_pGraph->GetXAxis(0).GetRange(&lo, &hi, &st);
    if (upper) *upper = hi;
    if (lower) *lower = lo;
    if (step) *step = st;
}

// While m_nRedrawBatches is positive, a redraw is only marked pending.
void CGraphicDisplayWnd::Redraw() {
    if (!m_pGraph) return;
    if (m_nRedrawBatches > 0) {
        m_bRedrawPending = true;
        return;
    }
    m_bRedrawPending = false;
    m_pGraph->Invalidate(TRUE);
    m_pGraph->UpdateWindow();
}

// Maps a right edge to a slider position by truncation, clamped to 0 to kSliderSteps. For example,
// a right edge at a quarter of xmax gives kSliderSteps / 4. A zero xmax gives an infinite or NaN
// quotient and returns 0.
int CGraphicDisplayWnd::SliderPosOf(double right, double xmax) const {
    const double q = right / xmax * kSliderSteps;
    if (!std::isfinite(q) || q >= static_cast<double>(std::numeric_limits<int>::max()) ||
        q <= static_cast<double>(std::numeric_limits<int>::min()))
        return 0;
    return std::clamp(static_cast<int>(q), 0, kSliderSteps);
}

// m_bNoRefreshTimer keeps the slider notifications below from starting the apply timer. m_bSyncing
// is restored, not cleared, so a nested call leaves the caller's state intact.
void CGraphicDisplayWnd::SyncSliders() {
    m_bNoRefreshTimer = true;
    // The range slider reports its own clamping while it is moved; those reports are ours.
    const bool syncing = m_bSyncing;
    m_bSyncing = true;
    const double left = m_dLeft, right = m_dRight;
    if (m_pRangeSlider) {
        // The range slider's bounds are set to the interval itself, as well as its selection.
        m_pRangeSlider->SetMinMax(left, right);
        m_pRangeSlider->SetRange(left, right);
        m_pRangeSlider->SetVisibleRange(left, right);
    }
    m_pDataManager->m_bLastIndexMode = true;
    if (m_pSlider) m_pSlider->SetPos(SliderPosOf(right, m_pDataManager->getAbsoluteXMax()));
    m_pDataManager->m_bLastIndexMode = false;
    m_bSyncing = syncing;
    m_bNoRefreshTimer = false;
}

// Takes the interval from the range slider. The X maximum is floored at kEpsilon so the slider
// position is not divided by zero. The scroll slider is moved with m_bSyncing set, so its
// WM_HSCROLL is ignored.
void CGraphicDisplayWnd::OnIntervalChange() {
    if (m_bSyncing || !m_pRangeSlider) return;
    m_pDataManager->m_bLastIndexMode = true;
    double left = 0.0, right = 0.0;
    m_pRangeSlider->GetRange(&left, &right);
    m_dLeft = left;
    m_dRight = right;
    m_dIntervalWidth = right - left;
    double xmax = m_pDataManager->getAbsoluteXMax();
    if (xmax < kEpsilon) xmax = kEpsilon;
    m_nSliderPos = SliderPosOf(right, xmax);
    m_bSyncing = true;
    if (m_pSlider) m_pSlider->SetPos(m_nSliderPos);
    // Starting the timer again with the same id replaces the pending one, so a fast drag applies
    // the interval only after it pauses.
    if (!m_bNoRefreshTimer) SetTimer(kTimerApplyInterval, kApplyDelayMs);
    m_bSyncing = false;
    m_pDataManager->m_bLastIndexMode = false;
}

// The right edge follows the position linearly; for example, half of kSliderSteps gives xmax / 2.
// The left edge keeps the interval width, is clamped at 0, and without a width falls back to the
// store's X minimum.
void CGraphicDisplayWnd::OnHScroll(int position) {
    if (m_bSyncing) return;
    m_pDataManager->m_bLastIndexMode = true;
    m_nSliderPos = position;
    const double xmax = m_pDataManager->getAbsoluteXMax();
    const double right = position * xmax / kSliderSteps;
    double left;
    if (m_dIntervalWidth > kEpsilon)
        left = std::max(right - m_dIntervalWidth, 0.0);
    else
        left = m_pDataManager->getAbsoluteXMin();
    m_dLeft = left;
    m_dRight = right;
    m_bSyncing = true;
    // The range slider is left as is when the X minimum lies past the new right edge.
    if (!(right < left) && m_pRangeSlider) {
        m_pRangeSlider->SetRange(left, right);
        m_pRangeSlider->SetVisibleRange(left, right);
    }
    if (!m_bNoRefreshTimer) SetTimer(kTimerApplyInterval, kApplyDelayMs);
    m_bSyncing = false;
    m_pDataManager->m_bLastIndexMode = false;
}

// The timer is killed first, so the interval is applied once per start. A zero-width interval
// leaves the axis unchanged but still redraws.
void CGraphicDisplayWnd::ApplyInterval() {
    KillTimer(kTimerApplyInterval);
    if (!HasXAxis()) return;
    if (std::fabs(m_dRight - m_dLeft) > kEpsilon) m_pGraph->GetXAxis(0).SetRange(m_dLeft, m_dRight);
    Redraw();
}

// After a chart zoom, the chart's X axis is the source, and both sliders follow with m_bSyncing
// set.
void CGraphicDisplayWnd::OnZoomChanged() {
    if (!HasXAxis()) return;
    double lo = 0.0, hi = 0.0, step = 0.0;
    m_pGraph->GetXAxis(0).GetRange(&lo, &hi, &step);
    m_dLeft = lo;
    m_dRight = hi;
    m_bSyncing = true;
    if (m_pRangeSlider) {
        m_pRangeSlider->SetRange(lo, hi);
        m_pRangeSlider->SetVisibleRange(lo, hi);
        m_pRangeSlider->Invalidate();
    }
    m_pDataManager->m_bLastIndexMode = true;
    if (m_pSlider) m_pSlider->SetPos(SliderPosOf(hi, m_pDataManager->getAbsoluteXMax()));
    m_pDataManager->m_bLastIndexMode = false;
    m_bSyncing = false;
}

// Each timer id has its own handler, and the base class still sees every timer.
void CGraphicDisplayWnd::OnTimer(UINT_PTR id) {
    if (id == kTimerApplyInterval) ApplyInterval();
    if (id == kTimerShowTooltip) ShowTooltip();
    if (id == kTimerHideTooltip) HideTooltip();
    CWnd::OnTimer(id);
}

// Range-slider changes and scroll messages are handled here only and not passed on. Chart
// notifications run their handler and still reach the base window procedure.
LRESULT CGraphicDisplayWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == CRangeSlider::RANGE_CHANGED) {
        OnIntervalChange();
        return 0;
    }
    if (message == WM_HSCROLL) {
        if (m_pSlider) OnHScroll(m_pSlider->GetPos());
        return 0;
    }
    if (message == CChart::kZoomChanged) OnZoomChanged();
    if (message == kChartRightButtonUp) OnChartContextMenu();
    // The chart sends the selected curve's index in wParam.
    if (message == kChartCurveSelected) OnCurveSelected(static_cast<int>(static_cast<std::intptr_t>(wParam)));
    return CWnd::WindowProc(message, wParam, lParam);
}

void CGraphicDisplayWnd::OnPaint(CDC& dc) {
    // The chart and the two sliders cover the window; what the sliders leave shows the face colour.
    dc.FillSolidRect(GetClientRect(), GetSysColor(COLOR_BTNFACE));
}

void CGraphicDisplayWnd::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    RepositionControls();
}

// A side flag of 1 takes the top band and 0 the bottom band. For example, with both sliders at the
// bottom of a 400-pixel client, a slider height of 20 and a range height of 30, the chart gets 0
// to 350, the range slider 350 to 380 and the scroll slider 380 to 400.
void CGraphicDisplayWnd::ComputeLayout(const CRect& client, CRect* chart, CRect* slider,
                                       CRect* rangeSlider) const {
    CRect c = client;
    if (m_nRangeSliderOnTop == 1) c.top += m_nRangeSliderHeight;
    if (m_nSliderOnTop == 1) c.top += m_nSliderHeight;
    if (m_nRangeSliderOnTop == 0) c.bottom -= m_nRangeSliderHeight;
    if (m_nSliderOnTop == 0) c.bottom -= m_nSliderHeight;
    *chart = c;
    const bool sameSide = (m_nSliderOnTop == 1) == (m_nRangeSliderOnTop == 1);
    // Scroll slider: the outer band of its side.
    if (m_nSliderOnTop == 1)
        *slider = CRect(client.left, client.top, client.right, client.top + m_nSliderHeight);
    else
        *slider = CRect(client.left, client.bottom - m_nSliderHeight, client.right, client.bottom);
    // Range slider: its side's band, next to the chart when it shares the side.
    if (m_nRangeSliderOnTop == 1) {
        const int top = client.top + (sameSide ? m_nSliderHeight : 0);
        *rangeSlider = CRect(client.left, top, client.right, top + m_nRangeSliderHeight);
    } else {
        const int bottom = client.bottom - (sameSide ? m_nSliderHeight : 0);
        *rangeSlider = CRect(client.left, bottom - m_nRangeSliderHeight, client.right, bottom);
    }
}

// Does nothing before the window exists; each control that is present gets its rectangle.
void CGraphicDisplayWnd::RepositionControls() {
    if (!IsCreated()) return;
    CRect chart, slider, range;
    ComputeLayout(GetClientRect(), &chart, &slider, &range);
    if (m_pGraph) m_pGraph->MoveWindow(chart);
    if (m_pSlider) m_pSlider->MoveWindow(slider);
    if (m_pRangeSlider) m_pRangeSlider->MoveWindow(range);
}

int CGraphicDisplayWnd::GetCurvePointCount(int curve) {
    std::lock_guard lock(m_csData);
    return m_pDataManager->getCount(curve);
}

CChartDataSerie* CGraphicDisplayWnd::GetCurve(int curve) {
    if (!m_pGraph || curve < 0 || curve >= m_pGraph->GetCurveCount()) return nullptr;
    return &m_pGraph->GetCurve(curve);
}

int CGraphicDisplayWnd::GetCurveCount() const {
    return m_pGraph ? m_pGraph->GetCurveCount() : 0;
}

// Takes the largest point count the chart holds across its curves, not the store's counts.
int CGraphicDisplayWnd::GetMaxCurvePointCount() const {
    long most = 0;
    for (int i = 0; i < GetCurveCount(); ++i) most = std::max(most, m_pGraph->GetCurve(i).GetCount());
    return static_cast<int>(most);
}

// An out-of-range curve returns 0.0; the index is passed on to the chart's curve as it is.
double CGraphicDisplayWnd::GetPointX(int curve, int index) const {
    if (curve < 0 || curve >= GetCurveCount()) return 0.0;
    return m_pGraph->GetCurve(curve).GetX(index);
}

double CGraphicDisplayWnd::GetPointY(int curve, int index) const {
    if (curve < 0 || curve >= GetCurveCount()) return 0.0;
    return m_pGraph->GetCurve(curve).GetY(index);
}
