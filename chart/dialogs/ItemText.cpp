/*
 * Makes the texts and small bitmaps the chart dialogs put into lists and edits. The number texts
 * use std::to_chars and std::from_chars, so they read and write "." whatever the C locale is; the
 * pictures are drawn into memory bitmaps on white or the window colour.
 */
#include "chart/dialogs/ItemText.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "chart/Chart.h"
#include "chart/DCEx.h"
#include "platform/gdi/ImageDC.h"
#include "platform/gdi/SysColor.h"

namespace chartdlg {

std::string NumberedName(const char* format, int index, const std::string& name) {
    // A first snprintf with no buffer only measures; a negative result, a format error, gives an
    // empty text. "%02d %s" with index 4 and "Temp" gives "05 Temp".
    const int n = std::snprintf(nullptr, 0, format, index + 1, name.c_str());
    std::string text(static_cast<std::size_t>(std::max(0, n)), '\0');
    std::snprintf(text.data(), text.size() + 1, format, index + 1, name.c_str());
    return text;
}

std::string NumberText(double value) {
    std::array<char, 64> buffer{};
    const auto r =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::general, 15);
    return std::string(buffer.data(), r.ptr);
}

std::optional<double> ParseNumberText(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    // from_chars accepts no '+', so one leading '+' is dropped here.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    double value = 0.0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // The whole text must be the number, and out-of-range or infinite values count as none: " +2.5
    // " gives 2.5, while "2.5x", "1e999" and "inf" give nothing.
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

CBitmap PenStylePicture(int style, int width, int height) {
    CImageDC dc(width, height, GetSysColor(COLOR_WINDOW));
    dc.SelectObject(CPen(style, 1, RGB(0, 0, 0)));
    dc.MoveTo(0, 6);
    dc.LineTo(width, 6);
    return dc.GetBitmap();
}

CBitmap MarkerPicture(const CChart& chart, int symbol, bool disabled) {
    CImageDC image(16, 16, GetSysColor(COLOR_WINDOW));
    CDCEx dc(image.GetSafeHdc());
    // A symbol with no drawer leaves the picture blank; a disabled symbol is drawn in the
    // inactive-border colour.
    if (MarkerDrawer draw = chart.GetMarkerDrawer(symbol))
        draw(2, 2, 10, disabled ? GetSysColor(COLOR_INACTIVEBORDER) : RGB(0, 0, 0), 0, &dc);
    return image.GetBitmap();
}

CBitmap HatchPicture(int hatch, int width, int height) {
    CImageDC dc(width, height, RGB(255, 255, 255));
    dc.FillRect(CRect(0, 0, width, height), CBrush(hatch, RGB(0, 0, 0)));
    dc.FrameRect(CRect(0, 0, width, height), CBrush(RGB(0, 0, 0)));
    return dc.GetBitmap();
}

}  // namespace chartdlg
