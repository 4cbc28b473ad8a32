// A font as a value: the logical font record it was made from. The face is mapped to an installed
// face only when text is measured or drawn.
#pragma once

#include <string_view>

#include "platform/gdi/Gdi.h"

class CFont {
public:
    CFont() = default;

    BOOL CreateFontIndirect(const LOGFONT* lf) {
        if (!lf) return FALSE;
        m_lf = *lf;
        m_created = true;
        return TRUE;
    }
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                    BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                    BYTE quality, BYTE pitchAndFamily, std::string_view face) {
        LOGFONT lf;
        lf.lfHeight = height;
        lf.lfWidth = width;
        lf.lfEscapement = escapement;
        lf.lfOrientation = orientation;
        lf.lfWeight = weight;
        lf.lfItalic = italic;
        lf.lfUnderline = underline;
        lf.lfStrikeOut = strikeOut;
        lf.lfCharSet = charSet;
        lf.lfOutPrecision = outPrecision;
        lf.lfClipPrecision = clipPrecision;
        lf.lfQuality = quality;
        lf.lfPitchAndFamily = pitchAndFamily;
        lf.SetFaceName(face);
        return CreateFontIndirect(&lf);
    }
    // A font of the given point size (in tenths of a point) at the screen's 96 pixels per inch.
    BOOL CreatePointFont(int pointSizeTenths, std::string_view face) {
        LOGFONT lf;
        lf.lfHeight = -((pointSizeTenths * 96 + 360) / 720);
        lf.SetFaceName(face);
        return CreateFontIndirect(&lf);
    }
    int GetLogFont(LOGFONT* lf) const {
        if (!lf || !m_created) return 0;
        *lf = m_lf;
        return static_cast<int>(sizeof(LOGFONT));
    }
    void DeleteObject() { *this = CFont(); }
    bool IsCreated() const { return m_created; }
    const LOGFONT& LogFont() const { return m_lf; }

    bool operator==(const CFont&) const = default;

private:
    LOGFONT m_lf;
    bool m_created = false;
};
