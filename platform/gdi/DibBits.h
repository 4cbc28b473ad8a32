// The pixel rows of a bitmap as a device-independent bitmap stores them: 32 bits per pixel (blue,
// green, red, a zero byte), the bottom row first.
#pragma once

#include <cstdint>
#include <vector>

class CBitmap;

std::vector<std::uint8_t> GetDibRows32(const CBitmap& bitmap);
