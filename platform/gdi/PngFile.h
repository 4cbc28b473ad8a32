// Pictures written as PNG files: screenshots of drawn controls for a look at them.
#pragma once

#include <string>

#include "platform/gdi/Bitmap.h"

namespace plat {
bool SavePng(const CBitmap& bitmap, const std::string& path);
}  // namespace plat
