/*
 * Installs an event filter on a window's widget that turns a user's close request into a posted
 * WM_CLOSE for the window's handle, and refuses the close itself. The filter is a child of the
 * widget.
 */
#include "platform/wnd/CloseRouting.h"

#include <QCloseEvent>
#include <QObject>
#include <QWidget>

#include "platform/wnd/Wnd.h"

namespace {

class CloseFilter : public QObject {
public:
    CloseFilter(QObject* parent, HWND target) : QObject(parent), m_target(target) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Close) return QObject::eventFilter(watched, event);
        // Only the system's request goes round; the window's own hiding is not one.
        if (!event->spontaneous()) return false;
        // Ignoring the event and returning true together keep Qt from closing the window. The
        // handler runs later, because the message is posted.
        event->ignore();
        ::PostMessage(m_target, WM_CLOSE, 0, 0);
        return true;
    }

private:
    HWND m_target;
};

}  // namespace

namespace plat {

void RouteCloseToWindow(CWnd& wnd) {
    QWidget* widget = wnd.GetWidget();
    if (!widget) return;
    widget->installEventFilter(new CloseFilter(widget, wnd.GetSafeHwnd()));
}

}  // namespace plat
