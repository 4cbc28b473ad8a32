// Device-independent bitmap files (".bmp"): read, checked against the file's own size, decoded to 32-bit
// pixels and stretched onto a page. The reader takes files from outside, so every size a header claims
// is checked before a pixel is touched.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "controls/print/PrintState.h"

// A decoded bitmap: pixels 0x00RRGGBB, rows top-down.
struct CDibImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

// Why a file was refused.
enum class DibError { None, Open, TooLarge, ShortHeader, HeaderSize, BadSize, BadFormat, NoMemory };

// Decodes the bytes of a ".bmp" file, with or without its 14-byte file header. Missing pixel bytes at
// the end of a short file decode as zero bytes (see kDibPixelsWithoutData).
std::optional<CDibImage> DecodeDib(std::span<const std::uint8_t> bytes, DibError* error = nullptr);
// Reads and decodes a file (at most kMaxDibFileBytes long).
std::optional<CDibImage> ReadDibFile(const std::string& path, DibError* error = nullptr);

// Colour-table entries of a header: its colours-used value when set (40-byte header), else 2, 16 or
// 256 for 1, 4 or 8 bits per pixel, else 0.
int DibColorCount(int headerSize, int bitCount, std::uint32_t coloursUsed);

// Prints the file named by the state's text stretched into the state's rectangle (the aspect ratio is
// not kept). FALSE when the file cannot be read or is no bitmap; nothing is printed then.
BOOL PrintDibFile(PrintState& state);

constexpr std::uintmax_t kMaxDibFileBytes = 256u * 1024u * 1024u;
constexpr int kMaxDibSide = 32768;
constexpr std::uint64_t kMaxDibPixels = 64u * 1024u * 1024u;
// A picture of more pixels is read only from a file that holds at least half of its pixel data; a
// run-length coded one only when its codes paint at least half of its pixels (codes that skip
// pixels or rows paint none).
constexpr std::uint64_t kDibPixelsWithoutData = 256u * 256u;
