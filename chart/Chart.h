// The chart window: curves of (x, y) points, X and Y axes, free labels and call-outs, a legend, and
// a painting that goes through an off-screen bitmap and is kept for export.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "chart/ChartAxis.h"
#include "chart/ChartDataSerie.h"
#include "chart/ChartDrawing.h"
#include "chart/ChartLabel.h"
#include "chart/ChartTypes.h"
#include "platform/gdi/Bitmap.h"
#include "platform/wnd/Wnd.h"

class CChart : public CWnd {
public:
    static constexpr std::string_view kClassName = "ChartWnd";
    static const std::array<COLORREF, 12> kDefaultColors;

    CChart();
    ~CChart() override;

    // Curves and axes.
    CChartDataSerie* SetData(const TDataPoint* points, long count, int curve, int xAxis, int yAxis,
                             bool autoscale, bool copy, bool rescale);
    void Autoscale(int xAxis, int yAxis, int curve);
    static void GetMinMax(const CChartDataSerie& curve, double* xMin, double* xMax, double* yMin,
                          double* yMax);
    CChartDataSerie& GetCurve(int i) { return m_curves[static_cast<std::size_t>(i)]; }
    const CChartDataSerie& GetCurve(int i) const { return m_curves[static_cast<std::size_t>(i)]; }
    CChartAxis& GetXAxis(int i) { return m_xAxes[static_cast<std::size_t>(i)]; }
    CChartAxis& GetYAxis(int i) { return m_yAxes[static_cast<std::size_t>(i)]; }
    int GetCurveCount() const { return static_cast<int>(m_curves.size()); }
    int GetXAxisCount() const { return static_cast<int>(m_xAxes.size()); }
    int GetYAxisCount() const { return static_cast<int>(m_yAxes.size()); }
    int GetCurveIndex(const CChartDataSerie* curve) const;
    int GetAxisIndex(const CChartAxis* axis) const;
    bool DeleteCurve(int i);
    bool DeleteXAxis(int i);
    bool DeleteYAxis(int i);
    bool SelectCurve(int i);
    bool SelectXAxis(int i);
    bool SelectYAxis(int i);
    void SetCurveVisible(int i, bool visible);
    void SetAxisDecimals(int axis, int decimals, int kind);
    void ResetAll();

    // Properties: each setter only stores.
    void SetBackColor(COLORREF c) { m_crBackColor = c; }
    COLORREF GetBackColor() const { return m_crBackColor; }
    void SetOuterColor(COLORREF c) { m_crOuterColor = c; }
    COLORREF GetOuterColor() const { return m_crOuterColor; }
    void SetInnerColor(COLORREF c) { m_crInnerColor = c; }
    COLORREF GetInnerColor() const { return m_crInnerColor; }
    void SetDoubleBuffer(bool on) { m_bDoubleBuffer = on; }
    bool GetDoubleBuffer() const { return m_bDoubleBuffer; }
    void SetShowLegend(bool on) { m_bShowLegend = on; }
    bool GetShowLegend() const { return m_bShowLegend; }
    void SetLegendAlignment(int position) { m_iLegendPosition = position; }
    int GetLegendAlignment() const { return m_iLegendPosition; }
    void SetSnapCursor(bool on) { m_bSnap = on; }
    bool GetSnapCursor() const { return m_bSnap; }
    void SetSnapRange(int pixels) { m_iSnapRange = pixels; }
    int GetSnapRange() const { return m_iSnapRange; }
    void SetInteractive(bool on) { m_bInteractive = on; }
    bool GetInteractive() const { return m_bInteractive; }
    void SetCursorFlags(int flags) { m_iCursorFlags = flags; }
    int GetCursorFlags() const { return m_iCursorFlags; }
    void SetMargins(int left, int top, int right, int bottom);
    void SetAxisGap(int gap) { m_iAxisGap = gap; }
    CPoint GetMousePos() const { return m_ptMouse; }
    int GetZoomDepth();
    void SetUserString1(std::string_view s) { m_strUser1 = s; }
    void SetUserString2(std::string_view s) { m_strUser2 = s; }
    int GetMode() const { return m_iMode; }
    int GetSelectedCurve() const { return m_iSelectedCurve; }

    // Labels.
    CChartLabel* InsertLabel(std::string_view text);
    CChartLabel* InsertLabel(const CRect& rect, std::string_view text);
    // The object list: the built-in label first, then the labels and call-outs in order.
    std::vector<CChartObject*> GetObjects();
    CChartLabel& GetBuiltInLabel() { return m_builtInLabel; }

    // What drawing objects read from their chart.
    const CRect& GetPlotRect() const { return m_rcPlot; }
    MarkerDrawer GetMarkerDrawer(int symbol) const;
    const std::vector<TLegendEntry>& GetLegendEntries() const { return m_legendEntries; }

    // The picture of the last painting on screen; null before the first.
    const CBitmap* GetLastPainting() const { return m_lastPainting.IsNull() ? nullptr : &m_lastPainting; }

    // Paints the chart into any context as a window painting does, over the window's client
    // rectangle (or the given one when the window has not been created).
    void PaintTo(CDC& target, const CRect& client);

protected:
    void OnPaint(CDC& dc) override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    void DrawOnScreen(CDC& surface, const CRect& client);
    void DrawChart(CDCEx& dc, const CRect& client);
    void DrawLegend(CDCEx* dc, CRect* plot);
    void LayoutAxes(CDCEx* dc, const CRect& axisArea);
    void KeepPainting(CDC& source, const CRect& client);

    std::array<MarkerDrawer, 8> m_markerDrawers;
    COLORREF m_crBackColor;
    COLORREF m_crOuterColor;
    COLORREF m_crInnerColor;
    bool m_bDoubleBuffer = true;
    bool m_bShowLegend = true;
    bool m_bInteractive = true;
    int m_iLegendPosition = 1;
    bool m_bSnap = true;
    int m_iSnapRange = 10;
    int m_iCursorFlags = 7;
    CRect m_rcPlot;
    CRect m_rcMeasure;
    CPoint m_ptPanAnchor;
    int m_iMode = 0;
    int m_iMarginLeft = 5;
    int m_iMarginTop = 5;
    int m_iMarginRight = 5;
    int m_iMarginBottom = 5;
    int m_iAxisGap = 5;
    CRect m_rcZoom;
    CBitmap m_lastPainting;
    CPoint m_ptMouseDown;
    CPoint m_ptPrevCursor{-1, -1};
    CPoint m_ptMouseUp;
    CPoint m_ptMouse;
    double m_dEditedValue = 0.0;
    bool m_bShowEditedValue = false;
    int m_iSelectedCurve = -1;
    std::string m_strUser1;
    std::string m_strUser2;
    CChartLabel m_builtInLabel;
    TMeasure m_currentMeasure;
    std::vector<TMeasure> m_measures;
    std::vector<TLegendEntry> m_legendEntries;
    std::vector<CChartDataSerie> m_curves;
    std::vector<CChartAxis> m_xAxes;
    std::vector<CChartAxis> m_yAxes;
    std::vector<std::unique_ptr<CChartObject>> m_objects;  // after the built-in label, owned
};
