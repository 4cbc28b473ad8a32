/*
 * Supplies the theme queries used by the drawn combo. Each one fails, returning null,
 * E_FAIL_RESULT or FALSE, so UseVisualStyles always decides on 0. That decision is made once by a
 * static local, initialised on the first call.
 */
#include "controls/combo/ThemeLibrary.h"

CThemeLibrary::HTHEME CThemeLibrary::OpenThemeData(const void*, const wchar_t*) {
    return nullptr;
}

long CThemeLibrary::CloseThemeData(HTHEME) {
    return E_FAIL_RESULT;
}

long CThemeLibrary::DrawThemeBackground(HTHEME, void*, int, int, const CRect*, const CRect*) {
    return E_FAIL_RESULT;
}

long CThemeLibrary::GetThemeColor(HTHEME, int, int, int, COLORREF*) {
    return E_FAIL_RESULT;
}

BOOL CThemeLibrary::IsAppThemed() {
    return FALSE;
}

long CThemeLibrary::GetCurrentThemeName(wchar_t*, int, wchar_t*, int, wchar_t*, int) {
    return E_FAIL_RESULT;
}

int CThemeLibrary::UseVisualStyles() {
    static const int decision = [] {
        wchar_t file[255] = {}, colour[255] = {};
        // A nonzero result from the name query means there is no theme; here it returns
        // E_FAIL_RESULT, so the answer is 0.
        if (GetCurrentThemeName(file, 255, colour, 255, nullptr, 0) != 0) return 0;
        return IsAppThemed() ? 1 : 0;
    }();
    return decision;
}
