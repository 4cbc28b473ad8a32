/*
 * Converts between bitmaps and arrays of 0x00RRGGBB pixels, and loads pictures into bitmaps.
 * Loaded pictures go through DrawOnto, which paints them over an RGB32 image filled with the
 * background, so transparent parts take that colour. Each function that fills a bitmap assigns its
 * image only after the new image is complete.
 */
#include "platform/gdi/BitmapBits.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <cstring>

#include "platform/RegularFile.h"

namespace plat {

bool SetBitmapBits(CBitmap& bitmap, int width, int height, std::span<const std::uint32_t> pixels) {
    if (width < 1 || height < 1) return false;
    // The count is taken in size_t so width times height cannot overflow int; row y of the source
    // starts at y * width, e.g. 3 x 2 needs 6 values and row 1 starts at index 3.
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (pixels.size() < count) return false;
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull()) return false;
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const std::uint32_t* src =
            pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        // The fourth byte is replaced by 0xFF so the image holds opaque pixels whatever the caller
        // put there, e.g. 0x12345678 is stored as 0xFF345678.
        for (int x = 0; x < width; ++x) line[x] = 0xFF000000u | (src[x] & 0x00FFFFFFu);
    }
    bitmap.Image() = std::move(image);
    return true;
}

std::vector<std::uint32_t> GetBitmapBits(const CBitmap& bitmap) {
    if (bitmap.IsNull()) return {};
    // Converting first lets images held in other formats, such as ones with alpha, be read row by
    // row as 32-bit values.
    const QImage image = bitmap.Image().convertToFormat(QImage::Format_RGB32);
    std::vector<std::uint32_t> out(static_cast<std::size_t>(image.width()) *
                                   static_cast<std::size_t>(image.height()));
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        std::uint32_t* dst =
            out.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width());
        for (int x = 0; x < image.width(); ++x) dst[x] = line[x] & 0x00FFFFFFu;
    }
    return out;
}

namespace {

bool DrawOnto(const QImage& picture, COLORREF background, CBitmap& out) {
    if (picture.isNull()) return false;
    QImage image(picture.size(), QImage::Format_RGB32);
    if (image.isNull()) return false;
    image.fill(background == CLR_NONE
                   ? QColor(Qt::black)
                   : QColor(GetRValue(background), GetGValue(background), GetBValue(background)));
    QPainter painter(&image);
    // Source-over drawing blends the picture's alpha onto the fill.
    painter.drawImage(0, 0, picture);
    painter.end();
    out.Image() = std::move(image);
    return true;
}

}  // namespace

bool LoadPictureFile(const std::string& path, const char* format, COLORREF background, CBitmap& out) {
    // Read through the program's own check: a FIFO in the picture's place would hold the reader.
    std::string bytes;
    // Any result but Read, such as a missing file or one that is not regular, fails the load.
    if (ReadRegularFile(path, bytes) != FileRead::Read) return false;
    QByteArray data = QByteArray::fromStdString(bytes);
    QBuffer buffer(&data);
    QImageReader reader(&buffer, format);
    // With content detection off, a file whose bytes are of another format fails instead of
    // loading as that format.
    reader.setDecideFormatFromContent(false);
    return DrawOnto(reader.read(), background, out);
}

bool LoadBitmapResource(const std::string& name, CBitmap& out) {
    // PNG is tried before BMP; a PNG that exists but does not decode falls through to the BMP.
    for (const char* ext : {"png", "bmp"}) {
        const QString path =
            QStringLiteral(":/bitmaps/%1.%2").arg(QString::fromStdString(name), QLatin1String(ext));
        if (!QFile::exists(path)) continue;
        QImageReader reader(path);
        if (DrawOnto(reader.read(), CLR_NONE, out)) return true;
    }
    return false;
}

bool LoadBitmapResource(unsigned int id, CBitmap& out) {
    // The ID is looked up by its decimal text, e.g. 101 as ":/bitmaps/101.png".
    return LoadBitmapResource(std::to_string(id), out);
}

}  // namespace plat
