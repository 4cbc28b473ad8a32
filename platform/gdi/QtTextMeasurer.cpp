#include "platform/gdi/QtTextMeasurer.h"

#include <QFontMetrics>
#include <QString>
#include <cmath>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/gdi/FontMap.h"

namespace {
constexpr std::size_t kKeptWidths = 4096;
constexpr std::size_t kKeptMetrics = 256;

// A font's record as a key: records that read the same measure the same.
std::string FontKey(const LOGFONT& lf) {
    return std::string(reinterpret_cast<const char*>(&lf), sizeof lf);
}

TEXTMETRIC Measured(const LOGFONT& lf) {
    const QFont font = plat::MakeQFont(lf);
    const QFontMetrics fm(font);
    TEXTMETRIC tm;
    tm.tmAscent = fm.ascent();
    tm.tmDescent = fm.descent();
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmInternalLeading = std::max(0, tm.tmHeight - font.pixelSize());
    tm.tmExternalLeading = std::max(0, fm.leading());
    tm.tmAveCharWidth = fm.averageCharWidth();
    tm.tmMaxCharWidth = fm.maxWidth();
    tm.tmWeight = font.weight();
    return tm;
}

}  // namespace

// The metrics are kept as the widths are: a chart asks for them several times for each label.
TEXTMETRIC CQtTextMeasurer::Metrics(const LOGFONT& lf) {
    std::string key = FontKey(lf);
    static std::mutex mutex;
    static std::unordered_map<std::string, TEXTMETRIC> metrics;
    {
        std::lock_guard lock(mutex);
        if (const auto it = metrics.find(key); it != metrics.end()) return it->second;
    }
    const TEXTMETRIC tm = Measured(lf);
    std::lock_guard lock(mutex);
    if (metrics.size() >= kKeptMetrics) metrics.clear();
    metrics.emplace(std::move(key), tm);
    return tm;
}

// The widths are kept: shaping a text is costly, and a chart measures its axis labels, which change
// little, on every painting.
int CQtTextMeasurer::TextWidth(const LOGFONT& lf, std::string_view utf8) {
    if (utf8.empty()) return 0;
    LOGFONT font = lf;
    font.lfEscapement = 0;
    font.lfOrientation = 0;
    std::string key = FontKey(font);
    key.append(utf8);
    static std::mutex mutex;
    static std::unordered_map<std::string, int> widths;
    {
        std::lock_guard lock(mutex);
        if (const auto it = widths.find(key); it != widths.end()) return it->second;
    }
    const QFontMetrics fm(plat::MakeQFont(lf));
    const int width =
        fm.horizontalAdvance(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
    std::lock_guard lock(mutex);
    if (widths.size() >= kKeptWidths) widths.clear();
    widths.emplace(std::move(key), width);
    return width;
}
