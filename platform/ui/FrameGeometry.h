#pragma once
// The size limits of the main window: the smallest size the user can drag it to.

#include "platform/gdi/Rect.h"

class CFrameWnd;

namespace plat {
void SetFrameMinimumSize(CFrameWnd& frame, CSize size);
CSize GetFrameMinimumSize(const CFrameWnd& frame);
}  // namespace plat
