#include "platform/wnd/PopupWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

int PopupSystemMetrics(int index) {
    switch (index) {
        case SM_CXSCREEN:
        case SM_CYSCREEN: {
            const QScreen* screen = QGuiApplication::primaryScreen();
            if (!screen) return index == SM_CXSCREEN ? 1024 : 768;
            const QRect g = screen->geometry();
            return index == SM_CXSCREEN ? g.width() : g.height();
        }
        case SM_CXEDGE:
        case SM_CYEDGE:
            return 2;
        default:
            return 0;
    }
}

void MakePopupWindow(CWnd& wnd) {
    QWidget* w = wnd.GetWidget();
    if (!w) return;
    const bool visible = w->isVisible();
    w->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    w->setFocusPolicy(Qt::StrongFocus);
    const HWND target = wnd.GetSafeHwnd();
    QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, w,
                     [target](Qt::ApplicationState state) {
                         if (state != Qt::ApplicationActive) ::SendMessage(target, WM_ACTIVATEAPP, FALSE, 0);
                     });
    if (visible) w->show();
}

void ActivatePopupWindow(CWnd& wnd) {
    QWidget* w = wnd.GetWidget();
    if (!w) return;
    w->show();
    w->raise();
    w->activateWindow();
    w->setFocus(Qt::PopupFocusReason);
}
