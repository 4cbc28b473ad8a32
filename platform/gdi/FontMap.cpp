/*
 * Builds Qt fonts from logical font records. The face name goes through a lower-case table to an
 * installed face, and the height becomes a pixel size, a cell height going through a measured
 * cell-to-em ratio. Built fonts are cached by the record's bytes. Each cache is a function-local
 * static behind its own mutex, shared by all callers.
 */
#include "platform/gdi/FontMap.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <map>
#include <mutex>
#include <utility>

namespace plat {
namespace {

struct FaceMapping {
    std::string_view from;
    std::string_view to;
};
// Metric-compatible faces first; faces without such a twin go to a sans face of similar width.
constexpr std::array<FaceMapping, 13> kFaces = {{
    {"arial", "Liberation Sans"},
    {"helvetica", "Liberation Sans"},
    {"ms sans serif", "DejaVu Sans"},
    {"times new roman", "Liberation Serif"},
    {"times", "Liberation Serif"},
    {"courier new", "Liberation Mono"},
    {"courier", "Liberation Mono"},
    {"tahoma", "DejaVu Sans"},
    {"verdana", "DejaVu Sans"},
    {"segoe ui", "DejaVu Sans"},
    {"ms shell dlg", "DejaVu Sans"},
    {"ms shell dlg 2", "DejaVu Sans"},
    {"marlett", "DejaVu Sans"},
}};

constexpr int kDefaultPixelSize = 12;

std::string Lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// Pixel size for a cell height: the ratio of cell to em differs per face, so it is measured once.
int PixelSizeForCell(const QFont& base, int cellHeight) {
    static std::mutex mutex;
    static std::map<std::pair<QString, int>, double> ratios;  // (family, weight) -> cell / em
    std::lock_guard lock(mutex);
    auto key = std::make_pair(base.family(), static_cast<int>(base.weight()));
    auto it = ratios.find(key);
    if (it == ratios.end()) {
        QFont probe = base;
        probe.setPixelSize(100);
        QFontMetricsF fm(probe);
        // A face measuring 115 pixels of ascent plus descent at 100 pixels gives a ratio of 1.15,
        // so a 23-pixel cell becomes 20 pixels. Ratios at or below 0.1 fall back to 1.
        double ratio = (fm.ascent() + fm.descent()) / 100.0;
        it = ratios.emplace(key, ratio > 0.1 ? ratio : 1.0).first;
    }
    return std::max(1, static_cast<int>(std::lround(cellHeight / it->second)));
}

std::string MapFontFaceUncached(std::string_view face) {
    const std::string key = Lower(face);
    if (key.empty()) return "Liberation Sans";
    for (const auto& m : kFaces) {
        // A table entry is used only when its target face is installed; otherwise the name comes
        // back as given, in its original case.
        if (key == m.from && QFontDatabase::hasFamily(QString::fromUtf8(m.to.data(), m.to.size())))
            return std::string(m.to);
    }
    return std::string(face);
}

QFont MakeQFontUncached(const LOGFONT& lf) {
    QFont font(QString::fromStdString(MapFontFace(lf.FaceName())));
    // Weights at or below 0 take the normal weight; others are held to 1..1000.
    const int weight = lf.lfWeight <= 0 ? FW_NORMAL : std::clamp(static_cast<int>(lf.lfWeight), 1, 1000);
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    font.setKerning(false);
    font.setHintingPreference(QFont::PreferFullHinting);
    if (lf.lfQuality == NONANTIALIASED_QUALITY) font.setStyleStrategy(QFont::NoAntialias);
    if (lf.lfHeight < 0)
        font.setPixelSize(-lf.lfHeight);
    else if (lf.lfHeight > 0)
        font.setPixelSize(PixelSizeForCell(font, lf.lfHeight));
    else
        font.setPixelSize(kDefaultPixelSize);
    // This runs after the pixel size is set, so the average width is measured at the final size:
    // an 8-pixel width over a natural 6.5 gives stretch 123.
    if (lf.lfWidth > 0) {
        const double natural = QFontMetricsF(font).averageCharWidth();
        if (natural > 0) font.setStretch(std::clamp(static_cast<int>(100.0 * lf.lfWidth / natural), 1, 4000));
    }
    return font;
}

}  // namespace

std::string MapFontFace(std::string_view face) {
    static std::mutex mutex;
    static std::map<std::string, std::string, std::less<>> cache;
    std::lock_guard lock(mutex);
    // The cache is keyed by the name as given, so "Arial" and "arial" are separate entries.
    // Whether a face is installed is read once per name.
    auto it = cache.find(face);
    if (it == cache.end()) it = cache.emplace(std::string(face), MapFontFaceUncached(face)).first;
    return it->second;
}

std::string FontKey(const LOGFONT& lf) {
    // Every byte of the record takes part, including the face name's zero bytes after its end.
    return std::string(reinterpret_cast<const char*>(&lf), sizeof lf);
}

// Text is measured and drawn many times per painting with a handful of fonts: keep the Qt fonts.
QFont MakeQFont(const LOGFONT& lf) {
    LOGFONT key = lf;
    // Escapement and orientation are zeroed so turned and level text share one cached font.
    key.lfEscapement = 0;
    key.lfOrientation = 0;
    const std::string bytes = FontKey(key);
    static std::mutex mutex;
    static std::map<std::string, QFont> cache;
    {
        std::lock_guard lock(mutex);
        auto it = cache.find(bytes);
        if (it != cache.end()) return it->second;
    }
    // The font is built outside the lock; two threads may build the same font, and emplace keeps
    // the first.
    QFont font = MakeQFontUncached(lf);
    std::lock_guard lock(mutex);
    // Past 512 entries the whole cache is dropped.
    if (cache.size() > 512) cache.clear();
    cache.emplace(bytes, font);
    return font;
}

}  // namespace plat
