// Off-screen drawing of one menu item: drawing goes to a bitmap in the target's coordinates, and
// the destructor copies the rectangle to the target in one operation.
#pragma once

#include "platform/gdi/ImageDC.h"

class CImageMenuMemDC : public CImageDC {
public:
    CImageMenuMemDC(CDC* target, const CRect& rect);
    ~CImageMenuMemDC() override;

private:
    CDC* m_target;
    CRect m_rect;
};
