/*
 * Wraps a dock widget of the frame's main window around a fill host, so the one window created in
 * the host always fills the bar. Create must come first: every other call checks the dock pointer
 * and does nothing, or returns FALSE, an empty string or false, until it exists. A second Create
 * fails. The object name set there is what the frame's saved layout uses to find the bar again.
 */
#include "platform/ui/FrameDock.h"

#include <QDockWidget>
#include <QMainWindow>

#include "platform/ui/FillHost.h"
#include "platform/ui/FrameWnd.h"

namespace {

// Bottom, and any value outside the enum, map to the bottom area.
Qt::DockWidgetArea AreaOf(DockSide side) {
    switch (side) {
        case DockSide::Left:
            return Qt::LeftDockWidgetArea;
        case DockSide::Right:
            return Qt::RightDockWidgetArea;
        case DockSide::Top:
            return Qt::TopDockWidgetArea;
        case DockSide::Bottom:
            break;
    }
    return Qt::BottomDockWidgetArea;
}

}  // namespace

CFrameDock::CFrameDock() = default;

// The dock belongs to the main window, which deletes it with itself.
CFrameDock::~CFrameDock() = default;

BOOL CFrameDock::Create(CFrameWnd& frame, std::string_view title, UINT id) {
    if (m_pDock || !frame.GetWidget()) return FALSE;
    m_pFrame = &frame;
    m_id = id;
    m_pDock = new QDockWidget(QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())),
                              frame.GetWidget());
    // Id 7 gives the name "bar7", the name a stored layout records for this bar.
    m_pDock->setObjectName(QString("bar%1").arg(id));
    m_pDock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                         QDockWidget::DockWidgetFloatable);
    m_pHost = new CFillHost(m_pDock);
    m_pDock->setWidget(m_pHost);
    return TRUE;
}

void CFrameDock::EnableDocking(bool left, bool right, bool top, bool bottom) {
    if (!m_pDock) return;
    Qt::DockWidgetAreas areas;
    if (left) areas |= Qt::LeftDockWidgetArea;
    if (right) areas |= Qt::RightDockWidgetArea;
    if (top) areas |= Qt::TopDockWidgetArea;
    if (bottom) areas |= Qt::BottomDockWidgetArea;
    m_pDock->setAllowedAreas(areas);
}

void CFrameDock::DockAt(DockSide side) {
    if (m_pDock) m_pFrame->GetWidget()->addDockWidget(AreaOf(side), m_pDock);
}

void CFrameDock::DockBelow(CFrameDock& other) {
    if (!m_pDock || !other.m_pDock) return;
    QMainWindow* main = m_pFrame->GetWidget();
    const Qt::DockWidgetArea area = main->dockWidgetArea(other.m_pDock);
    // A bar docked on the top or bottom sits in a row, so the new bar is split off to the right of
    // other; on a side it goes below it.
    const bool row = area == Qt::TopDockWidgetArea || area == Qt::BottomDockWidgetArea;
    main->addDockWidget(area, m_pDock);
    main->splitDockWidget(other.m_pDock, m_pDock, row ? Qt::Horizontal : Qt::Vertical);
}

QWidget* CFrameDock::GetContentHost() const {
    return m_pHost;
}

void CFrameDock::SetWindowText(std::string_view title) {
    if (m_pDock)
        m_pDock->setWindowTitle(QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())));
}

std::string CFrameDock::GetWindowText() const {
    return m_pDock ? m_pDock->windowTitle().toStdString() : std::string();
}

BOOL CFrameDock::ShowWindow(int showCommand) {
    if (!m_pDock) return FALSE;
    // Returns whether the bar was shown before, and any nonzero command shows it.
    const BOOL was = !m_pDock->isHidden();
    m_pDock->setVisible(showCommand != 0);
    return was;
}

// Shown as far as the bar goes: a bar of a window not shown yet counts by its own state.
BOOL CFrameDock::IsWindowVisible() const {
    return m_pDock && !m_pDock->isHidden();
}

bool CFrameDock::IsFloating() const {
    return m_pDock && m_pDock->isFloating();
}
