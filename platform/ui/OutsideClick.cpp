/*
 * Watches every mouse press in the program through one application-wide event filter while a
 * pop-up is open. A press on a widget that is neither the pop-up, the owner, nor inside either of
 * them posts the given message to the owner. Start replaces any earlier watch, and Stop or
 * destruction removes the filter before deleting it.
 */
#include "platform/ui/OutsideClick.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include "platform/wnd/Wnd.h"

class COutsideClickFilter : public QObject {
public:
    COutsideClickFilter(CWnd& popup, CWnd& owner, UINT message)
        : m_popup(popup), m_owner(owner), m_message(message) {}

    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonPress &&
            event->type() != QEvent::NonClientAreaMouseButtonPress)
            return false;
        auto* widget = qobject_cast<QWidget*>(object);
        if (!widget) return false;
        // Returning false in every case leaves each press to reach its own widget; the filter only
        // watches.
        if (Inside(widget, m_popup.GetWidget()) || Inside(widget, m_owner.GetWidget())) return false;
        m_owner.PostMessage(m_message);
        return false;
    }

private:
    // A null area contains nothing, so a pop-up or owner without a widget never counts a press as
    // inside.
    static bool Inside(QWidget* widget, QWidget* area) {
        return area && (widget == area || area->isAncestorOf(widget));
    }
    CWnd& m_popup;
    CWnd& m_owner;
    UINT m_message;
};

COutsideClickWatch::COutsideClickWatch() = default;

COutsideClickWatch::~COutsideClickWatch() {
    Stop();
}

void COutsideClickWatch::Start(CWnd& popup, CWnd& owner, UINT message) {
    // Stopping first keeps at most one filter installed per watch.
    Stop();
    m_filter = std::make_unique<COutsideClickFilter>(popup, owner, message);
    qApp->installEventFilter(m_filter.get());
}

void COutsideClickWatch::Stop() {
    if (!m_filter) return;
    qApp->removeEventFilter(m_filter.get());
    m_filter.reset();
}
