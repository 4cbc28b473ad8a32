// A brush as a value: nothing (hollow), a solid colour or one of the six hatch patterns.
#pragma once

#include "platform/gdi/Gdi.h"

// Holds a brush as plain data that the painting context turns into a painter brush each time it
// draws. m_created tells a brush that was never made from the hollow one that Null() returns, and
// equality compares all four fields, including that flag.
class CBrush {
public:
    enum class Kind { Null, Solid, Hatch };

    CBrush() = default;
    explicit CBrush(COLORREF colour) { CreateSolidBrush(colour); }
    CBrush(int hatch, COLORREF colour) { CreateHatchBrush(hatch, colour); }

    BOOL CreateSolidBrush(COLORREF colour) {
        m_kind = Kind::Solid;
        m_colour = colour;
        m_created = true;
        return TRUE;
    }
    BOOL CreateHatchBrush(int hatch, COLORREF colour) {
        m_kind = Kind::Hatch;
        m_hatch = hatch;
        m_colour = colour;
        m_created = true;
        return TRUE;
    }
    static CBrush Null() {
        CBrush b;
        // The kind is already Null by default, so only the created flag changes.
        b.m_created = true;
        return b;
    }
    // Resetting every field also clears IsCreated.
    void DeleteObject() { *this = CBrush(); }
    bool IsCreated() const { return m_created; }

    Kind GetKind() const { return m_kind; }
    int Hatch() const { return m_hatch; }
    COLORREF Colour() const { return m_colour; }

    bool operator==(const CBrush&) const = default;

private:
    Kind m_kind = Kind::Null;
    int m_hatch = 0;
    COLORREF m_colour = 0;
    bool m_created = false;
};
