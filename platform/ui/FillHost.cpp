#include "platform/ui/FillHost.h"

#include <QChildEvent>
#include <QTimer>

CFillHost::CFillHost(QWidget* parent) : QWidget(parent) {}

QSize CFillHost::sizeHint() const {
    return {200, 150};
}

void CFillHost::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    FillChildren();
}

void CFillHost::childEvent(QChildEvent* e) {
    QWidget::childEvent(e);
    // A child is announced before its own constructor has finished: fill once it is complete.
    if (e->added()) QTimer::singleShot(0, this, [this] { FillChildren(); });
}

void CFillHost::FillChildren() {
    for (QObject* child : children())
        if (child->isWidgetType()) static_cast<QWidget*>(child)->setGeometry(rect());
}
