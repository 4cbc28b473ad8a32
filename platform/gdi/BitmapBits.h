// Pixel access to bitmaps for code that works on raw pixels: 32-bit values 0x00RRGGBB (in memory blue,
// green, red and a fourth byte), rows top-down. Pictures from files and the program's resources are
// read through the toolkit's image readers.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/gdi/Bitmap.h"

namespace plat {

// Replaces the bitmap by width x height pixels; false (bitmap unchanged) for a bad size or too few pixels.
bool SetBitmapBits(CBitmap& bitmap, int width, int height, std::span<const std::uint32_t> pixels);
// The bitmap's pixels with the fourth byte 0; empty for an empty bitmap.
std::vector<std::uint32_t> GetBitmapBits(const CBitmap& bitmap);

// A picture file of the given format ("bmp", "ico", "jpeg", "gif") drawn at its own pixel size onto a
// bitmap filled with background first (CLR_NONE: black). False when the file is no readable picture
// of that format.
bool LoadPictureFile(const std::string& path, const char* format, COLORREF background, CBitmap& out);
// A picture of the program's resources by its numeric ID or its name.
bool LoadBitmapResource(unsigned int id, CBitmap& out);
bool LoadBitmapResource(const std::string& name, CBitmap& out);

}  // namespace plat
