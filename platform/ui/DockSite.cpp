/*
 * Builds docking on a QMainWindow. CDockSiteImpl holds the host window, the panes in creation
 * order and a zero-interval single-shot timer that merges any number of layout requests into one
 * call of the owner's handler per round of the event loop. Host resize and show events, pane
 * placement and visibility signals, and SetLayoutHandler all start that timer. Each CDockPane owns
 * a CPaneDock whose title bar is a CPaneBand and whose content is a CPaneFrame holding the client
 * window. The band and frame hand painting and mouse input to IDockPaneClient in pane-window
 * coordinates. When the site dies it marks its panes as orphaned so they stop reporting, and a
 * live pane removes itself from the site's list when it dies.
 */
#include "platform/ui/DockSite.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFontDatabase>
#include <QLayout>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <algorithm>

#include "platform/gdi/FontMap.h"
#include "platform/gdi/PainterDC.h"
#include "platform/gdi/SysColor.h"
#include "platform/ui/FrameWnd.h"
#include "platform/wnd/Wnd.h"

namespace {

// DockArea::Float, and any value outside the four edges, maps to NoDockWidgetArea.
Qt::DockWidgetArea QtArea(DockArea area) {
    switch (area) {
        case DockArea::Top:
            return Qt::TopDockWidgetArea;
        case DockArea::Left:
            return Qt::LeftDockWidgetArea;
        case DockArea::Right:
            return Qt::RightDockWidgetArea;
        case DockArea::Bottom:
            return Qt::BottomDockWidgetArea;
        default:
            return Qt::NoDockWidgetArea;
    }
}

// Any Qt area that is not one of the four edges, NoDockWidgetArea included, reads back as Float.
DockArea AreaOf(Qt::DockWidgetArea area) {
    switch (area) {
        case Qt::TopDockWidgetArea:
            return DockArea::Top;
        case Qt::LeftDockWidgetArea:
            return DockArea::Left;
        case Qt::RightDockWidgetArea:
            return DockArea::Right;
        case Qt::BottomDockWidgetArea:
            return DockArea::Bottom;
        default:
            return DockArea::Float;
    }
}

bool IsHorizontal(DockArea area) {
    return area == DockArea::Top || area == DockArea::Bottom;
}

}  // namespace

class CDockSiteImpl : public QObject {
public:
    // owned is true only for the site's default constructor, which made the window itself.
    explicit CDockSiteImpl(QMainWindow* window, bool owned) : m_window(window), m_owned(owned) {
        m_window->installEventFilter(this);
        // Only AnimatedDocks is set, so other QMainWindow dock options such as tabbed docking stay
        // off.
        m_window->setDockOptions(QMainWindow::AnimatedDocks);
        // A zero-interval single-shot timer fires on the next round of the event loop, and
        // restarting it while pending still gives a single timeout, so many requests make one
        // layout.
        m_timer.setSingleShot(true);
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { RunLayout(); });
    }
    ~CDockSiteImpl() override {
        // A site over a main window that went first has nothing left to release.
        if (!m_window) return;
        m_window->removeEventFilter(this);
        // Deleting an owned window also deletes every dock widget parented to it.
        if (m_owned) delete m_window.data();
    }

    bool eventFilter(QObject* object, QEvent* event) override {
        // Returns false so the host still handles its own resize and show events.
        if (object == m_window && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) Delay();
        return false;
    }
    void Delay() {
        // With no handler set, requests are dropped rather than kept, so SetLayoutHandler starts
        // the timer itself.
        if (m_handler) m_timer.start();
    }
    void RunLayout() {
        // Stopping the timer lets a direct RecalcLayout take the place of a pending delayed one.
        m_timer.stop();
        // m_running stops a RecalcLayout made from inside the handler from running it again
        // recursively, while a Delay during the handler restarts the timer and so gives one more
        // round.
        if (m_handler && !m_running && m_window) {
            m_running = true;
            m_handler(*m_site, m_context);
            m_running = false;
        }
    }

    // Back pointer set by each CDockSite constructor right after the impl is built.
    CDockSite* m_site = nullptr;
    QPointer<QMainWindow> m_window;
    bool m_owned;
    // Non-owning; panes add themselves on construction and remove themselves on destruction.
    std::vector<CDockPane*> m_panes;
    QTimer m_timer;
    void (*m_handler)(CDockSite&, void*) = nullptr;
    void* m_context = nullptr;
    bool m_running = false;
};

// The band: drawn by the pane's owner; presses it does not take move the pane (the dock widget gets
// them because they stay unaccepted).
class CPaneBand : public QWidget {
public:
    CPaneBand(CDockPane& pane, QWidget* parent) : QWidget(parent), m_pane(pane) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMouseTracking(true);
    }
    QSize sizeHint() const override { return m_hint; }
    QSize minimumSizeHint() const override { return m_hint; }
    // Geometry is re-requested only when the hint really changes, so repeated UpdateNonClient
    // calls do not keep the layout busy.
    void SetHint(QSize hint) {
        if (hint == m_hint) return;
        m_hint = hint;
        updateGeometry();
    }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    // Double-clicks go on to the dock widget, which floats or docks the pane.
    void mouseDoubleClickEvent(QMouseEvent* e) override { e->ignore(); }
    void leaveEvent(QEvent*) override { m_pane.Client().OnNonClientLeave(); }

private:
    CDockPane& m_pane;
    QSize m_hint{0, 0};
    // Whether the owner took the last left press; only then are the following moves and the
    // release accepted.
    bool m_taken = false;
};

// The frame around the client window.
class CPaneFrame : public QWidget {
public:
    CPaneFrame(CDockPane& pane, QWidget* parent) : QWidget(parent), m_pane(pane) {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    void PlaceClient();
    QWidget* Basis();
    CWnd* m_client = nullptr;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override { PlaceClient(); }
    // Presses on the frame go on to the dock widget.
    void mousePressEvent(QMouseEvent* e) override { e->ignore(); }

private:
    CDockPane& m_pane;
};

class CPaneDock : public QDockWidget {
public:
    CPaneDock(CDockPane& pane, QWidget* parent) : QDockWidget(parent), m_pane(pane) {}

protected:
    void closeEvent(QCloseEvent* e) override {
        // The base class decides acceptance; the owner hears only of closes that went through.
        QDockWidget::closeEvent(e);
        if (e->isAccepted()) m_pane.Client().OnPaneClosedByUser();
    }
    void resizeEvent(QResizeEvent* e) override {
        QDockWidget::resizeEvent(e);
        // byUser is true whenever any mouse button is held during the resize, e.g. while a
        // separator is dragged.
        m_pane.Client().OnPaneResized(CSize(width(), height()), QApplication::mouseButtons() != Qt::NoButton);
    }

private:
    CDockPane& m_pane;
};

class CDockPaneWidgets {
public:
    // A guarded pointer, so a pane can tell that its dock was deleted along with the host window;
    // band and frame are children of the dock and go with it.
    QPointer<CPaneDock> dock;
    CPaneBand* band = nullptr;
    CPaneFrame* frame = nullptr;
    // Kept so the application-wide focus handler can be cut in either destructor.
    QMetaObject::Connection focus;
};

void CPaneBand::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QWidget* dock = m_pane.m_w->dock;
    // The DC's origin is moved by the band's offset in the dock, so the owner paints in dock
    // coordinates and sees only the band's share of the picture; the band's area is cleared to the
    // button face first.
    CPainterDC dc(painter, width(), height());
    const QPoint at = mapTo(dock, QPoint(0, 0));
    dc.SetWindowOrg(at.x(), at.y());
    dc.FillSolidRect(CRect(at.x(), at.y(), at.x() + width(), at.y() + height()), GetSysColor(COLOR_BTNFACE));
    m_pane.Client().PaintNonClient(dc, CSize(dock->width(), dock->height()));
}

void CPaneBand::mousePressEvent(QMouseEvent* e) {
    const QPoint p = mapTo(m_pane.m_w->dock, e->position().toPoint());
    // Only a left press can be taken, and the owner gets the point in dock coordinates.
    m_taken = e->button() == Qt::LeftButton && m_pane.Client().OnNonClientPress(CPoint(p.x(), p.y()));
    if (m_taken)
        e->accept();
    else
        e->ignore();
}

void CPaneBand::mouseReleaseEvent(QMouseEvent* e) {
    if (!m_taken) {
        e->ignore();
        return;
    }
    m_taken = false;
    const QPoint p = mapTo(m_pane.m_w->dock, e->position().toPoint());
    m_pane.Client().OnNonClientRelease(CPoint(p.x(), p.y()));
    e->accept();
}

void CPaneBand::mouseMoveEvent(QMouseEvent* e) {
    const QPoint p = mapTo(m_pane.m_w->dock, e->position().toPoint());
    // Moves are always reported, including hover through mouse tracking, but are accepted only
    // while the owner holds the press.
    m_pane.Client().OnNonClientMove(CPoint(p.x(), p.y()), e->buttons() & Qt::LeftButton);
    if (m_taken)
        e->accept();
    else
        e->ignore();
}

// Docked, the pane window is the whole dock widget (band and frame); floating, the layer draws the
// caption and border, and the frame alone stands for the pane window.
QWidget* CPaneFrame::Basis() {
    return m_pane.IsFloating() ? static_cast<QWidget*>(this) : m_pane.m_w->dock;
}

void CPaneFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QWidget* dock = Basis();
    CPainterDC dc(painter, width(), height());
    // When the frame is its own basis no offset applies; otherwise, e.g. a frame at (10,0) in the
    // dock gets origin (10,0), so dock point (10,0) lands on the frame's first pixel.
    const QPoint at = dock == this ? QPoint(0, 0) : mapTo(dock, QPoint(0, 0));
    dc.SetWindowOrg(at.x(), at.y());
    dc.FillSolidRect(CRect(at.x(), at.y(), at.x() + width(), at.y() + height()), GetSysColor(COLOR_BTNFACE));
    m_pane.Client().PaintNonClient(dc, CSize(dock->width(), dock->height()));
}

void CPaneFrame::PlaceClient() {
    if (!m_client || !m_client->GetWidget()) return;
    QWidget* dock = Basis();
    // The owner's client rect is in basis coordinates and is turned into frame coordinates by
    // subtracting the frame's offset, e.g. rc.left 14 with the frame at x 10 places the client at
    // x 4.
    const CRect rc = m_pane.Client().PaneClientRect(m_pane.GetArea(), CSize(dock->width(), dock->height()));
    const QPoint at = dock == this ? QPoint(0, 0) : mapTo(dock, QPoint(0, 0));
    m_client->MoveWindow(rc.left - at.x(), rc.top - at.y(), rc.Width(), rc.Height(), TRUE);
}

// ---------------------------------------------------------------------------------------------------

CDockSite::CDockSite() {
    auto* window = new QMainWindow;
    auto* centre = new QWidget(window);
    // Auto-fill lets the empty centre paint its background.
    centre->setAutoFillBackground(true);
    window->setCentralWidget(centre);
    m_impl = std::make_unique<CDockSiteImpl>(window, true);
    m_impl->m_site = this;
}

CDockSite::CDockSite(QWidget* mainWindow) {
    // Not owned; qobject_cast yields null when the widget is not a QMainWindow.
    m_impl = std::make_unique<CDockSiteImpl>(qobject_cast<QMainWindow*>(mainWindow), false);
    m_impl->m_site = this;
}

CDockSite::CDockSite(CFrameWnd& frame) : CDockSite(static_cast<QWidget*>(frame.GetWidget())) {}

CDockSite::~CDockSite() {
    // Panes that outlive their site lose their windows with it and no longer report to it.
    for (CDockPane* pane : m_impl->m_panes) {
        pane->m_bSiteGone = true;
        // The focus handler uses m_w->dock without a check, so it is disconnected before the host
        // and its docks go.
        QObject::disconnect(pane->m_w->focus);
    }
}

QWidget* CDockSite::GetWidget() const {
    return m_impl->m_window;
}

void CDockSite::SetTitle(std::string_view title) {
    m_impl->m_window->setWindowTitle(QString::fromUtf8(title.data(), static_cast<int>(title.size())));
}

void CDockSite::Resize(int width, int height) {
    m_impl->m_window->resize(width, height);
}

void CDockSite::Show() {
    m_impl->m_window->show();
}

CRect CDockSite::GetCentreRect() const {
    QWidget* c = m_impl->m_window->centralWidget();
    // Without a central widget the whole client area counts as the centre.
    if (!c) return GetClientRect();
    const QRect g = c->geometry();
    return CRect(g.left(), g.top(), g.left() + g.width(), g.top() + g.height());
}

CRect CDockSite::GetClientRect() const {
    return CRect(0, 0, m_impl->m_window->width(), m_impl->m_window->height());
}

BOOL CDockSite::SetCentre(CWnd& wnd) {
    // Each call installs a new holder as the central widget, and QMainWindow deletes the previous
    // one; if the window cannot be created, the holder stays as an empty centre and FALSE is
    // returned.
    auto* holder = new QWidget;
    m_impl->m_window->setCentralWidget(holder);
    if (!wnd.CreateInWidget(holder, CRect(0, 0, 1, 1))) return FALSE;
    // Keeps the caller's window filling the holder on every resize; the filter is parented to the
    // holder and dies with it, so wnd must outlive the holder.
    struct Filler : QObject {
        CWnd* wnd;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Resize) {
                auto* w = static_cast<QWidget*>(o);
                wnd->MoveWindow(0, 0, w->width(), w->height(), TRUE);
            }
            return false;
        }
    };
    auto* filler = new Filler;
    filler->wnd = &wnd;
    filler->setParent(holder);
    holder->installEventFilter(filler);
    return TRUE;
}

const std::vector<CDockPane*>& CDockSite::Panes() const {
    return m_impl->m_panes;
}

std::vector<std::vector<CDockPane*>> CDockSite::Rows(DockArea area) const {
    std::vector<CDockPane*> panes;
    for (CDockPane* p : m_impl->m_panes)
        if (p->IsVisible() && p->GetArea() == area) panes.push_back(p);
    const bool horz = IsHorizontal(area);
    // Sorts by the coordinate across the area (top for top and bottom, left for left and right),
    // then along it.
    std::sort(panes.begin(), panes.end(), [horz](CDockPane* a, CDockPane* b) {
        const QRect ga = a->m_w->dock->geometry(), gb = b->m_w->dock->geometry();
        const int ra = horz ? ga.top() : ga.left(), rb = horz ? gb.top() : gb.left();
        if (ra != rb) return ra < rb;
        return (horz ? ga.left() : ga.top()) < (horz ? gb.left() : gb.top());
    });
    std::vector<std::vector<CDockPane*>> rows;
    int rowAt = 0;
    for (CDockPane* p : panes) {
        const QRect g = p->m_w->dock->geometry();
        const int at = horz ? g.top() : g.left();
        // A new row starts whenever the across coordinate changes, by exact equality; e.g. top
        // docks at y 0, 0 and 30 give rows [a, b] and [c].
        if (rows.empty() || at != rowAt) {
            rows.emplace_back();
            rowAt = at;
        }
        rows.back().push_back(p);
    }
    return rows;
}

void CDockSite::ApplyRow(const std::vector<CDockPane*>& row, const std::vector<int>& lengths, int thickness,
                         bool horizontal) {
    QList<QDockWidget*> docks;
    QList<int> along, across;
    // Pairs panes with lengths up to the shorter list, and clamps every length and the thickness
    // to at least 1.
    for (std::size_t i = 0; i < row.size() && i < lengths.size(); ++i) {
        docks.push_back(row[i]->m_w->dock);
        along.push_back(std::max(1, lengths[i]));
        across.push_back(std::max(1, thickness));
    }
    if (docks.isEmpty()) return;
    // Sizes along the row first and across it second, with every pane given the same thickness.
    m_impl->m_window->resizeDocks(docks, along, horizontal ? Qt::Horizontal : Qt::Vertical);
    m_impl->m_window->resizeDocks(docks, across, horizontal ? Qt::Vertical : Qt::Horizontal);
}

void CDockSite::SetLayoutHandler(void (*handler)(CDockSite&, void*), void* context) {
    m_impl->m_handler = handler;
    m_impl->m_context = context;
    m_impl->Delay();
}

void CDockSite::DelayRecalcLayout() {
    m_impl->Delay();
}

void CDockSite::RecalcLayout() {
    m_impl->RunLayout();
}

void CDockSite::ApplyLayoutNow() {
    // Delivers the host's pending layout request and activates its layout, so dock geometries can
    // be read back at once.
    QCoreApplication::sendPostedEvents(m_impl->m_window, QEvent::LayoutRequest);
    if (QLayout* layout = m_impl->m_window->layout()) layout->activate();
}

// ---------------------------------------------------------------------------------------------------

CDockPane::CDockPane(CDockSite& site, IDockPaneClient& client, std::string_view title, UINT id)
    : m_site(site), m_client(client), m_id(id), m_w(std::make_unique<CDockPaneWidgets>()) {
    QMainWindow* window = site.m_impl->m_window;
    m_w->dock = new CPaneDock(*this, window);
    // The object name is built from the id, e.g. id 7 gives DockPane7.
    m_w->dock->setObjectName(QStringLiteral("DockPane%1").arg(id));
    m_w->dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable |
                           QDockWidget::DockWidgetClosable);
    m_w->band = new CPaneBand(*this, m_w->dock);
    m_w->frame = new CPaneFrame(*this, m_w->dock);
    m_w->dock->setTitleBarWidget(m_w->band);
    m_w->dock->setWidget(m_w->frame);
    SetTitle(title);
    // A pane whose site went before it reports to nobody.
    QObject::connect(m_w->dock, &QDockWidget::topLevelChanged, [this](bool) {
        if (m_bSiteGone) return;
        UpdateNonClient();
        m_client.OnPanePlaced(GetArea());
        m_site.DelayRecalcLayout();
    });
    QObject::connect(m_w->dock, &QDockWidget::dockLocationChanged, [this](Qt::DockWidgetArea) {
        if (m_bSiteGone) return;
        UpdateNonClient();
        m_client.OnPanePlaced(GetArea());
        m_site.DelayRecalcLayout();
    });
    QObject::connect(m_w->dock, &QDockWidget::visibilityChanged, [this](bool) {
        if (!m_bSiteGone) m_site.DelayRecalcLayout();
    });
    // Reports only transitions: focus moving between two widgets inside the pane, or between two
    // outside it, gives no call.
    m_w->focus = QObject::connect(qApp, &QApplication::focusChanged, [this](QWidget* old, QWidget* now) {
        const bool was = old && m_w->dock->isAncestorOf(old);
        const bool is = now && m_w->dock->isAncestorOf(now);
        if (was != is) m_client.OnPaneFocus(is);
    });
    site.m_impl->m_panes.push_back(this);
}

CDockPane::~CDockPane() {
    // An orphaned pane does nothing, since its site and windows are gone.
    if (m_bSiteGone) return;
    QObject::disconnect(m_w->focus);
    auto& panes = m_site.m_impl->m_panes;
    panes.erase(std::remove(panes.begin(), panes.end(), this), panes.end());
    // The dock may already have been deleted with the host window.
    if (!m_w->dock) return;
    // The client window is destroyed before the dock, which then takes the band and frame with it.
    if (m_w->frame->m_client) m_w->frame->m_client->DestroyWindow();
    delete m_w->dock.data();
}

BOOL CDockPane::CreateClient(CWnd& wnd, UINT id) {
    if (!m_w->dock) return FALSE;

    // Created at 1x1; UpdateNonClient then gives it its real place through PlaceClient.
    if (!wnd.CreateInWidget(m_w->frame, CRect(0, 0, 1, 1), WS_CHILD | WS_VISIBLE, id)) return FALSE;
    m_w->frame->m_client = &wnd;
    UpdateNonClient();
    return TRUE;
}

void CDockPane::Dock(DockArea area) {
    if (!m_w->dock) return;

    QMainWindow* window = m_site.m_impl->m_window;
    if (area == DockArea::Float) {
        m_w->dock->setFloating(true);
        return;
    }
    // Docking at an edge adds the dock there and clears floating, then tells the owner directly as
    // well as through the dock's signals.
    window->addDockWidget(QtArea(area), m_w->dock, IsHorizontal(area) ? Qt::Horizontal : Qt::Vertical);
    m_w->dock->setFloating(false);
    UpdateNonClient();
    m_client.OnPanePlaced(area);
}

void CDockPane::DockBeside(CDockPane& other) {
    if (!m_w->dock || !other.m_w->dock) return;

    const DockArea area = other.GetArea();
    // When the other pane floats, this one floats in a 200x200 rect at the screen origin.
    if (area == DockArea::Float) return Float(CRect(0, 0, 200, 200));
    QMainWindow* window = m_site.m_impl->m_window;
    window->addDockWidget(QtArea(area), m_w->dock);
    // Splitting places this dock right after the other one along its row.
    window->splitDockWidget(other.m_w->dock, m_w->dock, IsHorizontal(area) ? Qt::Horizontal : Qt::Vertical);
    UpdateNonClient();
    m_client.OnPanePlaced(area);
}

void CDockPane::Float(const CRect& screenRect) {
    if (!m_w->dock) return;

    m_w->dock->setFloating(true);
    // Floating is set before the geometry, so the rect is taken as screen coordinates.
    m_w->dock->setGeometry(screenRect.left, screenRect.top, screenRect.Width(), screenRect.Height());
}

void CDockPane::EnableDocking(bool left, bool right, bool top, bool bottom) {
    if (!m_w->dock) return;

    Qt::DockWidgetAreas areas;
    if (left) areas |= Qt::LeftDockWidgetArea;
    if (right) areas |= Qt::RightDockWidgetArea;
    if (top) areas |= Qt::TopDockWidgetArea;
    if (bottom) areas |= Qt::BottomDockWidgetArea;
    // With every flag false no area is allowed.
    m_w->dock->setAllowedAreas(areas);
}

void CDockPane::ToggleDocking() {
    if (!m_w->dock) return;

    m_w->dock->setFloating(!m_w->dock->isFloating());
}

DockArea CDockPane::GetArea() const {
    // A pane whose dock or site is gone reads as floating.
    if (!m_w->dock || m_bSiteGone) return DockArea::Float;

    if (m_w->dock->isFloating()) return DockArea::Float;
    return AreaOf(m_site.m_impl->m_window->dockWidgetArea(m_w->dock));
}

void CDockPane::Show(bool show) {
    if (!m_w->dock) return;

    m_w->dock->setVisible(show);
}

bool CDockPane::IsVisible() const {
    if (!m_w->dock) return false;

    // isHidden rather than isVisible, so a pane counts as visible while its host is not yet shown.
    return !m_w->dock->isHidden();
}

void CDockPane::SetTitle(std::string_view title) {
    if (!m_w->dock) return;

    m_w->dock->setWindowTitle(QString::fromUtf8(title.data(), static_cast<int>(title.size())));
    m_w->band->update();
}

CSize CDockPane::GetWindowSize() const {
    if (!m_w->dock) return CSize();

    return CSize(m_w->dock->width(), m_w->dock->height());
}

CRect CDockPane::GetWindowRectInSite() const {
    if (!m_w->dock) return CRect();

    const QRect g = m_w->dock->geometry();
    return CRect(g.left(), g.top(), g.left() + g.width(), g.top() + g.height());
}

void CDockPane::SetMinimumSize(CSize size) {
    if (!m_w->dock) return;

    // Negative sizes are clamped to 0.
    m_w->dock->setMinimumSize(std::max(0, size.cx), std::max(0, size.cy));
}

void CDockPane::UpdateNonClient() {
    if (!m_w->dock) return;

    const DockArea area = GetArea();
    // The owner's margins are read from a nominal 400x400 window; the band's thickness comes from
    // rc.left for top and bottom areas and from rc.top otherwise, e.g. rc.left 12 gives a 12x10
    // band hint.
    const CSize nominal(400, 400);
    const CRect rc = m_client.PaneClientRect(area, nominal);
    if (area == DockArea::Float) {
        // A floating pane has the layer's own caption and border.
        if (m_w->dock->titleBarWidget() == m_w->band) {
            // Removing the custom title bar brings back the layer's own caption; the band stays a
            // child of the dock but is hidden until the pane docks again.
            m_w->dock->setTitleBarWidget(nullptr);
            m_w->band->setParent(m_w->dock);
            m_w->band->hide();
        }
        m_w->dock->setFeatures(m_w->dock->features().setFlag(QDockWidget::DockWidgetVerticalTitleBar, false));
    } else {
        if (m_w->dock->titleBarWidget() != m_w->band) {
            m_w->dock->setTitleBarWidget(m_w->band);
            m_w->band->show();
        }
        const bool horz = IsHorizontal(area);
        // Top and bottom panes get a vertical title bar, so the band sits at their left edge.
        m_w->dock->setFeatures(m_w->dock->features().setFlag(QDockWidget::DockWidgetVerticalTitleBar, horz));
        m_w->band->SetHint(horz ? QSize(std::max(1, rc.left), 10) : QSize(10, std::max(1, rc.top)));
    }
    m_w->frame->PlaceClient();
    m_w->band->update();
    m_w->frame->update();
}

void CDockPane::ResizeFloating(CSize size) {
    if (!m_w->dock) return;

    if (!IsFloating()) return;
    m_w->dock->resize(size.cx, size.cy);
    // The layer finishes making a pane float after the signals: size it again once that is done.
    QPointer<CPaneDock> dock = m_w->dock;
    // The delayed resize runs only while the dock still exists and still floats.
    QTimer::singleShot(0, dock, [dock, size] {
        if (dock && dock->isFloating()) dock->resize(size.cx, size.cy);
    });
}

namespace plat {
bool FontFaceInstalled(std::string_view face) {
    // The program's face name is mapped through MapFontFace before the font database is asked.
    return QFontDatabase::hasFamily(QString::fromStdString(MapFontFace(face)));
}
}  // namespace plat
