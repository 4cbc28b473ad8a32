#pragma once
// The arithmetic of the diagram's capture and printed page, apart from any window: the rectangle the
// diagram bar takes for a capture mode, and the framed A4 page in device pixels of the printer.

#include <string>
#include <string_view>

#include "platform/gdi/Rect.h"

namespace diagramprint {

// Capture modes: the documentation's diagram size (0 "max", 1 "normal", 2 "min", 3 "window"), and
// the print's own.
constexpr int kCaptureMax = 0;
constexpr int kCaptureNormal = 1;
constexpr int kCaptureMin = 2;
constexpr int kCaptureAsIs = 3;
constexpr int kCapturePrint = 4;

// The screen rectangle the diagram bar floats in for a capture, its frame already taken off;
// empty for the as-is mode (and any unknown one). workArea: the primary monitor's work area;
// virtualWorkArea: the monitors' combined work area now; fitArea: the environment record's combined
// work area, which the print's rectangle is fitted into.
CRect CaptureRect(int mode, const CRect& workArea, const CRect& virtualWorkArea, const CRect& fitArea);

// The rectangle less 2.5 % of its width on the right and as much, scaled by the side ratio, at the
// bottom. A rectangle taller than wide scales by its real ratio (a whole-number ratio would be 0).
CRect TakeOffFrame(const CRect& rect);

// The sheet in device pixels: a point at x, y cm of an A4 sheet whose printable area lies in its
// middle, for a printer of the given resolution and printable size.
struct PageGeometry {
    int dpi = 600;
    int offsetX = 0;
    int offsetY = 0;
    CPoint At(double xCm, double yCm) const;
};
PageGeometry MakePageGeometry(int dpi, int horzRes, int vertRes);

// The three fonts, in tenths of a point and weights, for the resolution.
struct PageFont {
    int tenthsOfPoint;
    int weight;
};
PageFont LargeFont(int dpi);
PageFont MediumFont(int dpi);
PageFont SmallFont(int dpi);

// The chart's box: centred on 10.85 cm, its top at 4.45 cm, dpi * 3800 / 600 by dpi * 5275 / 600.
CRect DiagramBox(const PageGeometry& page);

// The headline without line breaks, cut to its first 20 characters.
std::string HeadlineText(std::string_view headline);
// The non-empty lines of a text joined with one blank, cut to maxChars characters.
std::string JoinedLines(std::string_view text, std::size_t maxChars);
constexpr std::size_t kCommentChars = 57;
constexpr std::size_t kAddressChars = 82;

}  // namespace diagramprint
