/*
 * Sets and reads the main window's minimum size through its widget; without a created window,
 * setting does nothing and reading gives 0 by 0.
 */
#include "platform/ui/FrameGeometry.h"

#include <QMainWindow>

#include "platform/ui/FrameWnd.h"

namespace plat {

void SetFrameMinimumSize(CFrameWnd& frame, CSize size) {
    if (QMainWindow* window = frame.GetWidget()) window->setMinimumSize(size.cx, size.cy);
}

CSize GetFrameMinimumSize(const CFrameWnd& frame) {
    const QMainWindow* window = frame.GetWidget();
    if (!window) return {};
    return {window->minimumWidth(), window->minimumHeight()};
}

}  // namespace plat
