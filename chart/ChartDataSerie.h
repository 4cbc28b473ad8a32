// One curve: an array of (x, y) points, owned or borrowed, drawn through one X and one Y axis of
// its chart as a line or as dots, with optional fill and markers, and the list of screen segments it
// drew last for hit testing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "chart/ChartObject.h"
#include "chart/ChartTypes.h"
#include "chart/PolynomialSolver.h"

class CDCEx;

// A curve's settings in one flat record, a copy the caller keeps (nothing of the curve is shared):
// the name cut to what fits, never inside a character.
struct TDataSerieInfo {
    static constexpr std::size_t NAME_SIZE = 260;
    long lCount = 0;
    int iFirstIndex = 0;
    int iLastIndex = 0;
    int iXAxis = 0;
    int iYAxis = 0;
    int iCurveIndex = 0;
    int iLineSize = 0;
    int iFillStyle = 0;
    int iMarkerType = 0;
    int iMarkerSymbol = 0;
    int iMarkerSize = 0;
    int iLineStyle = 0;
    std::uint8_t bySet = 0;  // 1 once filled
    bool bShowMarker = false;
    bool bFill = false;
    short sFillCurve = 0;
    bool bFillTransparent = false;
    COLORREF crFillColor = 0;
    std::array<char, NAME_SIZE> szName{};
    int iDrawKind = 0;
};

class CChartDataSerie : public CChartObject {
public:
    CChartDataSerie();
    CChartDataSerie(const CChartDataSerie& other);
    CChartDataSerie& operator=(const CChartDataSerie& other);
    CChartDataSerie(CChartDataSerie&& other) noexcept;
    CChartDataSerie& operator=(CChartDataSerie&& other) noexcept;
    ~CChartDataSerie() override = default;

    void Draw(CDCEx* dc) override;
    void DrawMarkers(CDCEx* dc);

    // Points: a private copy (copy true) or the caller's array, which must outlive its use.
    void SetPoints(const TDataPoint* points, long count, bool copy);
    const TDataPoint* GetPoints() const { return m_pPoints; }
    long GetCount() const { return m_lCount; }
    bool OwnsPoints() const { return m_bOwnsPoints; }
    double GetX(int i) const { return (i < 0 || i >= m_lCount) ? 0.0 : m_pPoints[i].x; }
    double GetY(int i) const { return (i < 0 || i >= m_lCount) ? 0.0 : m_pPoints[i].y; }

    void SetAxes(int xAxis, int yAxis) {
        m_iXAxis = xAxis;
        m_iYAxis = yAxis;
    }
    int GetXAxisIndex() const { return m_iXAxis; }
    int GetYAxisIndex() const { return m_iYAxis; }
    int GetCurveIndex() const { return m_iCurveIndex; }
    void SetCurveIndex(int index) { m_iCurveIndex = index; }
    void ResetIndexRange() {
        m_iFirstIndex = 0;
        m_iLastIndex = static_cast<int>(m_lCount) - 1;
    }
    void GetInfo(TDataSerieInfo* info) const;

    void SetLineSize(int width) { m_iLineSize = width; }
    int GetLineSize() const { return m_iLineSize; }
    void SetLineStyle(int style) { m_iLineStyle = style; }
    int GetLineStyle() const { return m_iLineStyle; }
    void SetMarkerType(int type) { m_iMarkerType = type; }
    int GetMarkerType() const { return m_iMarkerType; }
    void SetMarkerSymbol(int symbol) { m_iMarkerSymbol = symbol; }
    int GetMarkerSymbol() const { return m_iMarkerSymbol; }
    void SetMarkerSize(int size) { m_iMarkerSize = size; }
    int GetMarkerSize() const { return m_iMarkerSize; }
    void SetShowMarker(bool on) { m_bShowMarker = on; }
    bool GetShowMarker() const { return m_bShowMarker; }
    void SetLabel(std::string_view name) { m_strName = name; }
    std::string GetLabel() const { return m_strName; }
    void SetFillStyle(int style) { m_iFillStyle = style; }
    int GetFillStyle() const { return m_iFillStyle; }
    void SetFillTransparent(bool on) { m_bFillTransparent = on; }
    bool GetFillTransparent() const { return m_bFillTransparent; }
    void SetFillColor(COLORREF colour) { m_crFillColor = colour; }
    COLORREF GetFillColor() const { return m_crFillColor; }
    void SetDrawKind(int kind) { m_iDrawKind = kind; }
    int GetDrawKind() const { return m_iDrawKind; }
    bool GetFillCurve() const { return m_bFill; }
    short GetFillCurveIndex() const { return m_sFillCurve; }
    void SetFillCurveIndex(short index) { m_sFillCurve = index; }
    void SetFillCurve(bool fill, short index) {
        m_bFill = fill;
        m_sFillCurve = index;
    }

    // Segments drawn by the last Draw, as (x1, y1, x2, y2).
    const std::vector<CRect>& GetSegments() const { return m_segments; }
    void AddSegment(int x1, int y1, int x2, int y2) { m_segments.emplace_back(x1, y1, x2, y2); }
    static bool HitTestSegment(int x1, int y1, int x2, int y2, int px, int py, int width);

    // Changes one point's y. A curve that borrows the caller's array (a recorded run) first takes a
    // copy of its own, so an edit on the chart never changes the caller's data.
    bool SetPointY(long i, double y);

    // Derived point arrays: n + extra points for the trends (empty for fewer than two points, a
    // polynomial that cannot be fitted, or extra beyond 10 n), n for the moving averages (empty for
    // no points or a period below 1). The linear and the cubic trend run over the point's position
    // t = 1, 2, ..., n: a straight line b t + a, and the cubic c t^3 through the origin.
    std::vector<TDataPoint> GetLinearTrend(int extra) const;
    std::vector<TDataPoint> GetCubicTrend(int extra) const;
    std::vector<TDataPoint> GetPolynomialTrend(int k, int extra);
    std::vector<TDataPoint> GetSimpleMovingAverage(int period) const;
    std::vector<TDataPoint> GetLinearMovingAverage(int period) const;
    std::vector<TDataPoint> GetExponentialMovingAverage(int period) const;
    std::vector<TDataPoint> GetTriangularMovingAverage(int period) const;
    std::vector<TDataPoint> GetSineWeightedMovingAverage(int period) const;
    // The fit of the last polynomial trend.
    const CPolynomialSolver& GetSolver() const { return m_solver; }

    // The stored record of the curve (chart archive).
    void Serialize(class CArchive& ar);

private:
    void CopyFields(const CChartDataSerie& other);
    // Whether x never decreases along the points, checked once for each new point.
    bool IsSortedByX();
    // The points a drawing has to walk: one before the first and one after the last near the plot,
    // when x is sorted and what lies further out cannot show; all of them otherwise.
    void VisibleIndexRange(const struct CAxisMapper& mx, const CRect& plot, long* first, long* last);
    void AdoptStorage(const CChartDataSerie& other);
    void FillArea(CDCEx* dc, std::vector<CPoint>& polygon, CPoint first, CPoint last);

    std::vector<TDataPoint> m_owned;  // the points when the curve owns them
    const TDataPoint* m_pPoints = nullptr;
    long m_lCount = 0;
    int m_iFirstIndex = 0;
    int m_iLastIndex = 0;
    int m_iXAxis = 0;
    int m_iYAxis = 0;
    int m_iCurveIndex = 0;
    int m_iLineSize = 1;
    int m_iFillStyle = 6;
    int m_iMarkerType = 0;
    int m_iMarkerSymbol = 0;
    int m_iMarkerSize = 10;
    int m_iLineStyle = PS_SOLID;
    bool m_bOwnsPoints = false;
    bool m_bShowMarker = false;
    bool m_bFill = false;
    bool m_bFillTransparent = true;
    COLORREF m_crFillColor = RGB(255, 255, 255);
    std::string m_strName = " ";
    int m_iDrawKind = 0;
    short m_sFillCurve = 1;
    std::vector<CRect> m_segments;
    std::vector<CPoint> m_lineEnds;  // the lines of the last drawing, kept for their room
    CPolynomialSolver m_solver;
    // The prefix of the points known to be sorted by x, and the array it was checked in.
    const TDataPoint* m_pSortedPoints = nullptr;
    long m_lSortedCount = 0;

public:
    // The smallest and largest y of a run of points, and whether one of them is not a number.
    struct YExtremes {
        double low, high;
        bool nan;
    };
    static constexpr long Y_BLOCK = 32;

private:
    // Brings the extremes of each whole block of Y_BLOCK points (from the first point) up to the
    // points there are: a drawing of a long sorted curve then reads the points only where a pixel
    // column begins or ends. Built as the points grow; the array the blocks were built for is kept,
    // and any other array, fewer points or an edit starts them anew. They grow in small pieces that
    // never move: a list that moved to a larger allocation each time it grew would have the system
    // map fresh pages for the whole list on every drawing of a live curve, which costs a drawing
    // several times its usual time late in a long run.
    void UpdateYBlocks();
    void ForgetYBlocks();
    std::deque<YExtremes> m_yBlocks;
    const TDataPoint* m_pBlockPoints = nullptr;
};
