/*
 * Each constructor creates the font at once; the face form asks for antialiased quality and the
 * default pitch and charset.
 */
#include "chart/QuickFont.h"

CQuickFont::CQuickFont(std::string_view face, int height, int weight, bool underline) {
    CreateFont(height, 0, 0, 0, weight, 0, underline ? 1 : 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
               CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, face);
}

CQuickFont::CQuickFont(const LOGFONT& lf) {
    CreateFontIndirect(&lf);
}
