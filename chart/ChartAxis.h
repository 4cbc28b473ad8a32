// One axis of the chart: the full and the current range, the tick step, the linear or logarithmic
// mapping between values and pixels, the zoom history, and what is drawn along it (title, tick
// labels, grid, reference markers, colour bands, curve markers).
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <string>
#include <string_view>
#include <vector>

#include "chart/ChartObject.h"
#include "chart/ChartTypes.h"
#include "platform/gdi/Font.h"

class CDCEx;

// Value-to-pixel conversion of one axis over one painting, with the exact arithmetic of
// CChartAxis::ValueToPoint, so a curve can convert millions of points without a call per point.
struct CAxisMapper {
    bool log = false;
    bool yAxis = false;
    double base = 0.0;     // plot bottom (Y) or plot left (X)
    double min = 0.0;      // current minimum, or its logarithm
    double factor = 0.0;   // length / span (linear)
    double logSpan = 1.0;  // log max - log min (logarithmic)
    double length = 1.0;
    int Pixel(double v) const {
        if (log)
            return Clamp(yAxis ? base - length * ((Log10(v) - min) / logSpan)
                               : base + length * ((Log10(v) - min) / logSpan));
        return Clamp(yAxis ? base - (v - min) * factor : base + (v - min) * factor);
    }
    // Pixels are kept well inside the int range (2^30) before conversion, so a deep zoom or a far
    // pan never converts an out-of-range double; not-a-number goes to the far negative end.
    static int Clamp(double v) {
        constexpr double kLimit = 1073741824.0;
#if defined(__SSE2__)
        // Branch-free: curves convert every point, and a branch per coordinate halves the speed.
        const __m128d lo = _mm_set_sd(-kLimit), hi = _mm_set_sd(kLimit);
        return _mm_cvttsd_si32(_mm_min_sd(_mm_max_sd(_mm_set_sd(v), lo), hi));
#else
        v = v > -kLimit ? v : -kLimit;
        v = v < kLimit ? v : kLimit;
        return static_cast<int>(v);
#endif
    }

private:
    static double Log10(double v);
};

class CChartAxis : public CChartObject {
public:
    CChartAxis();
    CChartAxis(const CChartAxis& other);
    CChartAxis& operator=(const CChartAxis& other);
    ~CChartAxis() override = default;

    void Draw(CDCEx* dc) override;

    // Properties: each setter only stores.
    std::string GetLabel() const { return m_strLabel; }
    void SetLabel(std::string_view title) { m_strLabel = title; }
    std::string GetDisplayFmt() const { return m_strDisplayFmt; }
    void SetDisplayFmt(std::string_view format) { m_strDisplayFmt = format; }
    void SetDecimals(UINT decimals);
    bool GetAutoScale() const { return m_bAutoScale; }
    void SetAutoScale(bool on) { m_bAutoScale = on; }
    bool GetShowGrid() const { return m_bShowGrid; }
    void SetShowGrid(bool on) { m_bShowGrid = on; }
    bool GetTimeAxis() const { return m_bTimeAxis; }
    void SetTimeAxis(bool on) { m_bTimeAxis = on; }
    bool GetShowMarker() const { return m_bShowMarker; }
    void SetShowMarker(bool on) { m_bShowMarker = on; }
    int GetPlacement() const { return m_iPlacement; }
    void SetPlacement(int placement) { m_iPlacement = placement; }
    int GetArrowSize() const { return m_iArrowSize; }
    void SetArrowSize(int size) { m_iArrowSize = size; }
    int GetMarkerSize() const { return m_iMarkerSize; }
    void SetMarkerSize(int size) { m_iMarkerSize = size; }
    int GetTickSize() const { return m_iTickSize; }
    void SetTickSize(int size) { m_iTickSize = size; }
    COLORREF GetGridColor() const { return m_crGridColor; }
    void SetGridColor(COLORREF colour) { m_crGridColor = colour; }
    int GetGridStyle() const { return m_iGridStyle; }
    void SetGridStyle(int style) { m_iGridStyle = style; }
    void SetTimeAsInteger(bool on) { m_bTimeAsInteger = on; }
    const CFont& GetFont() const { return m_font; }
    void SetFont(const LOGFONT* lf);
    void SetFont(std::string_view face, int height, int weight);
    const CFont& GetTitleFont() const { return m_titleFont; }
    void SetTitleFont(const LOGFONT* lf);
    void SetTitleFont(std::string_view face, int height, int weight);
    int GetKind() const { return m_iKind; }
    void SetKind(int kind) { m_iKind = kind; }

    // Ranges.
    bool SetRange(double min, double max);
    bool SetCurrentRange(double min, double max, double step);
    void Reset();
    void GetRange(double* min, double* max, double* step) const;
    void GetFullRange(double* min, double* max) const;
    void RecalcStep();
    void ZoomByFactor(double factor);
    std::vector<AxisZoomEntry>& ZoomStack() { return m_zoomStack; }
    double GetCurrentSpan() const { return m_dCurrentSpan; }

    // Mapping.
    double PixelToValue(int pixel);
    CPoint ValueToPoint(const TDataPoint* point);
    CAxisMapper GetMapper();
    void FindPointIndex(long* index, double x, int curve) const;

    // Measuring.
    int GetMaxLabelWidth(CDCEx* dc);
    int GetMaxLabelHeight(CDCEx* dc);
    CSize GetTitleSize(CDCEx* dc);
    // The tick label of a value: the number format, or the date text on a time axis. A fixed-point
    // format takes the decimals the tick step needs, so neighbouring labels never read the same.
    std::string FormatLabel(double value, bool printfOnly = false) const;
    // The step between two ticks: the axis's own, or an automatic one when that is unusable.
    double TickStep() const;

    // Markers and colour ranges.
    void SetMarker(int i, double value, int penStyle, COLORREF colour);
    void DeleteMarker(UINT i);
    TAxisMarker& GetMarker(UINT i) { return m_markers[i]; }
    int GetMarkerCount() const { return static_cast<int>(m_markers.size()); }
    void SetColorRange(int i, double from, double to, COLORREF colour, COLORREF colour2,
                       std::string_view caption, int fillStyle);
    void DeleteColorRange(UINT i);
    void DeleteAllColorRanges() { m_colorRanges.clear(); }
    const TColorRange& GetColorRange(UINT i) const { return m_colorRanges[i]; }
    int GetColorRangeCount() const { return static_cast<int>(m_colorRanges.size()); }

    std::string FormatSeconds(double seconds) const;
    static double RoundToDecimals(double value, int decimals);

    // Drawing.
    void DrawLog(CDCEx* dc);
    void DrawArrow(CDCEx* dc, int x, int y, int direction, int size);
    void DrawColorRanges(CDCEx* dc);
    void DrawMarkers(CDCEx* dc);
    int DrawCurveMarkers(CDCEx* dc, bool draw);
    void DrawCurveMarker(CDCEx* dc, int x, int y, int index, int size, COLORREF colour, bool symbol);
    // Looks up in the context the fonts the axis draws with (labels, title, curve markers): the
    // system's first look-up of a font takes milliseconds, which would otherwise fall on the first
    // painting that shows the axis's curves, at the start of a run.
    void PrepareFonts(CDCEx* dc);

    // Automatic scaling.
    void AutoScale(CDCEx* dc);
    static bool CalcNumberStep(double* step, int n, double min, double max);
    static void CalcTimeStep(double* step, int n, double min, double max);
    static void AlignRange(double* min, double* max, double step);
    static void AlignTimeRange(double* min, double* max, double step);
    static double StepRemainder(double value, double step);

    // Layout, set by the chart before every drawing.
    void SetOriginX(int x) { m_iOriginX = x; }
    void SetOriginY(int y) { m_iOriginY = y; }
    int GetOriginX() const { return m_iOriginX; }
    int GetOriginY() const { return m_iOriginY; }
    void SetDrawArea(const CRect& area) { m_rcDrawArea = area; }
    int GetLength() const { return m_iLength; }
    double GetEndMargin() const { return m_dEndMargin; }
    double GetMarkerSpace() const { return m_dMarkerSpace; }

    // The stored record of the axis (chart archive).
    void Serialize(class CArchive& ar);

    // 0 logarithmic, anything else linear; a plain member the program leaves linear.
    int m_iScale = 1;

private:
    bool IsLog() const { return m_iScale == 0; }
    // A range a drawing can work with: finite and not reversed (a new axis has neither).
    bool HasUsableRange() const;
    int IndexInChart() const;
    CRect PlotRect() const;
    bool OwnerVisible() const;
    void ApplyRange(double min, double max, bool full, double step);
    void DrawLinearY(CDCEx* dc);
    void DrawLinearX(CDCEx* dc);
    void DrawLogTicks(CDCEx* dc);
    void DrawTitle(CDCEx* dc, int y0, int x1);
    void DrawTick(CDCEx* dc, double value, int pos, bool label);
    void ScaleCurrentRange(CDCEx* dc);

    std::vector<TColorRange> m_colorRanges;
    std::vector<AxisZoomEntry> m_zoomStack;
    std::vector<TAxisMarker> m_markers;
    double m_dFullMin = 1.7976931348623157e308;
    double m_dFullMax = -1.7976931348623157e308;
    double m_dCurrentMin = 1.7976931348623157e308;
    double m_dCurrentMax = -1.7976931348623157e308;
    double m_dStep = 0.1;
    double m_dEndMargin = 0.0;
    double m_dMarkerSpace = 0.0;
    double m_dCurrentSpan = 1.0;
    // The range the last automatic scaling made, and the range it was made from.
    struct ScaledRange {
        bool bMade = false;
        double dFromMin = 0.0;
        double dFromMax = 0.0;
        double dMin = 0.0;
        double dMax = 0.0;
    };
    ScaledRange m_scaled;
    int m_iOriginY = 0;
    int m_iOriginX = 0;
    int m_iLength = 1;
    CRect m_rcDrawArea;
    CFont m_font;
    CFont m_titleFont;
    int m_iKind = 0;
    int m_iPlacement = 2;
    bool m_bShowMarker = true;
    bool m_bTimeAxis = false;
    bool m_bShowGrid = true;
    bool m_bAutoScale = true;
    std::string m_strLabel = " ";
    std::string m_strDisplayFmt = "%5.3f";
    int m_iArrowSize = 5;
    int m_iMarkerSize = 10;
    int m_iTickSize = 5;
    COLORREF m_crGridColor = RGB(150, 150, 150);
    int m_iGridStyle = PS_DOT;
    bool m_bTimeAsInteger = false;
};
