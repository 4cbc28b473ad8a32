// A font made from a face, a height, a weight and an underline flag in one call.
#pragma once

#include <string_view>

#include "platform/gdi/Font.h"

class CQuickFont : public CFont {
public:
    CQuickFont(std::string_view face, int height, int weight, bool underline = false);
    explicit CQuickFont(const LOGFONT& lf);
};
