// Bitmaps in the device-independent layout: the pixel rows (32 bits per pixel: blue, green, red, a
// zero byte, the bottom row first), the in-memory bitmap (40-byte header, colour table, rows) and the
// ".bmp" file (a 14-byte file header in front of that).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CBitmap;

std::vector<std::uint8_t> GetDibRows32(const CBitmap& bitmap);
// The 40-byte header, the one unfilled colour-table slot of a 32-bit bitmap and the rows; empty for a
// null bitmap.
std::vector<std::uint8_t> GetDib32(const CBitmap& bitmap);
// The ".bmp" file of an in-memory bitmap: the file header put in front, the pixels' offset taken from
// the bitmap's header size and colour table. Empty when the bitmap is shorter than its header.
std::vector<std::uint8_t> GetDibFileBytes(const std::vector<std::uint8_t>& dib);
// The ".bmp" file of the bitmap: pixels from offset 58. Empty for a null bitmap.
std::vector<std::uint8_t> GetBitmapFileBytes(const CBitmap& bitmap);
// Writes the ".bmp" file of the bitmap, replacing the file whole. False, with the reason in error when
// given, when the bitmap is null or the file cannot be written.
bool WriteBitmapFile(const std::string& path, const CBitmap& bitmap, std::string* error = nullptr);
