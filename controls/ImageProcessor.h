// An operation on 32-bit pixels (blue, green, red and a fourth byte; rows top-down) that a bitmap
// runs over itself. This one copies; derived processors change the picture and its size.
#pragma once

#include <cstdint>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Size.h"

class C32BitImageProcessor {
public:
    explicit C32BitImageProcessor(BOOL weighting = FALSE) : m_weighting(weighting) {}
    virtual ~C32BitImageProcessor() = default;

    // The size of the picture this processor makes from one of the given size.
    virtual CSize CalcDestSize(CSize source);
    // Makes the destination pixels from the source pixels; false on failure. The destination comes
    // filled with the background colour.
    virtual BOOL ProcessPixels(const std::uint32_t* source, CSize sourceSize, std::uint32_t* dest,
                               CSize destSize);

protected:
    // Sample between source pixels instead of taking the nearest one.
    BOOL m_weighting;
};
