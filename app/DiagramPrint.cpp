/*
 * Computes capture rectangles and the printed page's geometry as plain arithmetic, with no window
 * involved. CaptureRect picks a rectangle for a capture mode, and TakeOffFrame trims the frame
 * share from it. MakePageGeometry turns a printer's resolution and printable size into offsets
 * that PageGeometry::At subtracts, so positions given in cm on the A4 sheet land inside the
 * printable area. DiagramBox and the font helpers scale their sizes by dpi. The text helpers cut
 * UTF-8 text by characters, not by bytes.
 */
#include "app/DiagramPrint.h"

#include <algorithm>

#include "app/WindowPlacement.h"

namespace diagramprint {

namespace {

// The print rectangle keeps the 1.40625 side ratio of the printed box.
constexpr double kPrintRatio = 1.40625;
constexpr int kMinWidth = 800;
constexpr int kMinHeight = 705;

// The first n characters of a UTF-8 text.
std::string FirstChars(std::string_view text, std::size_t n) {
    std::size_t i = 0, count = 0;
    while (i < text.size() && count < n) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The lead byte gives the sequence length. For the text Größe and n = 3, G and r take one
        // byte each and the lead byte 0xC3 of ö takes two, so i = 4 and the result is Grö.
        i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        ++count;
    }
    return std::string(text.substr(0, std::min(i, text.size())));
}

}  // namespace

CRect CaptureRect(int mode, const CRect& workArea, const CRect& virtualWorkArea, const CRect& fitArea) {
    const int left = workArea.left, top = workArea.top;
    switch (mode) {
        case kCaptureMax:
            return virtualWorkArea;
        case kCaptureNormal:
            return workArea;
        case kCaptureMin:
            // The small size stands upright on an upright work area. Its corner is the work area's,
            // so a primary monitor that does not start at 0 keeps the whole size.
            if (workArea.Height() > 0 && workArea.Width() / workArea.Height() < 1)
                return CRect(left, top, left + kMinHeight, top + kMinWidth);
            return CRect(left, top, left + kMinWidth, top + kMinHeight);
        case kCapturePrint: {
            const int width = workArea.Width();
            // Takes the full work-area width and a height from the ratio: 1920 wide gives 1920 /
            // 1.40625 = 1365.33, cut to 1365. FitRectIntoArea then brings the rectangle into
            // fitArea.
            CRect rect(left, top, left + width, top + static_cast<int>(width / kPrintRatio));
            FitRectIntoArea(rect, fitArea.left, fitArea.top, fitArea.right, fitArea.bottom);
            return rect;
        }
        default:
            return CRect();
    }
}

CRect TakeOffFrame(const CRect& rect) {
    // An empty or inverted rectangle comes back unchanged, which also keeps the divisions by the
    // height away from zero.
    if (rect.Width() <= 0 || rect.Height() <= 0) return rect;
    // Example: 1000 x 500 gives s = 25 and a whole ratio of 2, so 25 comes off the right and 12
    // off the bottom. 500 x 1000 gives s = 12 and ratio 0.5, so 24 comes off the bottom.
    const int s = static_cast<int>(rect.Width() * 0.025);
    const int whole = rect.Width() / rect.Height();
    const double ratio = whole >= 1 ? whole : static_cast<double>(rect.Width()) / rect.Height();
    return CRect(rect.left, rect.top, rect.right - s, rect.bottom - static_cast<int>(s / ratio));
}

CPoint PageGeometry::At(double xCm, double yCm) const {
    return CPoint(static_cast<int>(xCm / 2.54 * dpi + 0.5) - offsetX,
                  static_cast<int>(yCm / 2.54 * dpi + 0.5) - offsetY);
}

PageGeometry MakePageGeometry(int dpi, int horzRes, int vertRes) {
    PageGeometry page;
    page.dpi = std::max(dpi, 1);
    const double widthCm = horzRes * 2.54 / page.dpi;
    const double heightCm = vertRes * 2.54 / page.dpi;
    // The offset is half the gap between A4's 21 cm and the printable width, in pixels. At 600 dpi
    // with 4800 pixels across, the width is 20.32 cm, and (0.68 / 5.08) * 600 rounds to 80.
    page.offsetX = static_cast<int>((21.0 - widthCm) / 5.08 * page.dpi + 0.5);
    page.offsetY = static_cast<int>((29.7 - heightCm) / 5.08 * page.dpi + 0.5);
    return page;
}

PageFont LargeFont(int dpi) {
    return {dpi * 1700 / 600, dpi * 700 / 600};
}

PageFont MediumFont(int dpi) {
    return {dpi * 600 / 600, dpi * 380 / 600};
}

PageFont SmallFont(int dpi) {
    return {dpi * 500 / 600, dpi * 315 / 600};
}

CRect DiagramBox(const PageGeometry& page) {
    const int half = page.dpi * 3800 / 600 / 2;
    const CPoint centre = page.At(10.85, 4.45);
    return CRect(centre.x - half, centre.y, centre.x + half, centre.y + page.dpi * 5275 / 600);
}

std::string HeadlineText(std::string_view headline) {
    std::string flat;
    for (char c : headline)
        if (c != '\r' && c != '\n') flat += c;
    return FirstChars(flat, 20);
}

std::string JoinedLines(std::string_view text, std::size_t maxChars) {
    std::string joined;
    std::size_t start = 0;
    // The <= runs once more after the last break, so a final line without a newline is still
    // taken. An empty text or a trailing break yields an empty line, which is skipped.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        // A CR before the LF is dropped, so a, CR LF, CR LF, b joins to a b.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!line.empty()) {
            if (!joined.empty()) joined += ' ';
            joined += line;
        }
        start = end + 1;
    }
    return FirstChars(joined, maxChars);
}

}  // namespace diagramprint
