// A context over a painter that someone else began: a window's paint event, a delegate's cell. Only
// the platform layer makes these, since it alone holds painters.
#pragma once

#include "platform/gdi/DC.h"

class QPainter;

class CPainterDC : public CDC {
public:
    CPainterDC(QPainter& painter, int width, int height);
};
