#include "platform/wnd/AltKeyFocus.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "platform/wnd/Wnd.h"

namespace {

// Sees every key press of the program; it belongs to the watched window's widget.
class CAltKeyFilter : public QObject {
public:
    CAltKeyFilter(QWidget* window, std::function<void()> onAlt)
        : QObject(window), m_window(window), m_onAlt(std::move(onAlt)) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Alt || key->isAutoRepeat()) return false;
        // A press travels up from the focus widget; it counts once, where it starts.
        QWidget* focus = QApplication::focusWidget();
        if (watched != focus || !focus) return false;
        if (focus == m_window || m_window->isAncestorOf(focus)) m_onAlt();
        return false;
    }

private:
    QWidget* m_window;
    std::function<void()> m_onAlt;
};

}  // namespace

namespace plat {

void WatchAltKey(CWnd& window, std::function<void()> onAlt) {
    if (QWidget* widget = window.GetWidget()) new CAltKeyFilter(widget, std::move(onAlt));
}

void FocusMainWindowOf(const CWnd& window) {
    QWidget* top = window.GetWidget();
    if (!top) return;
    // A floating bar is a window of its own but keeps the main window as its parent.
    while (top->parentWidget()) top = top->parentWidget();
    top->activateWindow();
    top->setFocus(Qt::ShortcutFocusReason);
}

}  // namespace plat
