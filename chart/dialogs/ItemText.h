// Texts and pictures the chart dialogs put into their lists and edits.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/gdi/Bitmap.h"

class CChart;

namespace chartdlg {

// "%d %s" or "%02d %s" with the number counted from 1 (index + 1) and the name.
std::string NumberedName(const char* format, int index, const std::string& name);
// A number as an edit shows it (fifteen significant digits, "." as the separator).
std::string NumberText(double value);
// The number an edit holds (blanks around it allowed), or nothing when it holds none.
std::optional<double> ParseNumberText(std::string_view text);
// A list item's picture: a black line of the pen style across, 6 pixels below the top.
CBitmap PenStylePicture(int style, int width, int height);
// A list item's picture: the chart's marker symbol, size 10 at (2, 2).
CBitmap MarkerPicture(const CChart& chart, int symbol, bool disabled);
// The picture beside a fill pattern radio: a swatch in the hatch style.
CBitmap HatchPicture(int hatch, int width, int height);

}  // namespace chartdlg
