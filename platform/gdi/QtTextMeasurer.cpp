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

// Values measured once and kept by key for every thread, a number of them at most: a full store
// starts again empty. Measuring is done outside the lock.
template <typename T>
class KeptValues {
public:
    explicit KeptValues(std::size_t limit) : m_limit(limit) {}

    template <typename Measure>
    T Get(std::string key, Measure measure) {
        {
            std::lock_guard lock(m_mutex);
            if (const auto it = m_values.find(key); it != m_values.end()) return it->second;
        }
        const T value = measure();
        std::lock_guard lock(m_mutex);
        if (m_values.size() >= m_limit) m_values.clear();
        m_values.emplace(std::move(key), value);
        return value;
    }

private:
    const std::size_t m_limit;
    std::mutex m_mutex;
    std::unordered_map<std::string, T> m_values;
};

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
    static KeptValues<TEXTMETRIC> metrics(kKeptMetrics);
    return metrics.Get(plat::FontKey(lf), [&] { return Measured(lf); });
}

// The widths are kept: shaping a text is costly, and a chart measures its axis labels, which change
// little, on every painting.
int CQtTextMeasurer::TextWidth(const LOGFONT& lf, std::string_view utf8) {
    if (utf8.empty()) return 0;
    LOGFONT font = lf;
    font.lfEscapement = 0;
    font.lfOrientation = 0;
    std::string key = plat::FontKey(font);
    key.append(utf8);
    static KeptValues<int> widths(kKeptWidths);
    return widths.Get(std::move(key), [&] {
        const QFontMetrics fm(plat::MakeQFont(lf));
        return fm.horizontalAdvance(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
    });
}
