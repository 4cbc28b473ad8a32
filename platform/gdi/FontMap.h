// Logical fonts to Qt fonts: the faces the program names ("Arial", "Times New Roman", "Tahoma" ...)
// map to installed faces with the same metrics where there are such, and the height of the record
// becomes a pixel size with its sign honoured (negative: character height, positive: cell height).
#pragma once

#include <QFont>
#include <string>
#include <string_view>

#include "platform/gdi/Gdi.h"

namespace plat {

std::string MapFontFace(std::string_view face);
// A font's record as a key: records that read the same draw and measure the same.
std::string FontKey(const LOGFONT& lf);
// The Qt font for a logical font, escapement left out (the painter turns the text).
QFont MakeQFont(const LOGFONT& lf);

}  // namespace plat
