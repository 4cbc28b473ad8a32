/*
 * Finds layout faults in a shown Qt window or open menu: text that does not fit its control,
 * controls that overlap, cross a frame or cover a title, and controls cut off by the windows
 * around them. AuditWindow first runs pending layout requests, then Walk visits every shown widget
 * depth first, running CheckText on the widget, CheckSiblings over its direct children unless Qt
 * lays those out itself, and CheckSight against a Sight area that the enclosing windows have
 * narrowed on the way down. Each finding is a Fault carrying a path from the window's title down
 * to the control, which Describe turns into one line. AuditMenu instead judges a menu by its size
 * hint and by the pixels of a grab of it.
 */
#include "tests/support/LayoutAudit.h"

#include <QAbstractItemModel>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDockWidget>
#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeView>
#include <algorithm>
#include <array>
#include <map>
#include <sstream>

namespace layoutaudit {
namespace {

// A pixel more than a rounding step of one pixel.
constexpr int kSlack = 1;

// Removes each single '&' that marks a mnemonic and turns "&&" back into one '&'; the 0x1
// character holds the place of "&&" while single ones are removed. Example: "Save && &Close"
// becomes "Save & Close".
QString Plain(QString text) {
    text.replace("&&", QString(QChar(0x1)));
    text.remove('&');
    text.replace(QChar(0x1), "&");
    return text;
}

// simplified() first folds line breaks and runs of spaces into single spaces; text over 40
// characters is cut to 37 plus "...", keeping the result at 40.
std::string Short(const QString& text) {
    QString t = Plain(text).simplified();
    if (t.size() > 40) t = t.left(37) + "...";
    return t.toStdString();
}

// Empty for any other kind of widget, so Name then adds no quoted text.
QString TextOf(const QWidget* w) {
    if (const auto* l = qobject_cast<const QLabel*>(w)) return l->text();
    if (const auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
    if (const auto* g = qobject_cast<const QGroupBox*>(w)) return g->title();
    if (const auto* c = qobject_cast<const QComboBox*>(w)) return c->currentText();
    if (const auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
    return {};
}

// Example: a QPushButton with object name "ok" reading "&OK" is named QPushButton ok "OK".
std::string Name(const QWidget* w) {
    std::string name = w->metaObject()->className();
    if (!w->objectName().isEmpty()) name += " " + w->objectName().toStdString();
    const QString text = TextOf(w);
    if (!text.isEmpty()) name += " \"" + Short(text) + "\"";
    return name;
}

// The window's title and the chain of named windows down to the control.
std::string Where(const QWidget* w) {
    // Only parents with an object name, and group boxes, are kept; the walk stops at the first
    // window, so the chain lists the control's own window innermost first and is reversed below.
    std::vector<std::string> chain;
    for (const QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (!p->objectName().isEmpty() || qobject_cast<const QGroupBox*>(p)) chain.push_back(Name(p));
    const QWidget* top = w->window();
    // A window without a title is named by its class.
    std::string where = "[" +
                        (top->windowTitle().isEmpty() ? std::string(top->metaObject()->className())
                                                      : Short(top->windowTitle())) +
                        "]";
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) where += " > " + *it;
    return where + " > " + Name(w);
}

std::string Px(int need, int have) {
    return "needs " + std::to_string(need) + " px, has " + std::to_string(have);
}

// Asks the widget's own style, so every measure follows the style the widget is drawn with.
int Metric(const QWidget* w, QStyle::PixelMetric metric) {
    return w->style()->pixelMetric(metric, nullptr, w);
}

// Widgets whose parts Qt lays out itself: their own children are not looked at for overlap.
bool IsComposite(const QWidget* w) {
    return qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QTabWidget*>(w) ||
           qobject_cast<const QTabBar*>(w) || qobject_cast<const QMainWindow*>(w) ||
           qobject_cast<const QDockWidget*>(w) || qobject_cast<const QMenuBar*>(w) ||
           qobject_cast<const QStatusBar*>(w) || qobject_cast<const QToolBar*>(w) ||
           qobject_cast<const QSplitter*>(w) || qobject_cast<const QMenu*>(w) ||
           qobject_cast<const QStackedWidget*>(w) ||
           (w->parentWidget() && qobject_cast<const QAbstractScrollArea*>(w->parentWidget()));
}

// Lines and filled rectangles that only decorate.
bool IsDecoration(const QWidget* w) {
    // Compares the exact class name, so subclasses of QFrame such as QLabel are not taken for
    // decoration.
    return std::string(w->metaObject()->className()) == "QFrame";
}

// A frame that other controls stand in: a group box, or a tab control with pages laid over it.
bool IsEnclosing(const QWidget* w) {
    return qobject_cast<const QGroupBox*>(w) || qobject_cast<const QTabWidget*>(w);
}

// A visible widget with zero width or height counts as not shown and is skipped with all its
// children.
bool Shown(const QWidget* w) {
    return w->isVisible() && w->width() > 0 && w->height() > 0;
}

// Labels showing a pixmap, and empty labels, have no text to cut; a word-wrapped label is judged
// by the height its width needs, any other by its size hint in both directions.
void CheckLabel(const QLabel* l, std::vector<Fault>& out) {
    if (!l->pixmap().isNull() || l->text().isEmpty()) return;
    if (l->wordWrap()) {
        const int need = l->heightForWidth(l->width());
        if (need > l->height() + kSlack)
            out.push_back({Where(l), "its lines are cut at the bottom: " + Px(need, l->height()), l});
        return;
    }
    const QSize need = l->sizeHint();
    if (need.width() > l->width() + kSlack)
        out.push_back({Where(l), "text cut: " + Px(need.width(), l->width()), l});
    if (need.height() > l->height() + kSlack)
        out.push_back({Where(l), "text cut at the bottom: " + Px(need.height(), l->height()) + " high", l});
}

// The need is built from the font rather than the size hint: with flags 0 the size covers every
// line, the widest setting the width. Example: 60 px of text, a 6 px button margin and a 2 px
// frame need 60 + 12 + 4 = 76 px; an icon adds its width and a 4 px gap.
void CheckPushButton(const QPushButton* b, std::vector<Fault>& out) {
    const QString text = Plain(b->text());
    if (text.isEmpty()) return;
    const QSize lines = b->fontMetrics().size(0, text);
    int need =
        lines.width() + 2 * Metric(b, QStyle::PM_ButtonMargin) + 2 * Metric(b, QStyle::PM_DefaultFrameWidth);
    if (!b->icon().isNull()) need += b->iconSize().width() + 4;
    if (need > b->width() + kSlack) out.push_back({Where(b), "text cut: " + Px(need, b->width()), b});
    const int high = lines.height() + 2 * Metric(b, QStyle::PM_DefaultFrameWidth);
    if (high > b->height() + kSlack)
        out.push_back({Where(b), "text cut at the bottom: " + Px(high, b->height()) + " high", b});
}

// For check boxes and radio buttons the size hint already holds the indicator, so the width is
// compared whole; the height needs only one line of text.
void CheckIndicatorButton(const QAbstractButton* b, std::vector<Fault>& out) {
    if (b->text().isEmpty()) return;
    const int need = b->sizeHint().width();
    if (need > b->width() + kSlack) out.push_back({Where(b), "text cut: " + Px(need, b->width()), b});
    const int high = b->fontMetrics().height();
    if (high > b->height() + kSlack)
        out.push_back({Where(b), "text cut at the bottom: " + Px(high, b->height()) + " high", b});
}

// Returns an empty rect for an untitled box, which callers read as nothing to check or cover. The
// option is filled as for painting so the style places the label where it is drawn; the width is
// at least the measured text, so a title the style squeezes still counts at full length.
QRect GroupTitleRect(const QGroupBox* g) {
    if (g->title().isEmpty()) return {};
    QStyleOptionGroupBox opt;
    opt.initFrom(g);
    opt.text = g->title();
    opt.lineWidth = 1;
    opt.midLineWidth = 0;
    opt.textAlignment = g->alignment();
    opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    opt.features = g->isFlat() ? QStyleOptionFrame::Flat : QStyleOptionFrame::None;
    const QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
    const int textWidth = g->fontMetrics().horizontalAdvance(Plain(g->title()));
    return QRect(label.left(), label.top(), std::max(label.width(), textWidth), label.height());
}

void CheckGroupBox(const QGroupBox* g, std::vector<Fault>& out) {
    const QRect title = GroupTitleRect(g);
    if (title.isEmpty()) return;
    // right() of a rect that ends at the box's last pixel is width() - 1, hence that limit.
    if (title.right() > g->width() - 1 + kSlack)
        out.push_back({Where(g), "title cut: " + Px(title.right() + 1, g->width()), g});
}

// The widest item is judged against the edit field only, not the whole box with its arrow. Each
// item gets 2 px more, 4 more when the box is editable, and its icon width plus 4 when it has one.
// Example: 90 px of text in an editable box needs 96 px.
void CheckComboBox(const QComboBox* c, std::vector<Fault>& out) {
    QStyleOptionComboBox opt;
    opt.initFrom(c);
    opt.editable = c->isEditable();
    opt.frame = c->hasFrame();
    opt.subControls = QStyle::SC_All;
    const QRect field =
        c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
    const QFontMetrics fm = c->fontMetrics();
    int widest = 0;
    QString widestText;
    for (int i = 0; i < c->count(); ++i) {
        const QString text = c->itemText(i);
        int w = fm.horizontalAdvance(text) + 2;
        if (!c->itemIcon(i).isNull()) w += c->iconSize().width() + 4;
        if (c->isEditable()) w += 4;
        if (w > widest) {
            widest = w;
            widestText = text;
        }
    }
    if (widest > field.width() + kSlack)
        out.push_back({Where(c), "item \"" + Short(widestText) + "\" cut: " + Px(widest, field.width()), c});
    if (fm.height() > field.height() + kSlack)
        out.push_back({Where(c), "text cut at the bottom: " + Px(fm.height(), field.height()) + " high", c});
}

// Besides the shown text, a QSpinBox is judged by its maximum and minimum with prefix and suffix,
// so values reached later must fit too; each text gets 4 px more and only the first that does not
// fit is reported.
void CheckSpinBox(const QAbstractSpinBox* s, std::vector<Fault>& out) {
    QStyleOptionSpinBox opt;
    opt.initFrom(s);
    opt.frame = s->hasFrame();
    opt.buttonSymbols = s->buttonSymbols();
    opt.subControls = QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxEditField;
    if (s->buttonSymbols() != QAbstractSpinBox::NoButtons)
        opt.subControls |= QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
    const QRect field = s->style()->subControlRect(QStyle::CC_SpinBox, &opt, QStyle::SC_SpinBoxEditField, s);
    std::vector<QString> texts{s->text()};
    if (const auto* spin = qobject_cast<const QSpinBox*>(s)) {
        texts.push_back(spin->prefix() + QString::number(spin->maximum()) + spin->suffix());
        texts.push_back(spin->prefix() + QString::number(spin->minimum()) + spin->suffix());
    }
    const QFontMetrics fm = s->fontMetrics();
    for (const QString& text : texts) {
        const int need = fm.horizontalAdvance(text) + 4;
        if (need > field.width() + kSlack) {
            out.push_back({Where(s), "\"" + Short(text) + "\" cut: " + Px(need, field.width()), s});
            return;
        }
    }
}

void CheckLineEdit(const QLineEdit* e, std::vector<Fault>& out) {
    // Empty edits have nothing to cut, and in any echo mode but Normal the shown characters are
    // not the measured text.
    if (e->text().isEmpty() || e->echoMode() != QLineEdit::Normal) return;
    QStyleOptionFrame opt;
    opt.initFrom(e);
    opt.lineWidth = e->hasFrame() ? Metric(e, QStyle::PM_DefaultFrameWidth) : 0;
    const QRect contents = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e);
    const QMargins margins = e->textMargins();
    // The usable width is the style's contents rect less the text margins and 4 px more.
    const int have = contents.width() - margins.left() - margins.right() - 4;
    const int need = e->fontMetrics().horizontalAdvance(e->text());
    if (need > have + kSlack) out.push_back({Where(e), "text cut: " + Px(need, have), e});
}

void CheckTabs(const QTabWidget* t, std::vector<Fault>& out) {
    // The tab bar's size hint is the width all tabs need side by side; a tab control without tabs
    // is never faulted.
    const int need = t->tabBar()->sizeHint().width();
    if (t->count() > 0 && need > t->width() + kSlack)
        out.push_back({Where(t), "tabs cut: " + Px(need, t->width()), t});
}

// Only horizontal headers with a model are checked; hidden and zero-width columns are skipped, and
// the sorted column also needs room for its sort mark.
void CheckHeader(const QHeaderView* h, std::vector<Fault>& out) {
    if (h->orientation() != Qt::Horizontal || !h->model()) return;
    const QFontMetrics fm = h->fontMetrics();
    const int margin = 2 * Metric(h, QStyle::PM_HeaderMargin);
    for (int section = 0; section < h->count(); ++section) {
        if (h->isSectionHidden(section) || h->sectionSize(section) <= 0) continue;
        const QString text = h->model()->headerData(section, Qt::Horizontal).toString();
        if (text.isEmpty()) continue;
        int need = fm.horizontalAdvance(text) + margin;
        if (h->isSortIndicatorShown() && h->sortIndicatorSection() == section)
            need += Metric(h, QStyle::PM_HeaderMarkSize);
        if (need > h->sectionSize(section) + kSlack)
            out.push_back(
                {Where(h), "column \"" + Short(text) + "\" cut: " + Px(need, h->sectionSize(section)), h});
    }
}

// A tree whose items are wider than its window shows them cut until the user scrolls.
void CheckTree(const QTreeView* t, std::vector<Fault>& out) {
    // Called through QAbstractItemView, where the method is public; virtual dispatch still runs
    // the tree's own version, and only column 0 is compared with the viewport.
    const int need = static_cast<const QAbstractItemView*>(t)->sizeHintForColumn(0);
    if (need > t->viewport()->width() + kSlack)
        out.push_back({Where(t), "items cut: " + Px(need, t->viewport()->width()), t});
}

// Exactly one check runs per widget, the first type in this order that matches.
void CheckText(const QWidget* w, std::vector<Fault>& out) {
    const QWidget* parent = w->parentWidget();
    if (const auto* l = qobject_cast<const QLabel*>(w))
        CheckLabel(l, out);
    else if (const auto* b = qobject_cast<const QPushButton*>(w))
        CheckPushButton(b, out);
    else if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w))
        CheckIndicatorButton(static_cast<const QAbstractButton*>(w), out);
    else if (const auto* g = qobject_cast<const QGroupBox*>(w))
        CheckGroupBox(g, out);
    else if (const auto* c = qobject_cast<const QComboBox*>(w))
        CheckComboBox(c, out);
    else if (const auto* s = qobject_cast<const QAbstractSpinBox*>(w))
        CheckSpinBox(s, out);
    else if (const auto* e = qobject_cast<const QLineEdit*>(w)) {
        // The line edit inside a spin box or combo box is left to CheckSpinBox and CheckComboBox,
        // which judge those fields.
        if (!qobject_cast<const QAbstractSpinBox*>(parent) && !qobject_cast<const QComboBox*>(parent))
            CheckLineEdit(e, out);
    } else if (const auto* t = qobject_cast<const QTabWidget*>(w))
        CheckTabs(t, out);
    else if (const auto* h = qobject_cast<const QHeaderView*>(w))
        CheckHeader(h, out);
    else if (const auto* tree = qobject_cast<const QTreeView*>(w))
        CheckTree(tree, out);
}

// The part of the control a reader sees as its content: a label's and a check box's text where it
// stands, any other control whole.
QRect ContentRect(const QWidget* w) {
    // A plain-text label counts only where its text stands under its alignment, bounded by its
    // geometry; an empty one gives an empty rect that meets nothing. Example: a 200 px wide
    // left-aligned label with 50 px of text covers its first 50 px, so a control over its empty
    // right part is no overlap.
    const QRect g = w->geometry();
    if (const auto* l = qobject_cast<const QLabel*>(w); l && l->pixmap().isNull() && !l->wordWrap()) {
        if (l->text().isEmpty()) return {};
        const QSize need = l->sizeHint().boundedTo(g.size());
        return QStyle::alignedRect(l->layoutDirection(), l->alignment(), need, g);
    }
    if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w))
        return QRect(g.topLeft(), QSize(std::min(g.width(), w->sizeHint().width()), g.height()));
    return g;
}

// The overlap must be at least 2 px in both directions; touching or one-pixel overlaps from
// rounding do not count.
bool Meets(const QRect& a, const QRect& b) {
    const QRect i = a.intersected(b);
    return i.width() > kSlack && i.height() > kSlack;
}

// The band of an enclosing control where its own text stands: a group's title, a tab control's tabs.
QRect TitleBand(const QWidget* enclosing) {
    // Shifted into the parent's coordinates, the same ones the sibling geometries use.
    const QPoint at = enclosing->geometry().topLeft();
    if (const auto* g = qobject_cast<const QGroupBox*>(enclosing)) return GroupTitleRect(g).translated(at);
    if (const auto* t = qobject_cast<const QTabWidget*>(enclosing))
        return t->tabBar()->geometry().translated(at);
    return {};
}

// Compares the shown, non-decorative children of one parent with that parent and with each other.
// A child past the parent's rect by more than kSlack on any side is reported with how far it runs
// right and below; either figure is negative when that side is inside.
void CheckSiblings(const QWidget* parent, std::vector<Fault>& out) {
    std::vector<const QWidget*> kids;
    for (const QObject* o : parent->children()) {
        const auto* w = qobject_cast<const QWidget*>(o);
        if (w && !w->isWindow() && Shown(w) && !IsDecoration(w)) kids.push_back(w);
    }
    const QRect inside = parent->rect();
    for (const QWidget* w : kids) {
        const QRect g = w->geometry();
        if (g.right() > inside.right() + kSlack || g.bottom() > inside.bottom() + kSlack ||
            g.left() < -kSlack || g.top() < -kSlack)
            out.push_back({Where(w),
                           "runs out of its window " + Name(parent) + ": " +
                               std::to_string(g.right() - inside.right()) + " px to the right, " +
                               std::to_string(g.bottom() - inside.bottom()) + " px below",
                           w});
    }
    // For each meeting pair: when one encloses the other, only the inner control's content
    // touching the frame's title band is a fault; when an enclosing control meets one it does not
    // enclose, any touch of that content on the frame is; otherwise the two content rects must not
    // meet.
    for (std::size_t i = 0; i < kids.size(); ++i) {
        for (std::size_t j = i + 1; j < kids.size(); ++j) {
            const QWidget* a = kids[i];
            const QWidget* b = kids[j];
            if (!Meets(a->geometry(), b->geometry())) continue;
            const bool aEncloses =
                IsEnclosing(a) &&
                a->geometry().adjusted(-kSlack, -kSlack, kSlack, kSlack).contains(b->geometry());
            const bool bEncloses =
                IsEnclosing(b) &&
                b->geometry().adjusted(-kSlack, -kSlack, kSlack, kSlack).contains(a->geometry());
            if (aEncloses || bEncloses) {
                const QWidget* frame = aEncloses ? a : b;
                const QWidget* inner = aEncloses ? b : a;
                if (Meets(ContentRect(inner), TitleBand(frame)))
                    out.push_back({Where(inner), "covers the title of " + Name(frame), inner});
                continue;
            }
            if (IsEnclosing(a) || IsEnclosing(b)) {
                const QWidget* frame = IsEnclosing(a) ? a : b;
                const QWidget* other = frame == a ? b : a;
                if (Meets(ContentRect(other), frame->geometry()))
                    out.push_back({Where(other), "crosses the frame of " + Name(frame), other});
                continue;
            }
            // Each pair is looked at once, and the overlap is reported under the earlier child.
            if (Meets(ContentRect(a), ContentRect(b))) out.push_back({Where(a), "overlaps " + Name(b), a});
        }
    }
}

// Where in the window looked at a control can be seen: that window less what the windows around the
// control cut off, and for each edge the innermost of them that cuts there.
struct Sight {
    // The side order matches the beyond and kSides arrays in CheckSight.
    enum Side { Right, Below, Left, Above };
    const QWidget* window = nullptr;  // the one looked at; the area is in its pixels
    QRect area;
    // For each side, the window whose edge limits the area there; it is named in the fault.
    std::array<const QWidget*, 4> by{};
    bool Looked() const { return window != nullptr; }
    // Maps the control's origin into the looked-at window's pixels and keeps its size.
    QRect Of(const QWidget* w) const { return QRect(w->mapTo(window, QPoint(0, 0)), w->size()); }
};

// Controls that lay out and draw their own parts: what stands inside them is theirs to show.
bool DrawsItsParts(const QWidget* w) {
    // Scroll areas count too, except QScrollArea, whose content is ordinary child widgets that are
    // walked.
    return qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QTabBar*>(w) || qobject_cast<const QMenuBar*>(w) ||
           qobject_cast<const QMenu*>(w) || qobject_cast<const QToolBar*>(w) ||
           (qobject_cast<const QAbstractScrollArea*>(w) && !qobject_cast<const QScrollArea*>(w));
}

// A window that only holds other windows shows nothing of its own where they do not stand.
bool HoldsOthersOnly(const QWidget* w) {
    // True only for a plain container with at least one shown child; CheckSight skips such a
    // container, while Walk still checks its children.
    if (qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLabel*>(w) || IsEnclosing(w) ||
        qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractScrollArea*>(w) || DrawsItsParts(w))
        return false;
    for (const QObject* o : w->children()) {
        const auto* child = qobject_cast<const QWidget*>(o);
        if (child && !child->isWindow() && Shown(child)) return true;
    }
    return false;
}

// How far a scroll bar takes the content back and on from where it stands; nothing where the area
// shows no bar to scroll with.
std::pair<int, int> Reach(const QScrollBar* bar, Qt::ScrollBarPolicy policy) {
    // Example: value 30 in a 0 to 100 range reaches 30 px back and 70 px on.
    if (policy == Qt::ScrollBarAlwaysOff) return {0, 0};
    return {bar->value() - bar->minimum(), bar->maximum() - bar->value()};
}

// What the windows around a control's children let be seen of them. A scroll area's content can be
// seen as far as its scroll bars reach from the part of the area on show.
Sight SightInside(const QWidget* w, const Sight& sight) {
    // For a QScrollArea's viewport the seen area is its visible part grown by the scroll bars'
    // reach, with the viewport named on all four sides. For any other window each of its edges
    // that lies within the current area narrows the area there and names it for that side; an edge
    // outside leaves that side as it was.
    QRect own = sight.Of(w);
    const auto* scroll = w->parentWidget() ? qobject_cast<const QScrollArea*>(w->parentWidget()) : nullptr;
    if (scroll && scroll->viewport() == w) {
        const auto [left, right] = Reach(scroll->horizontalScrollBar(), scroll->horizontalScrollBarPolicy());
        const auto [up, down] = Reach(scroll->verticalScrollBar(), scroll->verticalScrollBarPolicy());
        // Scrolled, the content shows where the area is seen, and as far beyond as the bars reach.
        own = sight.area.intersected(own).adjusted(-left, -up, right, down);
        return {sight.window, own, {w, w, w, w}};
    }
    Sight inside = sight;
    // Of windows with the same edge, the innermost is named.
    if (own.right() <= sight.area.right()) {
        inside.area.setRight(own.right());
        inside.by[Sight::Right] = w;
    }
    if (own.bottom() <= sight.area.bottom()) {
        inside.area.setBottom(own.bottom());
        inside.by[Sight::Below] = w;
    }
    if (own.left() >= sight.area.left()) {
        inside.area.setLeft(own.left());
        inside.by[Sight::Left] = w;
    }
    if (own.top() >= sight.area.top()) {
        inside.area.setTop(own.top());
        inside.by[Sight::Above] = w;
    }
    return inside;
}

// True for a control that lies partly out of sight.
bool CheckSight(const QWidget* w, const Sight& sight, bool parentChecked, std::vector<Fault>& out) {
    // An empty sight, below a cut or self-drawing control, leaves nothing to check.
    if (!sight.Looked() || HoldsOthersOnly(w) || IsDecoration(w)) return false;
    const QRect r = sight.Of(w);
    // Each entry is how far the control runs past the area on that side; above kSlack it is a cut.
    const std::array<int, 4> beyond{r.right() - sight.area.right(), r.bottom() - sight.area.bottom(),
                                    sight.area.left() - r.left(), sight.area.top() - r.top()};
    constexpr const char* kSides[] = {"to the right", "below", "to the left", "above"};
    bool cut = false;
    std::string what;
    for (std::size_t side = 0; side < 4; ++side) {
        if (beyond[side] <= kSlack) continue;
        cut = true;
        // A child out of its own parent is named as such already.
        const QWidget* by = sight.by[side];
        // When CheckSiblings already ran over this child and the parent is what cuts it, no second
        // fault is written, but the side still counts as cut.
        if (parentChecked && by == w->parentWidget()) continue;
        what += (what.empty() ? "is cut off by " : ", by ") + Name(by) + ": " + std::to_string(beyond[side]) +
                " px " + kSides[side];
    }
    if (!what.empty()) out.push_back({Where(w), what, w});
    // The result is the cut, even when no fault text was added, so Walk looks no deeper below this
    // control.
    return cut;
}

// Children get parentChecked true only when this widget is not composite, the case in which
// CheckSiblings has just judged them against it.
void Walk(const QWidget* w, const Sight& sight, bool parentChecked, std::vector<Fault>& out) {
    if (!Shown(w)) return;
    CheckText(w, out);
    const bool composite = IsComposite(w);
    if (!composite) CheckSiblings(w, out);
    const bool cut = CheckSight(w, sight, parentChecked, out);
    // Within a control that is cut off, or one that places its own parts, nothing more is looked
    // for out of sight.
    const Sight inside = !sight.Looked() || cut || DrawsItsParts(w) ? Sight{} : SightInside(w, sight);
    for (const QObject* o : w->children()) {
        const auto* child = qobject_cast<const QWidget*>(o);
        if (child && !child->isWindow()) Walk(child, inside, !composite, out);
    }
}

// Sum of the channel differences, from 0 for equal colours to 765 for black against white.
int ColourDistance(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

}  // namespace

std::vector<Fault> AuditWindow(const QWidget* window) {
    // A text set a moment ago (the status bar's clock turning a minute, say) has asked for a new
    // layout that the event loop has not run yet; nothing is painted before it runs, so the
    // window is judged as it will be shown, not in that passing state.
    for (int pass = 0; pass < 3; ++pass) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    std::vector<Fault> out;
    // The window's whole rect is the starting area, and the window is named on every side; a null
    // window gives no faults.
    if (window) Walk(window, Sight{window, window->rect(), {window, window, window, window}}, false, out);
    return out;
}

// A closed menu yields the single fault "is not open" and nothing more is checked.
std::vector<Fault> AuditMenu(QMenu* menu) {
    std::vector<Fault> out;
    const std::string where = "[menu " + Short(menu->title()) + "]";
    if (!menu->isVisible()) {
        out.push_back({where, "is not open"});
        return out;
    }
    const QSize need = menu->sizeHint();
    if (need.width() > menu->width() + kSlack || need.height() > menu->height() + kSlack)
        out.push_back({where, "popup is " + std::to_string(menu->width()) + " x " +
                                  std::to_string(menu->height()) + " px, its items need " +
                                  std::to_string(need.width()) + " x " + std::to_string(need.height())});
    // Converted to RGB32 so that pixel() values of the grab can be compared directly.
    const QImage picture = menu->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const auto actions = menu->actions();
    for (int i = 0; i < actions.size(); ++i) {
        const QAction* a = actions[i];
        if (!a->isVisible()) continue;
        const QRect r = menu->actionGeometry(const_cast<QAction*>(a));
        const std::string item =
            "item " + std::to_string(i) + (a->text().isEmpty() ? "" : " \"" + Short(a->text()) + "\"");
        // An item reaching outside the popup is reported and its pixels are not looked at.
        if (!menu->rect().contains(r)) {
            out.push_back({where, item + " is cut by the popup's edge"});
            continue;
        }
        // Separators and items under 8 by 6 px are skipped, leaving room for the band's 2 px
        // margins at top and bottom.
        if (a->isSeparator() || r.height() < 6 || r.width() < 8) continue;
        // Text that runs into the item's right edge leaves its strokes in the last columns, where an
        // item that fits shows only its background.
        std::map<QRgb, int> counts;
        std::vector<QRgb> band;
        // The band is the item's last three pixel columns, 2 px in from its top and bottom.
        for (int y = r.top() + 2; y <= r.bottom() - 2; ++y)
            for (int x = r.right() - 2; x <= r.right(); ++x) band.push_back(picture.pixel(x, y));
        for (QRgb c : band) ++counts[c];
        // The colour seen most often in the band is taken for the item's background.
        const QRgb back = std::max_element(counts.begin(), counts.end(), [](auto& p, auto& q) {
                              return p.second < q.second;
                          })->first;
        const bool ink =
            std::any_of(band.begin(), band.end(), [&](QRgb c) { return ColourDistance(c, back) > 96; });
        if (ink) out.push_back({where, item + ": its text runs into the popup's right edge"});
    }
    return out;
}

// One line per fault, each indented by two spaces; an empty list gives an empty string.
std::string Describe(const std::vector<Fault>& faults) {
    std::ostringstream s;
    for (const Fault& f : faults) s << "  " << f.where << ": " << f.what << "\n";
    return s.str();
}

}  // namespace layoutaudit
