// The axis object: ranges, value/pixel mapping, point lookup, measuring, markers, formats.
#include "chart/ChartAxis.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "chart/Chart.h"
#include "chart/ChartDrawing.h"
#include "chart/DCEx.h"
#include "chart/FontSelector.h"
#include "chart/NumberFormat.h"
#include "chart/OleDateTime.h"
#include "platform/gdi/ScreenDC.h"

namespace {

// True when either bound exceeds a million in magnitude. ApplyRange then switches the label format
// to exponent notation unless the axis shows time.
bool IsLarge(double min, double max) {
    return std::fabs(min) > 1e6 || std::fabs(max) > 1e6;
}

}  // namespace

double CAxisMapper::Log10(double v) {
    return std::log10(v);
}

CChartAxis::CChartAxis() {
    m_colour = RGB(0, 0, 0);
    SetFont("Arial", 13, FW_NORMAL);
    SetTitleFont("Arial", 14, FW_BOLD);
}

// The copy goes through operator=, so both share one field list.
CChartAxis::CChartAxis(const CChartAxis& other) : CChartObject() {
    *this = other;
}

// Copies each field listed here, including the owner pointer, so a copy reports to the same chart
// until SetOwner changes it.
CChartAxis& CChartAxis::operator=(const CChartAxis& o) {
    if (this == &o) return *this;
    m_bAutoScale = o.m_bAutoScale;
    m_bVisible = o.m_bVisible;
    m_bShowGrid = o.m_bShowGrid;
    m_bTimeAxis = o.m_bTimeAxis;
    m_bShowMarker = o.m_bShowMarker;
    m_strLabel = o.m_strLabel;
    m_strDisplayFmt = o.m_strDisplayFmt;
    m_dFullMin = o.m_dFullMin;
    m_dFullMax = o.m_dFullMax;
    m_dCurrentMin = o.m_dCurrentMin;
    m_dCurrentMax = o.m_dCurrentMax;
    m_dStep = o.m_dStep;
    m_iOriginX = o.m_iOriginX;
    m_iOriginY = o.m_iOriginY;
    m_iKind = o.m_iKind;
    m_iArrowSize = o.m_iArrowSize;
    m_iTickSize = o.m_iTickSize;
    m_iMarkerSize = o.m_iMarkerSize;
    m_pOwner = o.m_pOwner;
    m_colour = o.m_colour;
    m_crGridColor = o.m_crGridColor;
    m_iGridStyle = o.m_iGridStyle;
    m_dEndMargin = o.m_dEndMargin;
    m_dMarkerSpace = o.m_dMarkerSpace;
    m_dCurrentSpan = o.m_dCurrentSpan;
    m_scaled = o.m_scaled;
    m_iLength = o.m_iLength;
    m_iPlacement = o.m_iPlacement;
    m_iScale = o.m_iScale;
    m_colorRanges = o.m_colorRanges;
    m_zoomStack = o.m_zoomStack;
    m_markers = o.m_markers;
    m_font = o.m_font;
    m_titleFont = o.m_titleFont;
    return *this;
}

// Decimals 0 to 3 pick a fixed format. Anything larger falls back to two decimals, so 5 gives
// "%5.2f".
void CChartAxis::SetDecimals(UINT decimals) {
    static constexpr const char* kFormats[] = {"%5.0f", "%5.1f", "%5.2f", "%5.3f"};
    m_strDisplayFmt = decimals <= 3 ? kFormats[decimals] : "%5.2f";
}

// A null LOGFONT leaves the axis with the old font deleted and no new one.
void CChartAxis::SetFont(const LOGFONT* lf) {
    m_font.DeleteObject();
    if (lf) m_font.CreateFontIndirect(lf);
}

void CChartAxis::SetFont(std::string_view face, int height, int weight) {
    m_font.DeleteObject();
    m_font.CreateFont(height, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                      CLIP_CHARACTER_PRECIS, ANTIALIASED_QUALITY, 0, face);
}

void CChartAxis::SetTitleFont(const LOGFONT* lf) {
    m_titleFont.DeleteObject();
    if (lf) m_titleFont.CreateFontIndirect(lf);
}

void CChartAxis::SetTitleFont(std::string_view face, int height, int weight) {
    m_titleFont.DeleteObject();
    m_titleFont.CreateFont(height, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_CHARACTER_PRECIS, ANTIALIASED_QUALITY, 0, face);
}

// ---- ranges -------------------------------------------------------------------------------------

CRect CChartAxis::PlotRect() const {
    return m_pOwner ? m_pOwner->GetPlotRect() : CRect();
}

bool CChartAxis::OwnerVisible() const {
    return m_pOwner && m_pOwner->IsWindowVisible();
}

bool CChartAxis::HasUsableRange() const {
    return std::isfinite(m_dCurrentMin) && std::isfinite(m_dCurrentMax) && m_dCurrentMin <= m_dCurrentMax &&
           std::isfinite(m_dCurrentMax - m_dCurrentMin);
}

// A log axis with equal bounds is widened a decade each way (5,5 becomes 0.5,50) and floored at
// 1e-16 and 1e-15, with the step zeroed. A linear axis with equal bounds is widened by 1 (3,3
// becomes 2,4). The step is then taken as given, measured from pixels when the owner window is
// visible, or else set to a tenth of the span.
void CChartAxis::ApplyRange(double min, double max, bool full, double step) {
    if (IsLog()) {
        if (max == min) {
            min *= 0.1;
            max *= 10;
        }
        m_dStep = 0;
        m_dCurrentMin = min >= 1e-16 ? min : 1e-16;
        m_dCurrentMax = max >= 1e-15 ? max : 1e-15;
        if (full) {
            m_dFullMin = m_dCurrentMin;
            m_dFullMax = m_dCurrentMax;
        }
        if (IsLarge(m_dCurrentMin, m_dCurrentMax) && !m_bTimeAxis) m_strDisplayFmt = "%5.2e";
        return;
    }
    if (max == min) {
        min -= 1;
        max += 1;
    }
    if (IsLarge(min, max) && !m_bTimeAxis) m_strDisplayFmt = "%5.2e";
    m_dCurrentMin = min;
    m_dCurrentMax = max;
    if (full) {
        m_dFullMin = min;
        m_dFullMax = max;
    }
    if (step != 0) {
        m_dStep = step;
    } else if (OwnerVisible()) {
        RecalcStep();
    } else {
        m_dStep = (max - min) / 10;
    }
}

// Reversed bounds are refused. Otherwise both the full and the current range are set.
bool CChartAxis::SetRange(double min, double max) {
    if (max < min) return false;
    ApplyRange(min, max, true, 0);
    return true;
}

// Reversed bounds are refused. The full range stays as it was.
bool CChartAxis::SetCurrentRange(double min, double max, double step) {
    if (max < min) return false;
    ApplyRange(min, max, false, step);
    return true;
}

// Returns to the full range with a tenth of it as the step, so 0..50 gives a step of 5.
void CChartAxis::Reset() {
    m_dCurrentMin = m_dFullMin;
    m_dCurrentMax = m_dFullMax;
    m_dStep = (m_dFullMax - m_dFullMin) / 10;
}

void CChartAxis::GetRange(double* min, double* max, double* step) const {
    if (min) *min = m_dCurrentMin;
    if (max) *max = m_dCurrentMax;
    if (step) *step = m_dStep;
}

void CChartAxis::GetFullRange(double* min, double* max) const {
    if (min) *min = m_dFullMin;
    if (max) *max = m_dFullMax;
}

// The labels are measured on a screen DC. The axis length is the plot extent minus the end margin
// and marker space. The step is the value span per pixel times one label's extent, so labels sit
// one label apart. For example, a span of 100 over 500 pixels with 40-pixel labels gives a step of
// 8.
void CChartAxis::RecalcStep() {
    CScreenDC screen;
    CDCEx dc(screen.GetSafeHdc());
    const CRect plot = PlotRect();
    int length;
    int label;
    if (m_iKind == 1) {
        const int top = static_cast<int>(plot.top + m_dEndMargin + m_dMarkerSpace);
        length = plot.bottom - top;
        label = GetMaxLabelHeight(&dc);
    } else {
        const int right = static_cast<int>(plot.right - m_dEndMargin - m_dMarkerSpace);
        length = right - plot.left;
        label = GetMaxLabelWidth(&dc);
    }
    if (length == 0) length = 1;
    m_dStep = (m_dCurrentMax - m_dCurrentMin) / length * label;
}

void CChartAxis::ZoomByFactor(double factor) {
    // About the centre of what is shown: the same region, factor times narrower (or wider).
    if (!(factor > 0) || !HasUsableRange()) return;
    // For example, factor 2 on 0..10 shows 2.5..7.5.
    const double centre = (m_dCurrentMin + m_dCurrentMax) / 2;
    if (!m_bTimeAxis) {
        const double half = (m_dCurrentMax - m_dCurrentMin) / (2 * factor);
        SetCurrentRange(centre - half, centre + half, 0);
        return;
    }
    // A time axis keeps whole seconds.
    const auto half = static_cast<std::int64_t>(
        static_cast<double>(COleDateTime::SpanSeconds(m_dCurrentMax - m_dCurrentMin)) / (2 * factor));
    m_dCurrentMin = centre - static_cast<double>(half) / 86400.0;
    m_dCurrentMax = centre + static_cast<double>(half) / 86400.0;
}

// ---- mapping ------------------------------------------------------------------------------------

double CChartAxis::PixelToValue(int pixel) {
    const CRect plot = PlotRect();
    const double d = m_iKind == 1 ? plot.bottom - pixel : pixel - plot.left;
    if (IsLog()) {
        const double lmin = std::log10(m_dCurrentMin), lmax = std::log10(m_dCurrentMax);
        return std::pow(10.0, d / m_iLength * (lmax - lmin) + lmin);
    }
    m_dCurrentSpan = m_dCurrentMax - m_dCurrentMin;
    return m_dCurrentMin + d / (m_iLength / m_dCurrentSpan);
}

// Snapshots the axis state once so many points can be mapped cheaply. It also refreshes
// m_dCurrentSpan as a side effect.
CAxisMapper CChartAxis::GetMapper() {
    const CRect plot = PlotRect();
    m_dCurrentSpan = m_dCurrentMax - m_dCurrentMin;
    CAxisMapper m;
    m.yAxis = m_iKind == 1;
    m.base = m.yAxis ? plot.bottom : plot.left;
    m.log = IsLog();
    m.length = m_iLength;
    if (m.log) {
        m.min = std::log10(m_dCurrentMin);
        m.logSpan = std::log10(m_dCurrentMax) - m.min;
    } else {
        m.min = m_dCurrentMin;
        m.factor = m_iLength / m_dCurrentSpan;
    }
    return m;
}

CPoint CChartAxis::ValueToPoint(const TDataPoint* point) {
    const CAxisMapper m = GetMapper();
    // Only the coordinate along this axis is filled in, and the other stays 0.
    return m_iKind == 1 ? CPoint(0, m.Pixel(point->y)) : CPoint(m.Pixel(point->x), 0);
}

// Leaves 0 for a null-free call with a bad curve or fewer than two points. Otherwise the spacing
// of the first two x values gives a starting guess, then the walk moves to the match. With x
// values 0,1,2,3 and x = 1.5, the guess is 1 and the forward walk stops at 2.
void CChartAxis::FindPointIndex(long* index, double x, int curve) const {
    if (!index) return;
    *index = 0;
    if (!m_pOwner || curve < 0 || curve >= m_pOwner->GetCurveCount()) return;
    const CChartDataSerie& c = m_pOwner->GetCurve(curve);
    const TDataPoint* p = c.GetPoints();
    const long n = c.GetCount();
    if (n < 2) return;
    const double q = (x - p[0].x) / std::fabs(p[1].x - p[0].x);
    // Equal first x values or a huge quotient give a non-finite or out-of-range guess, so the
    // search starts at 0.
    long i = (std::isfinite(q) && q >= INT32_MIN && q <= INT32_MAX) ? static_cast<std::int32_t>(q) : 0;
    if (i < 0) i = 0;
    if (i >= n) i = n - 1;
    if (x < p[i].x) {
        while (i > 0 && x < p[i].x) --i;
    } else {
        while (i < n - 1 && x >= p[i].x) ++i;
    }
    *index = i;
}

// ---- measuring and formats ----------------------------------------------------------------------

std::string CChartAxis::FormatLabel(double value, bool printfOnly) const {
    // A time axis formats as a date unless printfOnly is set. The decimal sign comes from the
    // owner, or '.' when there is none.
    if (m_bTimeAxis && !printfOnly) return COleDateTime(value).Format(m_strDisplayFmt);
    const char sign = m_pOwner ? m_pOwner->GetDecimalSign() : '.';
    if (IsLog()) return chart::FormatNumber(m_strDisplayFmt, value, sign);
    // Labels a tick step apart must not read the same ("2, 2, 1" for 2, 1.5, 1 at no decimals).
    return chart::FormatNumber(chart::FormatForStep(m_strDisplayFmt, HasUsableRange() ? TickStep() : 0),
                               value, sign);
}

// Measured with the tick font on dc. The wider of the min and max labels, scaled by 1.4, plus the
// tick size. Falls back to the tick size alone when the range is unusable.
int CChartAxis::GetMaxLabelWidth(CDCEx* dc) {
    CFontSelector font(m_font, dc, false);
    if (!HasUsableRange()) return m_iTickSize;
    const int w1 = static_cast<int>(GetMultiLineTextExtent(dc, FormatLabel(m_dCurrentMin)).cx * 1.4);
    const int w2 = static_cast<int>(GetMultiLineTextExtent(dc, FormatLabel(m_dCurrentMax)).cx * 1.4);
    return std::max(w1 + m_iTickSize, w2 + m_iTickSize);
}

// The height of the full-range minimum label plus the tick size.
int CChartAxis::GetMaxLabelHeight(CDCEx* dc) {
    CFontSelector font(m_font, dc, false);
    return GetMultiLineTextExtent(dc, FormatLabel(m_dFullMin)).cy + m_iTickSize;
}

CSize CChartAxis::GetTitleSize(CDCEx* dc) {
    CFontSelector font(m_titleFont, dc, false);
    return GetMultiLineTextExtent(dc, m_strLabel);
}

// In integer mode 0.1 is added to positive values before truncating, so 2.95 prints 3, with the
// result clamped to int range. Above an hour it prints h:mm:ss, so 3725 gives 1:02:05. Otherwise,
// including exactly 3600, it prints three decimals.
std::string CChartAxis::FormatSeconds(double seconds) const {
    char buf[64];
    if (m_bTimeAsInteger) {
        const double s = seconds > 0 ? seconds + 0.1 : seconds;
        std::snprintf(buf, sizeof buf, "%d", static_cast<int>(std::clamp(s, -2147483648.0, 2147483647.0)));
    } else if (seconds > 3600) {
        const long long h = static_cast<long long>(seconds / 3600);
        const double rest = seconds - static_cast<double>(h) * 3600;
        const int m = static_cast<int>(rest / 60);
        const int s = static_cast<int>(rest - m * 60);
        std::snprintf(buf, sizeof buf, "%lld:%.2d:%.2d", h, m, s);
    } else {
        std::snprintf(buf, sizeof buf, "%.3f", seconds);
    }
    return buf;
}

// Scales one digit past the target, adds ±5, drops that digit and truncates, which rounds halves
// away from zero: 2.5 at 0 decimals gives 3, and -2.5 gives -3.
double CChartAxis::RoundToDecimals(double value, int decimals) {
    double x = value * std::pow(10.0, decimals + 1);
    x += value >= 0 ? 5 : -5;
    x /= 10;
    return std::trunc(x) / std::pow(10.0, decimals);
}

// ---- markers and colour ranges ------------------------------------------------------------------

int CChartAxis::IndexInChart() const {
    return m_pOwner ? m_pOwner->GetAxisIndex(this) : -1;
}

// An index equal to the count appends, and anything above it or negative is ignored. On an x axis
// (kind 0) the marker font is rotated by 900 tenths of a degree, which is 90 degrees.
void CChartAxis::SetMarker(int i, double value, int penStyle, COLORREF colour) {
    if (i < 0 || i > GetMarkerCount()) return;
    TAxisMarker m;
    m.value = value;
    m.penStyle = penStyle;
    m.colour = colour;
    m.penWidth = 1;
    m.flag = 1;
    m.showValue = true;
    m.font = m_font.LogFont();
    if (m_iKind == 0) {
        m.font.lfEscapement = 900;
        m.font.lfOrientation = 900;
        m.font.lfClipPrecision = CLIP_LH_ANGLES;
    }
    if (i == GetMarkerCount())
        m_markers.push_back(m);
    else
        m_markers[static_cast<std::size_t>(i)] = m;
    if (m_pOwner) m_pOwner->Invalidate(TRUE);
}

// An out-of-range index is ignored, and nothing is redrawn.
void CChartAxis::DeleteMarker(UINT i) {
    if (i < m_markers.size()) m_markers.erase(m_markers.begin() + i);
}

void CChartAxis::SetColorRange(int i, double from, double to, COLORREF colour, COLORREF colour2,
                               std::string_view caption, int fillStyle) {
    if (i < 0 || i > GetColorRangeCount()) return;
    TColorRange r;
    r.from = from;
    r.to = to;
    r.colour = colour;
    r.colour2 = colour2;
    r.fillStyle = fillStyle;
    // Cut to kCaptionSize - 1 so the archive's fixed caption field always keeps its terminating
    // zero.
    r.caption = std::string(caption.substr(0, TColorRange::kCaptionSize - 1));
    if (i == GetColorRangeCount())
        m_colorRanges.push_back(r);
    else
        m_colorRanges[static_cast<std::size_t>(i)] = r;
    if (m_pOwner) m_pOwner->Invalidate(TRUE);
}

void CChartAxis::DeleteColorRange(UINT i) {
    if (i < m_colorRanges.size()) m_colorRanges.erase(m_colorRanges.begin() + i);
}
