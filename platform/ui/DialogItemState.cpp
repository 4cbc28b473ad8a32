/*
 * Free functions that act on a dialog's controls through the widget CDialog::GetDlgItem finds for
 * an ID, and do nothing (or answer false, an empty rectangle or size, or null) when the ID names
 * no widget. Show-state watching works through a ShowWatcher object: WatchShowState makes one as a
 * child of the window's widget and installs it as that widget's event filter.
 * StopWatchingShowState finds watchers again by their object name, so it must run before the
 * callback's captures go away.
 */
#include "platform/ui/DialogItemState.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QLineEdit>
#include <QObject>
#include <QWidget>
#include <algorithm>
#include <utility>

#include "platform/ui/DialogWnd.h"
#include "platform/ui/DluLayout.h"

namespace {

// Event filter that is also a child of the widget it watches, so the widget deletes it when it
// goes; it only reports the show and hide events of that parent.
class ShowWatcher : public QObject {
public:
    // The name StopWatchingShowState searches for; every direct child with this name is taken for
    // a watcher and removed.
    static constexpr const char* kName = "trqk-show-watcher";

    ShowWatcher(QObject* parent, std::function<void(bool)> onChange)
        : QObject(parent), m_onChange(std::move(onChange)) {
        setObjectName(kName);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent() && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
            // Spontaneous events come from the window system (a minimised main window): not a
            // change of the pane's own state.
            if (!event->spontaneous()) m_onChange(event->type() == QEvent::Show);
        }
        // Never consumes the event, so the widget still shows and hides as usual.
        return false;
    }

private:
    std::function<void(bool)> m_onChange;
};

}  // namespace

namespace plat {

void ShowDlgItem(const CDialog& dialog, UINT id, bool show) {
    if (QWidget* w = dialog.GetDlgItem(id)) w->setVisible(show);
}

bool IsDlgItemShown(const CDialog& dialog, UINT id) {
    QWidget* w = dialog.GetDlgItem(id);
    // isHidden reports only a hide made on this widget itself, so a control of a hidden dialog
    // still counts as shown.
    return w && !w->isHidden();
}

bool IsWidgetShown(const QWidget* widget) {
    return widget && !widget->isHidden();
}

void MoveDlgItem(const CDialog& dialog, UINT id, const CRect& rect) {
    if (QWidget* w = dialog.GetDlgItem(id)) w->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
}

CRect GetDlgItemRect(const CDialog& dialog, UINT id) {
    QWidget* w = dialog.GetDlgItem(id);
    if (!w) return CRect();
    const QRect g = w->geometry();
    return CRect(g.left(), g.top(), g.left() + g.width(), g.top() + g.height());
}

QComboBox* DlgItemComboBox(const CDialog& dialog, UINT id) {
    return qobject_cast<QComboBox*>(dialog.GetDlgItem(id));
}

CSize GetDlgItemNeed(const CDialog& dialog, UINT id) {
    QWidget* w = dialog.GetDlgItem(id);
    if (!w) return CSize();
    const QSize need = ContentNeed(w, w->size());
    // Negative needs from ContentNeed are clamped to 0, which callers read as "any room will do".
    return CSize(std::max(0, need.width()), std::max(0, need.height()));
}

void SetDateTimeFormat(const CDialog& dialog, UINT id, std::string_view format) {
    if (auto* d = qobject_cast<QDateTimeEdit*>(dialog.GetDlgItem(id)))
        d->setDisplayFormat(QString::fromUtf8(format.data(), static_cast<qsizetype>(format.size())));
}

void FocusDlgItem(const CDialog& dialog, UINT id) {
    QWidget* w = dialog.GetDlgItem(id);
    if (!w) return;
    w->setFocus(Qt::OtherFocusReason);
    // Only a single-line edit selects its text; other controls just take the focus.
    if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->selectAll();
}

void WatchShowState(CWnd& window, std::function<void(bool)> onChange) {
    QWidget* w = window.GetWidget();
    if (!w) return;
    // Each call adds a further watcher, so two calls give two callbacks per change;
    // StopWatchingShowState removes them all.
    w->installEventFilter(new ShowWatcher(w, std::move(onChange)));
}

void StopWatchingShowState(CWnd& window) {
    QWidget* w = window.GetWidget();
    if (!w) return;
    // Direct children only, so watchers installed on the dialog's other widgets are left alone.
    const auto watchers = w->findChildren<QObject*>(ShowWatcher::kName, Qt::FindDirectChildrenOnly);
    for (QObject* watcher : watchers) {
        w->removeEventFilter(watcher);
        delete watcher;
    }
}

}  // namespace plat
