// The layer's dock window around a bar of the frame, for tests that look at it as the user sees it.
#pragma once

#include <QDockWidget>

#include "controls/docking/DockingBar.h"

namespace apptest {
inline QDockWidget* DockOf(CDockingBar& bar) {
    for (QWidget* w = bar.GetWidget(); w; w = w->parentWidget())
        if (auto* dock = qobject_cast<QDockWidget*>(w)) return dock;
    return nullptr;
}
}  // namespace apptest
