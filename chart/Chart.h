// The chart window: curves of (x, y) points, X and Y axes, free labels and call-outs, a legend, and
// a painting that goes through an off-screen bitmap and is kept for export.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "chart/ChartAxis.h"
#include "chart/ChartDataSerie.h"
#include "chart/ChartDrawing.h"
#include "chart/ChartLabel.h"
#include "chart/ChartTypes.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/RecordedCall.h"
#include "platform/wnd/Wnd.h"

class CArchive;
class CPrintDC;

// What the point-edited notification points to: the curve and point being dragged, and its y before
// and after this step.
struct TEditedPoint {
    std::int32_t curve = -1;
    std::int32_t point = -1;
    double oldY = 0.0;
    double newY = 0.0;
};

class CChart : public CWnd {
public:
    static constexpr std::string_view kClassName = "ChartWnd";
    static const std::array<COLORREF, 12> kDefaultColors;

    // Messages the chart posts to its parent; lParam is the chart.
    enum ChartNotification : UINT {
        kYAxisClick = WM_USER + 1,
        kXAxisClick = WM_USER + 2,
        kCurveClick = WM_USER + 3,
        kYAxisDblClick = WM_USER + 4,
        kXAxisDblClick = WM_USER + 5,
        kCurveDblClick = WM_USER + 6,
        kEmptyDblClick = WM_USER + 7,
        kRightButtonUp = WM_USER + 8,
        kCursorMoved = WM_USER + 9,
        kZoomChanged = WM_USER + 10,
        kPointEdited = WM_USER + 11,
        kCurveHover = WM_USER + 12,
        kPropertiesRequest = 60012,
    };

    // Commands the chart handles.
    enum ChartCommand : UINT {
        kCmdSelectMode = 60000,
        kCmdInsertLabel = 60001,
        kCmdZoomMode = 60002,
        kCmdResetAxes = 60003,
        kCmdPanMode = 60004,
        kCmdEditObject = 60005,
        kCmdPrint = 60007,
        kCmdLinearTrend = 60009,
        kCmdCubicTrend = 60010,
        kCmdCursorMode = 60011,
        kCmdProperties = 60012,
        kCmdZoomBack = 60013,
        kCmdMeasureMode = 60014,
        kCmdEditMode = 60015,
    };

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
    // Looks up the fonts of every axis (see CChartAxis::PrepareFonts), before the chart is to show
    // curves.
    void PrepareFonts();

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
    // The decimal sign of every number the chart writes (tick labels, cursor read-out, call-outs,
    // measurements): the chart calls nothing of its owner, so the owner passes the one its readers
    // use; '.' until then.
    void SetDecimalSign(char sign) { m_cDecimalSign = sign; }
    char GetDecimalSign() const { return m_cDecimalSign; }
    // A value in a number format, with the chart's decimal sign.
    std::string NumberText(std::string_view format, double value) const;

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

    // Interaction modes.
    enum Mode {
        kModeSelect = 0,
        kModeZoom = 1,
        kModePan = 3,
        kModeCursor = 4,
        kModeEdit = 7,
        kModeMeasure = 8
    };
    void SetSelectMode();
    void SetZoomMode();
    void SetPanMode();
    void SetCursorMode();
    void SetEditMode();
    void SetMeasureMode();
    void ResetAxes();
    bool HitTest(bool doubleClick, bool testOnly);
    static const TEditedPoint& GetEditedPoint();

    // Tools.
    void ZoomBack();
    const CRect& GetZoomRect() const { return m_rcZoom; }
    TDataPoint GetCursorValue(int curve);
    void SetCursorValue(int curve, double x, double y, bool keepVisible);
    int GetCursorCurve() const { return m_measureCurves[0]; }
    void InsertDataNotation(int curve, long point);
    void LinearTrend(const CChartDataSerie& curve);
    void CubicTrend(const CChartDataSerie& curve);
    void OnLinearTrend();
    void OnCubicTrend();
    const std::vector<TMeasure>& GetMeasures() const { return m_measures; }

    // Output.
    bool SaveToFile(const std::string& path, UINT parts);
    bool LoadFromFile(const std::string& path);
    // The same of a stored chart's bytes: the chart changes only when they are a whole chart.
    bool LoadFromBytes(std::span<const std::uint8_t> bytes);
    void Serialize(CArchive& ar, UINT parts);
    void OnPrint();
    // Paints the chart on one page of a printer or PDF context, over the whole printable page or
    // over rect (in device units of the page). A document is started (named "Graph") and ended here
    // unless the caller has one open.
    bool PrintToDC(CPrintDC* dc);
    bool PrintToDC(CPrintDC* dc, const CRect& rect);
    // The picture of the last painting as a ".bmp" file; false before the first painting. Each
    // save gives in *error why it failed.
    bool SaveBitmap(const std::string& path, std::string* error = nullptr);
    // The chart painted afresh at the given size, as the window would show it at that size, and the
    // same as a ".bmp" file. The window paints again afterwards with its own size.
    CBitmap RenderBitmap(CSize size);
    bool SaveBitmap(const std::string& path, CSize size, std::string* error = nullptr);
    // A device-independent bitmap (header, colour table, rows) of what the window shows now; empty
    // when the window has nothing to show.
    std::vector<std::uint8_t> GetClientDIB();
    static std::vector<std::uint8_t> DDBToDIB(const CBitmap& bitmap, DWORD compression);
    static bool WriteDIB(const std::string& path, const std::vector<std::uint8_t>& dib);

protected:
    void OnPaint(CDC& dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    void OnRButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint screenPoint) override;
    void OnKeyDown(UINT key, UINT repeatCount, UINT flags) override;
    void OnKeyUp(UINT key, UINT repeatCount, UINT flags) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void DrawOnScreen(CDC& surface, const CRect& client);
    void DrawChart(CDCEx& dc, const CRect& client);
    // The plot's own colour and the Y axes over it.
    void DrawPlotAndYAxes(CDCEx& dc);
    // The margins, the axes' band, the plot and the Y axes: every pixel of the picture.
    void DrawFramesAndYAxes(CDCEx& dc, const CRect& client, const CRect& plot);
    // The same, from the kept picture when they are drawn as they were.
    void DrawKeptFramesAndYAxes(CDCEx& dc, const CRect& client, const CRect& plot);
    void DrawLegend(CDCEx* dc, CRect* plot);
    void LayoutAxes(CDCEx* dc, const CRect& axisArea);
    void KeepPainting(CDC& source, const CRect& client);

    // Interaction and tools.
    void Notify(UINT message, WPARAM wParam) const;
    void UpdateCursorShape();
    void HideBuiltInLabel();
    void AutoScaleOff();
    bool HitTestYAxisMarkers(CChartAxis& axis, bool testOnly);
    bool HitTestXAxisMarkers(CChartAxis& axis, bool testOnly);
    bool DeleteObjectUnderMouse();
    void Zoom();
    void Pan(CPoint point);
    void SnapMeasurePoint(CPoint& point);
    void SnapCursor();
    void DrawTools(CDCEx& dc);
    void DrawTransientTools(CDCEx& dc);
    // Whether a zoom rectangle, a measurement being dragged or the cursor is drawn over the picture.
    bool TransientToolsShown() const;
    void DrawMeasures(CDCEx* dc);
    void DrawMeasure(CDCEx* dc, CRect ends, const TMeasure& measure);
    void DrawZoomRect(CDCEx* dc);
    void DrawCursor(CDCEx* dc);
    void DrawCursorLabel(CDCEx* dc);
    bool IsValidMeasure(const TMeasure& m) const;
    std::string AxisText(const CChartAxis& axis, double value) const;
    void AddTrend(const CChartDataSerie& curve, std::vector<TDataPoint> points, std::string_view suffix);
    // Repaints only the tool overlays over the picture kept without them, while nothing else changed.
    void InvalidateTools();
    std::vector<double> PictureSignature();
    bool PrintPage(CPrintDC* dc, const CRect* rect);
    // Draws a picture for a file or a page: what the user has selected on screen (curves in their
    // inverse colour, axes and legend lines in a focus frame, objects in their tracker) is no part
    // of it.
    void DrawUnselected(CDCEx& dc, const CRect& client);
    // Curves, axes and the object list: everything a selection can mark.
    std::vector<CChartObject*> AllObjects();
    bool AdoptLoaded(CChart& loaded, UINT parts);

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
    char m_cDecimalSign = '.';
    CRect m_rcPlot;
    CRect m_rcMeasure;
    CPoint m_ptPanAnchor;
    int m_iMode = 0;
    std::array<int, 2> m_measureCurves{-1, 0};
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
    bool m_bDragging = false;
    bool m_bRButtonHeld = false;
    bool m_bHover = false;
    double m_dEditedValue = 0.0;
    bool m_bShowEditedValue = false;
    int m_iSelectedCurve = -1;
    double m_dCursorX = 0.0;
    double m_dCursorY = 0.0;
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

    CChartObject* m_pObjectUnderMouse = nullptr;
    CChartObject* m_pActiveTracker = nullptr;
    // A move or resize of an object by its tracker, from the button press to its release.
    int m_iTrackHit = -1;
    CPoint m_ptTrackStart;
    CRect m_rcTrackStart;
    // The picture without the zoom rectangle, the measurement being dragged and the cursor, and
    // what it showed, so a mouse move repaints only those. While none of them is shown the kept
    // painting is that picture itself (m_bBaseInPainting), and it is copied apart only when a tool
    // comes to be drawn over it: a live chart, redrawn every few seconds without tools, neither
    // copies its picture each time nor allocates a second one when its window changes size.
    CBitmap m_basePicture;
    std::vector<double> m_baseSignature;
    // The frames and Y axes last drawn on screen, and the record of their drawing.
    CBitmap m_framesPicture;
    std::vector<CRecordedCall> m_framesCalls;
    bool m_bToolsOnly = false;
    bool m_bCaptureBase = false;
    bool m_bBaseInPainting = false;
    // The cursor shows from the first mouse move (or placement) in cursor mode on.
    bool m_bCursorPlaced = false;
    UINT m_iLoadedParts = 0;
};
