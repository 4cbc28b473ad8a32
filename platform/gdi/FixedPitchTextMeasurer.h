// A measurer in which every character of every font is the same box: charWidth pixels wide, height
// pixels high with the baseline ascent pixels below the top.
#pragma once

#include "platform/gdi/TextMeasurer.h"

class CFixedPitchTextMeasurer : public ITextMeasurer {
public:
    explicit CFixedPitchTextMeasurer(int charWidth = 7, int height = 13, int ascent = 10)
        : m_charWidth(charWidth), m_height(height), m_ascent(ascent) {}

    TEXTMETRIC Metrics(const LOGFONT& lf) override;
    int TextWidth(const LOGFONT& lf, std::string_view utf8) override;

private:
    int m_charWidth;
    int m_height;
    int m_ascent;
};
