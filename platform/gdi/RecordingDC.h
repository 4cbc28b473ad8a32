// A context that draws nothing and logs every drawing call with its device coordinates and the
// state it used, for layout tests of charts and printed pages. Text is measured as on any context.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/DC.h"
#include "platform/gdi/RecordedCall.h"

class CRecordingDC : public CDC {
public:
    explicit CRecordingDC(int width = 1000, int height = 1000, int logPixels = 96, bool printing = false,
                          int numColors = -1);

    const std::vector<CRecordedCall>& Calls() const { return m_calls; }
    std::vector<CRecordedCall> Calls(std::string_view op) const;
    void Clear() { m_calls.clear(); }
    // The log, one call a line.
    std::string Log() const;

private:
    std::vector<CRecordedCall> m_calls;
};
