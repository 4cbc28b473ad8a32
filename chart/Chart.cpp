// The chart window: its curves, axes and objects, loading data, the layout and the painting.
#include "chart/Chart.h"

#include <algorithm>
#include <cstdio>

#include "chart/BrushSelector.h"
#include "chart/FontSelector.h"
#include "chart/MemDC_Talvik.h"
#include "chart/PenSelector.h"
#include "chart/QuickFont.h"
#include "platform/gdi/DcImpl.h"
#include "platform/gdi/ImageDC.h"
#include "platform/gdi/RecordingDC.h"
#include "platform/gdi/ScreenDC.h"
#include "platform/gdi/SysColor.h"

const std::array<COLORREF, 12> CChart::kDefaultColors = {
    RGB(0, 0, 255),    RGB(255, 0, 0), RGB(0, 128, 0),   RGB(47, 79, 79),
    RGB(0, 128, 0),    RGB(0, 255, 0), RGB(0, 128, 128), RGB(0, 255, 255),
    RGB(227, 108, 10), RGB(0, 0, 128), RGB(128, 0, 128), RGB(255, 0, 255),
};

CChart::CChart()
    : m_markerDrawers{DrawMarkerSquare,        DrawMarkerCircle,       DrawMarkerCross,
                      DrawMarkerDiamond,       DrawMarkerTriangleLeft, DrawMarkerTriangleUp,
                      DrawMarkerTriangleRight, DrawMarkerTriangleDown},
      m_crBackColor(GetSysColor(COLOR_APPWORKSPACE)),
      m_crOuterColor(GetSysColor(COLOR_APPWORKSPACE)),
      m_crInnerColor(GetSysColor(COLOR_WINDOW)) {
    m_builtInLabel.SetVisible(false);
    m_builtInLabel.SetRect(100, 100, 200, 175);
    m_builtInLabel.SetOwner(this);
    // The read-out box is the chart's own: the user does not edit it.
    m_builtInLabel.SetEditable(false);
}

CChart::~CChart() {
    ReleaseHandle();
    ResetAll();
}

// ---- curves and axes ----------------------------------------------------------------------------

CChartDataSerie* CChart::SetData(const TDataPoint* points, long count, int curve, int xAxis, int yAxis,
                                 bool autoscale, bool copy, bool rescale) {
    if (!points || count <= 0) return nullptr;
    if (curve < 0 || curve > GetCurveCount() || xAxis < 0 || xAxis > GetXAxisCount() || yAxis < 0 ||
        yAxis > GetYAxisCount())
        return nullptr;
    if (curve == GetCurveCount()) {
        CChartDataSerie serie;
        serie.SetPoints(points, count, copy);
        serie.SetAxes(xAxis, yAxis);
        serie.SetCurveIndex(curve);
        serie.SetColor(kDefaultColors[static_cast<std::size_t>(GetCurveCount()) % kDefaultColors.size()]);
        m_curves.push_back(std::move(serie));
    } else {
        CChartDataSerie& serie = m_curves[static_cast<std::size_t>(curve)];
        serie.SetAxes(xAxis, yAxis);
        serie.SetPoints(points, count, copy);
    }
    if (xAxis == GetXAxisCount()) {
        CChartAxis axis;
        axis.SetKind(0);
        axis.SetOwner(this);
        m_xAxes.push_back(axis);
    }
    if (yAxis == GetYAxisCount()) {
        CChartAxis axis;
        axis.SetKind(1);
        axis.SetOwner(this);
        m_yAxes.push_back(axis);
    }
    CChartDataSerie& serie = m_curves[static_cast<std::size_t>(curve)];
    serie.SetOwner(this);
    if (rescale) {
        double x0 = 0.0, x1 = 0.0, y0 = 0.0, y1 = 0.0;
        GetMinMax(serie, &x0, &x1, &y0, &y1);
        GetXAxis(xAxis).SetRange(x0, x1);
        GetYAxis(yAxis).SetRange(y0, y1);
    } else if (autoscale) {
        Autoscale(xAxis, yAxis, curve);
    }
    return &serie;
}

void CChart::GetMinMax(const CChartDataSerie& curve, double* xMin, double* xMax, double* yMin, double* yMax) {
    const TDataPoint* p = curve.GetPoints();
    const long n = curve.GetCount();
    if (!p || n <= 0) return;
    double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (long i = 0; i < n; ++i) {
        if (p[i].x < x0) x0 = p[i].x;
        if (p[i].x > x1) x1 = p[i].x;
        if (p[i].y < y0) y0 = p[i].y;
        if (p[i].y > y1) y1 = p[i].y;
    }
    *xMin = x0;
    *xMax = x1;
    *yMin = y0;
    *yMax = y1;
}

void CChart::Autoscale(int xAxis, int yAxis, int curve) {
    if (curve < 0 || curve >= GetCurveCount()) return;
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    GetMinMax(GetCurve(curve), &x0, &x1, &y0, &y1);
    if (xAxis >= 0 && xAxis < GetXAxisCount()) GetXAxis(xAxis).SetRange(x0, x1);
    if (yAxis >= 0 && yAxis < GetYAxisCount()) GetYAxis(yAxis).SetRange(y0, y1);
}

int CChart::GetCurveIndex(const CChartDataSerie* curve) const {
    for (std::size_t i = 0; i < m_curves.size(); ++i)
        if (&m_curves[i] == curve) return static_cast<int>(i);
    return -1;
}

int CChart::GetAxisIndex(const CChartAxis* axis) const {
    for (std::size_t i = 0; i < m_xAxes.size(); ++i)
        if (&m_xAxes[i] == axis) return static_cast<int>(i);
    for (std::size_t i = 0; i < m_yAxes.size(); ++i)
        if (&m_yAxes[i] == axis) return static_cast<int>(i);
    return -1;
}

bool CChart::DeleteCurve(int i) {
    if (i < 0 || i >= GetCurveCount()) return false;
    m_curves.erase(m_curves.begin() + i);
    // The legend lines stand for the curves as they were drawn; the next painting lists them anew.
    m_legendEntries.clear();
    // Measurements name curves by index: those on the deleted curve go, later ones move down.
    std::erase_if(m_measures, [i](const TMeasure& m) { return m.curve1 == i || m.curve2 == i; });
    for (TMeasure& m : m_measures) {
        if (m.curve1 > i) --m.curve1;
        if (m.curve2 > i) --m.curve2;
    }
    return true;
}

bool CChart::DeleteXAxis(int i) {
    if (i < 0 || i >= GetXAxisCount()) return false;
    m_xAxes.erase(m_xAxes.begin() + i);
    return true;
}

bool CChart::DeleteYAxis(int i) {
    if (i < 0 || i >= GetYAxisCount()) return false;
    m_yAxes.erase(m_yAxes.begin() + i);
    return true;
}

namespace {
template <typename T>
bool SelectOne(std::vector<T>& items, int i) {
    if (static_cast<unsigned>(i) >= items.size()) return false;
    for (std::size_t k = 0; k < items.size(); ++k) items[k].SetSelected(k == static_cast<std::size_t>(i));
    return true;
}
}  // namespace

bool CChart::SelectCurve(int i) {
    if (!SelectOne(m_curves, i)) return false;
    Invalidate();
    return true;
}

bool CChart::SelectXAxis(int i) {
    if (!SelectOne(m_xAxes, i)) return false;
    Invalidate();
    return true;
}

bool CChart::SelectYAxis(int i) {
    if (!SelectOne(m_yAxes, i)) return false;
    Invalidate();
    return true;
}

void CChart::SetCurveVisible(int i, bool visible) {
    if (i < 0 || i >= GetCurveCount()) return;
    GetCurve(i).SetVisible(visible);
    Invalidate();
}

void CChart::SetAxisDecimals(int axis, int decimals, int kind) {
    const UINT d = static_cast<UINT>(decimals);
    if ((kind == 0 || kind == 2) && axis >= 0 && axis < GetXAxisCount()) GetXAxis(axis).SetDecimals(d);
    if ((kind == 1 || kind == 2) && axis >= 0 && axis < GetYAxisCount()) GetYAxis(axis).SetDecimals(d);
}

void CChart::ResetAll() {
    m_xAxes.clear();
    m_yAxes.clear();
    m_curves.clear();
    m_legendEntries.clear();
    m_objects.clear();
    // Measurements name curves that are now gone.
    m_measures.clear();
}

void CChart::PrepareFonts() {
    CScreenDC screen;
    CDCEx dc(screen.GetSafeHdc());
    for (CChartAxis& axis : m_xAxes) axis.PrepareFonts(&dc);
    for (CChartAxis& axis : m_yAxes) axis.PrepareFonts(&dc);
    dc.Detach();
}

void CChart::SetMargins(int left, int top, int right, int bottom) {
    m_iMarginLeft = left;
    m_iMarginTop = top;
    m_iMarginRight = right;
    m_iMarginBottom = bottom;
}

int CChart::GetZoomDepth() {
    return m_xAxes.empty() ? 0 : static_cast<int>(m_xAxes[0].ZoomStack().size());
}

CChartLabel* CChart::InsertLabel(std::string_view text) {
    const CPoint c = m_rcPlot.CenterPoint();
    return InsertLabel(CRect(c.x - 50, c.y - 50, c.x + 50, c.y + 50), text);
}

CChartLabel* CChart::InsertLabel(const CRect& rect, std::string_view text) {
    auto label = std::make_unique<CChartLabel>();
    label->SetRect(rect);
    label->SetText(text);
    label->SetOwner(this);
    CChartLabel* result = label.get();
    m_objects.push_back(std::move(label));
    return result;
}

std::vector<CChartObject*> CChart::GetObjects() {
    std::vector<CChartObject*> list{&m_builtInLabel};
    for (auto& o : m_objects) list.push_back(o.get());
    return list;
}

MarkerDrawer CChart::GetMarkerDrawer(int symbol) const {
    return (symbol >= 0 && symbol < static_cast<int>(m_markerDrawers.size()))
               ? m_markerDrawers[static_cast<std::size_t>(symbol)]
               : nullptr;
}

// ---- painting -----------------------------------------------------------------------------------

void CChart::OnSize(UINT, int, int) {
    Invalidate();
}

void CChart::OnPaint(CDC& dc) {
    PaintTo(dc, GetClientRect());
}

void CChart::PaintTo(CDC& target, const CRect& clientRect) {
    const CRect client = IsCreated() ? GetClientRect() : clientRect;
    m_ptPrevCursor = CPoint(-1, -1);
    CDCEx dc;
    if (target.IsPrinting()) {
        // Printing draws straight into the page, scaled to the printer's resolution; the kept
        // picture stays the one of the screen.
        dc.Attach(target.GetSafeHdc());
        dc.SetScaling(true);
        DrawUnselected(dc, client);
        dc.Detach();
        return;
    }
    // With double buffering the picture is composed off screen and copied in one transfer.
    // The off-screen surface is kept from painting to painting and is itself the picture kept for
    // export, so a painting neither allocates a surface nor copies the picture once more.
    if (m_bDoubleBuffer) {
        const bool toolsOnly = m_bToolsOnly;
        m_bToolsOnly = false;
        const CBitmap& kept = m_bBaseInPainting ? m_lastPainting : m_basePicture;
        const bool baseKept =
            toolsOnly && kept.GetSize() == client.Size() && m_baseSignature == PictureSignature();
        if (baseKept && m_bBaseInPainting) {
            // The tools come to be drawn over the kept painting: the picture without them is set
            // apart first.
            if (m_basePicture.GetSize() != client.Size())
                m_basePicture.CreateBitmap(client.Width(), client.Height());
            CImageDC copy(m_basePicture);
            CImageDC painting(m_lastPainting);
            copy.BitBlt(0, 0, client.Width(), client.Height(), &painting, 0, 0, SRCCOPY);
            m_bBaseInPainting = false;
        }
        CMemDC_Talvik memory(&target, CRect(), client, m_lastPainting);
        if (baseKept) {
            // Only a tool overlay moved: the kept picture without it is the background.
            CImageDC base(m_basePicture);
            memory.BitBlt(client.left, client.top, client.Width(), client.Height(), &base, 0, 0, SRCCOPY);
            CDCEx dc(memory.GetSafeHdc());
            const int saved = dc.SaveDC();
            dc.SetBlackWhite(false);
            dc.SetScaling(false);
            dc.SelectClipRect(&m_rcPlot);
            DrawTransientTools(dc);
            dc.RestoreDC(saved);
            dc.Detach();
            return;
        }
        m_bCaptureBase = true;
        DrawOnScreen(memory, client);
        m_bCaptureBase = false;
    } else {
        DrawOnScreen(target, client);
        KeepPainting(target, client);
        m_bBaseInPainting = false;
    }
}

void CChart::DrawOnScreen(CDC& surface, const CRect& client) {
    CDCEx dc(surface.GetSafeHdc());
    const int saved = dc.SaveDC();
    dc.SetBlackWhite(false);
    dc.SetScaling(false);
    DrawChart(dc, client);
    dc.RestoreDC(saved);
    dc.Detach();
}

void CChart::KeepPainting(CDC& source, const CRect& client) {
    // Only a surface in memory can be read back (a window's surface belongs to the window system).
    if (client.IsRectEmpty() || source.GetPixel(client.left, client.top) == CLR_NONE) return;
    if (m_lastPainting.GetWidth() != client.Width() || m_lastPainting.GetHeight() != client.Height())
        m_lastPainting.CreateBitmap(client.Width(), client.Height());
    CImageDC copy(m_lastPainting);
    copy.BitBlt(0, 0, client.Width(), client.Height(), &source, client.left, client.top, SRCCOPY);
}

namespace {

// Fills what lies in outer but not in inner (up to four bands); all of outer when inner is not
// inside it.
void FillFrame(CDCEx& dc, const CRect& outer, const CRect& inner, COLORREF colour) {
    if (inner.IsRectEmpty() || inner.left < outer.left || inner.top < outer.top ||
        inner.right > outer.right || inner.bottom > outer.bottom) {
        dc.FillSolidRect(outer, colour);
        return;
    }
    dc.FillSolidRect(CRect(outer.left, outer.top, outer.right, inner.top), colour);
    dc.FillSolidRect(CRect(outer.left, inner.bottom, outer.right, outer.bottom), colour);
    dc.FillSolidRect(CRect(outer.left, inner.top, inner.left, inner.bottom), colour);
    dc.FillSolidRect(CRect(inner.right, inner.top, outer.right, inner.bottom), colour);
}

}  // namespace

void CChart::DrawChart(CDCEx& dc, const CRect& client) {
    dc.EnsureScale();
    const bool bw = dc.IsBlackWhite();
    CRect plot(client.left + m_iMarginLeft, client.top + m_iMarginTop, client.right - m_iMarginRight,
               client.bottom - m_iMarginBottom);
    if (m_bShowLegend || dc.IsScaling()) {
        dc.FillSolidRect(client, bw ? RGB(255, 255, 255) : m_crBackColor);
        if (m_bShowLegend) DrawLegend(&dc, &plot);
        dc.FillSolidRect(plot, bw ? RGB(255, 255, 255) : m_crOuterColor);
        LayoutAxes(&dc, plot);
        DrawPlotAndYAxes(dc);
    } else {
        LayoutAxes(&dc, plot);
        DrawKeptFramesAndYAxes(dc, client, plot);
    }
    for (CChartAxis& axis : m_xAxes) axis.Draw(&dc);

    CRect clip = m_rcPlot;
    if (dc.IsScaling()) dc.ScaleRect(&clip);
    dc.SelectClipRect(&clip);
    for (CChartDataSerie& curve : m_curves)
        if (curve.GetVisible()) curve.Draw(&dc);
    for (CChartDataSerie& curve : m_curves)
        if (curve.GetVisible() && curve.GetShowMarker()) curve.DrawMarkers(&dc);
    DrawTools(dc);
    for (CChartObject* object : GetObjects()) object->Draw(&dc);
    if (m_bShowEditedValue) {
        CQuickFont font("Arial", 13, FW_NORMAL);
        CFontSelector selected(font, &dc, true);
        const int oldMode = dc.SetBkMode(TRANSPARENT);
        dc.TextOut(m_ptMouse.x + 10, m_ptMouse.y, NumberText("%.2f", m_dEditedValue));
        dc.SetBkMode(oldMode);
    }
    if (m_bCaptureBase) {
        // Without tools over it, the painting being made is the picture to keep.
        m_bBaseInPainting = !TransientToolsShown();
        if (!m_bBaseInPainting) {
            if (m_basePicture.GetSize() != client.Size())
                m_basePicture.CreateBitmap(client.Width(), client.Height());
            CImageDC copy(m_basePicture);
            copy.BitBlt(0, 0, client.Width(), client.Height(), &dc, client.left, client.top, SRCCOPY);
        }
        m_baseSignature = PictureSignature();
    }
    // The tools that follow the mouse lie over everything else. They stand at screen positions,
    // which mean nothing on a page laid out anew, so a printout leaves them out.
    if (!dc.IsScaling()) DrawTransientTools(dc);
}

void CChart::DrawPlotAndYAxes(CDCEx& dc) {
    dc.FillSolidRect(m_rcPlot, dc.IsBlackWhite() ? RGB(255, 255, 255) : m_crInnerColor);
    for (CChartAxis& axis : m_yAxes) axis.Draw(&dc);
}

void CChart::DrawFramesAndYAxes(CDCEx& dc, const CRect& client, const CRect& plot) {
    // Every pixel is filled once, the margins, the axes' band and the plot each with its colour:
    // three fills of the whole picture cost a live chart's redraw more than its curves.
    const bool bw = dc.IsBlackWhite();
    FillFrame(dc, client, plot, bw ? RGB(255, 255, 255) : m_crBackColor);
    FillFrame(dc, plot, m_rcPlot, bw ? RGB(255, 255, 255) : m_crOuterColor);
    DrawPlotAndYAxes(dc);
}

// A live chart's repaints mostly leave its frames and Y axes as they were: new points move the X
// axis and the curves. Their drawing is recorded first, which costs a small part of drawing it
// (their labels' texts and lines are most of a repaint); when the record is the one of the kept
// picture, the picture is copied in and the context is left as the drawing would have left it.
// Only on screen with nothing clipped: the kept picture is then the whole of what was drawn.
void CChart::DrawKeptFramesAndYAxes(CDCEx& dc, const CRect& client, const CRect& plot) {
    if (!m_bCaptureBase || dc.GetSafeHdc()->GetState().clip) {
        DrawFramesAndYAxes(dc, client, plot);
        return;
    }
    CRecordingDC recording;
    recording.GetSafeHdc()->GetCaps() = dc.GetSafeHdc()->Caps();
    recording.GetSafeHdc()->GetState() = dc.GetSafeHdc()->GetState();
    CDCEx recorded(recording.GetSafeHdc());
    recorded.SetBlackWhite(dc.IsBlackWhite());
    DrawFramesAndYAxes(recorded, client, plot);
    recorded.Detach();
    if (m_framesPicture.GetSize() == client.Size() && recording.Calls() == m_framesCalls) {
        CImageDC kept(m_framesPicture);
        dc.BitBlt(client.left, client.top, client.Width(), client.Height(), &kept, 0, 0, SRCCOPY);
        dc.GetSafeHdc()->GetState() = recording.GetSafeHdc()->GetState();
        return;
    }
    DrawFramesAndYAxes(dc, client, plot);
    if (m_framesPicture.GetSize() != client.Size())
        m_framesPicture.CreateBitmap(client.Width(), client.Height());
    CImageDC copy(m_framesPicture);
    copy.BitBlt(0, 0, client.Width(), client.Height(), &dc, client.left, client.top, SRCCOPY);
    m_framesCalls = recording.Calls();
}

void CChart::LayoutAxes(CDCEx* dc, const CRect& area) {
    int left = area.left, right = area.right, bottom = area.bottom;
    int side = 0;
    for (CChartAxis& axis : m_yAxes) {
        if (axis.GetPlacement() != 2) continue;
        axis.SetPlacement(side);
        side = 1 - side;
    }
    // Only a shown axis takes room, so only its labels and title are measured.
    for (CChartAxis& axis : m_yAxes) {
        if (axis.GetPlacement() != 0) continue;
        if (axis.GetVisible())
            left += std::max(axis.GetMaxLabelWidth(dc), axis.GetTitleSize(dc).cx + axis.GetArrowSize()) +
                    m_iAxisGap;
        axis.SetOriginX(left);
        axis.SetDrawArea(area);
    }
    for (CChartAxis& axis : m_yAxes) {
        if (axis.GetPlacement() != 1) continue;
        if (axis.GetVisible())
            right -= std::max(axis.GetMaxLabelWidth(dc), axis.GetTitleSize(dc).cx) + m_iAxisGap;
        axis.SetOriginX(right);
        axis.SetDrawArea(area);
    }
    for (CChartAxis& axis : m_xAxes) {
        if (axis.GetVisible()) bottom -= axis.GetMaxLabelHeight(dc) + m_iAxisGap;
        axis.SetOriginY(bottom);
        axis.SetOriginX(left);
        axis.SetDrawArea(area);
    }
    m_rcPlot = CRect(left + 1, area.top, right, bottom);
    for (CChartAxis& axis : m_yAxes) axis.SetOriginY(bottom);
}

void CChart::DrawLegend(CDCEx* dc, CRect* plot) {
    const bool bw = dc->IsBlackWhite();
    CQuickFont font("Arial", 13, FW_NORMAL);
    std::vector<std::pair<int, std::string>> lines;
    int w = 0, height = 0, h = 0;
    {
        CFontSelector measure(font, dc, false);
        for (int i = 0; i < GetCurveCount(); ++i) {
            const CChartDataSerie& curve = GetCurve(i);
            if (!curve.GetVisible()) continue;
            char number[16];
            std::snprintf(number, sizeof number, "%02d ", i + 1);
            std::string text = number + curve.GetLabel();
            const CSize size = dc->GetTextExtent(text);
            w = std::max(w, size.cx);
            height += size.cy;
            h = size.cy;
            lines.emplace_back(i, std::move(text));
        }
    }
    w += 16;
    CRect box;
    if (m_iLegendPosition == 0) {
        box = CRect(plot->left + 10, plot->top + 10, plot->left + w + 10, plot->top + height + 12);
        plot->left += w + 20;
    } else {
        box = CRect(plot->right - 10 - w, plot->top + 10, plot->right - 10, plot->top + height + 12);
        plot->right -= w + 20;
    }
    const COLORREF window = bw ? RGB(255, 255, 255) : GetSysColor(COLOR_WINDOW);
    {
        CPenSelector pen(RGB(0, 0, 0), 1, dc);
        CBrushSelector brush(window, dc);
        dc->Rectangle(box);
    }
    box.DeflateRect(1, 1);
    m_legendEntries.clear();
    CFontSelector selected(font, dc, true);
    int n = 0;
    for (const auto& [index, text] : lines) {
        const CChartDataSerie& curve = GetCurve(index);
        CRect r(box.left + 12, box.top + n * h, box.right, box.top + (n + 1) * h);
        CRect entry = r;
        entry.left -= 12;
        m_legendEntries.push_back({entry, index});
        dc->SetBkColor(window);
        CRect textRect = r;
        dc->DrawText(text, &textRect, 0);
        if (curve.GetSelected()) dc->DrawFocusRect(entry);
        CRect symbol(box.left + 2, r.top + 1, box.left + 10, r.bottom - 2);
        const COLORREF colour = bw ? RGB(0, 0, 0) : curve.GetColor();
        if (curve.GetMarkerType() == 1) {
            // The symbol is drawn by the chart's own drawer; no axis is needed for it.
            if (MarkerDrawer draw = GetMarkerDrawer(curve.GetMarkerSymbol()))
                draw(symbol.left - 1, symbol.top + 1, 8, colour, 0, dc);
        } else {
            dc->FillSolidRect(symbol, colour);
        }
        ++n;
    }
}
