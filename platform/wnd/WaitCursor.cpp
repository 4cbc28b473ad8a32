/*
 * Uses Qt's stack of override cursors: each show pushes one, each removal pops one, and a removal
 * with none shown does nothing.
 */
#include "platform/wnd/WaitCursor.h"

#include <QApplication>
#include <QCursor>

namespace plat {

void ShowWaitCursor() {
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void RemoveWaitCursor() {
    if (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

bool IsWaitCursorShown() {
    return QApplication::overrideCursor() != nullptr;
}

}  // namespace plat
