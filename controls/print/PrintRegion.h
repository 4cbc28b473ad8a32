// A shaded rectangle of a page with a title band, a border and its own origin: texts, lines, boxes and
// check boxes placed in it are relative to that origin and clipped to its bottom and right.
#pragma once

#include <string>

#include "platform/gdi/Gdi.h"

class CPrintPage;

class CPrintRegion {
public:
    CPrintRegion() = default;
    virtual ~CPrintRegion() = default;

    // Takes the place on the page and fills it with the shade; FALSE (nothing drawn) when it does
    // not lie within the page.
    virtual BOOL Create(CPrintPage* page, int top, int left, int right, int bottom);
    // A title band at the top, twice the point size high (or the boxed title's height); the row origin
    // moves below it.
    virtual void DrawTitle(const std::string& title, int pointSize, UINT textFlags, UINT fillFlags);
    virtual void DrawBorder();

    int m_rowOrigin = 0;
    int m_columnOrigin = 0;
    int m_top = 0;
    int m_left = 0;
    int m_right = 0;
    int m_bottom = 0;
    UINT m_shade = 0;
    CPrintPage* m_page = nullptr;
};
