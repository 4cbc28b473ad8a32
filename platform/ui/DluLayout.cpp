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

// The gap in dialog units after a label's or a check box's text that outgrew its place.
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

int CDluLayout::Axis::Map(int dlu) const {
    int pixels = Base(dlu);
    for (std::size_t i = 0; i < edges.size() && edges[i] <= dlu; ++i) pixels += extra[i];
    return pixels;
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

// Each control's need is a lower bound on the pixels between its two edges. Taken in the order of
// their far edges, a control short of room gets the missing pixels added at its own far edge: that
// widens it, and every control across that edge, and moves every control beyond it, while no control
// met before loses room. What is added is the least that gives every control its room.
void CDluLayout::SolveAxis(Axis& axis, std::vector<Span> spans, int extent) {
    axis.edges.clear();
    axis.edges.push_back(0);
    axis.edges.push_back(extent);
    for (const Span& s : spans) {
        axis.edges.push_back(s.lo);
        axis.edges.push_back(s.hi);
    }
    std::sort(axis.edges.begin(), axis.edges.end());
    axis.edges.erase(std::unique(axis.edges.begin(), axis.edges.end()), axis.edges.end());
    axis.extra.assign(axis.edges.size(), 0);
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.hi < b.hi; });
    for (const Span& s : spans) {
        const int have = axis.Map(s.hi) - axis.Map(s.lo);
        if (have >= s.need) continue;
        const auto at = std::lower_bound(axis.edges.begin(), axis.edges.end(), s.hi) - axis.edges.begin();
        axis.extra[static_cast<std::size_t>(at)] += s.need - have;
    }
}

void CDluLayout::Solve() const {
    if (m_solved) return;
    std::vector<Span> across;
    std::vector<Span> down;
    for (const Placed& p : m_items) {
        if (p.ownPlace) continue;
        const QWidget* w = p.item->widget();
        if (!w) continue;
        const QSize box(m_x.Base(p.dlu.width()), m_y.Base(p.dlu.height()));
        QSize need = ContentNeed(w, box);
        // A text that needs more than its place keeps a small gap to whatever stands after it.
        if (need.width() > box.width() && IsPlainText(w)) need.rwidth() += m_x.Base(kTextGapDlu);
        if (need.width() > 0) across.push_back({p.dlu.left(), p.dlu.left() + p.dlu.width(), need.width()});
        if (need.height() > 0) down.push_back({p.dlu.top(), p.dlu.top() + p.dlu.height(), need.height()});
    }
    SolveAxis(m_x, std::move(across), m_extent.width());
    SolveAxis(m_y, std::move(down), m_extent.height());
    m_solved = true;
}

QRect CDluLayout::ToPixels(const QRect& dluRect) const {
    Solve();
    const int left = m_x.Map(dluRect.left());
    const int top = m_y.Map(dluRect.top());
    return QRect(left, top, m_x.Map(dluRect.left() + dluRect.width()) - left,
                 m_y.Map(dluRect.top() + dluRect.height()) - top);
}

QSize CDluLayout::Extent() const {
    Solve();
    return {m_x.Map(m_extent.width()), m_y.Map(m_extent.height())};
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
