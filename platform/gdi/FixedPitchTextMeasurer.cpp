/*
 * Measures text with fixed boxes: the metrics come from the constructor's sizes and widths from a
 * character count, with only the weight taken from the font.
 */
#include "platform/gdi/FixedPitchTextMeasurer.h"

TEXTMETRIC CFixedPitchTextMeasurer::Metrics(const LOGFONT& lf) {
    TEXTMETRIC tm;
    tm.tmHeight = m_height;
    tm.tmAscent = m_ascent;
    tm.tmDescent = m_height - m_ascent;
    tm.tmAveCharWidth = m_charWidth;
    tm.tmMaxCharWidth = m_charWidth;
    tm.tmWeight = lf.lfWeight;
    return tm;
}

int CFixedPitchTextMeasurer::TextWidth(const LOGFONT&, std::string_view utf8) {
    int chars = 0;
    for (char c : utf8) {
        // "héllo" is six bytes but five characters, so it measures 35 pixels at width 7.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++chars;  // count code points, not bytes
    }
    return chars * m_charWidth;
}
