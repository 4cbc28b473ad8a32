/*
 * Wraps a painter that is already active in a drawing context whose device size is the given width
 * and height.
 */
#include "platform/gdi/PainterDC.h"

#include <QPainter>

#include "platform/gdi/DcImpl.h"

CPainterDC::CPainterDC(QPainter& painter, int width, int height) {
    DcDeviceCaps caps;
    caps.horzRes = width;
    caps.vertRes = height;
    Own(std::make_unique<CDcImpl>(&painter, nullptr, caps));
}
