/*
 * Builds a recording context from the given caps. Its implementation gets a reference to m_calls
 * and appends each call there; Calls filters that list by operation, and Log joins the lines from
 * ToString.
 */
#include "platform/gdi/RecordingDC.h"

#include <cstdio>

#include "platform/gdi/RecordingDcImpl.h"

CRecordingDC::CRecordingDC(int width, int height, int logPixels, bool printing, int numColors) {
    DcDeviceCaps caps;
    caps.horzRes = width;
    caps.vertRes = height;
    caps.logPixelsX = caps.logPixelsY = logPixels;
    caps.printing = printing;
    caps.numColors = numColors;
    Own(std::make_unique<CRecordingDcImpl>(caps, m_calls));
}

std::vector<CRecordedCall> CRecordingDC::Calls(std::string_view op) const {
    std::vector<CRecordedCall> out;
    for (const auto& c : m_calls)
        if (c.op == op) out.push_back(c);
    return out;
}

std::string CRecordingDC::Log() const {
    std::string out;
    for (const auto& c : m_calls) out += c.ToString() + "\n";
    return out;
}
