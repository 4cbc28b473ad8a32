// Shared helpers of the printing tests: a page on a recording context with fixed-pitch text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "controls/print/PrintPage.h"
#include "platform/gdi/FixedPitchTextMeasurer.h"
#include "platform/gdi/RecordingDC.h"

// Every character 50 x 100 device pixels, baseline at 80.
struct PrintFixture {
    CFixedPitchTextMeasurer fixed{50, 100, 80};
    CTextMeasurerScope scope{fixed};
    CRecordingDC dc;
    CPrintPage page;
    PrintFixture(int width, int height, int ppi, int mapMode)
        : dc(width, height, ppi, true), page(0, 0, width, height, &dc, mapMode) {
        // As the program's own printout does; the centring has tests of its own.
        page.m_state.horzOffset = 0;
    }
};

// Little-endian writers for hand-made bitmap files.
inline void Put16(std::vector<std::uint8_t>& b, unsigned v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
