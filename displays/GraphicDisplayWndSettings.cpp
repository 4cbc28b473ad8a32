// The live chart's settings by curve or axis index, its colours, and its output: pictures, print,
// the chart's look as a file and the curves as a delimited data file.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <limits>
#include <mutex>

#include "chart/datafile/DelimitedDataFile.h"
#include "displays/GraphicDisplayWnd.h"
#include "platform/DialogService.h"
#include "platform/wnd/WaitCursor.h"

namespace {
// The parts of a chart file that keep its look: properties, zoom history and objects, no curves.
constexpr UINT kChartLookParts = 5;
}  // namespace

// ---- curves and axes -----------------------------------------------------------------------------

template <typename Change>
void CGraphicDisplayWnd::ChangeCurve(int curve, Change change) {
    // An index that HasCurve rejects changes nothing and skips the redraw; otherwise the change is
    // applied to the chart's curve and the chart is redrawn once, so each curve setter below
    // repaints once per call.
    if (!HasCurve(curve)) return;
    change(m_pGraph->GetCurve(curve));
    Redraw();
}

// Same pattern for a Y axis: an index that HasYAxis rejects is ignored without a redraw.
template <typename Change>
void CGraphicDisplayWnd::ChangeYAxis(int axis, Change change) {
    if (!HasYAxis(axis)) return;
    change(m_pGraph->GetYAxis(axis));
    Redraw();
}

// The X axis is always the chart's axis 0; without one the change is dropped and nothing is
// redrawn.
template <typename Change>
void CGraphicDisplayWnd::ChangeXAxis(Change change) {
    if (!HasXAxis()) return;
    change(m_pGraph->GetXAxis(0));
    Redraw();
}

// A missing curve reads as the caller's fallback, which is -1 for the integer styles and sizes,
// false for the flag, an empty label and colour 0. Colour 0 is also black, so a colour read cannot
// tell a missing curve from a black one.
template <typename T, typename Read>
T CGraphicDisplayWnd::ReadCurve(int curve, T fallback, Read read) const {
    return HasCurve(curve) ? read(m_pGraph->GetCurve(curve)) : fallback;
}

template <typename T, typename Read>
T CGraphicDisplayWnd::ReadYAxis(int axis, T fallback, Read read) const {
    return HasYAxis(axis) ? read(m_pGraph->GetYAxis(axis)) : fallback;
}

void CGraphicDisplayWnd::SetCurveLineStyle(int curve, int style) {
    // The lambda captures the argument by reference, which holds because ChangeCurve calls it
    // before returning.
    ChangeCurve(curve, [&](CChartDataSerie& c) { c.SetLineStyle(style); });
}

int CGraphicDisplayWnd::GetCurveLineStyle(int curve) const {
    return ReadCurve(curve, -1, [](const CChartDataSerie& c) { return c.GetLineStyle(); });
}

void CGraphicDisplayWnd::SetCurveLineSize(int curve, int size) {
    ChangeCurve(curve, [&](CChartDataSerie& c) { c.SetLineSize(size); });
}

int CGraphicDisplayWnd::GetCurveLineSize(int curve) const {
    return ReadCurve(curve, -1, [](const CChartDataSerie& c) { return c.GetLineSize(); });
}

void CGraphicDisplayWnd::SetCurveMarkerSymbol(int curve, int symbol) {
    ChangeCurve(curve, [&](CChartDataSerie& c) { c.SetMarkerSymbol(symbol); });
}

int CGraphicDisplayWnd::GetCurveMarkerSymbol(int curve) const {
    return ReadCurve(curve, -1, [](const CChartDataSerie& c) { return c.GetMarkerSymbol(); });
}

void CGraphicDisplayWnd::SetCurveMarkerSize(int curve, int size) {
    ChangeCurve(curve, [&](CChartDataSerie& c) { c.SetMarkerSize(size); });
}

int CGraphicDisplayWnd::GetCurveMarkerSize(int curve) const {
    return ReadCurve(curve, -1, [](const CChartDataSerie& c) { return c.GetMarkerSize(); });
}

void CGraphicDisplayWnd::SetCurveMarkerType(int curve, int type) {
    ChangeCurve(curve, [&](CChartDataSerie& c) { c.SetMarkerType(type); });
}

int CGraphicDisplayWnd::GetCurveMarkerType(int curve) const {
    return ReadCurve(curve, -1, [](const CChartDataSerie& c) { return c.GetMarkerType(); });
}

void CGraphicDisplayWnd::SetCurveShowMarker(int curve, bool show) {
    ChangeCurve(curve, [&](CChartDataSerie& c) { c.SetShowMarker(show); });
}

bool CGraphicDisplayWnd::GetCurveShowMarker(int curve) const {
    return ReadCurve(curve, false, [](const CChartDataSerie& c) { return c.GetShowMarker(); });
}

void CGraphicDisplayWnd::SetCurveLabel(int curve, std::string_view label) {
    // The string_view is passed on while the call is still running, so the caller's text only has
    // to live for this call.
    ChangeCurve(curve, [&](CChartDataSerie& c) { c.SetLabel(label); });
}

std::string CGraphicDisplayWnd::GetCurveLabel(int curve) const {
    return ReadCurve(curve, std::string(), [](const CChartDataSerie& c) { return c.GetLabel(); });
}

void CGraphicDisplayWnd::SetCurveColor(int curve, COLORREF colour) {
    ChangeCurve(curve, [&](CChartDataSerie& c) { c.SetColor(colour); });
}

COLORREF CGraphicDisplayWnd::GetCurveColor(int curve) const {
    return ReadCurve(curve, COLORREF(0), [](const CChartDataSerie& c) { return c.GetColor(); });
}

void CGraphicDisplayWnd::SetCurveVisible(int curve, bool visible) {
    ChangeCurve(curve, [&](CChartDataSerie& c) { c.SetVisible(visible); });
}

void CGraphicDisplayWnd::SetYAxisAutoScale(int axis, bool on) {
    ChangeYAxis(axis, [&](CChartAxis& a) { a.SetAutoScale(on); });
}

bool CGraphicDisplayWnd::GetYAxisAutoScale(int axis) const {
    return ReadYAxis(axis, false, [](const CChartAxis& a) { return a.GetAutoScale(); });
}

void CGraphicDisplayWnd::SetYAxisDisplayFmt(int axis, std::string_view format) {
    ChangeYAxis(axis, [&](CChartAxis& a) { a.SetDisplayFmt(format); });
}

std::string CGraphicDisplayWnd::GetYAxisDisplayFmt(int axis) const {
    return ReadYAxis(axis, std::string(), [](const CChartAxis& a) { return a.GetDisplayFmt(); });
}

void CGraphicDisplayWnd::SetYAxisLabel(int axis, std::string_view label) {
    ChangeYAxis(axis, [&](CChartAxis& a) { a.SetLabel(label); });
}

std::string CGraphicDisplayWnd::GetYAxisLabel(int axis) const {
    return ReadYAxis(axis, std::string(), [](const CChartAxis& a) { return a.GetLabel(); });
}

void CGraphicDisplayWnd::SetYAxisColor(int axis, COLORREF colour) {
    ChangeYAxis(axis, [&](CChartAxis& a) { a.SetColor(colour); });
}

COLORREF CGraphicDisplayWnd::GetYAxisColor(int axis) const {
    return ReadYAxis(axis, COLORREF(0), [](const CChartAxis& a) { return a.GetColor(); });
}

void CGraphicDisplayWnd::SetXAxisColor(COLORREF colour) {
    ChangeXAxis([&](CChartAxis& a) { a.SetColor(colour); });
}

// Read directly rather than through a helper: with no X axis the colour reads as 0.
COLORREF CGraphicDisplayWnd::GetXAxisColor() const {
    return HasXAxis() ? m_pGraph->GetXAxis(0).GetColor() : 0;
}

void CGraphicDisplayWnd::SetXAxisLabel(std::string_view label) {
    ChangeXAxis([&](CChartAxis& a) { a.SetLabel(label); });
}

std::string CGraphicDisplayWnd::GetXAxisLabel() const {
    // With no X axis the label reads as an empty string.
    return HasXAxis() ? m_pGraph->GetXAxis(0).GetLabel() : std::string();
}

void CGraphicDisplayWnd::SetXAxisTimeAsInteger(bool on) {
    ChangeXAxis([&](CChartAxis& a) { a.SetTimeAsInteger(on); });
}

void CGraphicDisplayWnd::SetXAxisAutoScale(bool on) {
    ChangeXAxis([&](CChartAxis& a) { a.SetAutoScale(on); });
}

// Fewer decimals for wider spans, for example 0.1 gives 3, 0.5 gives 2, 3 gives 1 and 5 or more
// gives 0. A span of exactly 0.2 gives 2, not 3, and a negative span (max below min) gives 3.
int CGraphicDisplayWnd::XAxisDecimalsForSpan(double span) {
    if (span < 0.2) return 3;
    if (span < 1.0) return 2;
    if (span < 5.0) return 1;
    return 0;
}

// For example, min 10 and max 10.5 give a span of 0.5, so 2 decimals. The chart is only called
// when the count differs from the last one applied. The count is remembered only after a chart
// took it, so a call without a chart does not block the next one.
void CGraphicDisplayWnd::SetXAxisDecimalsForSpan(double min, double max) {
    const int decimals = XAxisDecimalsForSpan(max - min);
    if (decimals == s_nLastXDecimals || !m_pGraph) return;
    m_pGraph->SetAxisDecimals(0, decimals, 0);
    s_nLastXDecimals = decimals;
}

// ---- colours and user texts ----------------------------------------------------------------------

void CGraphicDisplayWnd::SetInnerColor(COLORREF colour) {
    // The colour is kept in the window even when there is no chart, and is then redrawn.
    m_crInner = colour;
    Redraw();
}

void CGraphicDisplayWnd::SetBackColor(COLORREF colour) {
    m_crBack = colour;
    Redraw();
}

void CGraphicDisplayWnd::SetOuterColor(COLORREF colour) {
    m_crOuter = colour;
    Redraw();
}

// The text is kept in the window and also handed to the chart if one exists; no redraw follows.
void CGraphicDisplayWnd::SetUserString1(std::string_view text) {
    m_strUser1 = text;
    if (m_pGraph) m_pGraph->SetUserString1(text);
}

void CGraphicDisplayWnd::SetUserString2(std::string_view text) {
    m_strUser2 = text;
    if (m_pGraph) m_pGraph->SetUserString2(text);
}

// ---- output --------------------------------------------------------------------------------------

bool CGraphicDisplayWnd::SaveBitmap(const std::string& path, std::string* error) {
    // Without a chart this returns false and leaves *error untouched, because the && stops before
    // the chart call.
    return m_pGraph && m_pGraph->SaveBitmap(path, error);
}

bool CGraphicDisplayWnd::SaveBitmap(const std::string& path, CSize size, std::string* error) {
    return m_pGraph && m_pGraph->SaveBitmap(path, size, error);
}

// Without a chart the picture is an empty byte vector.
std::vector<std::uint8_t> CGraphicDisplayWnd::GetClientDIB() {
    return m_pGraph ? m_pGraph->GetClientDIB() : std::vector<std::uint8_t>();
}

// The flags are ignored, a null dc or a missing chart does nothing, and the chart's print result
// is discarded. The wait cursor is shown only around the printing.
void CGraphicDisplayWnd::Print(CPrintDC* dc, DWORD /*flags*/) {
    if (!m_pGraph || !dc) return;
    plat::ShowWaitCursor();
    m_pGraph->PrintToDC(dc);
    plat::RemoveWaitCursor();
}

bool CGraphicDisplayWnd::PrintToDC(CPrintDC* dc) {
    // Unlike Print, this shows no wait cursor and passes the chart's result back.
    return m_pGraph && m_pGraph->PrintToDC(dc);
}

bool CGraphicDisplayWnd::PrintToDC(CPrintDC* dc, int left, int top, int right, int bottom) {
    // The four edges are turned into one rectangle for the chart's print call.
    return m_pGraph && m_pGraph->PrintToDC(dc, CRect(left, top, right, bottom));
}

bool CGraphicDisplayWnd::SaveChart(const std::string& path) {
    // Only the parts named by kChartLookParts are written, so the file keeps the look but no
    // curves.
    return m_pGraph && m_pGraph->SaveToFile(path, kChartLookParts);
}

bool CGraphicDisplayWnd::LoadChart(const std::string& path) {
    return m_pGraph && m_pGraph->LoadFromFile(path);
}

// ---- delimited data files ------------------------------------------------------------------------

bool CGraphicDisplayWnd::ExportDataFile(const std::string& path, const std::string& delimiter) {
    if (!m_pGraph) return false;
    CDelimitedDataFile table;
    int longest = 0;
    {
        // The lock is held only while the points are copied out of the data store; the file is
        // written after it is released.
        std::lock_guard lock(m_csData);
        // At most CURVES curves are exported, even if the chart has more.
        const int curves = std::min(m_pGraph->GetCurveCount(), CURVES);
        for (int c = 0; c < curves; ++c) {
            // The store's points: the chart may still show a cleared curve's old ones.
            const int n = m_pDataManager->getCount(c);
            const TDataPoint* points = m_pDataManager->Data(c);
            std::vector<double> xs, ys;
            for (int i = 0; points && i < n; ++i) {
                xs.push_back(points[i].x);
                ys.push_back(points[i].y);
            }
            // The columns are numbered from 1, so curve 0 becomes X1 and Y1. A curve with no
            // points, or with a null point array, still adds two empty columns.
            const std::string number = std::to_string(c + 1);
            table.AddVariable(("X" + number).c_str(), xs);
            table.AddVariable(("Y" + number).c_str(), ys);
            // longest tracks the largest curve length, so the writer can tell whether any curve
            // has points at all.
            longest = std::max(longest, static_cast<int>(xs.size()));
        }
    }
    // No curves means no columns and a false result.
    if (table.GetNumberOfVariables() == 0) return false;
    // When every curve is empty, no file is written and the result is still true. A failed write
    // shows the table's error text and returns false.
    if (longest > 0 && !table.WriteFile(path.c_str(), delimiter.c_str())) {
        AfxMessageBox(table.GetLastError(), MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}

bool CGraphicDisplayWnd::ImportDataFile(const std::string& path, const std::string& delimiter) {
    if (!m_pGraph) return false;
    // The whole file is read before a curve is touched: a file that is not a table of curves leaves
    // them as they are.
    CDelimitedDataFile table(RF_READ_AS_DOUBLE);
    table.SetDelimiter(delimiter.c_str());
    bool read = false;
    try {
        read = table.ReadFile(path.c_str());
    } catch (const std::exception& e) {
        AfxMessageBox(e.what(), MB_OK | MB_ICONERROR);
        return false;
    }
    if (!read) {
        AfxMessageBox(table.GetLastError(), MB_OK | MB_ICONERROR);
        return false;
    }
    // The columns are taken in pairs (X, Y). For example, 5 columns give 2 curves and the fifth
    // column is ignored; the count is also capped at CURVES. Curves beyond the file's count are
    // left as they are.
    const int curves = std::min(table.GetNumberOfVariables() / 2, CURVES);
    // The extremes start at opposite ends of the double range, so the first point added sets both.
    double xMin = std::numeric_limits<double>::max();
    double xMax = -std::numeric_limits<double>::max();
    bool any = false;
    for (int i = 0; i < curves; ++i) {
        // A curve is as long as both of its columns: a shorter one has no values further down.
        const int rows = std::min(table.GetNumberOfSamples(2 * i), table.GetNumberOfSamples(2 * i + 1));
        // The curve is cleared even when the file has no rows for it.
        ClearCurve(i);
        for (int r = 0; r < rows; ++r) {
            const double x = table.GetData(2 * i, r);
            const double y = table.GetData(2 * i + 1, r);
            // A point the curve refuses (AddPoint returns 0 or less) ends that curve only; the
            // next curves are still loaded, and the refused point does not widen the X range.
            if (AddPoint(i, x, y) <= 0) break;
            xMin = std::min(xMin, x);
            xMax = std::max(xMax, x);
            any = true;
        }
    }
    // If no point was added, the result is false, and the curves cleared above stay cleared.
    if (!any) return false;
    // The X range is set to the span of the loaded X values, for example 0.5 to 12.
    m_dLeft = xMin;
    m_dRight = xMax;
    for (int i = 0; i < curves; ++i) showCurve(i, true, false, false);
    SetXRange(xMin, xMax);
    Invalidate();
    Redraw();
    return true;
}
