/*
 * Turns a window's widget into a frameless, always-on-top tool window that is told when the
 * application loses activation, and brings such a window forward with focus.
 */
#include "platform/wnd/PopupWindow.h"

#include <QGuiApplication>
#include <QWidget>

void MakePopupWindow(CWnd& wnd) {
    QWidget* w = wnd.GetWidget();
    if (!w) return;
    // Changing the window flags hides the widget, so its visibility is read first and restored at
    // the end.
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
