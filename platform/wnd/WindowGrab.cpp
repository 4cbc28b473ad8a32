/*
 * Renders the window's widget through Qt into an RGB32 image and hands that image to a new bitmap
 * of the same size.
 */
#include "platform/wnd/WindowGrab.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include "platform/wnd/Wnd.h"

CBitmap GrabClientArea(const CWnd& wnd) {
    CBitmap bitmap;
    QWidget* widget = wnd.GetWidget();
    if (!widget || widget->width() < 1 || widget->height() < 1) return bitmap;
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (image.isNull()) return bitmap;
    bitmap.CreateBitmap(image.width(), image.height());
    bitmap.Image() = image;
    return bitmap;
}
