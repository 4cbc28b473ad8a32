/*
 * Formats a recorded call as one log line. It holds the operation and rectangle, any points, the
 * quoted text, a non-zero format, the pen and the brush. Only the three text operations add the
 * font and the text colours.
 */
#include "platform/gdi/RecordedCall.h"

#include <cstdio>

std::string CRecordedCall::ToString() const {
    // snprintf cuts output at 160 bytes, so a very long op name shortens the first field rather
    // than overflowing buf.
    char buf[160];
    std::snprintf(buf, sizeof buf, "%s %d,%d,%d,%d", op.c_str(), rect.left, rect.top, rect.right,
                  rect.bottom);
    std::string s = buf;
    for (const CPoint& p : points) {
        std::snprintf(buf, sizeof buf, " %d,%d", p.x, p.y);
        s += buf;
    }
    if (!text.empty()) {
        s += " \"";
        s += text;
        s += '"';
    }
    if (format) {
        std::snprintf(buf, sizeof buf, " fmt=0x%X", format);
        s += buf;
    }
    std::snprintf(buf, sizeof buf, " pen=%d/%d/%06X brush=%d/%06X", pen.Style(), pen.Width(), pen.Colour(),
                  static_cast<int>(brush.GetKind()), brush.Colour());
    s += buf;
    if (op == "TextOut" || op == "DrawText" || op == "TextLine") {
        std::snprintf(buf, sizeof buf, " font=%s/%d/%d/%d text=%06X bk=%06X/%d",
                      std::string(font.FaceName()).c_str(), font.lfHeight, font.lfWeight, font.lfEscapement,
                      textColour, bkColour, bkMode);
        s += buf;
    }
    return s;
}
