// A curve: its points and how it draws them.
//
// Where several points fall into one pixel column, the column's lowest and highest point are drawn
// as a vertical stroke between the line that enters the column (to its first point) and the line
// that leaves it (from its last point). A spike inside a column thus always shows, and the drawing
// costs a few strokes per pixel column however many points the curve has.
#include "chart/ChartDataSerie.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

#include <algorithm>
#include <limits>
#include <memory>

#include "chart/BrushSelector.h"
#include "chart/Chart.h"
#include "chart/ChartVector.h"
#include "chart/DCEx.h"
#include "chart/PenSelector.h"

namespace {

// The points that fall into one pixel column, and the first point after them.
struct ColumnRun {
    int column, low, high, lastY, nextX, nextY;
};

// Library code that ran before (image fills, copies) may leave the upper halves of the vector
// registers in use; the scalar floating-point code below then pays a merge on every instruction,
// which makes the walk over the points several times slower. Clearing them first is free.
void ClearUpperVectorState() {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    static const bool hasAvx = __builtin_cpu_supports("avx");
    if (hasAvx) __asm__ volatile("vzeroupper");
#endif
}

// Walks on from point i while the points stay in the run's column, keeping its extremes; returns
// the index of the first point in another column (n when there is none). Nearly every point of a
// long curve passes through here, so it works on locals only.
template <typename MapX, typename MapY>
long ScanColumn(const TDataPoint* pts, long i, long n, MapX mapX, MapY mapY, ColumnRun& run) {
    ClearUpperVectorState();
    const int column = run.column;
    int lo = run.low, hi = run.high, ly = run.lastY;
    for (; i < n; ++i) {
        const int px = mapX(pts[i].x);
        const int py = mapY(pts[i].y);
        if (px != column) {
            run.nextX = px;
            run.nextY = py;
            break;
        }
        lo = std::min(lo, py);
        hi = std::max(hi, py);
        ly = py;
    }
    run.low = lo;
    run.high = hi;
    run.lastY = ly;
    return i;
}

// The linear conversions of the X and Y axes, written out (the axes' own arithmetic).
struct LinearX {
    double base, min, factor;
    int operator()(double v) const { return CAxisMapper::Clamp(base + (v - min) * factor); }
};
struct LinearY {
    double base, min, factor;
    int operator()(double v) const { return CAxisMapper::Clamp(base - (v - min) * factor); }
};

// The smallest and largest y of points [i, end), and whether one of them is not a number (which
// the comparisons pass over). Two points at a time, two of those pairs in flight.
using YExtremes = CChartDataSerie::YExtremes;

YExtremes ScanY(const TDataPoint* pts, long i, long end) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
#if defined(__SSE2__)
    __m128d lo0 = _mm_set1_pd(kInf), lo1 = lo0, hi0 = _mm_set1_pd(-kInf), hi1 = hi0;
    __m128d nan = _mm_setzero_pd();
    const double* p = &pts[0].x;
    for (; i + 4 <= end; i += 4) {
        const double* q = p + 2 * i;
        // A line a few ahead, so the walk through a long curve does not wait for memory.
        _mm_prefetch(reinterpret_cast<const char*>(q + 64), _MM_HINT_T0);
        const __m128d y01 = _mm_unpackhi_pd(_mm_loadu_pd(q), _mm_loadu_pd(q + 2));
        const __m128d y23 = _mm_unpackhi_pd(_mm_loadu_pd(q + 4), _mm_loadu_pd(q + 6));
        // The new value first: where it is not a number, the running extreme stays.
        lo0 = _mm_min_pd(y01, lo0);
        hi0 = _mm_max_pd(y01, hi0);
        lo1 = _mm_min_pd(y23, lo1);
        hi1 = _mm_max_pd(y23, hi1);
        nan = _mm_or_pd(nan, _mm_or_pd(_mm_cmpunord_pd(y01, y01), _mm_cmpunord_pd(y23, y23)));
    }
    double low[2], high[2];
    _mm_storeu_pd(low, _mm_min_pd(lo0, lo1));
    _mm_storeu_pd(high, _mm_max_pd(hi0, hi1));
    YExtremes r{std::min(low[0], low[1]), std::max(high[0], high[1]), _mm_movemask_pd(nan) != 0};
#else
    YExtremes r{kInf, -kInf, false};
#endif
    for (; i < end; ++i) {
        const double y = pts[i].y;
        r.low = y < r.low ? y : r.low;
        r.high = y > r.high ? y : r.high;
        r.nan |= y != y;
    }
    return r;
}

void Widen(YExtremes& r, const YExtremes& more) {
    r.low = std::min(r.low, more.low);
    r.high = std::max(r.high, more.high);
    r.nan |= more.nan;
}

// The extremes of points [from, to) of the curve: whole blocks from their kept extremes, the
// points of the blocks cut at either end one by one.
YExtremes ExtremesOf(const TDataPoint* points, const std::deque<YExtremes>& blocks, long from, long to) {
    constexpr long B = CChartDataSerie::Y_BLOCK;
    const long first = (from + B - 1) / B;
    const long last = std::min(to / B, static_cast<long>(blocks.size()));
    if (first >= last) return ScanY(points, from, to);
    YExtremes r = ScanY(points, from, first * B);
    const auto end = blocks.begin() + last;
    for (auto block = blocks.begin() + first; block != end; ++block) Widen(r, *block);
    Widen(r, ScanY(points, last * B, to));
    return r;
}

// The first of points [i, n) (sorted by x) whose x is at or past the edge, n when there is none,
// looked for around a guess: outwards from it in growing steps, then by halving. Each look at a
// point a column away is a wait for memory, so a good guess saves nearly all of them.
long FirstAtOrPast(const TDataPoint* pts, long i, long n, double edge, long guess) {
    auto before = [&](long k) { return pts[k].x < edge; };
    guess = std::clamp(guess, i, n);
    long low = i, high = n;  // the answer lies in [low, high]
    if (guess > i && !before(guess - 1)) {
        high = guess - 1;
        for (long step = 1; high - step >= i; step *= 2) {
            if (before(high - step)) {
                low = high - step + 1;
                break;
            }
            high -= step;
        }
    } else {
        low = guess;
        for (long step = 1; low < n; step *= 2) {
            const long probe = std::min(n - 1, low + step - 1);
            if (!before(probe)) {
                high = probe;
                break;
            }
            low = probe + 1;
        }
    }
    return std::lower_bound(pts + low, pts + std::max(low, high), edge,
                            [](const TDataPoint& p, double v) { return p.x < v; }) -
           pts;
}

// ScanColumn for points sorted by x on linear axes with x growing to the right: the run's end is
// searched for by x, starting from where a column as full as the last one would end, and only the
// extreme y values of the run are converted. Both conversions are monotonic, so this gives the very
// pixels that converting every point gives.
long ScanColumnSorted(const TDataPoint* pts, long i, long n, const LinearX& mapX, const LinearY& mapY,
                      ColumnRun& run, long& perColumn, const TDataPoint* points, long offset,
                      const std::deque<YExtremes>& blocks) {
    ClearUpperVectorState();
    const int column = run.column;
    // Where the next column begins by the axis' arithmetic, give or take a rounding.
    const double edge = mapX.min + (static_cast<double>(column) + 1.0 - mapX.base) / mapX.factor;
    const long found = FirstAtOrPast(pts, i, n, edge, i + perColumn);
    // The conversion itself decides near the edge.
    long end = found;
    while (end > i && mapX(pts[end - 1].x) != column) --end;
    while (end < n && mapX(pts[end].x) == column) ++end;
    perColumn = end - i + 1;
#if defined(__SSE2__)
    // Where the next column's search will look first: on its way while this column is scanned.
    if (end + perColumn < n) _mm_prefetch(reinterpret_cast<const char*>(pts + end + perColumn), _MM_HINT_T0);
#endif
    if (end > i) {
        const YExtremes y = ExtremesOf(points, blocks, offset + i, offset + end);
        int lo = run.low, hi = run.high;
        if (y.low <= y.high) {
            const int a = mapY(y.low), b = mapY(y.high);
            lo = std::min(lo, std::min(a, b));
            hi = std::max(hi, std::max(a, b));
        }
        if (y.nan) {
            const int p = mapY(std::numeric_limits<double>::quiet_NaN());
            lo = std::min(lo, p);
            hi = std::max(hi, p);
        }
        run.low = lo;
        run.high = hi;
        run.lastY = mapY(pts[end - 1].y);
    }
    if (end < n) {
        run.nextX = mapX(pts[end].x);
        run.nextY = mapY(pts[end].y);
    }
    return end;
}

}  // namespace

CChartDataSerie::CChartDataSerie() {
    m_colour = 0;
}

CChartDataSerie::CChartDataSerie(const CChartDataSerie& other) : CChartObject() {
    *this = other;
}

CChartDataSerie& CChartDataSerie::operator=(const CChartDataSerie& o) {
    if (this == &o) return *this;
    CopyFields(o);
    AdoptStorage(o);
    return *this;
}

CChartDataSerie::CChartDataSerie(CChartDataSerie&& other) noexcept : CChartObject() {
    *this = std::move(other);
}

CChartDataSerie& CChartDataSerie::operator=(CChartDataSerie&& o) noexcept {
    if (this == &o) return *this;
    CopyFields(o);
    m_bOwnsPoints = o.m_bOwnsPoints;
    m_lCount = o.m_lCount;
    m_owned = std::move(o.m_owned);
    m_pPoints = m_bOwnsPoints ? m_owned.data() : o.m_pPoints;
    o.m_owned.clear();
    o.m_pPoints = nullptr;
    o.m_lCount = 0;
    o.m_bOwnsPoints = false;
    return *this;
}

void CChartDataSerie::CopyFields(const CChartDataSerie& o) {
    // Of the object part only visibility, colour and owner follow the source.
    m_bVisible = o.m_bVisible;
    m_colour = o.m_colour;
    m_pOwner = o.m_pOwner;
    m_iFirstIndex = o.m_iFirstIndex;
    m_iLastIndex = o.m_iLastIndex;
    m_iXAxis = o.m_iXAxis;
    m_iYAxis = o.m_iYAxis;
    m_iCurveIndex = o.m_iCurveIndex;
    m_iLineSize = o.m_iLineSize;
    m_iFillStyle = o.m_iFillStyle;
    m_iMarkerType = o.m_iMarkerType;
    m_iMarkerSymbol = o.m_iMarkerSymbol;
    m_iMarkerSize = o.m_iMarkerSize;
    m_iLineStyle = o.m_iLineStyle;
    m_bShowMarker = o.m_bShowMarker;
    m_bFill = o.m_bFill;
    m_bFillTransparent = o.m_bFillTransparent;
    m_crFillColor = o.m_crFillColor;
    m_strName = o.m_strName;
    m_iDrawKind = o.m_iDrawKind;
    m_sFillCurve = o.m_sFillCurve;
    m_segments = o.m_segments;
    m_solver = o.m_solver;
    m_pSortedPoints = nullptr;
    m_lSortedCount = 0;
    ForgetYBlocks();
}

bool CChartDataSerie::SetPointY(long i, double y) {
    if (i < 0 || i >= m_lCount) return false;
    if (!m_bOwnsPoints) SetPoints(m_pPoints, m_lCount, true);
    m_owned[static_cast<std::size_t>(i)].y = y;
    ForgetYBlocks();
    return true;
}

bool CChartDataSerie::IsSortedByX() {
    if (m_pSortedPoints != m_pPoints || m_lSortedCount > m_lCount) {
        m_pSortedPoints = m_pPoints;
        m_lSortedCount = 0;
    }
    // A growing array (the live chart's) is checked only where it grew; an unsorted one stops at the
    // first step back and is not walked again.
    long i = std::max(1L, m_lSortedCount);
    while (i < m_lCount && m_pPoints[i].x >= m_pPoints[i - 1].x) ++i;
    m_lSortedCount = i;
    return i >= m_lCount;
}

void CChartDataSerie::ForgetYBlocks() {
    m_yBlocks.clear();
    m_pBlockPoints = nullptr;
}

void CChartDataSerie::UpdateYBlocks() {
    const auto built = static_cast<long>(m_yBlocks.size());
    if (m_pBlockPoints != m_pPoints || built * Y_BLOCK > m_lCount) {
        ForgetYBlocks();
        m_pBlockPoints = m_pPoints;
    }
    const long whole = m_lCount / Y_BLOCK;
    for (auto b = static_cast<long>(m_yBlocks.size()); b < whole; ++b)
        m_yBlocks.push_back(ScanY(m_pPoints, b * Y_BLOCK, (b + 1) * Y_BLOCK));
}

void CChartDataSerie::VisibleIndexRange(const CAxisMapper& mx, const CRect& plot, long* first, long* last) {
    *first = 0;
    *last = m_lCount - 1;
    if (mx.log || mx.yAxis || !(mx.factor > 0) || m_iLineStyle != PS_SOLID) return;
    // A fill towards another curve closes its area through the ends of this one.
    if (m_bFill && m_sFillCurve >= 0 && m_sFillCurve < m_pOwner->GetCurveCount()) return;
    if (!IsSortedByX()) return;
    // Far enough out that no pen or dot reaches into the plot from there.
    const int margin = std::max(1, m_iLineSize) + 3;
    const double lo = mx.min + (plot.left - margin - mx.base) / mx.factor;
    const double hi = mx.min + (plot.right + margin - mx.base) / mx.factor;
    const TDataPoint* begin = m_pPoints;
    const TDataPoint* end = m_pPoints + m_lCount;
    const TDataPoint* s =
        std::lower_bound(begin, end, lo, [](const TDataPoint& p, double v) { return p.x < v; });
    const TDataPoint* e =
        std::upper_bound(begin, end, hi, [](double v, const TDataPoint& p) { return v < p.x; });
    *first = std::max(0L, static_cast<long>(s - begin) - 1);
    *last = std::min(m_lCount - 1, static_cast<long>(e - begin));
    if (*last < *first) *last = *first;
}

void CChartDataSerie::AdoptStorage(const CChartDataSerie& o) {
    m_bOwnsPoints = o.m_bOwnsPoints;
    m_lCount = o.m_lCount;
    if (o.m_bOwnsPoints && o.m_pPoints) {
        m_owned = o.m_owned;
        m_pPoints = m_owned.data();
    } else {
        m_owned.clear();
        m_pPoints = o.m_pPoints;
    }
}

void CChartDataSerie::SetPoints(const TDataPoint* points, long count, bool copy) {
    if (copy) {
        m_owned.assign(points, points + count);
        m_pPoints = m_owned.data();
    } else {
        m_owned.clear();
        m_owned.shrink_to_fit();
        m_pPoints = points;
    }
    // The same borrowed array handed over again has grown at its end (the live chart's store only
    // appends): what was found sorted stays sorted. Anything else is checked anew.
    if (copy || points != m_pSortedPoints) m_lSortedCount = 0;
    // Fewer points in the same array: a new recording in it, whose blocks are not the old ones.
    if (copy || points != m_pBlockPoints || count < static_cast<long>(m_yBlocks.size()) * Y_BLOCK)
        ForgetYBlocks();
    m_lCount = count;
    m_bOwnsPoints = copy;
}

bool CChartDataSerie::HitTestSegment(int x1, int y1, int x2, int y2, int px, int py, int width) {
    if (x1 == x2 && y1 == y2) return false;
    const int tolerance = std::max(1, width / 2);
    return PointLineDistance(x1, y1, x2, y2, px, py) <= tolerance;
}

void CChartDataSerie::Draw(CDCEx* dc) {
    m_segments.clear();
    if (!m_pOwner || m_lCount <= 0 || !m_pPoints) return;
    if (m_iXAxis < 0 || m_iXAxis >= m_pOwner->GetXAxisCount() || m_iYAxis < 0 ||
        m_iYAxis >= m_pOwner->GetYAxisCount())
        return;
    const bool bw = dc->IsBlackWhite();
    COLORREF colour = m_colour;
    if (bw)
        colour = 0;
    else if (m_bSelected)
        colour = RGB(255 - GetRValue(colour), 255 - GetGValue(colour), 255 - GetBValue(colour));
    CPenSelector pen(colour, m_iLineSize, dc, m_iLineStyle);
    const CAxisMapper mx = m_pOwner->GetXAxis(m_iXAxis).GetMapper();
    const CAxisMapper my = m_pOwner->GetYAxis(m_iYAxis).GetMapper();
    const CRect plot = m_pOwner->GetPlotRect();
    const int w = m_iLineSize;
    const bool dots = m_iDrawKind == 1;

    // Zoomed in on a long curve, only the points near the plot are walked.
    long firstIndex = 0, lastIndex = m_lCount - 1;
    VisibleIndexRange(mx, plot, &firstIndex, &lastIndex);

    std::vector<CPoint> polygon;
    const TDataPoint* pts = m_pPoints + firstIndex;
    const CPoint p0(mx.Pixel(pts[0].x), my.Pixel(pts[0].y));
    if (m_bFill) polygon.push_back(p0);
    auto dot = [&](CPoint p) { dc->Ellipse(p.x - w, p.y - w, p.x + w, p.y + w); };
    auto segment = [&](CPoint a, CPoint b) {
        if (plot.PtInRect(b) || plot.PtInRect(a)) AddSegment(a.x, a.y, b.x, b.y);
    };
    // The lines go to the device in one batch at the end; `at` is where the last one ended.
    std::vector<CPoint>& lines = m_lineEnds;
    lines.clear();
    CPoint at = p0;
    auto lineTo = [&](CPoint p) {
        lines.push_back(at);
        lines.push_back(p);
        at = p;
    };
    if (dots) dot(p0);

    // The column being drawn: its first point (where the line entered), its extremes, its last y.
    CPoint entry = p0;
    int low = p0.y, high = p0.y, lastY = p0.y;
    auto closeColumn = [&]() {
        if (low != high) {
            const CPoint top(entry.x, low), bottom(entry.x, high);
            segment(top, bottom);
            if (dots) {
                if (top != entry) dot(top);
                if (bottom != entry) dot(bottom);
            } else {
                at = top;
                lineTo(CPoint(bottom.x, bottom.y + 1));
                at = CPoint(entry.x, lastY);
            }
        }
        if (m_bFill && lastY != entry.y) polygon.emplace_back(entry.x, lastY);
    };

    const long n = lastIndex - firstIndex + 1;
    auto walk = [&](auto mapX, auto mapY, auto scan) {
        long i = 1;
        while (i < n) {
            ColumnRun run{entry.x, low, high, lastY, entry.x, lastY};
            i = scan(pts, i, n, mapX, mapY, run);
            low = run.low;
            high = run.high;
            lastY = run.lastY;
            if (i >= n) break;
            closeColumn();
            const CPoint from(entry.x, lastY), p(run.nextX, run.nextY);
            segment(from, p);
            if (dots)
                dot(p);
            else
                lineTo(p);
            if (m_bFill) polygon.push_back(p);
            entry = p;
            low = high = lastY = p.y;
            ++i;
        }
    };
    // Every point is converted, so the usual linear case gets the conversion written out in the
    // loop (the same arithmetic as the axes' own conversion).
    auto scanEach = [](const TDataPoint* p, long i, long end, auto mapX, auto mapY, ColumnRun& run) {
        return ScanColumn(p, i, end, mapX, mapY, run);
    };
    if (!mx.log && !my.log && !mx.yAxis && my.yAxis) {
        const LinearX linearX{mx.base, mx.min, mx.factor};
        const LinearY linearY{my.base, my.min, my.factor};
        // A long sorted curve (the live chart's) has many points to a column: they are found by
        // their x rather than converted one by one.
        long perColumn = 1;
        if (mx.factor > 0 && IsSortedByX()) {
            UpdateYBlocks();
            walk(linearX, linearY,
                 [&](const TDataPoint* p, long i, long end, const LinearX& mapX, const LinearY& mapY,
                     ColumnRun& run) {
                     return ScanColumnSorted(p, i, end, mapX, mapY, run, perColumn, m_pPoints, firstIndex,
                                             m_yBlocks);
                 });
        } else {
            walk(linearX, linearY, scanEach);
        }
    } else {
        walk([&](double v) { return mx.Pixel(v); }, [&](double v) { return my.Pixel(v); }, scanEach);
    }
    closeColumn();
    if (!dots) {
        dc->LineSegments(lines);
        dc->MoveTo(at);
    }
    if (m_bFill) FillArea(dc, polygon, p0, CPoint(entry.x, lastY));
}

void CChartDataSerie::FillArea(CDCEx* dc, std::vector<CPoint>& polygon, CPoint first, CPoint last) {
    const CRect plot = m_pOwner->GetPlotRect();
    const int other = m_sFillCurve;
    // A fill-to curve that does not exist (the default index 1 on a chart of one curve) fills down to
    // the bottom of the plot, as -1 does.
    const bool toCurve = other >= 0 && other < m_pOwner->GetCurveCount();
    if (toCurve) {
        CChartDataSerie& c = m_pOwner->GetCurve(other);
        const int xi = c.GetXAxisIndex(), yi = c.GetYAxisIndex();
        if (xi >= 0 && xi < m_pOwner->GetXAxisCount() && yi >= 0 && yi < m_pOwner->GetYAxisCount()) {
            const CAxisMapper mx = m_pOwner->GetXAxis(xi).GetMapper();
            const CAxisMapper my = m_pOwner->GetYAxis(yi).GetMapper();
            polygon.reserve(polygon.size() + static_cast<std::size_t>(c.GetCount()));
            for (long i = c.GetCount() - 1; i >= 0; --i)
                polygon.emplace_back(mx.Pixel(c.GetPoints()[i].x), my.Pixel(c.GetPoints()[i].y));
        }
    } else {
        polygon.emplace_back(last.x, plot.bottom);
        polygon.emplace_back(first.x, plot.bottom);
    }
    const bool bw = dc->IsBlackWhite();
    const int oldMode = dc->SetBkMode(m_bFillTransparent ? TRANSPARENT : OPAQUE);
    const int oldRop = m_bFillTransparent ? dc->SetROP2(R2_NOTXORPEN) : dc->GetROP2();
    const CPen oldPen = dc->SelectObject(CPen(PS_NULL, 0, 0));
    const COLORREF fill = bw ? RGB(0, 0, 0) : m_crFillColor;
    {
        std::unique_ptr<CBrushSelector> brush =
            m_iFillStyle == 6 ? std::make_unique<CBrushSelector>(fill, dc)
                              : std::make_unique<CBrushSelector>(fill, m_iFillStyle, dc);
        dc->Polygon(polygon);
    }
    dc->SelectObject(oldPen);
    dc->SetBkMode(oldMode);
    dc->SetROP2(m_bFillTransparent ? oldRop : R2_COPYPEN);
}

void CChartDataSerie::DrawMarkers(CDCEx* dc) {
    if (!m_pOwner || m_lCount <= 0 || m_iXAxis < 0 || m_iXAxis >= m_pOwner->GetXAxisCount() || m_iYAxis < 0 ||
        m_iYAxis >= m_pOwner->GetYAxisCount())
        return;
    const int size = std::max(1, m_iMarkerSize);
    const int room = (m_pOwner->GetPlotRect().Width() / size) / 4;
    long step = 2;
    if (room > 0) step = m_lCount / room;
    if (step < 1) step = 2;
    if (m_pOwner->GetMode() == 7) step = 1;
    CChartAxis& xAxis = m_pOwner->GetXAxis(m_iXAxis);
    CChartAxis& yAxis = m_pOwner->GetYAxis(m_iYAxis);
    const bool symbol = m_iMarkerType == 1;
    const int shown = symbol ? m_iMarkerSymbol : m_pOwner->GetCurveIndex(this);
    const COLORREF colour = dc->IsBlackWhite() ? RGB(0, 0, 0) : m_colour;
    for (long i = 0; i < m_lCount; i += step) {
        const int x = xAxis.ValueToPoint(&m_pPoints[i]).x - m_iMarkerSize / 2;
        const int y = yAxis.ValueToPoint(&m_pPoints[i]).y - m_iMarkerSize / 2;
        yAxis.DrawCurveMarker(dc, x, y, shown, m_iMarkerSize, colour, symbol);
    }
}

void CChartDataSerie::GetInfo(TDataSerieInfo* info) const {
    if (!info) return;
    TDataSerieInfo r;
    r.lCount = m_lCount;
    r.iFirstIndex = m_iFirstIndex;
    r.iLastIndex = m_iLastIndex;
    r.iXAxis = m_iXAxis;
    r.iYAxis = m_iYAxis;
    r.iCurveIndex = m_iCurveIndex;
    r.iLineSize = m_iLineSize;
    r.iFillStyle = m_iFillStyle;
    r.iMarkerType = m_iMarkerType;
    r.iMarkerSymbol = m_iMarkerSymbol;
    r.iMarkerSize = m_iMarkerSize;
    r.iLineStyle = m_iLineStyle;
    r.bySet = 1;
    r.bShowMarker = m_bShowMarker;
    r.bFill = m_bFill;
    r.sFillCurve = m_sFillCurve;
    r.bFillTransparent = m_bFillTransparent;
    r.crFillColor = m_crFillColor;
    // A name too long for the record ends before the character that no longer fits whole.
    std::size_t n = std::min(m_strName.size(), TDataSerieInfo::NAME_SIZE - 1);
    if (n < m_strName.size())
        while (n > 0 && (static_cast<unsigned char>(m_strName[n]) & 0xC0) == 0x80) --n;
    std::copy_n(m_strName.begin(), n, r.szName.begin());
    r.iDrawKind = m_iDrawKind;
    *info = r;
}
