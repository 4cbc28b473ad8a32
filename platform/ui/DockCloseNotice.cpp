/*
 * Watches a dock bar's widget for its Close event and answers each one by posting the owner's
 * callback to the event loop, so the callback runs after the bar has finished handling the close.
 * The filter is a child of the widget and is destroyed with it.
 */
#include "platform/ui/DockCloseNotice.h"

#include <QDockWidget>
#include <QEvent>
#include <QMetaObject>
#include <QPointer>

#include "platform/ui/FrameDock.h"

namespace {

class CloseFilter : public QObject {
public:
    CloseFilter(QObject* parent, std::function<void()> onClosed) : QObject(parent), m_onClosed(std::move(onClosed)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Close) {
            // The queued call is skipped when the filter, and with it the widget, is destroyed
            // before the call runs.
            QPointer<QObject> self(this);
            QMetaObject::invokeMethod(
                this, [self, this] { if (self && m_onClosed) m_onClosed(); }, Qt::QueuedConnection);
        }
        // The filter never swallows the event, so the widget still handles its own close.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onClosed;
};

}  // namespace

void NotifyOnDockClosed(CFrameDock& dock, std::function<void()> onClosed) {
    QDockWidget* widget = dock.GetWidget();
    // A dock without a widget gets no filter, and the callback is dropped.
    if (!widget) return;
    widget->installEventFilter(new CloseFilter(widget, std::move(onClosed)));
}
