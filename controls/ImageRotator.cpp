#include "controls/ImageRotator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr double kPi = 3.141592653589793;

// The upper half of a side.
int Half(int n) {
    return n / 2 + n % 2;
}

}  // namespace

CImageRotator::CImageRotator(int degrees, BOOL weighting) : C32BitImageProcessor(weighting) {
    while (degrees >= 360) degrees -= 360;
    while (degrees < 0) degrees += 360;
    m_degrees = degrees;
    m_angle = degrees * kPi / 180;
}

CSize CImageRotator::CalcDestSize(CSize source) {
    const int w = source.cx, h = source.cy;
    if (m_degrees == 0 || w == 0 || h == 0) return source;
    const double c = std::cos(m_angle), s = std::sin(m_angle);
    const double corners[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
    int maxX = 0, maxY = 0;
    for (const auto& k : corners) {
        // Each term is (side x cosine or sine) / 2, as the corner is half a side from the centre.
        const int x = static_cast<int>(k[0] * (w * c) / 2 + k[1] * (h * s) / 2);
        const int y = static_cast<int>(k[1] * (h * c) / 2 - k[0] * (w * s) / 2);
        maxX = std::max(maxX, std::abs(x));
        maxY = std::max(maxY, std::abs(y));
    }
    return CSize(2 * maxX + 2, 2 * maxY + 2);
}

std::uint32_t CImageRotator::WeightedSample(const std::uint32_t* src, CSize size, double x, double y) {
    const int ix = static_cast<int>(x), iy = static_cast<int>(y);
    const int w = size.cx, h = size.cy;
    if (x < 0 || y < 0) return src[std::max(iy, 0) * w + std::max(ix, 0)];
    const double fx = x - ix, fy = y - iy;
    const int right = std::min(ix + 1, w - 1), lower = std::min(iy + 1, h - 1);
    const std::uint32_t p00 = src[iy * w + ix], p10 = src[iy * w + right], p01 = src[lower * w + ix],
                        p11 = src[lower * w + right];
    std::uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        auto c = [shift](std::uint32_t p) { return static_cast<double>((p >> shift) & 0xFF); };
        const double v =
            (1 - fx) * (1 - fy) * c(p00) + fx * (1 - fy) * c(p10) + (1 - fx) * fy * c(p01) + fx * fy * c(p11);
        out |= static_cast<std::uint32_t>(static_cast<int>(v)) << shift;
    }
    return out;
}

BOOL CImageRotator::ProcessPixels(const std::uint32_t* src, CSize srcSize, std::uint32_t* dest,
                                  CSize destSize) {
    if (m_degrees == 0) return C32BitImageProcessor::ProcessPixels(src, srcSize, dest, destSize);
    const int w = srcSize.cx, h = srcSize.cy;
    const int hw = Half(w), hh = Half(h), dw = Half(destSize.cx), dh = Half(destSize.cy);

    // The source area around its centre. Its right and bottom bounds are exclusive, so the last
    // source column and row are only ever taken as a neighbour of a weighted sample.
    const int left = -hw, top = -hh, right = w - 1 - hw, bottom = h - 1 - hh;
    auto inside = [&](int ix, int iy) { return ix >= left && ix < right && iy >= top && iy < bottom; };

    if (m_degrees % 90 == 0) {
        // Quarter turns land on whole source pixels. Stepping with the exact cosine and sine (0 or
        // 1) keeps the rounding noise of the floating-point ones from moving pixels within a row.
        const int c = m_degrees == 180 ? -1 : 0;
        const int s = m_degrees == 90 ? 1 : (m_degrees == 270 ? -1 : 0);
        for (int y = 0; y < destSize.cy; ++y) {
            const int v = y - dh;
            for (int x = 0; x < destSize.cx; ++x) {
                const int u = x + 1 - dw;
                const int ix = u * c + v * s, iy = v * c - u * s;
                if (!inside(ix, iy)) continue;
                // A weighted sample on a whole pixel is that pixel with its fourth byte cleared.
                const std::uint32_t pixel = src[(iy + hh) * w + ix + hw];
                dest[y * destSize.cx + x] = m_weighting ? pixel & 0x00FFFFFFu : pixel;
            }
        }
        return TRUE;
    }

    const double c = std::cos(m_angle), s = std::sin(m_angle);
    for (int y = 0; y < destSize.cy; ++y) {
        const int v = y - dh;
        double sx = -dw * c + v * s;
        double sy = v * c + dw * s;
        for (int x = 0; x < destSize.cx; ++x) {
            sx += c;
            sy -= s;
            const int ix = static_cast<int>(sx), iy = static_cast<int>(sy);
            if (!inside(ix, iy)) continue;
            dest[y * destSize.cx + x] =
                m_weighting ? WeightedSample(src, srcSize, hw + sx, hh + sy) : src[(iy + hh) * w + ix + hw];
        }
    }
    return TRUE;
}
