#include "platform/ui/FrameWnd.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMainWindow>
#include <QMoveEvent>
#include <QPixmap>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QString>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "platform/ui/FillHost.h"
#include "platform/wnd/WndDefs.h"

namespace {
// The moves of a window the user drags come one after the other; the window is put right once they
// have rested this long, not against the window manager while it moves it.
constexpr int kMoveSettleMs = 250;
}  // namespace

class CFrameWidget : public QMainWindow {
public:
    CFrameWidget(HWND target, CFrameWnd& owner) : m_target(target), m_owner(owner) {
        setAttribute(Qt::WA_DeleteOnClose, false);
        m_moveSettle.setSingleShot(true);
        m_moveSettle.setInterval(kMoveSettleMs);
        QObject::connect(&m_moveSettle, &QTimer::timeout, [this] { CorrectMove(); });
        // The client area fills what the bars leave, and scrolls where that is less than the
        // window in it needs.
        auto* scroll = new QScrollArea(this);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        m_client = new CFillHost;
        scroll->setWidget(m_client);
        setCentralWidget(scroll);
    }
    CFillHost* Client() const { return m_client; }
    HWND Target() const { return m_target; }
    // The program puts the window somewhere itself: what that moves is not a move to correct.
    void BeginPlacement() {
        m_bPlacing = true;
        m_moveSettle.start();
    }

protected:
    // Only a move keeps the size: a change of size (also one that moves the top-left corner) is
    // not corrected.
    void moveEvent(QMoveEvent* e) override {
        QMainWindow::moveEvent(e);
        const bool pureMove = size() == m_lastSize;
        m_lastSize = size();
        if (pureMove && isVisible()) m_moveSettle.start();
    }
    void resizeEvent(QResizeEvent* e) override {
        QMainWindow::resizeEvent(e);
        m_lastSize = e->size();
        m_moveSettle.stop();
    }
    void closeEvent(QCloseEvent* e) override {
        // The frame object decides, from its own message and not inside this event, since it may
        // destroy this window; the window stays until it does.
        e->ignore();
        ::PostMessage(m_target, WM_CLOSE, 0, 0);
    }

private:
    // A Wayland compositor places the windows and tells no program where its own stands, so there is
    // nothing a program could correct there.
    static bool PositionKnown() {
        return !QGuiApplication::platformName().startsWith(QStringLiteral("wayland"));
    }
    void CorrectMove() {
        if (std::exchange(m_bPlacing, false)) return;
        if (!isVisible() || isMaximized() || isFullScreen() || isMinimized() || !PositionKnown()) return;
        const QRect frame = frameGeometry();
        const CRect moved(frame.left(), frame.top(), frame.left() + frame.width(),
                          frame.top() + frame.height());
        const CRect wanted = m_owner.OnWindowMoved(moved);
        if (wanted.left == moved.left && wanted.top == moved.top) return;
        BeginPlacement();
        move(wanted.left, wanted.top);
    }

    HWND m_target;
    CFrameWnd& m_owner;
    CFillHost* m_client;
    QTimer m_moveSettle;
    QSize m_lastSize;
    bool m_bPlacing = false;
};

CFrameWnd::CFrameWnd() = default;

CFrameWnd::~CFrameWnd() {
    DestroyFrame();
}

BOOL CFrameWnd::CreateFrame(CMsgWnd& target, std::string_view title) {
    if (m_pWidget) return FALSE;
    m_pWidget = new CFrameWidget(target.GetSafeHwnd(), *this);
    m_pWidget->setDockNestingEnabled(true);
    m_pWidget->setWindowTitle(QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())));
    return TRUE;
}

void CFrameWnd::DestroyFrame() {
    delete m_pWidget;
    m_pWidget = nullptr;
}

QMainWindow* CFrameWnd::GetWidget() const {
    return m_pWidget;
}

QWidget* CFrameWnd::GetClientHost() const {
    return m_pWidget ? m_pWidget->Client() : nullptr;
}

void CFrameWnd::SetClientMinimumSize(CSize size) {
    if (!m_pWidget) return;
    const QSize need(std::max(0, size.cx), std::max(0, size.cy));
    if (m_pWidget->Client()->minimumSize() != need) m_pWidget->Client()->setMinimumSize(need);
}

CSize CFrameWnd::GetClientMinimumSize() const {
    if (!m_pWidget) return {};
    const QSize need = m_pWidget->Client()->minimumSize();
    return {need.width(), need.height()};
}

BOOL CFrameWnd::ShowWindow(int showCommand) {
    if (!m_pWidget) return FALSE;
    const BOOL wasVisible = m_pWidget->isVisible();
    if (showCommand == SW_MAXIMIZE)
        m_pWidget->showMaximized();
    else
        m_pWidget->setVisible(showCommand != 0);
    return wasVisible;
}

BOOL CFrameWnd::IsWindowVisible() const {
    return m_pWidget && m_pWidget->isVisible();
}

void CFrameWnd::SetWindowText(std::string_view text) {
    if (m_pWidget)
        m_pWidget->setWindowTitle(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

std::string CFrameWnd::GetWindowText() const {
    return m_pWidget ? m_pWidget->windowTitle().toStdString() : std::string();
}

CRect CFrameWnd::GetWindowRect() const {
    if (!m_pWidget) return {};
    const QRect r = m_pWidget->frameGeometry();
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

CSize CFrameWnd::GetClientSize() const {
    if (!m_pWidget) return {};
    return {m_pWidget->Client()->width(), m_pWidget->Client()->height()};
}

void CFrameWnd::MoveWindow(int x, int y, int width, int height) {
    if (!m_pWidget) return;
    m_pWidget->BeginPlacement();
    m_pWidget->move(x, y);
    m_pWidget->resize(std::max(1, width), std::max(1, height));
}

CRect CFrameWnd::OnWindowMoved(const CRect& window) {
    return window;
}

CRect CFrameWnd::GetWorkArea() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {0, 0, 1024, 768};
    const QRect r = screen->availableGeometry();
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

void CFrameWnd::AddShortcut(std::string_view keys, UINT commandId) {
    if (!m_pWidget) return;
    auto* shortcut = new QShortcut(
        QKeySequence(QString::fromUtf8(keys.data(), static_cast<qsizetype>(keys.size()))), m_pWidget);
    shortcut->setContext(Qt::ApplicationShortcut);
    const HWND target = m_pWidget->Target();
    QObject::connect(shortcut, &QShortcut::activated,
                     [target, commandId] { ::SendMessage(target, WM_COMMAND, commandId, 0); });
}

std::vector<std::uint8_t> CFrameWnd::SaveDockState() const {
    if (!m_pWidget) return {};
    const QByteArray state = m_pWidget->saveState();
    return {state.begin(), state.end()};
}

bool CFrameWnd::IsMaximized() const {
    return m_pWidget && m_pWidget->isMaximized();
}

// The place is the top-left corner of the outer frame and the size of the window without the
// window manager's decorations: those are known only once the window is shown, and may differ from
// one window manager to the next, so a stored place comes back the same under any of them.
CRect CFrameWnd::GetNormalWindowRect() const {
    if (!m_pWidget) return {};
    const QRect frame = m_pWidget->frameGeometry();
    const QRect inner = m_pWidget->geometry();
    if (!m_pWidget->isMaximized())
        return {frame.left(), frame.top(), frame.left() + inner.width(), frame.top() + inner.height()};
    const QRect n = m_pWidget->normalGeometry();
    const int left = n.left() - (inner.left() - frame.left());
    const int top = n.top() - (inner.top() - frame.top());
    return {left, top, left + n.width(), top + n.height()};
}

void CFrameWnd::SetWindowRect(const CRect& rect) {
    MoveWindow(rect.left, rect.top, rect.Width(), rect.Height());
}

bool CFrameWnd::RestoreDockState(std::span<const std::uint8_t> state) {
    if (!m_pWidget || state.empty() || !IsDockStateReadable(state)) return false;
    return m_pWidget->restoreState(
        QByteArray(reinterpret_cast<const char*>(state.data()), static_cast<qsizetype>(state.size())));
}

bool CFrameWnd::IsDockStateReadable(std::span<const std::uint8_t> state) const {
    if (!m_pWidget || state.empty()) return false;
    // Read into a scratch window that has bars of the same names, so this window is left as it is.
    QMainWindow scratch;
    for (const QDockWidget* dock : m_pWidget->findChildren<QDockWidget*>()) {
        auto* copy = new QDockWidget(&scratch);
        copy->setObjectName(dock->objectName());
        scratch.addDockWidget(Qt::LeftDockWidgetArea, copy);
    }
    return scratch.restoreState(
        QByteArray(reinterpret_cast<const char*>(state.data()), static_cast<qsizetype>(state.size())));
}

void CFrameWnd::BeginWaitCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void CFrameWnd::EndWaitCursor() {
    if (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

bool CFrameWnd::GrabToFile(const std::filesystem::path& png) const {
    if (!m_pWidget) return false;
    return m_pWidget->grab().save(QString::fromStdString(png.string()), "PNG");
}
