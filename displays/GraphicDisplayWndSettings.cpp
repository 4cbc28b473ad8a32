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

// ---- curves --------------------------------------------------------------------------------------

void CGraphicDisplayWnd::SetCurveLineStyle(int curve, int style) {
    if (!HasCurve(curve)) return;
    m_pGraph->GetCurve(curve).SetLineStyle(style);
    Redraw();
}

int CGraphicDisplayWnd::GetCurveLineStyle(int curve) const {
    return HasCurve(curve) ? m_pGraph->GetCurve(curve).GetLineStyle() : -1;
}

void CGraphicDisplayWnd::SetCurveLineSize(int curve, int size) {
    if (!HasCurve(curve)) return;
    m_pGraph->GetCurve(curve).SetLineSize(size);
    Redraw();
}

int CGraphicDisplayWnd::GetCurveLineSize(int curve) const {
    return HasCurve(curve) ? m_pGraph->GetCurve(curve).GetLineSize() : -1;
}

void CGraphicDisplayWnd::SetCurveMarkerSymbol(int curve, int symbol) {
    if (!HasCurve(curve)) return;
    m_pGraph->GetCurve(curve).SetMarkerSymbol(symbol);
    Redraw();
}

int CGraphicDisplayWnd::GetCurveMarkerSymbol(int curve) const {
    return HasCurve(curve) ? m_pGraph->GetCurve(curve).GetMarkerSymbol() : -1;
}

void CGraphicDisplayWnd::SetCurveMarkerSize(int curve, int size) {
    if (!HasCurve(curve)) return;
    m_pGraph->GetCurve(curve).SetMarkerSize(size);
    Redraw();
}

int CGraphicDisplayWnd::GetCurveMarkerSize(int curve) const {
    return HasCurve(curve) ? m_pGraph->GetCurve(curve).GetMarkerSize() : -1;
}

void CGraphicDisplayWnd::SetCurveMarkerType(int curve, int type) {
    if (!HasCurve(curve)) return;
    m_pGraph->GetCurve(curve).SetMarkerType(type);
    Redraw();
}

int CGraphicDisplayWnd::GetCurveMarkerType(int curve) const {
    return HasCurve(curve) ? m_pGraph->GetCurve(curve).GetMarkerType() : -1;
}

void CGraphicDisplayWnd::SetCurveShowMarker(int curve, bool show) {
    if (!HasCurve(curve)) return;
    m_pGraph->GetCurve(curve).SetShowMarker(show);
    Redraw();
}

bool CGraphicDisplayWnd::GetCurveShowMarker(int curve) const {
    return HasCurve(curve) && m_pGraph->GetCurve(curve).GetShowMarker();
}

void CGraphicDisplayWnd::SetCurveLabel(int curve, std::string_view label) {
    if (!HasCurve(curve)) return;
    m_pGraph->GetCurve(curve).SetLabel(label);
    Redraw();
}

std::string CGraphicDisplayWnd::GetCurveLabel(int curve) const {
    return HasCurve(curve) ? m_pGraph->GetCurve(curve).GetLabel() : std::string();
}

void CGraphicDisplayWnd::SetCurveColor(int curve, COLORREF colour) {
    if (!HasCurve(curve)) return;
    m_pGraph->GetCurve(curve).SetColor(colour);
    Redraw();
}

COLORREF CGraphicDisplayWnd::GetCurveColor(int curve) const {
    return HasCurve(curve) ? m_pGraph->GetCurve(curve).GetColor() : 0;
}

void CGraphicDisplayWnd::SetCurveVisible(int curve, bool visible) {
    if (!HasCurve(curve)) return;
    m_pGraph->GetCurve(curve).SetVisible(visible);
    Redraw();
}

// ---- axes ----------------------------------------------------------------------------------------

void CGraphicDisplayWnd::SetYAxisAutoScale(int axis, bool on) {
    if (!HasYAxis(axis)) return;
    m_pGraph->GetYAxis(axis).SetAutoScale(on);
    Redraw();
}

bool CGraphicDisplayWnd::GetYAxisAutoScale(int axis) const {
    return HasYAxis(axis) && m_pGraph->GetYAxis(axis).GetAutoScale();
}

void CGraphicDisplayWnd::SetYAxisDisplayFmt(int axis, std::string_view format) {
    if (!HasYAxis(axis)) return;
    m_pGraph->GetYAxis(axis).SetDisplayFmt(format);
    Redraw();
}

std::string CGraphicDisplayWnd::GetYAxisDisplayFmt(int axis) const {
    return HasYAxis(axis) ? m_pGraph->GetYAxis(axis).GetDisplayFmt() : std::string();
}

void CGraphicDisplayWnd::SetYAxisLabel(int axis, std::string_view label) {
    if (!HasYAxis(axis)) return;
    m_pGraph->GetYAxis(axis).SetLabel(label);
    Redraw();
}

std::string CGraphicDisplayWnd::GetYAxisLabel(int axis) const {
    return HasYAxis(axis) ? m_pGraph->GetYAxis(axis).GetLabel() : std::string();
}

void CGraphicDisplayWnd::SetYAxisColor(int axis, COLORREF colour) {
    if (!HasYAxis(axis)) return;
    m_pGraph->GetYAxis(axis).SetColor(colour);
    Redraw();
}

COLORREF CGraphicDisplayWnd::GetYAxisColor(int axis) const {
    return HasYAxis(axis) ? m_pGraph->GetYAxis(axis).GetColor() : 0;
}

void CGraphicDisplayWnd::SetXAxisColor(COLORREF colour) {
    if (!HasXAxis()) return;
    m_pGraph->GetXAxis(0).SetColor(colour);
    Redraw();
}

COLORREF CGraphicDisplayWnd::GetXAxisColor() const {
    return HasXAxis() ? m_pGraph->GetXAxis(0).GetColor() : 0;
}

void CGraphicDisplayWnd::SetXAxisLabel(std::string_view label) {
    if (!HasXAxis()) return;
    m_pGraph->GetXAxis(0).SetLabel(label);
    Redraw();
}

std::string CGraphicDisplayWnd::GetXAxisLabel() const {
    return HasXAxis() ? m_pGraph->GetXAxis(0).GetLabel() : std::string();
}

void CGraphicDisplayWnd::SetXAxisTimeAsInteger(bool on) {
    if (!HasXAxis()) return;
    m_pGraph->GetXAxis(0).SetTimeAsInteger(on);
    Redraw();
}

int CGraphicDisplayWnd::XAxisDecimalsForSpan(double span) {
    if (span < 0.2) return 3;
    if (span < 1.0) return 2;
    if (span < 5.0) return 1;
    return 0;
}

void CGraphicDisplayWnd::SetXAxisDecimalsForSpan(double min, double max) {
    const int decimals = XAxisDecimalsForSpan(max - min);
    if (decimals == s_nLastXDecimals || !m_pGraph) return;
    m_pGraph->SetAxisDecimals(0, decimals, 0);
    s_nLastXDecimals = decimals;
}

// ---- colours and user texts ----------------------------------------------------------------------

void CGraphicDisplayWnd::SetInnerColor(COLORREF colour) {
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

void CGraphicDisplayWnd::SetUserString1(std::string_view text) {
    m_strUser1 = text;
    if (m_pGraph) m_pGraph->SetUserString1(text);
}

void CGraphicDisplayWnd::SetUserString2(std::string_view text) {
    m_strUser2 = text;
    if (m_pGraph) m_pGraph->SetUserString2(text);
}

// ---- output --------------------------------------------------------------------------------------

bool CGraphicDisplayWnd::SaveBitmap(const std::string& path) {
    return m_pGraph && m_pGraph->SaveBitmap(path);
}

bool CGraphicDisplayWnd::SaveBitmap(const std::string& path, CSize size) {
    return m_pGraph && m_pGraph->SaveBitmap(path, size);
}

std::vector<std::uint8_t> CGraphicDisplayWnd::GetClientDIB() {
    return m_pGraph ? m_pGraph->GetClientDIB() : std::vector<std::uint8_t>();
}

void CGraphicDisplayWnd::Print(CPrintDC* dc, DWORD /*flags*/) {
    if (!m_pGraph || !dc) return;
    plat::ShowWaitCursor();
    m_pGraph->PrintToDC(dc);
    plat::RemoveWaitCursor();
}

bool CGraphicDisplayWnd::PrintToDC(CPrintDC* dc) {
    return m_pGraph && m_pGraph->PrintToDC(dc);
}

bool CGraphicDisplayWnd::PrintToDC(CPrintDC* dc, int left, int top, int right, int bottom) {
    return m_pGraph && m_pGraph->PrintToDC(dc, CRect(left, top, right, bottom));
}

bool CGraphicDisplayWnd::SaveChart(const std::string& path) {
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
        std::lock_guard lock(m_csData);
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
            const std::string number = std::to_string(c + 1);
            table.AddVariable(("X" + number).c_str(), xs);
            table.AddVariable(("Y" + number).c_str(), ys);
            longest = std::max(longest, static_cast<int>(xs.size()));
        }
    }
    if (table.GetNumberOfVariables() == 0) return false;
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
    const int curves = std::min(table.GetNumberOfVariables() / 2, CURVES);
    double xMin = std::numeric_limits<double>::max();
    double xMax = -std::numeric_limits<double>::max();
    bool any = false;
    for (int i = 0; i < curves; ++i) {
        // A curve is as long as both of its columns: a shorter one has no values further down.
        const int rows = std::min(table.GetNumberOfSamples(2 * i), table.GetNumberOfSamples(2 * i + 1));
        ClearCurve(i);
        for (int r = 0; r < rows; ++r) {
            const double x = table.GetData(2 * i, r);
            const double y = table.GetData(2 * i + 1, r);
            if (AddPoint(i, x, y) <= 0) break;
            xMin = std::min(xMin, x);
            xMax = std::max(xMax, x);
            any = true;
        }
    }
    if (!any) return false;
    m_dLeft = xMin;
    m_dRight = xMax;
    for (int i = 0; i < curves; ++i) showCurve(i, true, false, false);
    SetXRange(xMin, xMax);
    Invalidate();
    Redraw();
    return true;
}
