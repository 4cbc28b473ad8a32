/*
 * Turns a bitmap into the device-independent layouts in stages: GetDibRows32 flattens the picture
 * to 32-bit rows, GetDib32 puts the 40-byte info header and one colour-table slot in front, and
 * GetDibFileBytes adds the 14-byte file header. WriteBitmapFile hands the finished bytes to the
 * atomic file writer. Each stage gives an empty vector for a null bitmap, and that empty result
 * passes through the later stages, so the writer can report it.
 */
#include "platform/gdi/DibBits.h"

#include <QImage>
#include <cstring>

#include "platform/Folders.h"
#include "platform/gdi/Bitmap.h"

namespace {

constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint16_t kBitsPerPixel = 32;
constexpr std::uint32_t kBiRgb = 0;

// Both writers store values lowest byte first, the little-endian order the bitmap headers use.
void PutWord(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t v) {
    out[at] = static_cast<std::uint8_t>(v);
    out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void PutDword(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint32_t GetDword(const std::vector<std::uint8_t>& in, std::size_t at) {
    return static_cast<std::uint32_t>(in[at]) | (static_cast<std::uint32_t>(in[at + 1]) << 8) |
           (static_cast<std::uint32_t>(in[at + 2]) << 16) | (static_cast<std::uint32_t>(in[at + 3]) << 24);
}

// Entries of the colour table for a bit count: 2^bits up to 256 entries, none above, and one for 32
// bits (the shift count wraps there), which 32-bit bitmaps carry unfilled.
std::uint32_t ColourTableEntries(int bits) {
    // For 32 bits the shift is 0, so n is 1 and the table takes 4 bytes. For 24 bits n is far
    // above 256, so there is no table. For 8 bits it has 256 entries.
    const int shift = bits % 32;
    const std::uint32_t n = 1u << shift;
    return n <= 256 ? n : 0;
}

}  // namespace

std::vector<std::uint8_t> GetDibRows32(const CBitmap& bitmap) {
    if (bitmap.IsNull()) return {};
    const QImage image = bitmap.Image().convertToFormat(QImage::Format_RGB32);
    const auto width = static_cast<std::size_t>(image.width());
    const int height = image.height();
    // A row is width*4 bytes, always a multiple of four, so no row padding is needed; a 3x2 image
    // gives 24 bytes.
    std::vector<std::uint8_t> rows(width * 4 * static_cast<std::size_t>(height));
    std::uint8_t* out = rows.data();
    // Rows go out from the last scan line up, giving the bottom-up order that a positive header
    // height stands for.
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

std::vector<std::uint8_t> GetDib32(const CBitmap& bitmap) {
    if (bitmap.IsNull()) return {};
    const std::vector<std::uint8_t> rows = GetDibRows32(bitmap);
    const auto imageSize = static_cast<std::uint32_t>(rows.size());
    // 44 zero bytes: the header plus the unfilled colour-table slot. Header fields not set below
    // stay zero.
    std::vector<std::uint8_t> dib(kInfoHeaderSize + 4 * ColourTableEntries(kBitsPerPixel), 0);
    PutDword(dib, 0, kInfoHeaderSize);
    PutDword(dib, 4, static_cast<std::uint32_t>(bitmap.GetWidth()));
    PutDword(dib, 8, static_cast<std::uint32_t>(bitmap.GetHeight()));
    PutWord(dib, 12, 1);
    PutWord(dib, 14, kBitsPerPixel);
    PutDword(dib, 16, kBiRgb);
    PutDword(dib, 20, imageSize);
    dib.insert(dib.end(), rows.begin(), rows.end());
    return dib;
}

std::vector<std::uint8_t> GetDibFileBytes(const std::vector<std::uint8_t>& dib) {
    if (dib.size() < kInfoHeaderSize) return {};
    const std::uint32_t headerSize = GetDword(dib, 0);
    const int bits = dib[14] | (dib[15] << 8);
    std::vector<std::uint8_t> file(kFileHeaderSize, 0);
    file[0] = 'B';
    file[1] = 'M';
    PutDword(file, 2, static_cast<std::uint32_t>(dib.size() + kFileHeaderSize));
    // For a 32-bit bitmap from GetDib32 the pixel offset is 14 + 40 + 4 = 58.
    PutDword(file, 10, kFileHeaderSize + headerSize + 4 * ColourTableEntries(bits));
    file.insert(file.end(), dib.begin(), dib.end());
    return file;
}

std::vector<std::uint8_t> GetBitmapFileBytes(const CBitmap& bitmap) {
    return GetDibFileBytes(GetDib32(bitmap));
}

bool WriteBitmapFile(const std::string& path, const CBitmap& bitmap, std::string* error) {
    const std::vector<std::uint8_t> bytes = GetBitmapFileBytes(bitmap);
    if (bytes.empty()) {
        if (error) *error = "there is no picture";
        return false;
    }
    return plat::WriteFileAtomic(path, bytes, error);
}
