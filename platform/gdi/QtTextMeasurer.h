// Measures with the installed fonts, through the face mapping of FontMap.
#pragma once

#include "platform/gdi/TextMeasurer.h"

class CQtTextMeasurer : public ITextMeasurer {
public:
    TEXTMETRIC Metrics(const LOGFONT& lf) override;
    int TextWidth(const LOGFONT& lf, std::string_view utf8) override;
};
