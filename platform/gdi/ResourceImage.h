// Pictures of the program's own resources, embedded in the binary and keyed by their numeric IDs.
#pragma once

#include "platform/WinTypes.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Gdi.h"

namespace plat {
// Makes the embedded pictures known to the image readers; cheap after the first call.
void RegisterResourceImages();
// The picture of resource id laid on a background colour where it is transparent; false (and out
// unchanged) when there is none.
bool LoadResourceBitmap(UINT id, COLORREF background, CBitmap& out);
}  // namespace plat
