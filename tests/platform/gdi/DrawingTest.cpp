// Lines, areas, pens and mixes on a bitmap, checked pixel by pixel where the drawing code relies on
// the exact pixels.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPen>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "platform/gdi/ImageDC.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);

int CountInRow(const CImageDC& dc, int y, int x0, int x1, COLORREF c) {
    int n = 0;
    for (int x = x0; x < x1; ++x) n += dc.GetPixel(x, y) == c;
    return n;
}

TEST(Drawing, LinesLeaveOutTheirEndPixel) {
    CImageDC dc(40, 40);
    dc.MoveTo(5, 5);
    dc.LineTo(15, 5);  // right
    dc.MoveTo(5, 10);
    dc.LineTo(5, 20);  // down
    dc.MoveTo(30, 30);
    dc.LineTo(20, 30);  // left
    EXPECT_EQ(dc.GetPixel(5, 5), kBlack);
    EXPECT_EQ(dc.GetPixel(14, 5), kBlack);
    EXPECT_EQ(dc.GetPixel(15, 5), kWhite);
    EXPECT_EQ(CountInRow(dc, 5, 0, 40, kBlack), 10);
    EXPECT_EQ(dc.GetPixel(5, 19), kBlack);
    EXPECT_EQ(dc.GetPixel(5, 20), kWhite);
    EXPECT_EQ(dc.GetPixel(30, 30), kBlack);
    EXPECT_EQ(dc.GetPixel(21, 30), kBlack);
    EXPECT_EQ(dc.GetPixel(20, 30), kWhite);
    EXPECT_EQ(dc.GetCurrentPosition(), CPoint(20, 30));

    // Diagonals both ways.
    CImageDC diag(20, 20);
    diag.MoveTo(2, 2);
    diag.LineTo(7, 7);
    diag.MoveTo(17, 12);
    diag.LineTo(12, 7);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(diag.GetPixel(2 + i, 2 + i), kBlack) << i;
        EXPECT_EQ(diag.GetPixel(17 - i, 12 - i), kBlack) << i;
    }
    EXPECT_EQ(diag.GetPixel(7, 7), kWhite);
    EXPECT_EQ(diag.GetPixel(12, 7), kWhite);

    // A one-pixel line draws its start pixel only; a zero-length one nothing.
    dc.MoveTo(2, 35);
    dc.LineTo(3, 35);
    dc.MoveTo(8, 35);
    dc.LineTo(8, 35);
    EXPECT_EQ(dc.GetPixel(2, 35), kBlack);
    EXPECT_EQ(dc.GetPixel(3, 35), kWhite);
    EXPECT_EQ(dc.GetPixel(8, 35), kWhite);
}

// Lines drawn in one batch give the very pixels of the same lines drawn one by one: every
// direction, sloped lines either way, lines that leave the bitmap, solid and dashed pens.
TEST(Drawing, LinesInOneBatchDrawAsTheSameLinesOneByOne) {
    const std::vector<CPoint> ends = {{5, 5},   {15, 5}, {30, 30}, {20, 30}, {5, 10},  {5, 20},
                                      {17, 12}, {12, 7}, {2, 2},   {7, 7},   {3, 25},  {20, 31},
                                      {25, 3},  {6, 9},  {10, 38}, {10, -9}, {-5, 20}, {50, 22},
                                      {35, 1},  {36, 1}, {8, 35},  {8, 35}};
    for (const int style : {PS_SOLID, PS_DASH}) {
        for (const int width : {1, 3}) {
            CImageDC one(40, 40), batch(40, 40);
            one.SelectObject(CPen(style, width, kRed));
            batch.SelectObject(CPen(style, width, kRed));
            for (std::size_t i = 0; i + 1 < ends.size(); i += 2) {
                one.MoveTo(ends[i]);
                one.LineTo(ends[i + 1]);
            }
            batch.LineSegments(ends);
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 40; ++x)
                    ASSERT_EQ(batch.GetPixel(x, y), one.GetPixel(x, y))
                        << "style " << style << ", width " << width << " at " << x << "," << y;
            EXPECT_EQ(batch.GetCurrentPosition(), ends.back());
        }
    }
}

// The lines from pairs of ends in a red one-pixel pen on a white bitmap of the size given, within
// the clip: in one batch, or one by one.
std::unique_ptr<CImageDC> DrawRedLines(int size, const std::optional<CRect>& clip,
                                       std::span<const CPoint> ends, bool batch) {
    auto dc = std::make_unique<CImageDC>(size, size);
    dc->SelectObject(CPen(PS_SOLID, 1, kRed));
    if (clip) dc->SelectClipRect(&*clip);
    if (batch) {
        dc->LineSegments(ends);
    } else {
        for (std::size_t i = 0; i + 1 < ends.size(); i += 2) {
            dc->MoveTo(ends[i]);
            dc->LineTo(ends[i + 1]);
        }
    }
    return dc;
}

void ExpectBatchDrawsAsOneByOne(int size, const std::optional<CRect>& clip, std::span<const CPoint> ends) {
    const auto one = DrawRedLines(size, clip, ends, false);
    const auto batch = DrawRedLines(size, clip, ends, true);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            ASSERT_EQ(batch->GetPixel(x, y), one->GetPixel(x, y))
                << "line " << ends[0].x << "," << ends[0].y << " to " << ends[1].x << "," << ends[1].y
                << " of " << ends.size() / 2 << ", clip " << (clip ? clip->left : -1) << ","
                << (clip ? clip->top : -1) << " at " << x << "," << y;
}

// Within each clip: each line of `ends` alone, then all of them in one batch.
void ExpectEachAndAllInOneBatchDrawAsOneByOne(int size, const std::vector<std::optional<CRect>>& clips,
                                              const std::vector<CPoint>& ends) {
    for (const auto& clip : clips) {
        for (std::size_t i = 0; i + 1 < ends.size(); i += 2)
            ExpectBatchDrawsAsOneByOne(size, clip, std::span(ends).subspan(i, 2));
        ExpectBatchDrawsAsOneByOne(size, clip, ends);
    }
}

// Lines along a pixel row or column, drawn in a batch, set the very pixels they set one by one
// within any clip: each line alone, either way, from and to every place around the clip's edges and
// past the bitmap's; then all of them in one batch with sloped lines among them.
TEST(Drawing, RowAndColumnLinesInOneBatchDrawAsOneByOneWithinTheClip) {
    constexpr int kSize = 24;
    const std::vector<int> places = {-30, -1, 0, 4, 5, 6, 11, 16, 17, 18, 23, 24, 40};
    const std::vector<std::optional<CRect>> clips = {std::nullopt, CRect(5, 5, 17, 17), CRect(-4, 11, 30, 12),
                                                     CRect(6, 6, 6, 20)};
    std::vector<CPoint> all;
    for (const int across : {0, 5, 11, 16, 17, 23}) {
        for (const int from : places) {
            for (const int to : places) {
                if (from == to) continue;
                all.insert(all.end(), {{across, from}, {across, to}, {from, across}, {to, across}});
            }
        }
    }
    const std::vector<CPoint> sloped = {{2, 3}, {20, 9}, {14, 22}, {6, 1}, {1, 1}, {9, 30}};
    all.insert(all.end(), sloped.begin(), sloped.end());
    ExpectEachAndAllInOneBatchDrawAsOneByOne(kSize, clips, all);
}

// Sloped lines, drawn in a batch, set the very pixels they set one by one: from two places to every
// point around them at up to 20 pixels either way (every slope of such a line, both ways), and steep
// lines one pixel across and short flat ones one pixel high, as a curve's strokes between two pixel
// columns are; inside the clip, cut by its edges, and reaching past the bitmap; each alone, then all
// in one batch.
TEST(Drawing, SlopedLinesInOneBatchDrawAsOneByOneWithinTheClip) {
    constexpr int kSize = 64;
    const std::vector<std::optional<CRect>> clips = {std::nullopt, CRect(12, 14, 50, 52),
                                                     CRect(25, 0, 40, 64)};
    std::vector<CPoint> all;
    for (const CPoint centre : {CPoint(21, 23), CPoint(44, 40)}) {
        for (int d = -20; d <= 20; ++d) {
            for (const CPoint end :
                 {CPoint(centre.x + d, centre.y - 20), CPoint(centre.x + d, centre.y + 20),
                  CPoint(centre.x - 20, centre.y + d), CPoint(centre.x + 20, centre.y + d)})
                all.insert(all.end(), {centre, end});
        }
    }
    for (const int x : {3, 30, 60}) {
        for (const int length : {2, 3, 7, 30, 61, 90}) {
            all.insert(all.end(), {{x, 2}, {x + 1, 2 + length}, {x, 2 + length}, {x - 1, 2}});
            all.insert(all.end(), {{2, x}, {2 + length, x + 1}, {2 + length, x}, {2, x - 1}});
        }
    }
    ExpectEachAndAllInOneBatchDrawAsOneByOne(kSize, clips, all);
}

// Lines along a pixel row or column, drawn one by one with a solid or a styled pen on a transparent
// background (an axis's grid), set the very pixels the painter sets for them with the pen's own dash
// pattern (a line that runs the other way is handed to the painter moved one pixel back along
// itself, which gives its start without its end): either way, every length up to two patterns and
// more, from places in and around the clip's edges.
TEST(Drawing, RowAndColumnLinesWithStyledPensSetThePaintersPixels) {
    constexpr int kSize = 64;
    const std::vector<std::pair<int, QList<qreal>>> styles = {{PS_SOLID, {}},
                                                              {PS_DOT, {3, 3}},
                                                              {PS_DASH, {18, 6}},
                                                              {PS_DASHDOT, {9, 6, 3, 6}},
                                                              {PS_DASHDOTDOT, {9, 3, 3, 3, 3, 3}}};
    const std::vector<std::optional<CRect>> clips = {std::nullopt, CRect(5, 6, 50, 52)};
    std::vector<CPoint> ends;
    for (const int start : {0, 5, 6, 13}) {
        for (int length = 1; length <= 58; ++length) {
            const int across = 9 + length % 40;
            ends.insert(ends.end(), {{start, across}, {start + length, across}});
            ends.insert(ends.end(), {{across, start}, {across, start + length}});
            ends.insert(ends.end(), {{kSize - 1 - start, across}, {kSize - 1 - start - length, across}});
            ends.insert(ends.end(), {{across, kSize - 1 - start}, {across, kSize - 1 - start - length}});
        }
    }
    for (const auto& [style, pattern] : styles) {
        for (const auto& clip : clips) {
            for (std::size_t i = 0; i + 1 < ends.size(); i += 2) {
                CImageDC dc(kSize, kSize);
                dc.SelectObject(CPen(style, 1, kRed));
                dc.SetBkMode(TRANSPARENT);
                if (clip) dc.SelectClipRect(&*clip);
                dc.MoveTo(ends[i]);
                dc.LineTo(ends[i + 1]);

                QImage painted(kSize, kSize, QImage::Format_RGB32);
                painted.fill(Qt::white);
                QPainter painter(&painted);
                QPen pen(QColor(255, 0, 0), 0);
                pen.setCosmetic(true);
                pen.setCapStyle(Qt::FlatCap);
                if (!pattern.isEmpty()) pen.setDashPattern(pattern);
                painter.setPen(pen);
                if (clip) painter.setClipRect(QRect(clip->left, clip->top, clip->Width(), clip->Height()));
                const QPoint back(ends[i + 1].x < ends[i].x ? 1 : 0, ends[i + 1].y < ends[i].y ? 1 : 0);
                painter.drawLine(QPoint(ends[i].x, ends[i].y) + back,
                                 QPoint(ends[i + 1].x, ends[i + 1].y) + back);
                painter.end();
                for (int y = 0; y < kSize; ++y)
                    for (int x = 0; x < kSize; ++x)
                        ASSERT_EQ(dc.GetPixel(x, y) == kRed, painted.pixel(x, y) == qRgb(255, 0, 0))
                            << "style " << style << ", line " << ends[i].x << "," << ends[i].y << " to "
                            << ends[i + 1].x << "," << ends[i + 1].y << ", clip " << (clip ? 1 : 0) << " at "
                            << x << "," << y;
            }
        }
    }
}

TEST(Drawing, RectanglesAreRightAndBottomExclusive) {
    CImageDC dc(30, 30);
    dc.SelectObject(CPen(PS_SOLID, 1, kBlack));
    dc.SelectObject(CBrush(kRed));
    dc.Rectangle(2, 2, 8, 6);
    EXPECT_EQ(dc.GetPixel(2, 2), kBlack);
    EXPECT_EQ(dc.GetPixel(7, 5), kBlack);
    EXPECT_EQ(dc.GetPixel(8, 5), kWhite);
    EXPECT_EQ(dc.GetPixel(7, 6), kWhite);
    EXPECT_EQ(dc.GetPixel(3, 3), kRed);
    EXPECT_EQ(dc.GetPixel(6, 4), kRed);

    dc.FillRect(CRect(10, 10, 14, 12), CBrush(kRed));
    EXPECT_EQ(dc.GetPixel(10, 10), kRed);
    EXPECT_EQ(dc.GetPixel(13, 11), kRed);
    EXPECT_EQ(dc.GetPixel(14, 11), kWhite);
    EXPECT_EQ(dc.GetPixel(13, 12), kWhite);

    // Without a pen the interior alone is one smaller to the right and bottom.
    dc.SelectStockObject(NULL_PEN);
    dc.Rectangle(20, 20, 25, 25);
    EXPECT_EQ(dc.GetPixel(20, 20), kRed);
    EXPECT_EQ(dc.GetPixel(23, 23), kRed);
    EXPECT_EQ(dc.GetPixel(24, 23), kWhite);

    // FillSolidRect leaves its colour as the background colour.
    dc.FillSolidRect(0, 28, 3, 2, RGB(1, 2, 3));
    EXPECT_EQ(dc.GetBkColor(), RGB(1, 2, 3));
    EXPECT_EQ(dc.GetPixel(2, 29), RGB(1, 2, 3));
}

TEST(Drawing, WideStyledPensDrawSolidAndThinOnesDash) {
    CImageDC dc(100, 20);
    dc.SelectObject(CPen(PS_DASH, 3, kRed));
    dc.MoveTo(10, 5);
    dc.LineTo(90, 5);
    EXPECT_EQ(CountInRow(dc, 5, 12, 88, kRed), 76);

    dc.SelectObject(CPen(PS_DOT, 1, kRed));
    dc.SetBkMode(TRANSPARENT);
    dc.MoveTo(10, 10);
    dc.LineTo(90, 10);
    const int dots = CountInRow(dc, 10, 10, 90, kRed);
    EXPECT_GT(dots, 20);
    EXPECT_LT(dots, 60);
    EXPECT_EQ(CountInRow(dc, 10, 10, 90, kWhite), 80 - dots);

    // In opaque mode the gaps take the background colour.
    dc.SetBkMode(OPAQUE);
    dc.SetBkColor(RGB(0, 0, 255));
    dc.MoveTo(10, 15);
    dc.LineTo(90, 15);
    EXPECT_EQ(CountInRow(dc, 15, 10, 90, kRed) + CountInRow(dc, 15, 10, 90, RGB(0, 0, 255)), 80);
    EXPECT_GT(CountInRow(dc, 15, 10, 90, RGB(0, 0, 255)), 20);
}

TEST(Drawing, NotXorMixDrawnTwiceRestoresThePicture) {
    CImageDC dc(20, 20);
    dc.FillSolidRect(0, 0, 10, 20, kBlack);
    dc.SetROP2(R2_NOTXORPEN);
    dc.SelectStockObject(NULL_PEN);
    dc.SelectObject(CBrush(kRed));
    const CPoint square[] = {{2, 2}, {18, 2}, {18, 18}, {2, 18}};
    dc.Polygon(square);
    EXPECT_EQ(dc.GetPixel(12, 10), kRed);             // not (red xor white) = red
    EXPECT_EQ(dc.GetPixel(5, 10), RGB(0, 255, 255));  // not (red xor black) = cyan
    EXPECT_EQ(dc.GetPixel(1, 1), kBlack);
    dc.Polygon(square);
    EXPECT_EQ(dc.GetPixel(12, 10), kWhite);
    EXPECT_EQ(dc.GetPixel(5, 10), kBlack);
}

TEST(Drawing, FocusRectangleInvertsAndASecondOneUndoesIt) {
    CImageDC dc(20, 20);
    dc.DrawFocusRect(CRect(2, 2, 12, 12));
    int inverted = 0;
    for (int x = 2; x < 12; ++x) inverted += dc.GetPixel(x, 2) == kBlack;
    EXPECT_GE(inverted, 4);
    EXPECT_EQ(dc.GetPixel(12, 2), kWhite);
    EXPECT_EQ(dc.GetPixel(6, 6), kWhite);
    dc.DrawFocusRect(CRect(2, 2, 12, 12));
    for (int x = 0; x < 20; ++x) EXPECT_EQ(dc.GetPixel(x, 2), kWhite);
}

TEST(Drawing, HatchDirectionsFollowTheirNames) {
    auto slope = [](int hatch) {
        CImageDC dc(32, 32);
        dc.SetBkMode(TRANSPARENT);
        dc.FillRect(CRect(0, 0, 32, 32), CBrush(hatch, kBlack));
        int down = 0, up = 0;
        for (int y = 1; y < 31; ++y)
            for (int x = 1; x < 31; ++x) {
                if (dc.GetPixel(x, y) != kBlack) continue;
                down += dc.GetPixel(x + 1, y + 1) == kBlack;
                up += dc.GetPixel(x + 1, y - 1) == kBlack;
            }
        return down - up;
    };
    EXPECT_GT(slope(HS_FDIAGONAL), 0);  // \\\ runs down to the right
    EXPECT_LT(slope(HS_BDIAGONAL), 0);  // /// runs up to the right
}

TEST(Drawing, StateSavesClipsAndWindowOrigin) {
    CImageDC dc(20, 20);
    const int saved = dc.SaveDC();
    dc.SetTextColor(kRed);
    dc.SetWindowOrg(5, 5);
    dc.IntersectClipRect(CRect(5, 5, 10, 10));  // logical: device 0..5
    dc.FillSolidRect(0, 0, 20, 20, kBlack);
    EXPECT_EQ(dc.GetPixel(5, 5), kBlack);  // logical (5,5) is device (0,0)
    EXPECT_EQ(dc.GetPixel(9, 9), kBlack);
    EXPECT_EQ(dc.GetPixel(10, 10), kWhite);
    CRect box;
    dc.GetClipBox(&box);
    EXPECT_EQ(box, CRect(5, 5, 10, 10));
    EXPECT_TRUE(dc.RestoreDC(saved));
    EXPECT_EQ(dc.GetTextColor(), kBlack);
    EXPECT_EQ(dc.GetWindowOrg(), CPoint(0, 0));
    dc.FillSolidRect(15, 15, 2, 2, kBlack);
    EXPECT_EQ(dc.GetPixel(16, 16), kBlack);
    EXPECT_FALSE(dc.RestoreDC(-1));
}

TEST(Drawing, FarCoordinatesAreCutNotWrapped) {
    CImageDC dc(50, 50);
    dc.MoveTo(-2000000000, 25);
    dc.LineTo(2000000000, 25);
    EXPECT_EQ(CountInRow(dc, 25, 0, 50, kBlack), 50);
    dc.SelectObject(CBrush(kRed));
    dc.SelectStockObject(NULL_PEN);
    const CPoint tri[] = {{0, 0}, {1000000000, 0}, {0, 40}};
    dc.Polygon(tri);
    EXPECT_EQ(dc.GetPixel(10, 5), kRed);
    EXPECT_EQ(dc.GetPixel(10, 45), kWhite);
}

TEST(Drawing, BlockTransferCopiesBetweenContexts) {
    CImageDC src(10, 10, kRed);
    src.SetPixel(0, 0, kBlack);
    CImageDC dst(20, 20);
    EXPECT_TRUE(dst.BitBlt(5, 5, 10, 10, &src, 0, 0, SRCCOPY));
    EXPECT_EQ(dst.GetPixel(5, 5), kBlack);
    EXPECT_EQ(dst.GetPixel(14, 14), kRed);
    EXPECT_EQ(dst.GetPixel(15, 15), kWhite);
    CBitmap copy = dst.GetBitmap();
    dst.FillSolidRect(0, 0, 20, 20, kBlack);
    EXPECT_EQ(copy.GetPixel(14, 14), kRed);  // copies are deep
}

}  // namespace
