/*
 * Writes a bitmap's image to a PNG file; a null bitmap fails without writing anything.
 */
#include "platform/gdi/PngFile.h"

#include <QImage>

namespace plat {
bool SavePng(const CBitmap& bitmap, const std::string& path) {
    return !bitmap.IsNull() && bitmap.Image().save(QString::fromStdString(path), "PNG");
}
}  // namespace plat
