// Whether the drawn combo box and its drop-down draw with a desktop theme. This desktop has no theme
// library for them: every query fails softly and the controls draw their own classic look, the
// same on every desktop.
#pragma once

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Rect.h"

constexpr long E_FAIL_RESULT = static_cast<long>(0x80004005u);

class CThemeLibrary {
public:
    using HTHEME = void*;

    static HTHEME OpenThemeData(const void* window, const wchar_t* classList);
    static long CloseThemeData(HTHEME theme);
    static long DrawThemeBackground(HTHEME theme, void* dc, int part, int state, const CRect* rect,
                                    const CRect* clip);
    static long GetThemeColor(HTHEME theme, int part, int state, int property, COLORREF* colour);
    static BOOL IsAppThemed();
    static long GetCurrentThemeName(wchar_t* fileName, int fileLength, wchar_t* colourName, int colourLength,
                                    wchar_t* sizeName, int sizeLength);
    // Decided once per process: 0, draw classically.
    static int UseVisualStyles();
};
