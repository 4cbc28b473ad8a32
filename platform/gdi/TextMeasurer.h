// Text measuring behind every drawing context. The drawing code lays out its texts from these widths
// and metrics; tests replace the installed fonts with a fixed-pitch measurer so that every layout
// that depends on text sizes becomes plain integer arithmetic.
#pragma once

#include <string_view>

#include "platform/gdi/Gdi.h"

class ITextMeasurer {
public:
    virtual ~ITextMeasurer() = default;
    virtual TEXTMETRIC Metrics(const LOGFONT& lf) = 0;
    // Advance width of a UTF-8 text on one line (no line breaks or tab expansion).
    virtual int TextWidth(const LOGFONT& lf, std::string_view utf8) = 0;
};

namespace plat {

// The measurer in force: the installed fonts unless a test has put another in place.
ITextMeasurer& GetTextMeasurer();
// nullptr restores the installed fonts. The measurer must outlive its use.
void SetTextMeasurer(ITextMeasurer* measurer);

}  // namespace plat

// Puts a measurer in force for the life of the scope.
class CTextMeasurerScope {
public:
    explicit CTextMeasurerScope(ITextMeasurer& measurer) { plat::SetTextMeasurer(&measurer); }
    ~CTextMeasurerScope() { plat::SetTextMeasurer(nullptr); }
    CTextMeasurerScope(const CTextMeasurerScope&) = delete;
    CTextMeasurerScope& operator=(const CTextMeasurerScope&) = delete;
};
