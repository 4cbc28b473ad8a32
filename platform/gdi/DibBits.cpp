#include "platform/gdi/DibBits.h"

#include <QImage>
#include <cstring>

#include "platform/gdi/Bitmap.h"

std::vector<std::uint8_t> GetDibRows32(const CBitmap& bitmap) {
    if (bitmap.IsNull()) return {};
    const QImage image = bitmap.Image().convertToFormat(QImage::Format_RGB32);
    const auto width = static_cast<std::size_t>(image.width());
    const int height = image.height();
    std::vector<std::uint8_t> rows(width * 4 * static_cast<std::size_t>(height));
    std::uint8_t* out = rows.data();
    for (int y = height - 1; y >= 0; --y) {
        const auto* in = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        for (std::size_t x = 0; x < width; ++x) {
            const std::uint32_t argb = in[x];
            *out++ = static_cast<std::uint8_t>(argb);
            *out++ = static_cast<std::uint8_t>(argb >> 8);
            *out++ = static_cast<std::uint8_t>(argb >> 16);
            *out++ = 0;
        }
    }
    return rows;
}
