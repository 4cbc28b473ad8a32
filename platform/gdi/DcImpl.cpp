#include "platform/gdi/DcImpl.h"

#include <QCoreApplication>
#include <QGlyphRun>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPolygon>
#include <QTextLayout>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gdi/FontMap.h"
#include "platform/gdi/TextMeasurer.h"

namespace {

// Device coordinates beyond this are cut before they reach the painter, whose fixed-point
// rasteriser cannot take arbitrary integers. Far larger than any page or window.
constexpr double kGuard = 16384.0;

QColor ToQColor(COLORREF c, int alpha = 255) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c), alpha);
}

QRect ToQRect(const CRect& r) {
    return QRect(r.left, r.top, r.Width(), r.Height());
}

CRect Normalized(CRect r) {
    r.NormalizeRect();
    return r;
}

CRect ClampToGuard(CRect r) {
    const int g = static_cast<int>(kGuard);
    return CRect(std::clamp(r.left, -g, g), std::clamp(r.top, -g, g), std::clamp(r.right, -g, g),
                 std::clamp(r.bottom, -g, g));
}

bool InGuard(CPoint p) {
    return std::abs(p.x) <= kGuard && std::abs(p.y) <= kGuard;
}

// Cuts the segment a-b to the guard square (Liang-Barsky). False when nothing of it is inside.
bool ClipSegment(double& x0, double& y0, double& x1, double& y1) {
    double t0 = 0.0, t1 = 1.0;
    const double dx = x1 - x0, dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 + kGuard, kGuard - x0, y0 + kGuard, kGuard - y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    const double nx0 = x0 + t0 * dx, ny0 = y0 + t0 * dy, nx1 = x0 + t1 * dx, ny1 = y0 + t1 * dy;
    x0 = nx0;
    y0 = ny0;
    x1 = nx1;
    y1 = ny1;
    return true;
}

// Sutherland-Hodgman against the guard square, so far-away vertices keep their edges' slopes.
QPolygon ClipPolygon(std::span<const CPoint> pts) {
    std::vector<std::pair<double, double>> poly;
    poly.reserve(pts.size());
    for (CPoint p : pts) poly.emplace_back(p.x, p.y);
    for (int edge = 0; edge < 4 && !poly.empty(); ++edge) {
        auto inside = [edge](const std::pair<double, double>& p) {
            switch (edge) {
                case 0:
                    return p.first >= -kGuard;
                case 1:
                    return p.first <= kGuard;
                case 2:
                    return p.second >= -kGuard;
                default:
                    return p.second <= kGuard;
            }
        };
        auto cross = [edge](const std::pair<double, double>& a, const std::pair<double, double>& b) {
            const double bound = (edge == 0 || edge == 2) ? -kGuard : kGuard;
            if (edge < 2) {
                const double t = (bound - a.first) / (b.first - a.first);
                return std::make_pair(bound, a.second + t * (b.second - a.second));
            }
            const double t = (bound - a.second) / (b.second - a.second);
            return std::make_pair(a.first + t * (b.first - a.first), bound);
        };
        std::vector<std::pair<double, double>> out;
        for (std::size_t i = 0; i < poly.size(); ++i) {
            const auto& cur = poly[i];
            const auto& prev = poly[(i + poly.size() - 1) % poly.size()];
            if (inside(cur)) {
                if (!inside(prev)) out.push_back(cross(prev, cur));
                out.push_back(cur);
            } else if (inside(prev)) {
                out.push_back(cross(prev, cur));
            }
        }
        poly = std::move(out);
    }
    QPolygon result;
    result.reserve(static_cast<qsizetype>(poly.size()));
    for (const auto& [x, y] : poly)
        result << QPoint(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
    return result;
}

QPen MakeQPen(const CPen& pen, int alpha) {
    if (pen.Style() == PS_NULL) return QPen(Qt::NoPen);
    const QColor colour = ToQColor(pen.Colour(), alpha);
    if (pen.Width() > 1) {
        // A geometric pen: drawn solid whatever its style, with round ends and joins.
        QPen q(colour, pen.Width());
        q.setCapStyle(Qt::RoundCap);
        q.setJoinStyle(Qt::RoundJoin);
        return q;
    }
    QPen q(colour, 0);
    q.setCosmetic(true);
    q.setCapStyle(Qt::FlatCap);
    switch (pen.Style()) {
        case PS_DASH:
            q.setDashPattern({18, 6});
            break;
        case PS_DOT:
            q.setDashPattern({3, 3});
            break;
        case PS_DASHDOT:
            q.setDashPattern({9, 6, 3, 6});
            break;
        case PS_DASHDOTDOT:
            q.setDashPattern({9, 3, 3, 3, 3, 3});
            break;
        default:
            break;
    }
    return q;
}

Qt::BrushStyle HatchStyle(int hatch) {
    switch (hatch) {
        case HS_HORIZONTAL:
            return Qt::HorPattern;
        case HS_VERTICAL:
            return Qt::VerPattern;
        case HS_FDIAGONAL:
            return Qt::FDiagPattern;
        case HS_BDIAGONAL:
            return Qt::BDiagPattern;
        case HS_CROSS:
            return Qt::CrossPattern;
        case HS_DIAGCROSS:
            return Qt::DiagCrossPattern;
        default:
            return Qt::SolidPattern;
    }
}

QBrush MakeQBrush(const CBrush& brush, int alpha) {
    switch (brush.GetKind()) {
        case CBrush::Kind::Solid:
            return QBrush(ToQColor(brush.Colour(), alpha));
        case CBrush::Kind::Hatch:
            return QBrush(ToQColor(brush.Colour(), alpha), HatchStyle(brush.Hatch()));
        default:
            return QBrush(Qt::NoBrush);
    }
}

// ---- text helpers -------------------------------------------------------------------------------

std::size_t NextCodePoint(std::string_view s, std::size_t i) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    return i;
}

// Where a text too wide for width is cut before its "...": the end of its longest start (whole
// characters, shorter than the text) that fits with the dots, 0 when none does. The starts are
// tried in steps that double, then halve, so a long text (a description of thousands of characters)
// costs a few measurements of little more than what fits, never one per character.
std::size_t EllipsisEnd(std::string_view text, int width, ITextMeasurer& m, const LOGFONT& lf) {
    std::vector<std::size_t> ends;  // the ends of the text's starts: ends[k] after k + 1 characters
    for (std::size_t i = 0; i < text.size();) {
        i = NextCodePoint(text, i);
        if (i < text.size()) ends.push_back(i);
    }
    const auto fits = [&](std::size_t k) {
        return m.TextWidth(lf, std::string(text.substr(0, ends[k])) + "...") <= width;
    };
    if (ends.empty() || !fits(0)) return 0;
    // fits(good) holds; past the last start, or at bad, it does not.
    std::size_t good = 0, bad = 1;
    while (bad < ends.size() && fits(bad)) {
        good = bad;
        bad = std::min(ends.size(), bad * 2 + 1);
    }
    while (bad - good > 1) {
        const std::size_t middle = good + (bad - good) / 2;
        (fits(middle) ? good : bad) = middle;
    }
    return ends[good];
}

struct TextLine {
    std::string text;
    int underline = -1;  // byte offset of the character marked by "&"
};

// "&x" marks x, "&&" stands for "&".
TextLine StripPrefix(std::string_view s) {
    TextLine line;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&' && i + 1 < s.size()) {
            ++i;
            if (s[i] != '&' && line.underline < 0) line.underline = static_cast<int>(line.text.size());
        }
        line.text += s[i];
    }
    return line;
}

constexpr std::size_t kKeptShapes = 2048;

// The glyphs of a line of text in the font, shaped as the painter shapes a text it draws, with the
// baseline at 0; none off the application's thread, nor for a text with a line separator. A chart
// draws the same labels on every painting, and shaping a text costs more than drawing its glyphs: the
// shapes are kept, a few thousand at most, for the application's thread alone (a glyph run's font is
// of the thread that shaped it, and its glyphs go with that thread's end). They are never destroyed:
// their fonts would outlive the application's font system.
const QList<QGlyphRun>* ShapedLine(const LOGFONT& lf, std::string_view text) {
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) return nullptr;
    static auto* const kept = new std::unordered_map<std::string, QList<QGlyphRun>>;
    std::string key = plat::FontKey(lf);
    key.append(text);
    if (const auto it = kept->find(key); it != kept->end()) return &it->second;
    // A laid-out line ends at a line separator (U+2028), while the painter draws such a text in one
    // line, the separator of no width, as the measurer measures it: it is left to the painter. Only a
    // text not kept is looked through.
    if (text.find("\xe2\x80\xa8") != std::string_view::npos) return nullptr;
    QTextLayout layout(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                       plat::MakeQFont(lf));
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    QList<QGlyphRun> runs = layout.glyphRuns();
    for (QGlyphRun& run : runs) {
        QList<QPointF> positions = run.positions();
        for (QPointF& p : positions) p.ry() -= line.ascent();
        run.setPositions(positions);
    }
    if (kept->size() >= kKeptShapes) kept->clear();
    return &kept->emplace(std::move(key), std::move(runs)).first->second;
}

std::string ExpandTabs(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c != '\t') {
            out += c;
            continue;
        }
        do out += ' ';
        while (out.size() % 8 != 0);
    }
    return out;
}

// Greedy breaking at blanks; a word wider than the line stays whole and overflows.
std::vector<TextLine> BreakWords(const TextLine& line, int width, ITextMeasurer& m, const LOGFONT& lf) {
    std::vector<TextLine> out;
    if (m.TextWidth(lf, line.text) <= width) return {line};
    std::string current;
    std::size_t i = 0;
    const std::string& s = line.text;
    while (i < s.size()) {
        std::size_t wordEnd = s.find(' ', i);
        if (wordEnd == std::string::npos) wordEnd = s.size();
        std::size_t next = s.find_first_not_of(' ', wordEnd);
        if (next == std::string::npos) next = s.size();
        const std::string word = s.substr(i, wordEnd - i);
        std::string joined = current;
        if (!joined.empty()) joined += ' ';
        joined += word;
        if (!current.empty() && m.TextWidth(lf, joined) > width) {
            out.push_back({current, -1});
            current = word;
        } else {
            current = joined;
        }
        i = next;
    }
    out.push_back({current, -1});
    return out;
}

}  // namespace

// ---- state --------------------------------------------------------------------------------------

CDcImpl::CDcImpl(QPainter* painter, QImage* image, const DcDeviceCaps& caps)
    : m_painter(painter), m_image(image), m_caps(caps) {
    if (m_painter) {
        m_painter->setRenderHint(QPainter::Antialiasing, false);
        m_painter->setRenderHint(QPainter::TextAntialiasing, true);
    }
}

CDcImpl::~CDcImpl() = default;

int CDcImpl::SaveDC() {
    m_saved.push_back(m_state);
    return static_cast<int>(m_saved.size());
}

bool CDcImpl::RestoreDC(int level) {
    const int size = static_cast<int>(m_saved.size());
    const int index = level < 0 ? size + level : level - 1;
    if (index < 0 || index >= size) return false;
    m_state = m_saved[static_cast<std::size_t>(index)];
    m_saved.resize(static_cast<std::size_t>(index));
    return true;
}

void CDcImpl::SetClip(std::optional<CRect> deviceRect) {
    m_state.clip = deviceRect;
}

CRect CDcImpl::ToDevice(const CRect& r) const {
    return CRect(r.left - m_state.windowOrg.x, r.top - m_state.windowOrg.y, r.right - m_state.windowOrg.x,
                 r.bottom - m_state.windowOrg.y);
}

void CDcImpl::ApplyClip() {
    if (m_clipApplied && m_appliedClip == m_state.clip) return;
    if (m_state.clip)
        m_painter->setClipRect(ToQRect(*m_state.clip));
    else
        m_painter->setClipping(false);
    m_appliedClip = m_state.clip;
    m_clipApplied = true;
}

void CDcImpl::PrepareComposition() {
    const bool raster = m_painter->paintEngine() && m_painter->paintEngine()->type() == QPaintEngine::Raster;
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    if (raster) {
        switch (m_state.rop2) {
            case R2_NOTXORPEN:
                mode = QPainter::RasterOp_NotSourceXorDestination;
                break;
            case R2_XORPEN:
                mode = QPainter::RasterOp_SourceXorDestination;
                break;
            case R2_NOT:
                mode = QPainter::RasterOp_NotDestination;
                break;
            default:
                break;
        }
    }
    m_painter->setCompositionMode(mode);
}

void CDcImpl::PrepareStroke(bool withBrush) {
    ApplyClip();
    const AppliedStroke wanted{m_state.pen,      m_state.brush, withBrush,       m_state.bkMode,
                               m_state.bkColour, m_state.rop2,  m_state.brushOrg};
    if (m_applied == wanted) return;
    m_applied = wanted;
    PrepareComposition();
    // Where the target cannot mix (printer, PDF), a mixing pen becomes a translucent one, so what it
    // covers stays visible.
    const bool raster = m_painter->paintEngine() && m_painter->paintEngine()->type() == QPaintEngine::Raster;
    const int alpha = (!raster && m_state.rop2 == R2_NOTXORPEN) ? 0x60 : 255;
    CPen pen = m_state.pen;
    CBrush brush = m_state.brush;
    if (m_state.rop2 == R2_BLACK || m_state.rop2 == R2_WHITE) {
        const COLORREF c = m_state.rop2 == R2_BLACK ? 0 : RGB(255, 255, 255);
        pen.CreatePen(pen.Style(), pen.Width(), c);
        if (brush.GetKind() != CBrush::Kind::Null) brush.CreateSolidBrush(c);
    }
    m_painter->setPen(MakeQPen(pen, alpha));
    m_painter->setBrush(withBrush ? MakeQBrush(brush, alpha) : QBrush(Qt::NoBrush));
    m_painter->setBrushOrigin(m_state.brushOrg.x, m_state.brushOrg.y);
    m_painter->setBackgroundMode(m_state.bkMode == OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
    m_painter->setBackground(QBrush(ToQColor(m_state.bkColour)));
}

// ---- lines --------------------------------------------------------------------------------------

struct CDcImpl::StrokeBatch {
    std::vector<QLine> lines;
    std::vector<QPoint> cutEnds;  // drawn as points with the pen
    std::vector<QPoint> pixels;   // filled in the pen's colour
};

void CDcImpl::StrokeLine(CPoint a, CPoint b, StrokeBatch* batch) {
    if (a == b) return;
    const auto line = [&](QPoint from, QPoint to) {
        if (batch)
            batch->lines.emplace_back(from, to);
        else if (!WriteLine(from, to))
            m_painter->drawLine(from, to);
    };
    // The start pixel of a sloped line drawn the other way round.
    const auto pixel = [&](CPoint p) {
        if (batch)
            batch->pixels.emplace_back(p.x, p.y);
        else
            m_painter->fillRect(QRect(p.x, p.y, 1, 1), m_painter->pen().color());
    };
    bool endInside = true;
    if (!InGuard(a) || !InGuard(b)) {
        double x0 = a.x, y0 = a.y, x1 = b.x, y1 = b.y;
        if (!ClipSegment(x0, y0, x1, y1)) return;
        endInside = InGuard(b);
        a = CPoint(static_cast<int>(std::lround(x0)), static_cast<int>(std::lround(y0)));
        b = CPoint(static_cast<int>(std::lround(x1)), static_cast<int>(std::lround(y1)));
    }
    // A one-pixel pen with flat ends leaves out the end pixel, as the drawing code expects; a line
    // cut at the guard draws to its cut end.
    if (!endInside && m_state.pen.Width() <= 1) {
        if (batch)
            batch->cutEnds.emplace_back(b.x, b.y);
        else
            m_painter->drawPoint(b.x, b.y);
    }
    // The rasteriser leaves out the end with the larger coordinate on the line's major axis, which
    // is the end pixel of a line running in the positive direction. A line running the other way
    // is moved one pixel step back along itself when that step is whole (horizontal, vertical and
    // diagonal lines: axes, ticks, grids, arrows, the curves' column strokes), which gives exactly
    // its start without its end. A sloped one is drawn the other way round with its start added;
    // it keeps its end pixel, which on a curve is the next line's start anyway.
    const int dx = b.x - a.x, dy = b.y - a.y;
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    if (m_state.pen.Width() <= 1 && (xMajor ? dx < 0 : dy < 0)) {
        if (dx == 0 || dy == 0 || std::abs(dx) == std::abs(dy)) {
            const int sx = dx > 0 ? 1 : (dx < 0 ? -1 : 0), sy = dy > 0 ? 1 : (dy < 0 ? -1 : 0);
            // In a batch the painter leaves out the last end of each line, whatever its direction:
            // the moved line goes there the positive way.
            if (batch)
                line(QPoint(b.x - sx, b.y - sy), QPoint(a.x - sx, a.y - sy));
            else
                line(QPoint(a.x - sx, a.y - sy), QPoint(b.x - sx, b.y - sy));
            return;
        }
        line(QPoint(b.x, b.y), QPoint(a.x, a.y));
        pixel(a);
        return;
    }
    line(QPoint(a.x, a.y), QPoint(b.x, b.y));
}

void CDcImpl::MoveTo(CPoint p) {
    m_state.position = p;
}

void CDcImpl::LineTo(CPoint p) {
    const CPoint from = ToDevice(m_state.position);
    m_state.position = p;
    if (!m_painter || PenIsNull() || m_state.rop2 == R2_NOP) return;
    PrepareStroke(false);
    StrokeLine(from, ToDevice(p));
}

// A solid pen's lines that cover what lies below go to the painter in one call, which costs a
// fraction of one call per line (a live chart draws thousands of them). Styled pens (whose pattern
// starts afresh on each line) and mixing pens are drawn line by line, as LineTo draws them.
void CDcImpl::LineSegments(std::span<const CPoint> ends) {
    if (ends.size() < 2) return;
    m_state.position = ends[ends.size() - 1 - ends.size() % 2];
    if (!m_painter || PenIsNull() || m_state.rop2 == R2_NOP) return;
    PrepareStroke(false);
    const bool solid = m_state.pen.Style() == PS_SOLID || m_state.pen.Width() > 1;
    if (!solid || m_state.rop2 != R2_COPYPEN) {
        for (std::size_t i = 1; i < ends.size(); i += 2) StrokeLine(ToDevice(ends[i - 1]), ToDevice(ends[i]));
        return;
    }
    thread_local StrokeBatch batch;
    batch.lines.clear();
    batch.cutEnds.clear();
    batch.pixels.clear();
    for (std::size_t i = 1; i < ends.size(); i += 2)
        StrokeLine(ToDevice(ends[i - 1]), ToDevice(ends[i]), &batch);
    if (WritesLinesDirectly()) {
        // A single pixel is a row line one pixel long.
        for (const QPoint& p : batch.pixels) batch.lines.emplace_back(p, p + QPoint(1, 0));
        batch.pixels.clear();
        WriteLines(batch.lines);
    }
    if (!batch.lines.empty()) m_painter->drawLines(batch.lines.data(), static_cast<int>(batch.lines.size()));
    if (!batch.cutEnds.empty())
        m_painter->drawPoints(batch.cutEnds.data(), static_cast<int>(batch.cutEnds.size()));
    if (batch.pixels.empty()) return;
    const QColor colour = m_painter->pen().color();
    for (const QPoint& p : batch.pixels) m_painter->fillRect(QRect(p.x(), p.y(), 1, 1), colour);
}

// The painter's pixels for a one-pixel pen of one opaque colour drawn over what lies below, on a
// 32-bit image it draws on unturned, unscaled and unsmoothed, within one clip rectangle.
bool CDcImpl::WritesLinesDirectly() const {
    if (!m_image || m_painter->device() != m_image || !m_image->isDetached() ||
        m_image->devicePixelRatio() != 1.0)
        return false;
    if (m_image->format() != QImage::Format_RGB32 && m_image->format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    const QPen& pen = m_painter->pen();
    // A dashed pen leaves its gaps as they are only on a transparent background.
    const bool dashed = pen.style() == Qt::CustomDashLine && pen.dashOffset() == 0 &&
                        m_painter->backgroundMode() == Qt::TransparentMode;
    return (pen.style() == Qt::SolidLine || dashed) && pen.isCosmetic() && pen.widthF() <= 1.0 &&
           pen.brush().style() == Qt::SolidPattern && pen.color().alpha() == 255 &&
           m_painter->compositionMode() == QPainter::CompositionMode_SourceOver &&
           !m_painter->testRenderHint(QPainter::Antialiasing) &&
           m_painter->worldTransform().type() == QTransform::TxNone &&
           (!m_painter->hasClipping() || m_painter->clipRegion().rectCount() <= 1);
}

QRect CDcImpl::ClipInImage() const {
    QRect clip = m_image->rect();
    if (m_painter->hasClipping()) clip &= m_painter->clipRegion().boundingRect();
    return clip;
}

namespace {

// The pixels of a one-pixel pen's dash pattern in turn, set in its dashes and unset in its gaps;
// none for a solid pen. The painter takes each pixel's middle against the pattern, which starts
// afresh on each line.
std::vector<char> DashMask(const QPen& pen) {
    std::vector<char> mask;
    if (pen.style() == Qt::SolidLine) return mask;
    const QList<qreal> pattern = pen.dashPattern();
    for (qsizetype i = 0; i < pattern.size(); ++i)
        mask.insert(mask.end(), static_cast<std::size_t>(std::max(1, static_cast<int>(pattern[i]))),
                    i % 2 == 0);
    return mask;
}

// The pixels the painter sets for a sloped line of a one-pixel pen that runs the positive way along
// its major axis (x when |dx| >= |dy|): one on each step along that axis from the start up to the
// end, without the end, the other coordinate stepped in 16.16 fixed point from the start, plus half
// a step when it grows, and cut to whole pixels.
template <typename SetPixel>
void SlopedLinePixels(const QLine& l, SetPixel set) {
    const int dx = l.dx(), dy = l.dy();
    const bool yMajor = std::abs(dx) < std::abs(dy);
    const int major = yMajor ? dy : dx, minor = yMajor ? dx : dy;
    const std::int64_t step = (static_cast<std::int64_t>(minor) << 16) / major;
    std::int64_t across =
        (static_cast<std::int64_t>(yMajor ? l.x1() : l.y1()) << 16) + (step > 0 ? step / 2 : 0);
    const int from = yMajor ? l.y1() : l.x1();
    for (int along = from; along < from + major; ++along, across += step) {
        const int other = static_cast<int>(across >> 16);
        if (yMajor)
            set(other, along);
        else
            set(along, other);
    }
}

// Whether a line runs the positive way along its major axis (the only way the painter's own
// rasterising is followed here; the batch turns the others round before).
bool RunsForward(const QLine& l) {
    return std::abs(l.dx()) < std::abs(l.dy()) ? l.dy() > 0 : l.dx() > 0;
}

}  // namespace

// A line that runs the positive way sets the pixels from its start up to its end, without the end:
// those within the clip are written into the image here and taken out of the batch, the others are
// left to the painter. A line along a pixel row or column is cut to the clip; a sloped one is
// written only when it lies in the clip whole (the painter steps a cut one from where the cut lies).
// The painter's rasteriser takes a call per pixel, many times the cost of a write; a live chart's
// curves are mostly such lines, tens of thousands of pixels to a painting.
void CDcImpl::WriteLines(std::vector<QLine>& lines) {
    const QRect clip = ClipInImage();
    const QRgb colour = m_painter->pen().color().rgba();
    const auto stride = static_cast<std::size_t>(m_image->bytesPerLine()) / sizeof(QRgb);
    QRgb* const bits = reinterpret_cast<QRgb*>(m_image->bits());
    const auto set = [&](int x, int y) { bits[static_cast<std::size_t>(y) * stride + x] = colour; };
    const auto written = [&](const QLine& l) {
        if (!RunsForward(l)) return false;
        if (l.dx() == 0 || l.dy() == 0) {
            const QRect r = QRect(l.p1(), QSize(std::max(1, l.dx()), std::max(1, l.dy()))) & clip;
            for (int y = r.top(); y <= r.bottom(); ++y)
                std::fill_n(bits + static_cast<std::size_t>(y) * stride + r.left(), r.width(), colour);
            return true;
        }
        if (!clip.contains(l.p1()) || !clip.contains(l.p2())) return false;
        SlopedLinePixels(l, set);
        return true;
    };
    lines.erase(std::remove_if(lines.begin(), lines.end(), written), lines.end());
}

// A line along a pixel row or column that lies in the clip whole, with a solid or dashed pen: its
// pixels are written into the image (an axis's grid lines across the plot cost the painter a call
// per pixel). The painter sets those of a line that runs the positive way from its start up to its
// end, without the end, and those of one that runs the other way from the pixel after its start
// down to its end; the dashes are counted from the first pixel set. Returns false for any other
// line, left to the painter.
bool CDcImpl::WriteLine(QPoint from, QPoint to) {
    if ((from.x() != to.x() && from.y() != to.y()) || from == to || !WritesLinesDirectly()) return false;
    const QPoint step((to.x() > from.x()) - (to.x() < from.x()), (to.y() > from.y()) - (to.y() < from.y()));
    const bool forward = step.x() + step.y() > 0;
    const QPoint first = forward ? from : from + step;
    const QRect clip = ClipInImage();
    if (!clip.contains(first) || !clip.contains(forward ? to - step : to)) return false;
    const std::vector<char> dashes = DashMask(m_painter->pen());
    const QRgb colour = m_painter->pen().color().rgba();
    const auto stride = static_cast<std::ptrdiff_t>(m_image->bytesPerLine() / static_cast<int>(sizeof(QRgb)));
    QRgb* pixel = reinterpret_cast<QRgb*>(m_image->bits()) + first.y() * stride + first.x();
    const std::ptrdiff_t advance = step.x() + step.y() * stride;
    const int length = std::abs(to.x() - from.x()) + std::abs(to.y() - from.y());
    std::size_t place = 0;
    for (int along = 0; along < length; ++along, pixel += advance) {
        if (dashes.empty() || dashes[place]) *pixel = colour;
        if (!dashes.empty() && ++place == dashes.size()) place = 0;
    }
    return true;
}

void CDcImpl::Polyline(std::span<const CPoint> points) {
    if (!m_painter || points.size() < 2 || PenIsNull() || m_state.rop2 == R2_NOP) return;
    PrepareStroke(false);
    for (std::size_t i = 1; i < points.size(); ++i) StrokeLine(ToDevice(points[i - 1]), ToDevice(points[i]));
}

// ---- areas --------------------------------------------------------------------------------------

void CDcImpl::Polygon(std::span<const CPoint> points) {
    if (!m_painter || points.size() < 2 || m_state.rop2 == R2_NOP) return;
    std::vector<CPoint> device;
    device.reserve(points.size());
    for (CPoint p : points) device.push_back(ToDevice(p));
    const QPolygon poly = ClipPolygon(device);
    if (poly.size() < 2) return;
    PrepareStroke(true);
    m_painter->drawPolygon(poly, m_state.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
}

void CDcImpl::Rectangle(CRect r) {
    if (!m_painter || m_state.rop2 == R2_NOP) return;
    r = ClampToGuard(Normalized(ToDevice(r)));
    if (r.Width() < 1 || r.Height() < 1) return;
    const bool hasBrush = m_state.brush.GetKind() != CBrush::Kind::Null;
    PrepareStroke(true);
    if (PenIsNull()) {
        // Without a pen the interior alone is one pixel smaller to the right and bottom.
        if (hasBrush && r.Width() > 1 && r.Height() > 1)
            m_painter->drawRect(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1));
        return;
    }
    if (m_state.pen.Width() > 1) {
        m_painter->drawRect(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1));
        return;
    }
    const QPen pen = m_painter->pen();
    if (hasBrush && r.Width() > 2 && r.Height() > 2) {
        m_painter->setPen(Qt::NoPen);
        m_painter->drawRect(QRect(r.left + 1, r.top + 1, r.Width() - 2, r.Height() - 2));
        m_painter->setPen(pen);
    }
    m_painter->setBrush(Qt::NoBrush);
    m_painter->drawRect(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1));
    m_applied.reset();
}

void CDcImpl::Ellipse(CRect r) {
    if (!m_painter || m_state.rop2 == R2_NOP) return;
    r = ClampToGuard(Normalized(ToDevice(r)));
    if (r.Width() < 1 || r.Height() < 1) return;
    PrepareStroke(true);
    m_painter->drawEllipse(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1));
}

void CDcImpl::FillRect(CRect r, const CBrush& brush) {
    if (!m_painter) return;
    r = ClampToGuard(ToDevice(r));
    if (r.IsRectEmpty()) return;
    ApplyClip();
    m_applied.reset();
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_painter->setBackgroundMode(Qt::OpaqueMode);
    m_painter->setBackground(QBrush(ToQColor(m_state.bkColour)));
    m_painter->setBrushOrigin(m_state.brushOrg.x, m_state.brushOrg.y);
    m_painter->fillRect(ToQRect(r), MakeQBrush(brush, 255));
}

void CDcImpl::FillSolidRect(CRect r, COLORREF colour) {
    // Like the platform call it stands for, this leaves the colour as the background colour.
    m_state.bkColour = colour;
    if (!m_painter) return;
    r = ClampToGuard(Normalized(ToDevice(r)));
    if (r.IsRectEmpty()) return;
    ApplyClip();
    m_applied.reset();
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_painter->fillRect(ToQRect(r), ToQColor(colour));
}

void CDcImpl::PatBlt(CRect r, DWORD rop) {
    if (!m_painter) return;
    r = ClampToGuard(Normalized(ToDevice(r)));
    if (r.IsRectEmpty()) return;
    ApplyClip();
    m_applied.reset();
    QBrush brush = MakeQBrush(m_state.brush, 255);
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    switch (rop) {
        case PATINVERT:
            mode = QPainter::RasterOp_SourceXorDestination;
            break;
        case DSTINVERT:
            mode = QPainter::RasterOp_NotDestination;
            brush = QBrush(Qt::black);
            break;
        case WHITENESS:
            brush = QBrush(Qt::white);
            break;
        case BLACKNESS:
            brush = QBrush(Qt::black);
            break;
        default:
            break;
    }
    m_painter->setCompositionMode(mode);
    m_painter->fillRect(ToQRect(r), brush);
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void CDcImpl::DrawFocusRect(CRect r) {
    if (!m_painter) return;
    r = ClampToGuard(Normalized(ToDevice(r)));
    if (r.Width() < 1 || r.Height() < 1) return;
    ApplyClip();
    m_applied.reset();
    const bool raster = m_painter->paintEngine() && m_painter->paintEngine()->type() == QPaintEngine::Raster;
    QPen pen(raster ? QColor(Qt::white) : QColor(Qt::black), 0);
    pen.setCosmetic(true);
    pen.setDashPattern({1, 1});
    m_painter->setPen(pen);
    m_painter->setBrush(Qt::NoBrush);
    m_painter->setBackgroundMode(Qt::TransparentMode);
    m_painter->setCompositionMode(raster ? QPainter::RasterOp_SourceXorDestination
                                         : QPainter::CompositionMode_SourceOver);
    m_painter->drawRect(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1));
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void CDcImpl::SetPixel(int x, int y, COLORREF colour) {
    if (!m_painter) return;
    const CPoint p = ToDevice(CPoint(x, y));
    ApplyClip();
    m_applied.reset();
    m_painter->setCompositionMode(QPainter::CompositionMode_Source);
    m_painter->fillRect(QRect(p.x, p.y, 1, 1), ToQColor(colour));
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

COLORREF CDcImpl::GetPixel(int x, int y) const {
    const CPoint p = ToDevice(CPoint(x, y));
    if (!m_image || !m_image->valid(p.x, p.y)) return CLR_NONE;
    const QRgb c = m_image->pixel(p.x, p.y);
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

void CDcImpl::BlitImage(CRect dst, const QImage& src, CRect srcRect, DWORD rop) {
    if (!m_painter) return;
    dst = ToDevice(dst);
    ApplyClip();
    m_applied.reset();
    // Halftone stretching averages the source pixels; the other modes take the nearest one.
    m_painter->setRenderHint(QPainter::SmoothPixmapTransform, m_state.stretchMode == HALFTONE);
    QPainter::CompositionMode mode = QPainter::CompositionMode_Source;
    switch (rop) {
        case SRCPAINT:
            mode = QPainter::RasterOp_SourceOrDestination;
            break;
        case SRCAND:
            mode = QPainter::RasterOp_SourceAndDestination;
            break;
        case SRCINVERT:
            mode = QPainter::RasterOp_SourceXorDestination;
            break;
        default:
            break;
    }
    m_painter->setCompositionMode(mode);
    if (&src == m_image) {
        const QImage copy = src.copy(ToQRect(srcRect));
        m_painter->drawImage(ToQRect(dst), copy);
    } else {
        m_painter->drawImage(ToQRect(dst), src, ToQRect(srcRect));
    }
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void CDcImpl::BlendImage(CPoint topLeft, const QImage& src) {
    if (!m_painter) return;
    const CPoint p = ToDevice(topLeft);
    ApplyClip();
    m_applied.reset();
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_painter->drawImage(QPoint(p.x, p.y), src);
}

void CDcImpl::AlphaFill(CRect r, COLORREF colour, BYTE alpha) {
    if (!m_painter) return;
    r = ClampToGuard(Normalized(ToDevice(r)));
    ApplyClip();
    m_applied.reset();
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_painter->fillRect(ToQRect(r), ToQColor(colour, alpha));
}

// ---- text ---------------------------------------------------------------------------------------

TEXTMETRIC CDcImpl::GetTextMetrics() const {
    return plat::GetTextMeasurer().Metrics(m_state.font.LogFont());
}

CSize CDcImpl::GetTextExtent(std::string_view text) const {
    ITextMeasurer& m = plat::GetTextMeasurer();
    const LOGFONT& lf = m_state.font.LogFont();
    return CSize(m.TextWidth(lf, text), m.Metrics(lf).tmHeight);
}

int CDcImpl::LineHeight(UINT format) const {
    const TEXTMETRIC tm = GetTextMetrics();
    return tm.tmHeight + ((format & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
}

void CDcImpl::TextOut(int x, int y, std::string_view text) {
    const CPoint p = ToDevice(CPoint(x, y));
    DrawTextLine(p.x, p.y, text, std::nullopt, -1);
}

void CDcImpl::DrawTextLine(int x, int y, std::string_view text, const std::optional<CRect>& clip,
                           int underlinedChar) {
    if (!m_painter || text.empty() || !InGuard(CPoint(x, y))) return;
    ITextMeasurer& m = plat::GetTextMeasurer();
    const LOGFONT& lf = m_state.font.LogFont();
    const TEXTMETRIC tm = m.Metrics(lf);
    const int width = m.TextWidth(lf, text);
    ApplyClip();
    m_painter->save();
    if (clip) m_painter->setClipRect(ToQRect(*clip), m_state.clip ? Qt::IntersectClip : Qt::ReplaceClip);
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The cell is filled here; Qt's own opaque text background would use the pens' settings.
    m_painter->setBackgroundMode(Qt::TransparentMode);
    m_painter->translate(x, y);
    if (lf.lfEscapement != 0) m_painter->rotate(-lf.lfEscapement / 10.0);
    if (m_state.bkMode == OPAQUE)
        m_painter->fillRect(QRect(0, 0, width, tm.tmHeight), ToQColor(m_state.bkColour));
    m_painter->setPen(ToQColor(m_state.textColour));
    // A kept shape carries its font; the painter needs one only to shape the text itself.
    const QList<QGlyphRun>* shaped =
        lf.lfEscapement == 0 && !lf.lfUnderline && !lf.lfStrikeOut ? ShapedLine(lf, text) : nullptr;
    if (shaped) {
        for (const QGlyphRun& run : *shaped) m_painter->drawGlyphRun(QPointF(0, tm.tmAscent), run);
    } else {
        m_painter->setFont(plat::MakeQFont(lf));
        m_painter->drawText(QPoint(0, tm.tmAscent),
                            QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    }
    if (underlinedChar >= 0 && static_cast<std::size_t>(underlinedChar) < text.size()) {
        const std::size_t end = NextCodePoint(text, static_cast<std::size_t>(underlinedChar));
        const int x0 = m.TextWidth(lf, text.substr(0, static_cast<std::size_t>(underlinedChar)));
        const int x1 = m.TextWidth(lf, text.substr(0, end));
        QPen pen(ToQColor(m_state.textColour), 0);
        m_painter->setPen(pen);
        m_painter->drawLine(x0, tm.tmAscent + 1, std::max(x0, x1 - 1), tm.tmAscent + 1);
    }
    m_painter->restore();
}

int CDcImpl::DrawText(std::string_view text, CRect* rect, UINT format) {
    if (!rect) return 0;
    ITextMeasurer& m = plat::GetTextMeasurer();
    const LOGFONT& lf = m_state.font.LogFont();
    const int lineHeight = LineHeight(format);
    const bool single = (format & DT_SINGLELINE) != 0;

    std::vector<std::string> raw;
    if (single) {
        std::string s;
        for (char c : text)
            if (c != '\r' && c != '\n') s += c;
        raw.push_back(std::move(s));
    } else {
        std::size_t start = 0;
        for (;;) {
            const std::size_t nl = text.find('\n', start);
            std::string_view part = text.substr(start, nl == std::string_view::npos ? text.npos : nl - start);
            if (!part.empty() && part.back() == '\r') part.remove_suffix(1);
            raw.emplace_back(part);
            if (nl == std::string_view::npos) break;
            start = nl + 1;
        }
    }
    std::vector<TextLine> lines;
    for (const std::string& r : raw) {
        const std::string expanded = (format & DT_EXPANDTABS) ? ExpandTabs(r) : r;
        const TextLine line = (format & DT_NOPREFIX) ? TextLine{expanded, -1} : StripPrefix(expanded);
        if ((format & DT_WORDBREAK) && !single) {
            for (auto& piece : BreakWords(line, rect->Width(), m, lf)) lines.push_back(std::move(piece));
        } else {
            lines.push_back(line);
        }
    }
    const int total = static_cast<int>(lines.size()) * lineHeight;

    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const auto& l : lines) widest = std::max(widest, m.TextWidth(lf, l.text));
        rect->right = rect->left + widest;
        rect->bottom = rect->top + total;
        return total;
    }

    int y = rect->top;
    if (single && (format & DT_VCENTER)) y = rect->top + (rect->Height() - lineHeight) / 2;
    if (single && (format & DT_BOTTOM)) y = rect->bottom - lineHeight;
    const int offset = y - rect->top;
    const std::optional<CRect> clip =
        (format & DT_NOCLIP) ? std::nullopt : std::optional<CRect>(ToDevice(Normalized(*rect)));
    for (auto& line : lines) {
        int w = m.TextWidth(lf, line.text);
        if ((format & DT_END_ELLIPSIS) && w > rect->Width()) {
            const std::size_t end = EllipsisEnd(line.text, rect->Width(), m, lf);
            line.text = line.text.substr(0, end) + "...";
            if (line.underline >= static_cast<int>(end)) line.underline = -1;
            w = m.TextWidth(lf, line.text);
        }
        int x = rect->left;
        if (format & DT_CENTER) x = rect->left + (rect->Width() - w) / 2;
        if (format & DT_RIGHT) x = rect->right - w;
        const CPoint p = ToDevice(CPoint(x, y));
        DrawTextLine(p.x, p.y, line.text, clip, line.underline);
        y += lineHeight;
    }
    return offset + total;
}
