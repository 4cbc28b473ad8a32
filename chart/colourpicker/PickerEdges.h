// The 3-D edges the colour picker draws, from the system colours.
#pragma once

#include "platform/gdi/DC.h"
#include "platform/gdi/SysColor.h"

namespace picker {

// A raised inner edge: light top-left, shadow bottom-right, one pixel.
inline void RaisedInner(CDC& dc, const CRect& r) {
    dc.Draw3dRect(r, GetSysColor(COLOR_3DHILIGHT), GetSysColor(COLOR_3DSHADOW));
}
// A sunken outer edge: shadow top-left, light bottom-right, one pixel.
inline void SunkenOuter(CDC& dc, const CRect& r) {
    dc.Draw3dRect(r, GetSysColor(COLOR_3DSHADOW), GetSysColor(COLOR_3DHILIGHT));
}
// A raised edge of two pixels around r.
inline void Raised(CDC& dc, const CRect& r) {
    dc.Draw3dRect(r, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW));
    CRect inner = r;
    inner.DeflateRect(1, 1);
    RaisedInner(dc, inner);
}
// A sunken edge of two pixels around r.
inline void Sunken(CDC& dc, const CRect& r) {
    dc.Draw3dRect(r, GetSysColor(COLOR_3DSHADOW), GetSysColor(COLOR_3DHILIGHT));
    CRect inner = r;
    inner.DeflateRect(1, 1);
    dc.Draw3dRect(inner, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT));
}

}  // namespace picker
