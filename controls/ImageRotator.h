// Rotation of a picture by whole degrees about its centre, clockwise on the screen, into a picture
// large enough to hold all of it plus a one-pixel margin. Quarter turns move whole pixels; other
// angles take the nearest source pixel, or with weighting a bilinear sample. The last source column
// and row are never taken as a pixel of their own (only as the neighbour of a weighted sample).
#pragma once

#include "controls/ImageProcessor.h"

class CImageRotator : public C32BitImageProcessor {
public:
    // Any number of degrees: -90 and 630 turn by 270.
    CImageRotator(int degrees, BOOL weighting);

    CSize CalcDestSize(CSize source) override;
    BOOL ProcessPixels(const std::uint32_t* source, CSize sourceSize, std::uint32_t* dest,
                       CSize destSize) override;

    double Angle() const { return m_angle; }
    // The bilinear sample at (x, y) in source pixels; left of or above the first pixel the edge pixel
    // is taken unweighted.
    static std::uint32_t WeightedSample(const std::uint32_t* source, CSize size, double x, double y);

private:
    int m_degrees;   // 0 to 359
    double m_angle;  // radians
};
