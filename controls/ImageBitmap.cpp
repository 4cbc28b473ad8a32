/*
 * Loads picture files chosen by the text of their path and runs chains of 32-bit processors over
 * the loaded bitmap. ProcessImage reads the pixels once. For each processor it asks the
 * destination size, fills a buffer of that size with the background stored at construction, lets
 * the processor write into it and makes that buffer the next source. Only the last result is
 * written back. RotateImage is such a chain with one rotator.
 */
#include "controls/ImageBitmap.h"

#include <algorithm>
#include <cctype>
#include <new>
#include <utility>
#include <vector>

#include "controls/ImageProcessor.h"
#include "controls/ImageRotator.h"
#include "platform/gdi/BitmapBits.h"

namespace {

std::vector<std::uint32_t> Background(COLORREF colour, CSize size) {
    std::uint32_t pixel = 0;
    // White and CLR_NONE set all four bytes, and black leaves all of them zero. Other colours are
    // packed with red in the third byte and blue in the lowest, so RGB(255, 0, 0) gives
    // 0x00FF0000.
    if (colour == RGB(255, 255, 255) || colour == CLR_NONE)
        pixel = 0xFFFFFFFFu;  // every byte 255
    else if (colour != 0)
        pixel = (static_cast<std::uint32_t>(GetRValue(colour)) << 16) |
                (static_cast<std::uint32_t>(GetGValue(colour)) << 8) |
                static_cast<std::uint32_t>(GetBValue(colour));
    return std::vector<std::uint32_t>(static_cast<std::size_t>(size.cx) * static_cast<std::size_t>(size.cy),
                                      pixel);
}

}  // namespace

CImageBitmap::CImageBitmap(COLORREF background) : m_background(background) {}

CImageBitmap::FileKind CImageBitmap::KindOfPath(const std::string& path) {
    std::string upper = path;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return std::toupper(c); });
    // The first place a text is found counts, and only behind the first character: ".bmp" on its
    // own names no bitmap.
    const std::pair<const char*, FileKind> texts[] = {{".BMP", FileKind::Bitmap},
                                                      {".ICO", FileKind::Icon},
                                                      {".JPG", FileKind::Jpeg},
                                                      {".JPEG", FileKind::Jpeg},
                                                      {".GIF", FileKind::Gif}};
    for (const auto& [text, kind] : texts) {
        const std::size_t at = upper.find(text);
        if (at != std::string::npos && at > 0) return kind;
    }
    return FileKind::Unknown;
}

bool CImageBitmap::LoadImageFile(const std::string& path, COLORREF colour) {
    // A bitmap that already holds a picture is never replaced.
    if (!IsNull()) return false;
    if (colour == CLR_NONE) colour = m_background;
    switch (KindOfPath(path)) {
        case FileKind::Bitmap:
            // Bitmaps are loaded without a background colour.
            return plat::LoadPictureFile(path, "bmp", CLR_NONE, *this);
        case FileKind::Icon:
            return plat::LoadPictureFile(path, "ico", colour, *this);
        case FileKind::Jpeg:
            return plat::LoadPictureFile(path, "jpeg", colour, *this);
        case FileKind::Gif:
            return plat::LoadPictureFile(path, "gif", colour, *this);
        default:
            return false;
    }
}

bool CImageBitmap::RotateImage(int degrees, BOOL weighting) {
    CImageRotator rotator(degrees, weighting);
    C32BitImageProcessor* processors[] = {&rotator};
    return ProcessImage(processors);
}

bool CImageBitmap::ProcessImage(std::span<C32BitImageProcessor* const> processors) {
    if (IsNull()) return false;
    if (processors.empty()) return true;
    try {
        CSize size = GetSize();
        std::vector<std::uint32_t> source = plat::GetBitmapBits(*this);
        std::vector<std::uint32_t> dest;
        for (C32BitImageProcessor* p : processors) {
            // Any early return leaves the bitmap as it was, since only the final SetBitmapBits
            // changes it.
            if (!p) return false;
            const CSize destSize = p->CalcDestSize(size);
            if (destSize.cx < 1 || destSize.cy < 1) return false;
            dest = Background(m_background, destSize);
            if (!p->ProcessPixels(source.data(), size, dest.data(), destSize)) return false;
            source.swap(dest);
            size = destSize;
        }
        return plat::SetBitmapBits(*this, size.cx, size.cy, source);
    } catch (const std::bad_alloc&) {
        return false;
    }
}
