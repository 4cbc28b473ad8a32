/*
 * The base processor keeps the size and copies the pixels unchanged.
 */
#include "controls/ImageProcessor.h"

#include <algorithm>

CSize C32BitImageProcessor::CalcDestSize(CSize source) {
    return source;
}

BOOL C32BitImageProcessor::ProcessPixels(const std::uint32_t* source, CSize sourceSize, std::uint32_t* dest,
                                         CSize destSize) {
    // With equal sizes, as CalcDestSize gives, this copies every pixel in one block.
    const std::size_t count = static_cast<std::size_t>(std::min(sourceSize.cx, destSize.cx)) *
                              static_cast<std::size_t>(std::min(sourceSize.cy, destSize.cy));
    std::copy(source, source + count, dest);
    return TRUE;
}
