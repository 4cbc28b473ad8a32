/*
 * Small file and settings-store helpers: removing one file, testing a path, building an
 * uncompressed 32-bit bitmap file in memory and writing it in one step, and deleting a key tree of
 * the store. SaveBitmapFile only writes what BitmapFileBytes returns, so an empty result means no
 * file and no warning.
 */
#include "app/FileHelpers.h"

#include <filesystem>

#include "platform/Folders.h"
#include "platform/Profile.h"
#include "platform/SystemQueries.h"
#include "platform/gdi/Bitmap.h"

namespace {

constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kBitsPerPixel = 32;
// A 32-bit bitmap has one colour-table slot (2 to the power of 32 modulo 32), so the pixels start
// four bytes behind the headers.
constexpr std::uint32_t kColourSlots = 1;
// With the constants here the pixels start at byte 14 + 40 + 4 = 58, and the zero-filled colour
// slot lies between the headers and the pixels.
constexpr std::uint32_t kPixelOffset = kFileHeaderSize + kInfoHeaderSize + 4 * kColourSlots;

void Put16(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t v) {
    out[at] = static_cast<std::uint8_t>(v);
    out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void Put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

bool RemoveFile(const std::string& path) {
    std::error_code error;
    // symlink_status looks at a link itself, so a link to a folder is removed as a file, while a
    // real folder is refused.
    if (std::filesystem::is_directory(std::filesystem::symlink_status(path, error))) return false;
    return std::filesystem::remove(path, error) && !error;
}

bool FileExists(const std::string& path) {
    return plat::PathPatternMatches(path);
}

std::vector<std::uint8_t> BitmapFileBytes(const CBitmap& bitmap) {
    if (bitmap.IsNull()) return {};
    const auto width = static_cast<std::uint32_t>(bitmap.GetWidth());
    const auto height = static_cast<std::uint32_t>(bitmap.GetHeight());
    // Rows are padded to whole 32-bit words; at 32 bits a pixel this is always width * 4, e.g.
    // width 3 gives (96 + 31) / 32 * 32 / 8 = 12 bytes.
    const std::uint32_t stride = ((width * kBitsPerPixel + 31) / 32 * 32) / 8;
    const std::uint32_t imageSize = stride * height;
    const std::uint32_t blockSize = kInfoHeaderSize + 4 * kColourSlots + imageSize;
    std::vector<std::uint8_t> out(kFileHeaderSize + blockSize, 0);
    // The format's signature, written low byte first as every field here.
    Put16(out, 0, 0x4D42);
    Put32(out, 2, kFileHeaderSize + blockSize);
    Put32(out, 10, kPixelOffset);
    Put32(out, 14, kInfoHeaderSize);
    Put32(out, 18, width);
    Put32(out, 22, height);
    Put16(out, 26, 1);
    Put16(out, 28, kBitsPerPixel);
    // Compression 0, uncompressed; the fields left out stay zero from the vector's fill.
    Put32(out, 30, 0);
    Put32(out, 34, imageSize);
    std::size_t at = kPixelOffset;
    // A positive height means bottom-up rows, so the last bitmap row is written first; row-- > 0
    // runs from height - 1 down to 0 without unsigned wrap.
    for (std::uint32_t row = height; row-- > 0;) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const COLORREF c = bitmap.GetPixel(static_cast<int>(x), static_cast<int>(row));
            out[at++] = static_cast<std::uint8_t>(GetBValue(c));
            out[at++] = static_cast<std::uint8_t>(GetGValue(c));
            out[at++] = static_cast<std::uint8_t>(GetRValue(c));
            // The fourth byte of each pixel is always 0; colours go out as blue, green, red.
            out[at++] = 0;
        }
    }
    return out;
}

bool SaveBitmapFile(const std::string& path, const CBitmap& bitmap) {
    const std::vector<std::uint8_t> bytes = BitmapFileBytes(bitmap);
    if (bytes.empty()) return false;
    std::string error;
    if (plat::WriteFileAtomic(path, bytes, &error)) return true;
    plat::Warn("The bitmap " + path + " could not be written: " + error);
    return false;
}

int DeleteRegistryTree(CProfile& profile, const std::string& key) {
    // An empty path would name the whole store.
    if (key.find_first_not_of(" \\") == std::string::npos) return 0;
    // 1 when the store deletes the key, else 0; a key of only blanks and backslashes also gives 0.
    return profile.DeleteKey(key) ? 1 : 0;
}
