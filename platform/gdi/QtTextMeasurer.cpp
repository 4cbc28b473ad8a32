#include "platform/gdi/QtTextMeasurer.h"

#include <QFontMetrics>
#include <QString>
#include <cmath>

#include "platform/gdi/FontMap.h"

TEXTMETRIC CQtTextMeasurer::Metrics(const LOGFONT& lf) {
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

int CQtTextMeasurer::TextWidth(const LOGFONT& lf, std::string_view utf8) {
    if (utf8.empty()) return 0;
    const QFontMetrics fm(plat::MakeQFont(lf));
    return fm.horizontalAdvance(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}
