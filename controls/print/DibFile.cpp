/*
 * Decodes bitmap files into 32-bit pixels and prints them. ReadDibFile loads at most
 * kMaxDibFileBytes and passes the bytes to DecodeDib. DecodeDib parses the optional file header
 * and the 12- or 40-byte info header, checks size, format and compression, and builds channel
 * masks and the colour table, all before it allocates the picture. Colour-table and pixel bytes
 * are read through ByteAt, so a short file decodes with zeros instead of failing. Large run-length
 * pictures are first counted by RunLengthPixels and then decoded by DecodeRunLength. PrintDibFile
 * turns the result into a bitmap stretched into the state's rectangle.
 */
#include "controls/print/DibFile.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <new>

#include "platform/RegularFile.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/BitmapBits.h"
#include "platform/gdi/DC.h"

namespace {

// Compression values of the 40-byte header; a 12-byte header has no such field and keeps kBiRgb.
constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiRle8 = 1;
constexpr std::uint32_t kBiRle4 = 2;
constexpr std::uint32_t kBiBitfields = 3;

// Little-endian reads; every caller checks first that the bytes exist.
std::uint32_t U16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at] | (b[at + 1] << 8));
}
std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
           (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
// A byte of the file, or 0 beyond its end.
std::uint8_t ByteAt(std::span<const std::uint8_t> b, std::uint64_t at) {
    return at < b.size() ? b[static_cast<std::size_t>(at)] : 0;
}

// One colour channel described by a bit mask, scaled to 0..255.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t max = 0;
    // The lowest set bit gives the shift, and the mask shifted down gives the channel's largest
    // value: 0x7C00 gives shift 10 and max 31. A zero mask leaves max 0, so Get answers 0.
    explicit Channel(std::uint32_t m) : mask(m) {
        if (!m) return;
        shift = std::countr_zero(m);
        max = m >> shift;
    }
    std::uint32_t Get(std::uint32_t v) const {
        if (max == 255) return (v & mask) >> shift;
        if (!max) return 0;
        // Scales with rounding: 16 of 31 becomes (16 * 255 + 15) / 31 = 132, and 31 becomes 255;
        // an 8-bit channel skips the arithmetic.
        return static_cast<std::uint32_t>((static_cast<std::uint64_t>((v & mask) >> shift) * 255 + max / 2) /
                                          max);
    }
};

// Records the reason when a slot is given and returns the empty value that every decoder failure
// passes back.
std::nullopt_t Fail(DibError* error, DibError why) {
    if (error) *error = why;
    return std::nullopt;
}

// Run-length coded 8- or 4-bit pixels, rows bottom-up. Pixels the code skips keep the first colour;
// whatever would land outside the picture is dropped, and the code ends with the file.
void DecodeRunLength(std::span<const std::uint8_t> b, std::uint64_t at, std::uint32_t bitCount,
                     const std::vector<std::uint32_t>& palette, CDibImage& image) {
    // Indices past the colour table read as black; the whole picture starts in the first colour,
    // which skipped pixels keep.
    auto colour = [&](std::uint32_t index) { return index < palette.size() ? palette[index] : 0u; };
    std::fill(image.pixels.begin(), image.pixels.end(), colour(0));
    std::int64_t x = 0, row = 0;
    auto put = [&](std::uint32_t index) {
        // Writes only inside the picture but always advances x; row 0 is the bottom row, so it
        // lands at height - 1 - row.
        if (x < image.width && row < image.height)
            image.pixels[static_cast<std::size_t>((image.height - 1 - row) * image.width + x)] =
                colour(index);
        ++x;
    };
    // Each code needs two bytes, and decoding also stops once the rows pass the top of the
    // picture.
    while (at + 1 < b.size() && row < image.height) {
        const std::uint8_t count = b[static_cast<std::size_t>(at)],
                           value = b[static_cast<std::size_t>(at + 1)];
        at += 2;
        if (count > 0) {
            for (int i = 0; i < count; ++i)
                put(bitCount == 8 ? value : (i % 2 == 0 ? value >> 4 : value & 0x0F));
            continue;
        }
        if (value == 0) {  // end of line
            x = 0;
            ++row;
        } else if (value == 1) {  // end of picture
            break;
        } else if (value == 2) {  // move right and up
            // Delta bytes beyond the file read as 0.
            x += ByteAt(b, at);
            row += ByteAt(b, at + 1);
            at += 2;
        } else {  // value pixels as they stand, padded to whole 16-bit words
            // Absolute pixels take one byte each at 8 bits and half as many, rounded up, at 4
            // bits; the skip then rounds up to even, so 5 pixels at 4 bits hold 3 bytes and
            // advance 4.
            const std::uint64_t bytes = bitCount == 8 ? value : (value + 1u) / 2;
            for (int i = 0; i < value; ++i) {
                const std::uint8_t byte = ByteAt(b, at + (bitCount == 8 ? i : i / 2));
                put(bitCount == 8 ? byte : (i % 2 == 0 ? byte >> 4 : byte & 0x0F));
            }
            at += (bytes + 1) & ~std::uint64_t{1};
        }
    }
}

// The pixels run-length codes from at on paint before they end (at the end of the picture or of
// the file), without decoding them: runs and pixels as they stand, those of the latter only as far
// as the file holds their bytes. Line ends and moves skip pixels, which keep the first colour; they
// paint none, however many rows they pass.
std::uint64_t RunLengthPixels(std::span<const std::uint8_t> b, std::uint64_t at, std::uint32_t bitCount) {
    std::uint64_t painted = 0;
    while (at + 1 < b.size()) {
        const std::uint8_t count = b[static_cast<std::size_t>(at)],
                           value = b[static_cast<std::size_t>(at + 1)];
        at += 2;
        if (count > 0) {
            painted += count;
            continue;
        }
        if (value == 1) break;
        // Line ends and moves paint nothing; a move also skips its two delta bytes.
        if (value == 0) continue;
        if (value == 2) {
            at += 2;
            continue;
        }
        // Pixels as they stand, padded to whole 16-bit words.
        const std::uint64_t bytes = bitCount == 8 ? value : (value + 1u) / 2;
        // Only bytes that are present count: 5 absolute 4-bit pixels with 2 bytes left count
        // min(5, 2 * 2) = 4.
        const std::uint64_t held = at < b.size() ? std::min<std::uint64_t>(bytes, b.size() - at) : 0;
        painted += bitCount == 8 ? held : std::min<std::uint64_t>(value, 2 * held);
        at += (bytes + 1) & ~std::uint64_t{1};
    }
    return painted;
}

}  // namespace

// A set colour count keeps its low 16 bits, so 300 gives 300 entries; a count of 0 falls back to
// the bit depth.
int DibColorCount(int headerSize, int bitCount, std::uint32_t coloursUsed) {
    if (headerSize == 40 && coloursUsed != 0) return static_cast<int>(coloursUsed & 0xFFFF);
    switch (bitCount) {
        case 1:
            return 2;
        case 4:
            return 16;
        case 8:
            return 256;
        default:
            return 0;
    }
}

std::optional<CDibImage> DecodeDib(std::span<const std::uint8_t> b, DibError* error) {
    // Starts as None, so a success always leaves the slot reset.
    if (error) *error = DibError::None;
    std::size_t pos = 0;
    std::uint64_t pixelOffset = 0;
    // With the 14-byte file header, the pixel offset comes from its bytes 10 to 13 and the info
    // header follows it. Without that header, the info header starts at byte 0 and the pixels
    // follow the colour table.
    if (b.size() >= 14 && b[0] == 'B' && b[1] == 'M') {
        pixelOffset = U32(b, 10);
        pos = 14;
    }
    if (b.size() < pos + 4) return Fail(error, DibError::ShortHeader);
    const std::uint32_t headerSize = U32(b, pos);
    if (headerSize != 12 && headerSize != 40) return Fail(error, DibError::HeaderSize);
    if (b.size() < pos + headerSize) return Fail(error, DibError::ShortHeader);

    std::int64_t width = 0, height = 0;
    std::uint32_t bitCount = 0, compression = kBiRgb, coloursUsed = 0;
    std::size_t entrySize = 4;
    std::uint64_t tablePos = pos + headerSize;
    // The 12-byte header holds unsigned 16-bit sizes and 3-byte colour entries; the 40-byte header
    // holds signed 32-bit sizes and 4-byte entries.
    if (headerSize == 12) {
        width = U16(b, pos + 4);
        height = U16(b, pos + 6);
        bitCount = U16(b, pos + 10);
        entrySize = 3;
    } else {
        width = static_cast<std::int32_t>(U32(b, pos + 4));
        height = static_cast<std::int32_t>(U32(b, pos + 8));
        bitCount = U16(b, pos + 14);
        compression = U32(b, pos + 16);
        coloursUsed = U32(b, pos + 32);
    }
    // A negative height marks rows stored top-down; from here on the height is positive.
    const bool topDown = height < 0;
    if (topDown) height = -height;
    // Sides and pixel total are checked as 64-bit values before any allocation.
    if (width < 1 || height < 1 || width > kMaxDibSide || height > kMaxDibSide ||
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > kMaxDibPixels)
        return Fail(error, DibError::BadSize);
    const bool paletted = bitCount == 1 || bitCount == 4 || bitCount == 8;
    const bool direct = bitCount == 16 || bitCount == 24 || bitCount == 32;
    if (!paletted && !direct) return Fail(error, DibError::BadFormat);
    // RLE8 is accepted only at 8 bits, RLE4 only at 4, and bit fields only at 16 or 32 bits; any
    // other compression is refused.
    const bool runLength =
        (compression == kBiRle8 && bitCount == 8) || (compression == kBiRle4 && bitCount == 4);
    if (compression != kBiRgb && !runLength &&
        !(compression == kBiBitfields && (bitCount == 16 || bitCount == 32)))
        return Fail(error, DibError::BadFormat);
    // Run-length pictures are decoded bottom-up only, so top-down ones are refused.
    if (runLength && topDown) return Fail(error, DibError::BadFormat);

    // Colour masks: given after the header for bit fields, the usual layout otherwise.
    Channel red(0x00FF0000u), green(0x0000FF00u), blue(0x000000FFu);
    if (compression == kBiBitfields) {
        // The three masks take 12 bytes after the header, and any colour table follows them.
        if (b.size() < tablePos + 12) return Fail(error, DibError::ShortHeader);
        red = Channel(U32(b, static_cast<std::size_t>(tablePos)));
        green = Channel(U32(b, static_cast<std::size_t>(tablePos) + 4));
        blue = Channel(U32(b, static_cast<std::size_t>(tablePos) + 8));
        tablePos += 12;
    } else if (bitCount == 16) {
        red = Channel(0x7C00u);
        green = Channel(0x03E0u);
        blue = Channel(0x001Fu);
    }

    // The colour table; entries beyond the end of the file read as black.
    const int count = DibColorCount(static_cast<int>(headerSize), static_cast<int>(bitCount), coloursUsed);
    std::vector<std::uint32_t> palette(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const std::uint64_t at = tablePos + static_cast<std::uint64_t>(i) * entrySize;
        // The file's blue, green and red bytes land in the low, middle and high bytes, giving
        // 0x00RRGGBB; the fourth byte of a 4-byte entry is skipped.
        palette[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(ByteAt(b, at)) |
                                               (static_cast<std::uint32_t>(ByteAt(b, at + 1)) << 8) |
                                               (static_cast<std::uint32_t>(ByteAt(b, at + 2)) << 16);
    }
    // A non-zero offset from the file header is used first; otherwise the pixels start right after
    // the colour table.
    const std::uint64_t pixelStart =
        pixelOffset != 0 ? pixelOffset : tablePos + static_cast<std::uint64_t>(count) * entrySize;

    // Rows are padded to 4 bytes: 3 pixels at 24 bits take 72 bits, rounded up to 96, so 12 bytes.
    const std::uint64_t stride = ((static_cast<std::uint64_t>(bitCount) * width + 31) / 32) * 4;
    // The picture a header claims is allocated only when the file can hold it: a file short of
    // pixels keeps zeros for the missing ones, but a few bytes do not make a picture of millions.
    const std::uint64_t held = b.size() > pixelStart ? b.size() - pixelStart : 0;
    const std::uint64_t pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    if (pixels > kDibPixelsWithoutData) {
        // For example, 1000 by 1000 at 24 bits has a stride of 3000, so the file must hold at
        // least 1,500,000 pixel bytes; run-length codes must paint at least 500,000 pixels.
        const bool holdsHalf = runLength ? 2 * RunLengthPixels(b, pixelStart, bitCount) >= pixels
                                         : 2 * held >= stride * static_cast<std::uint64_t>(height);
        if (!holdsHalf) return Fail(error, DibError::BadSize);
    }
    CDibImage image;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    // A failed allocation is reported as NoMemory instead of propagating.
    try {
        image.pixels.assign(static_cast<std::size_t>(width * height), 0);
    } catch (const std::bad_alloc&) {
        return Fail(error, DibError::NoMemory);
    }
    if (runLength) {
        DecodeRunLength(b, pixelStart, bitCount, palette, image);
        return image;
    }
    for (std::int64_t row = 0; row < height; ++row) {
        const std::uint64_t rowStart = pixelStart + static_cast<std::uint64_t>(row) * stride;
        // Rows are stored bottom-up unless topDown, so file row 0 then goes to the last output
        // row.
        const std::int64_t y = topDown ? row : height - 1 - row;
        std::uint32_t* out = image.pixels.data() + y * width;
        for (std::int64_t x = 0; x < width; ++x) {
            std::uint32_t value = 0;
            if (paletted) {
                const std::uint64_t bit = static_cast<std::uint64_t>(x) * bitCount;
                const std::uint8_t byte = ByteAt(b, rowStart + bit / 8);
                // Pixels are packed from the most significant bit. At 4 bits, pixel 3 starts at
                // bit 12, in byte 1 with shift 0, which is the low nibble; at 1 bit, pixel 0 uses
                // shift 7.
                const unsigned shift = 8 - bitCount - static_cast<unsigned>(bit % 8);
                const std::uint32_t index = (byte >> shift) & ((1u << bitCount) - 1);
                value = index < palette.size() ? palette[index] : 0;
            } else {
                const std::uint64_t at = rowStart + static_cast<std::uint64_t>(x) * (bitCount / 8);
                std::uint32_t raw = 0;
                // Direct pixels are little-endian over 2, 3 or 4 bytes; 24-bit ones already read
                // as 0x00RRGGBB, and the others go through the channel masks.
                for (std::uint32_t k = 0; k < bitCount / 8; ++k)
                    raw |= static_cast<std::uint32_t>(ByteAt(b, at + k)) << (8 * k);
                if (bitCount == 24)
                    value = raw & 0x00FFFFFFu;
                else
                    value = (red.Get(raw) << 16) | (green.Get(raw) << 8) | blue.Get(raw);
            }
            out[x] = value;
        }
    }
    return image;
}

std::optional<CDibImage> ReadDibFile(const std::string& path, DibError* error) {
    std::string bytes;
    // Any result other than Read or TooLarge is reported as Open.
    switch (plat::ReadRegularFile(path, bytes, kMaxDibFileBytes)) {
        case plat::FileRead::Read:
            break;
        case plat::FileRead::TooLarge:
            return Fail(error, DibError::TooLarge);
        default:
            return Fail(error, DibError::Open);
    }
    return DecodeDib(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), error);
}

BOOL PrintDibFile(PrintState& s) {
    // Without a device context no file is read.
    if (!s.pDC) return FALSE;
    // The state's text is the file path; no error reason is kept, so every failure gives FALSE.
    const std::optional<CDibImage> dib = ReadDibFile(s.text);
    if (!dib) return FALSE;
    CBitmap bitmap;
    if (!plat::SetBitmapBits(bitmap, dib->width, dib->height, dib->pixels)) return FALSE;
    // The state's right and bottom are overwritten with the rectangle's width and height;
    // CPrintPage::PrintBitmapFile restores the state afterwards.
    const int width = s.right - s.left, height = s.bottom - s.top;
    s.right = width;
    s.bottom = height;
    // The whole picture is stretched onto the rectangle after it is mapped to device units.
    s.pDC->DrawBitmap(s.mapping.LPtoDP(CRect(s.left, s.top, s.left + width, s.top + height)), bitmap,
                      CRect(0, 0, dib->width, dib->height));
    return TRUE;
}
