/*
 * Reads separators from Qt's system locale; the list separator is never given.
 */
#include "platform/UserLocale.h"

#include <QLocale>

namespace plat {

std::optional<char> UserLocaleDecimalSeparator() {
    const QLocale locale = QLocale::system();
    if (locale.language() == QLocale::C) return std::nullopt;
    const QString point = locale.decimalPoint();
    // The result is one char, so a multi-unit or non-ASCII separator gives nothing.
    if (point.size() != 1 || point.at(0).unicode() > 0x7F) return std::nullopt;
    return static_cast<char>(point.at(0).unicode());
}

std::optional<char> UserLocaleListSeparator() {
    return std::nullopt;
}

}  // namespace plat
