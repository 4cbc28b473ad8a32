#include "platform/ui/DluLayout.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QWidgetItem>
#include <algorithm>

namespace {

QString Plain(QString text) {
    text.replace("&&", QString(QChar(0x1)));
    text.remove('&');
    text.replace(QChar(0x1), "&");
    return text;
}

int Metric(const QWidget* w, QStyle::PixelMetric metric) {
    return w->style()->pixelMetric(metric, nullptr, w);
}

// What a wrapping label needs across to show its text in the lines its box has room for.
int WrappedLabelWidth(const QLabel* label, int boxHeight) {
    const QFontMetrics fm = label->fontMetrics();
    const QString text = label->text();
    int lo = 1;
    for (const QString& word : text.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts))
        lo = std::max(lo, fm.horizontalAdvance(word) + 2 * label->margin());
    int hi = std::max(lo, label->sizeHint().width());
    if (label->heightForWidth(lo) <= boxHeight) return lo;
    // The narrowest width whose lines fit the box; one line at the widest.
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (label->heightForWidth(mid) <= boxHeight)
            hi = mid;
        else
            lo = mid;
    }
    return hi;
}

// The gap in dialog units after a label's or a check box's text that fills its place.
constexpr int kTextGapDlu = 3;

bool IsPlainText(const QWidget* w) {
    return qobject_cast<const QLabel*>(w) || qobject_cast<const QCheckBox*>(w) ||
           qobject_cast<const QRadioButton*>(w);
}

}  // namespace

QSize ContentNeed(const QWidget* w, QSize box) {
    const QFontMetrics fm = w->fontMetrics();
    const int frame = Metric(w, QStyle::PM_DefaultFrameWidth);
    if (const auto* l = qobject_cast<const QLabel*>(w)) {
        if (!l->pixmap().isNull() || l->text().isEmpty()) return {};
        if (l->wordWrap()) {
            const int width = WrappedLabelWidth(l, box.height());
            return {width, l->heightForWidth(width)};
        }
        return l->sizeHint();
    }
    if (const auto* b = qobject_cast<const QPushButton*>(w)) {
        const QString text = Plain(b->text());
        if (text.isEmpty()) return {};
        const QSize lines = fm.size(0, text);
        int width = lines.width() + 2 * Metric(b, QStyle::PM_ButtonMargin) + 2 * frame;
        if (!b->icon().isNull()) width += b->iconSize().width() + 4;
        return {width, lines.height() + 2 * frame};
    }
    if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) {
        if (static_cast<const QAbstractButton*>(w)->text().isEmpty()) return {};
        return {w->sizeHint().width(), fm.height()};
    }
    if (const auto* g = qobject_cast<const QGroupBox*>(w)) {
        if (g->title().isEmpty()) return {};
        QStyleOptionGroupBox opt;
        opt.initFrom(g);
        opt.rect = QRect(0, 0, 1000, 100);
        opt.text = g->title();
        opt.lineWidth = 1;
        opt.textAlignment = g->alignment();
        opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        const QRect label =
            g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
        return {2 * label.left() + fm.horizontalAdvance(Plain(g->title())) + 2, 0};
    }
    if (const auto* c = qobject_cast<const QComboBox*>(w)) {
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        opt.rect = QRect(0, 0, 400, std::max(box.height(), fm.height() + 2 * frame));
        opt.editable = c->isEditable();
        opt.frame = c->hasFrame();
        opt.subControls = QStyle::SC_All;
        const QRect field =
            c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
        int widest = 0;
        for (int i = 0; i < c->count(); ++i) {
            int text = fm.horizontalAdvance(c->itemText(i)) + 2;
            if (!c->itemIcon(i).isNull()) text += c->iconSize().width() + 4;
            if (c->isEditable()) text += 4;
            widest = std::max(widest, text);
        }
        const int around = opt.rect.width() - field.width();
        return {widest > 0 ? widest + around : 0, fm.height() + opt.rect.height() - field.height()};
    }
    if (const auto* s = qobject_cast<const QAbstractSpinBox*>(w)) {
        QStyleOptionSpinBox opt;
        opt.initFrom(s);
        opt.rect = QRect(0, 0, 400, std::max(box.height(), fm.height() + 2 * frame));
        opt.frame = s->hasFrame();
        opt.buttonSymbols = s->buttonSymbols();
        opt.subControls = QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxEditField;
        if (s->buttonSymbols() != QAbstractSpinBox::NoButtons)
            opt.subControls |= QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
        const QRect field =
            s->style()->subControlRect(QStyle::CC_SpinBox, &opt, QStyle::SC_SpinBoxEditField, s);
        int widest = fm.horizontalAdvance(s->text());
        if (const auto* spin = qobject_cast<const QSpinBox*>(s)) {
            widest = std::max(widest, fm.horizontalAdvance(spin->prefix() + QString::number(spin->maximum()) +
                                                           spin->suffix()));
            widest = std::max(widest, fm.horizontalAdvance(spin->prefix() + QString::number(spin->minimum()) +
                                                           spin->suffix()));
        }
        return {widest + 4 + opt.rect.width() - field.width(), fm.height() + 2 * frame};
    }
    if (qobject_cast<const QLineEdit*>(w)) return {0, fm.height() + 2 * frame};
    if (const auto* t = qobject_cast<const QTabWidget*>(w)) return {t->tabBar()->sizeHint().width(), 0};
    return {};
}

namespace {

// The last edge at or before dlu, with its pixel; (0, 0) for none.
std::pair<int, int> EdgeAtOrBefore(const std::vector<int>& edges, const std::vector<int>& pixels, int dlu) {
    const auto after = std::upper_bound(edges.begin(), edges.end(), dlu);
    if (after == edges.begin()) return {0, 0};
    const auto at = static_cast<std::size_t>(after - edges.begin() - 1);
    return {edges[at], pixels[at]};
}

}  // namespace

// An edge of the layout stands where the layout put it; any other place in dialog units follows
// the nearest edge before it on either side by the plain distance.
int CDluLayout::Axis::MapNear(int dlu) const {
    const auto own = EdgeAtOrBefore(nearEdges, nearPixels, dlu);
    if (own.first == dlu && std::binary_search(nearEdges.begin(), nearEdges.end(), dlu)) return own.second;
    const auto other = EdgeAtOrBefore(farEdges, farPixels, dlu);
    const auto from = own.first >= other.first ? own : other;
    return from.second + Base(dlu) - Base(from.first);
}

int CDluLayout::Axis::MapFar(int dlu) const {
    const auto own = EdgeAtOrBefore(farEdges, farPixels, dlu);
    if (own.first == dlu && std::binary_search(farEdges.begin(), farEdges.end(), dlu)) return own.second;
    const auto other = EdgeAtOrBefore(nearEdges, nearPixels, dlu);
    const auto from = own.first >= other.first ? own : other;
    return from.second + Base(dlu) - Base(from.first);
}

CDluLayout::CDluLayout(QWidget* host, QSize base, QSize extent) : QLayout(host), m_extent(extent) {
    setContentsMargins(0, 0, 0, 0);
    m_x.basePixels = base.width();
    m_x.unitsPerBase = 4;
    m_y.basePixels = base.height();
    m_y.unitsPerBase = 8;
}

CDluLayout::~CDluLayout() {
    for (Placed& p : m_items) delete p.item;
}

void CDluLayout::AddControl(QWidget* control, const QRect& dluRect) {
    const QRect first = control->geometry();
    addChildWidget(control);
    // Where it stands now counts as placed by the layout, so that a move by the dialog's code
    // before the first layout pass is kept too.
    control->setGeometry(first);
    m_items.push_back({new QWidgetItem(control), dluRect, first, false});
    invalidate();
}

bool CDluLayout::SetDluRect(QWidget* control, const QRect& dluRect) {
    for (Placed& p : m_items) {
        if (p.item->widget() != control) continue;
        if (p.dlu == dluRect && !p.ownPlace) return true;
        p.dlu = dluRect;
        p.ownPlace = false;
        p.placed = QRect();
        invalidate();
        return true;
    }
    return false;
}

void CDluLayout::addItem(QLayoutItem* item) {
    m_items.push_back({item, {}, {}, true});
    invalidate();
}

QLayoutItem* CDluLayout::itemAt(int index) const {
    return index >= 0 && index < count() ? m_items[static_cast<std::size_t>(index)].item : nullptr;
}

QLayoutItem* CDluLayout::takeAt(int index) {
    if (index < 0 || index >= count()) return nullptr;
    QLayoutItem* item = m_items[static_cast<std::size_t>(index)].item;
    m_items.erase(m_items.begin() + index);
    invalidate();
    return item;
}

int CDluLayout::count() const {
    return static_cast<int>(m_items.size());
}

void CDluLayout::invalidate() {
    m_solved = false;
    QLayout::invalidate();
}

// The edges of the controls are points on a line that may only move on, never back. What holds
// them apart: each control's own width, at least its content's need; the gap between two controls
// side by side (their extents across overlap); the margins between a frame and each control inside
// it; the dialog's own edge. Near edges at the same dialog unit stay one point, and so do far edges,
// so that controls aligned in the layout stay aligned. Every constraint leads from a lower dialog
// unit to a higher one (at the same unit from a far edge to a near one), so one pass in that order
// places each edge at the least pixel that keeps them all: a text that grows moves what stands after
// it in its own row and the frames around it, and nothing else.
void CDluLayout::SolveAxis(Axis& axis, const std::vector<Span>& spans, int extent) {
    axis.nearEdges.assign({0});
    axis.farEdges.assign({extent});
    for (const Span& s : spans) {
        axis.nearEdges.push_back(s.lo);
        axis.farEdges.push_back(s.hi);
    }
    for (std::vector<int>* edges : {&axis.nearEdges, &axis.farEdges}) {
        std::sort(edges->begin(), edges->end());
        edges->erase(std::unique(edges->begin(), edges->end()), edges->end());
    }
    // Nodes in the order of the pass: by dialog unit, a far edge before a near one.
    struct Node {
        int dlu;
        bool isFar;
        bool operator<(const Node& o) const { return dlu != o.dlu ? dlu < o.dlu : isFar > o.isFar; }
    };
    std::vector<Node> nodes;
    for (int e : axis.nearEdges) nodes.push_back({e, false});
    for (int e : axis.farEdges) nodes.push_back({e, true});
    std::sort(nodes.begin(), nodes.end());
    const auto index = [&](int dlu, bool isFar) {
        return static_cast<std::size_t>(std::lower_bound(nodes.begin(), nodes.end(), Node{dlu, isFar}) -
                                        nodes.begin());
    };
    struct Link {
        std::size_t to;
        int pixels;
    };
    std::vector<std::vector<Link>> links(nodes.size());
    const auto hold = [&](std::size_t from, std::size_t to, int pixels) {
        if (to > from) links[from].push_back({to, pixels});
    };
    // Each span's two nodes, looked up once: the pairs below are the square of the spans.
    std::vector<std::size_t> loNode(spans.size());
    std::vector<std::size_t> hiNode(spans.size());
    for (std::size_t i = 0; i < spans.size(); ++i) {
        loNode[i] = index(spans[i].lo, false);
        hiNode[i] = index(spans[i].hi, true);
    }
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const Span& a = spans[i];
        hold(loNode[i], hiNode[i], std::max(a.need, axis.Base(a.hi - a.lo)));
        for (std::size_t j = 0; j < spans.size(); ++j) {
            const Span& b = spans[j];
            if (i == j) continue;
            const bool same =
                a.lo == b.lo && a.hi == b.hi && a.acrossLo == b.acrossLo && a.acrossHi == b.acrossHi;
            const bool encloses =
                a.lo <= b.lo && b.hi <= a.hi && a.acrossLo <= b.acrossLo && b.acrossHi <= a.acrossHi;
            if (encloses && !same) {
                hold(loNode[i], loNode[j], axis.Base(b.lo - a.lo));
                hold(hiNode[j], hiNode[i], axis.Base(a.hi - b.hi));
            } else if (a.hi <= b.lo && a.acrossLo < b.acrossHi && b.acrossLo < a.acrossHi) {
                hold(hiNode[i], loNode[j], axis.Base(b.lo - a.hi));
            }
        }
    }
    std::vector<int> pixels(nodes.size());
    for (std::size_t n = 0; n < nodes.size(); ++n) pixels[n] = axis.Base(nodes[n].dlu);
    const std::size_t end = index(extent, true);
    for (std::size_t n = 0; n < nodes.size(); ++n) {
        for (const Link& link : links[n])
            pixels[link.to] = std::max(pixels[link.to], pixels[n] + link.pixels);
        if (n < end) pixels[end] = std::max(pixels[end], pixels[n] + axis.Base(extent - nodes[n].dlu));
    }
    axis.nearPixels.clear();
    axis.farPixels.clear();
    for (std::size_t n = 0; n < nodes.size(); ++n)
        (nodes[n].isFar ? axis.farPixels : axis.nearPixels).push_back(pixels[n]);
}

void CDluLayout::Solve() const {
    if (m_solved) return;
    std::vector<Span> across;
    std::vector<Span> down;
    for (const Placed& p : m_items) {
        const QWidget* w = p.item->widget();
        if (!w || p.dlu.width() <= 0 || p.dlu.height() <= 0) continue;
        const QRect& r = p.dlu;
        QSize need;
        // A control the dialog places itself keeps its place in the arrangement, but its size is
        // the dialog's business; a hidden control makes room for itself once it is shown.
        if (!p.ownPlace && !w->isHidden()) {
            const QSize box(m_x.Base(r.width()), m_y.Base(r.height()));
            need = ContentNeed(w, box);
            // A text that fills its place keeps a small gap to whatever stands after it.
            const int gap = m_x.Base(kTextGapDlu);
            if (IsPlainText(w) && need.width() > 0 && need.width() + gap > box.width()) need.rwidth() += gap;
        }
        const int right = r.left() + r.width();
        const int bottom = r.top() + r.height();
        across.push_back({r.left(), right, r.top(), bottom, std::max(0, need.width())});
        down.push_back({r.top(), bottom, r.left(), right, std::max(0, need.height())});
    }
    SolveAxis(m_x, across, m_extent.width());
    SolveAxis(m_y, down, m_extent.height());
    m_solved = true;
}

QRect CDluLayout::ToPixels(const QRect& dluRect) const {
    Solve();
    const int left = m_x.MapNear(dluRect.left());
    const int top = m_y.MapNear(dluRect.top());
    return QRect(left, top, m_x.MapFar(dluRect.left() + dluRect.width()) - left,
                 m_y.MapFar(dluRect.top() + dluRect.height()) - top);
}

QSize CDluLayout::Extent() const {
    Solve();
    return {m_x.MapFar(m_extent.width()), m_y.MapFar(m_extent.height())};
}

void CDluLayout::SetExtent(QSize extent) {
    m_extent = extent;
    invalidate();
}

QSize CDluLayout::sizeHint() const {
    return Extent();
}

QSize CDluLayout::minimumSize() const {
    return Extent();
}

void CDluLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    for (Placed& p : m_items) {
        QWidget* w = p.item->widget();
        if (p.ownPlace || !w) continue;
        // Moved by the dialog's own code since the layout last placed it: it stays there.
        if (p.placed.isValid() && w->geometry() != p.placed) {
            p.ownPlace = true;
            m_solved = false;
            continue;
        }
    }
    for (Placed& p : m_items) {
        QWidget* w = p.item->widget();
        if (p.ownPlace || !w) continue;
        QRect r = ToPixels(p.dlu).translated(rect.topLeft());
        r.setWidth(std::max(r.width(), 2));
        r.setHeight(std::max(r.height(), 2));
        if (w->geometry() != r) w->setGeometry(r);
        p.placed = r;
    }
}
