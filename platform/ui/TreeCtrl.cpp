/*
 * Puts a handle-based tree API over a QTreeWidget that has one column and a hidden header. An
 * HTREEITEM is the QTreeWidgetItem pointer itself, cast back and forth. Item data, the bold flag,
 * an item's own font and its image index are kept in custom data roles of column 0. The inner
 * Widget forwards Qt's expand and collapse signals, mouse moves and left-button releases to the
 * owner's virtual handlers, and it clears the owner's pointer if Qt deletes it first. Most calls
 * given a null item return an empty or failing value, but SelectItem treats null as a request to
 * clear the current item.
 */
#include "platform/ui/TreeCtrl.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTreeWidget>
#include <QIcon>
#include <QPixmap>
#include <QScrollBar>

#include "platform/gdi/FontMap.h"
#include "platform/gdi/ImageList.h"
#include "platform/wnd/Wnd.h"

namespace {

// These roles sit above Qt::UserRole, so they never collide with the text, colour and font roles
// that Qt itself uses on column 0.
constexpr int kDataRole = Qt::UserRole + 1;
constexpr int kBoldRole = Qt::UserRole + 2;
// The own-font role is set only when SetItemLook was given a font, which tells SetItemState
// whether to start from the item's font or from the control's.
constexpr int kOwnFontRole = Qt::UserRole + 3;
constexpr int kImageRole = Qt::UserRole + 4;

// A handle is a raw item pointer, valid only while the item lives. DeleteAllItems clears the
// widget, which deletes every item, so all earlier handles become invalid.
QTreeWidgetItem* Q(HTREEITEM h) {
    return reinterpret_cast<QTreeWidgetItem*>(h);
}
HTREEITEM H(QTreeWidgetItem* i) {
    return reinterpret_cast<HTREEITEM>(i);
}
// Text crosses into Qt as UTF-8 with an explicit length, so the string_view need not be
// null-terminated.
QString S(std::string_view t) {
    return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
}
// Only red, green and blue are taken from the COLORREF, and the resulting colour is opaque.
QColor C(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

}  // namespace

class CTreeCtrl::Widget : public QTreeWidget {
public:
    Widget(CTreeCtrl* owner, QWidget* parent) : QTreeWidget(parent), m_owner(owner) {
        setHeaderHidden(true);
        setColumnCount(1);
        // Long item texts scroll sideways instead of being cut short.
        header()->setStretchLastSection(false);
        header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
        setTextElideMode(Qt::ElideNone);
        // With tracking on, mouseMoveEvent arrives even when no button is held, so OnMouseMove
        // sees every move.
        setMouseTracking(true);
        connect(this, &QTreeWidget::itemExpanded, [this](QTreeWidgetItem* item) {
            if (m_owner) m_owner->OnItemExpanded(H(item));
        });
        // A collapse is reported like an expansion: the item's state tells which it was.
        connect(this, &QTreeWidget::itemCollapsed, [this](QTreeWidgetItem* item) {
            if (m_owner) m_owner->OnItemExpanded(H(item));
        });
    }
    std::vector<QIcon> m_icons;
    // Qt may delete this widget together with its parent before the CTreeCtrl is destroyed.
    // Nulling m_tree then keeps the owner's destructor and its later calls away from the freed
    // widget.
    ~Widget() override {
        if (m_owner) m_owner->m_tree = nullptr;
    }

protected:
    void mouseMoveEvent(QMouseEvent* e) override {
        QTreeWidget::mouseMoveEvent(e);
        // Event positions are given in viewport coordinates. Mapping them to the widget adds the
        // frame offset, so the handlers and GetItemRect use the same coordinates.
        const QPoint p = viewport()->mapTo(this, e->position().toPoint());
        if (m_owner) m_owner->OnMouseMove(0, CPoint(p.x(), p.y()));
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // The base handler runs first, so any selection change from the click is done before
        // OnClick sees it.
        QTreeWidget::mouseReleaseEvent(e);
        const QPoint p = viewport()->mapTo(this, e->position().toPoint());
        if (m_owner && e->button() == Qt::LeftButton) m_owner->OnClick(CPoint(p.x(), p.y()));
    }

private:
    CTreeCtrl* m_owner;
};

CTreeCtrl::CTreeCtrl() = default;

CTreeCtrl::~CTreeCtrl() {
    delete m_tree;
}

BOOL CTreeCtrl::Create(DWORD style, const CRect& rect, CWnd* parent, UINT id) {
    // A second Create fails. The parent's widget becomes the tree's Qt parent and so owns it as
    // well.
    if (m_tree || !parent || !parent->GetWidget()) return FALSE;
    m_parent = parent;
    m_id = id;
    m_tree = new Widget(this, parent->GetWidget());
    MoveWindow(rect);
    // Only WS_DISABLED and WS_VISIBLE are read from style.
    m_tree->setEnabled(!(style & WS_DISABLED));
    if (style & WS_VISIBLE) m_tree->show();
    return TRUE;
}

QWidget* CTreeCtrl::GetWidget() const {
    return m_tree;
}

HTREEITEM CTreeCtrl::InsertItem(std::string_view text, HTREEITEM parent, HTREEITEM after) {
    if (!m_tree) return nullptr;
    QTreeWidgetItem* item = new QTreeWidgetItem(QStringList{S(text)});
    item->setData(0, kDataRole, QVariant::fromValue<qulonglong>(0));
    // A null parent counts as TVI_ROOT, and a null after counts as TVI_LAST. Any other after is
    // looked up among the siblings, and the new item goes right behind it. If after is not found,
    // the index is -1, and -1 + 1 places the item first.
    if (parent == TVI_ROOT || !parent) {
        if (after == TVI_FIRST)
            m_tree->insertTopLevelItem(0, item);
        else if (after == TVI_LAST || !after)
            m_tree->addTopLevelItem(item);
        else
            m_tree->insertTopLevelItem(m_tree->indexOfTopLevelItem(Q(after)) + 1, item);
    } else {
        QTreeWidgetItem* p = Q(parent);
        if (after == TVI_FIRST)
            p->insertChild(0, item);
        else if (after == TVI_LAST || !after)
            p->addChild(item);
        else
            p->insertChild(p->indexOfChild(Q(after)) + 1, item);
    }
    return H(item);
}

BOOL CTreeCtrl::DeleteAllItems() {
    if (!m_tree) return FALSE;
    m_tree->clear();
    return TRUE;
}

std::string CTreeCtrl::GetItemText(HTREEITEM item) const {
    return item ? Q(item)->text(0).toStdString() : std::string();
}

BOOL CTreeCtrl::SetItemText(HTREEITEM item, std::string_view text) {
    if (!item) return FALSE;
    Q(item)->setText(0, S(text));
    return TRUE;
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM item) const {
    return item ? static_cast<DWORD_PTR>(Q(item)->data(0, kDataRole).toULongLong()) : 0;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM item, DWORD_PTR data) {
    if (!item) return FALSE;
    Q(item)->setData(0, kDataRole, QVariant::fromValue<qulonglong>(data));
    return TRUE;
}

// Selection and expansion are read live from Qt, while bold comes from kBoldRole. The result is
// then masked: for example, a bold, expanded item asked with mask TVIS_BOLD gives 0x0010.
UINT CTreeCtrl::GetItemState(HTREEITEM item, UINT mask) const {
    if (!item) return 0;
    QTreeWidgetItem* i = Q(item);
    UINT state = 0;
    if (i->isSelected()) state |= TVIS_SELECTED;
    if (i->isExpanded()) state |= TVIS_EXPANDED;
    if (i->data(0, kBoldRole).toBool()) state |= TVIS_BOLD;
    return state & mask;
}

BOOL CTreeCtrl::SetItemState(HTREEITEM item, UINT state, UINT mask) {
    if (!item) return FALSE;
    QTreeWidgetItem* i = Q(item);
    // Only the bits named in mask change. For example, state TVIS_BOLD with mask
    // TVIS_BOLD|TVIS_EXPANDED makes the item bold and also collapses it.
    if (mask & TVIS_SELECTED) i->setSelected(state & TVIS_SELECTED);
    if (mask & TVIS_EXPANDED) i->setExpanded(state & TVIS_EXPANDED);
    if (mask & TVIS_BOLD) {
        i->setData(0, kBoldRole, bool(state & TVIS_BOLD));
        // Bold is applied on top of the item's own font if SetItemLook gave one, and otherwise on
        // top of the control's current font, so the two settings combine.
        QFont font = i->data(0, kOwnFontRole).isValid() ? i->data(0, kOwnFontRole).value<QFont>()
                                                        : (m_tree ? m_tree->font() : QFont());
        font.setBold(state & TVIS_BOLD);
        i->setFont(0, font);
    }
    return TRUE;
}

BOOL CTreeCtrl::Expand(HTREEITEM item, UINT code) {
    if (!item) return FALSE;
    // Any code other than TVE_EXPAND collapses the item.
    Q(item)->setExpanded(code == TVE_EXPAND);
    return TRUE;
}

BOOL CTreeCtrl::SelectItem(HTREEITEM item) {
    if (!m_tree) return FALSE;
    // A null item clears the current item.
    m_tree->setCurrentItem(item ? Q(item) : nullptr);
    return TRUE;
}

HTREEITEM CTreeCtrl::GetSelectedItem() const {
    return m_tree ? H(m_tree->currentItem()) : nullptr;
}
HTREEITEM CTreeCtrl::GetRootItem() const {
    // Returns only the first top-level item; the other roots are reached through
    // GetNextSiblingItem.
    return m_tree ? H(m_tree->topLevelItem(0)) : nullptr;
}
HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM item) const {
    if (!item) return nullptr;
    return Q(item)->childCount() ? H(Q(item)->child(0)) : nullptr;
}

HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM item) const {
    if (!item || !m_tree) return nullptr;
    QTreeWidgetItem* i = Q(item);
    // A child is found through its parent. A top-level item has no Qt parent, so it is found
    // through the widget's own top-level list.
    if (QTreeWidgetItem* p = i->parent()) {
        const int k = p->indexOfChild(i) + 1;
        return k < p->childCount() ? H(p->child(k)) : nullptr;
    }
    const int k = m_tree->indexOfTopLevelItem(i) + 1;
    return k < m_tree->topLevelItemCount() ? H(m_tree->topLevelItem(k)) : nullptr;
}

HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM item) const {
    return item ? H(Q(item)->parent()) : nullptr;
}

HTREEITEM CTreeCtrl::GetFirstVisibleItem() const {
    // The item at (1,1) in the viewport is the topmost row that is at least partly shown. An empty
    // view gives nullptr.
    return m_tree ? H(m_tree->itemAt(QPoint(1, 1))) : nullptr;
}

HTREEITEM CTreeCtrl::GetNextVisibleItem(HTREEITEM item) const {
    if (!item || !m_tree) return nullptr;
    return H(m_tree->itemBelow(Q(item)));
}

UINT CTreeCtrl::GetVisibleCount() const {
    if (!m_tree) return 0;
    QTreeWidgetItem* first = m_tree->itemAt(QPoint(1, 1));
    // All rows are taken to have one height: that of the first shown row, or the font's line
    // height when no row shows. Only whole rows count, so a 200-pixel viewport with 18-pixel rows
    // gives 11.
    const int row = first ? m_tree->visualItemRect(first).height() : m_tree->fontMetrics().height();
    return row > 0 ? static_cast<UINT>(m_tree->viewport()->height() / row) : 0;
}

BOOL CTreeCtrl::GetItemRect(HTREEITEM item, CRect* rect, BOOL textOnly) const {
    if (!item || !m_tree || !rect) return FALSE;
    QRect r = m_tree->visualItemRect(Q(item));
    // The rect is invalid when the item has no row laid out, for example under a collapsed parent,
    // and the call then fails.
    if (!r.isValid()) return FALSE;
    // Shifts the rect from viewport to widget coordinates, which match the points the mouse
    // handlers report.
    r.translate(m_tree->viewport()->mapTo(m_tree, QPoint(0, 0)));
    if (textOnly) {
        const QFontMetrics fm(Q(item)->font(0));
        const int margin = m_tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_tree) + 1;
        // The text starts after the item's image.
        if (!Q(item)->icon(0).isNull()) r.setLeft(r.left() + m_tree->iconSize().width() + 2 * margin);
        // The width is the text width plus a margin on each side. For example, 60-pixel text with
        // a focus margin metric of 2 gives a margin of 3 and a width of 60 + 6 = 66.
        r.setWidth(fm.horizontalAdvance(Q(item)->text(0)) + 2 * margin);
    }
    *rect = CRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
    return TRUE;
}

void CTreeCtrl::SetItemLook(HTREEITEM item, std::optional<COLORREF> text, std::optional<COLORREF> back,
                            std::optional<LOGFONT> font) {
    if (!item) return;
    QTreeWidgetItem* i = Q(item);
    // An empty variant clears the role, so nullopt falls back to the control's palette.
    i->setData(0, Qt::ForegroundRole, text ? QVariant(QBrush(C(*text))) : QVariant());
    i->setData(0, Qt::BackgroundRole, back ? QVariant(QBrush(C(*back))) : QVariant());
    QFont f = font ? plat::MakeQFont(*font) : (m_tree ? m_tree->font() : QFont());
    // The font is stored only when one was given. Bold is then applied again, so a bold item keeps
    // its weight after a new look.
    i->setData(0, kOwnFontRole, font ? QVariant(f) : QVariant());
    if (i->data(0, kBoldRole).toBool()) f.setBold(true);
    i->setFont(0, f);
}

LOGFONT CTreeCtrl::GetFont() const {
    LOGFONT lf;
    // An uncreated control gives a default-constructed LOGFONT.
    if (!m_tree) return lf;
    const QFontInfo info(m_tree->font());
    // The height is negative because a negative LOGFONT height means the character height in
    // pixels.
    lf.lfHeight = -info.pixelSize();
    lf.SetFaceName(info.family().toStdString());
    return lf;
}

void CTreeCtrl::MoveWindow(const CRect& rect, BOOL) {
    if (m_tree)
        m_tree->setGeometry(rect.left, rect.top, std::max(0, rect.Width()), std::max(0, rect.Height()));
}

BOOL CTreeCtrl::ShowWindow(int showCommand) {
    if (!m_tree) return FALSE;
    const BOOL was = m_tree->isVisible();
    m_tree->setVisible(showCommand != 0);
    return was;
}

// These default handlers do nothing; derived controls override them.
void CTreeCtrl::OnMouseMove(UINT, CPoint) {}
void CTreeCtrl::OnClick(CPoint) {}
void CTreeCtrl::OnItemExpanded(HTREEITEM) {}

void CTreeCtrl::SetImageList(const CImageList& images) {
    if (!m_tree) return;
    auto* widget = static_cast<Widget*>(m_tree);
    widget->m_icons.clear();
    // Each image is converted to ARGB, and every pixel that IsOpaque rejects is set to 0, which is
    // fully transparent. The icons are copies, so items set earlier keep the icons they already
    // had.
    for (int index = 0; index < images.GetImageCount(); ++index) {
        QImage image = images.GetImageOn(index, 0).Image().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (!images.IsOpaque(index, x, y)) image.setPixel(x, y, 0);
        widget->m_icons.emplace_back(QPixmap::fromImage(image));
    }
    m_imageCount = widget->m_icons.size();
    m_tree->setIconSize(QSize(images.GetImageWidth(), images.GetImageHeight()));
}

BOOL CTreeCtrl::SetItemImage(HTREEITEM item, int image, int) {
    if (!item || !m_tree) return FALSE;
    auto* widget = static_cast<Widget*>(m_tree);
    QTreeWidgetItem* i = Q(item);
    i->setData(0, kImageRole, image);
    // An index outside the current icons is still stored and returned by GetItemImage, but the
    // item shows no icon.
    const bool known = image >= 0 && static_cast<std::size_t>(image) < widget->m_icons.size();
    i->setIcon(0, known ? widget->m_icons[static_cast<std::size_t>(image)] : QIcon());
    return TRUE;
}

int CTreeCtrl::GetItemImage(HTREEITEM item) const {
    if (!item) return -1;
    const QVariant v = Q(item)->data(0, kImageRole);
    return v.isValid() ? v.toInt() : -1;
}

void CTreeCtrl::SetBkColor(COLORREF colour) {
    if (!m_tree) return;
    QPalette palette = m_tree->palette();
    // Base paints behind the items and Window paints around them, so both roles get the colour.
    palette.setColor(QPalette::Base, C(colour));
    palette.setColor(QPalette::Window, C(colour));
    m_tree->setPalette(palette);
}

void CTreeCtrl::SetLineColor(COLORREF colour) {
    if (!m_tree) return;
    QPalette palette = m_tree->palette();
    palette.setColor(QPalette::Dark, C(colour));
    palette.setColor(QPalette::Mid, C(colour));
    m_tree->setPalette(palette);
}

void CTreeCtrl::SetTextColor(COLORREF colour) {
    if (!m_tree) return;
    QPalette palette = m_tree->palette();
    palette.setColor(QPalette::Text, C(colour));
    m_tree->setPalette(palette);
}

int CTreeCtrl::GetIdealWidth() const {
    if (!m_tree) return 0;
    // Lays out any pending items first, so the column size hint also counts items inserted since
    // the last layout.
    m_tree->doItemsLayout();
    const QAbstractItemView* view = m_tree;
    // Adds the content width, the frame on both sides and the width of a vertical scroll bar,
    // whether or not one is shown. For example, 180 + 2*1 + 16 = 214.
    return view->sizeHintForColumn(0) + 2 * m_tree->frameWidth() + m_tree->verticalScrollBar()->sizeHint().width();
}
