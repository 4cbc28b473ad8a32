/*
 * Builds a Qt status bar under a frame window and keeps two parallel vectors that hold, in
 * insertion order, the indicator id and the label of each pane, so that an index from
 * CommandToIndex addresses both. Create must come first, and SetIndicators works only once after
 * it. Pane text goes in and out as UTF-8, and a fixed pane hides itself while its text is empty.
 */
#include "platform/ui/StatusBar.h"

#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

#include "platform/ui/FrameWnd.h"

CStatusBar::CStatusBar() = default;

// The bar belongs to the main window, which deletes it with itself.
CStatusBar::~CStatusBar() = default;

BOOL CStatusBar::Create(CFrameWnd& frame, UINT id) {
    // A second Create fails and leaves the earlier bar in place, and so does a frame that has no
    // widget.
    if (m_pBar || !frame.GetWidget()) return FALSE;
    m_pBar = new QStatusBar(frame.GetWidget());
    m_pBar->setObjectName(QString("bar%1").arg(id));
    m_pBar->setSizeGripEnabled(true);
    frame.GetWidget()->setStatusBar(m_pBar);
    m_id = id;
    return TRUE;
}

BOOL CStatusBar::SetIndicators(std::span<const UINT> indicators) {
    if (!m_pBar || !m_panes.empty()) return FALSE;
    for (UINT id : indicators) {
        auto* label = new QLabel(m_pBar);
        label->setObjectName(QString("pane%1").arg(id));
        // The separator pane is added with stretch 1, so it takes the free width. Every other id
        // becomes a permanent pane at the right end, in the order given.
        if (id == ID_SEPARATOR) {
            m_pBar->addWidget(label, 1);
        } else {
            label->setFrameShape(QFrame::StyledPanel);
            label->setFrameShadow(QFrame::Sunken);
            m_pBar->addPermanentWidget(label);
            label->hide();  // shown once it has a text
        }
        m_ids.push_back(id);
        m_panes.push_back(label);
    }
    return TRUE;
}

int CStatusBar::CommandToIndex(UINT id) const {
    for (std::size_t i = 0; i < m_ids.size(); ++i)
        if (m_ids[i] == id) return static_cast<int>(i);
    // An unknown id gives -1, which SetPaneText and GetPaneText both refuse. If an id appears
    // twice, its first index wins.
    return -1;
}

BOOL CStatusBar::SetPaneText(int index, std::string_view text) {
    if (index < 0 || index >= GetCount()) return FALSE;
    QLabel* pane = m_panes[static_cast<std::size_t>(index)];
    pane->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    // The message pane stays shown even when blank. A fixed pane shows only while its text is
    // non-empty, so setting "" hides it again.
    if (m_ids[static_cast<std::size_t>(index)] != ID_SEPARATOR) pane->setVisible(!text.empty());
    return TRUE;
}

std::string CStatusBar::GetPaneText(int index) const {
    if (index < 0 || index >= GetCount()) return {};
    return m_panes[static_cast<std::size_t>(index)]->text().toStdString();
}

BOOL CStatusBar::ShowWindow(int showCommand) {
    if (!m_pBar) return FALSE;
    // Returns whether the bar was visible before the call, not whether the call worked. Any
    // non-zero showCommand shows the bar.
    const BOOL was = m_pBar->isVisible();
    m_pBar->setVisible(showCommand != 0);
    return was;
}

BOOL CStatusBar::IsWindowVisible() const {
    return m_pBar && m_pBar->isVisible();
}
