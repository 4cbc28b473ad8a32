// What a window shows now, as a bitmap of its client area.
#pragma once

#include "platform/gdi/Bitmap.h"

class CWnd;

// A null bitmap when the window has not been created or has no area.
CBitmap GrabClientArea(const CWnd& wnd);
