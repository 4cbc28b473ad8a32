// A pen as a value: style, width and colour. Selecting it into a drawing context copies it, so a pen
// object may go out of scope while the context still draws with it.
#pragma once

#include "platform/gdi/Gdi.h"

class CPen {
public:
    CPen() = default;
    CPen(int style, int width, COLORREF colour) { CreatePen(style, width, colour); }

    BOOL CreatePen(int style, int width, COLORREF colour) {
        m_style = style;
        m_width = width;
        m_colour = colour;
        m_created = true;
        return TRUE;
    }
    void DeleteObject() { *this = CPen(); }
    bool IsCreated() const { return m_created; }

    int Style() const { return m_style; }
    int Width() const { return m_width; }
    COLORREF Colour() const { return m_colour; }

    bool operator==(const CPen&) const = default;

private:
    int m_style = PS_SOLID;
    int m_width = 1;
    COLORREF m_colour = 0;
    bool m_created = false;
};
