/*
 * Answers metric indices from Qt: the primary screen's size, a menu line sized from the menu font,
 * fixed 3-D edges, and 0 for every other index.
 */
#include "platform/wnd/SystemMetrics.h"

#include <QApplication>
#include <QFontMetrics>
#include <QScreen>
#include <algorithm>

int GetSystemMetrics(int index) {
    switch (index) {
        case SM_CXSCREEN:
        case SM_CYSCREEN: {
            const QScreen* screen = QGuiApplication::primaryScreen();
            // Without a primary screen a fixed 1024 by 768 is reported.
            if (!screen) return index == SM_CXSCREEN ? 1024 : 768;
            const QRect g = screen->geometry();
            return index == SM_CXSCREEN ? g.width() : g.height();
        }
        case SM_CYMENU: {
            const QFontMetrics fm(QApplication::font("QMenu"));
            // The font height plus 6, but at least 19: a height of 13 gives 19, and a height of 16
            // gives 22.
            return std::max(19, fm.height() + 6);
        }
        case SM_CXEDGE:
        case SM_CYEDGE:
            return 2;
        default:
            return 0;
    }
}
