// Pictures from files and the rotation of a bitmap, pixel by pixel.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "controls/ImageBitmap.h"
#include "controls/ImageRotator.h"
#include "platform/gdi/BitmapBits.h"
#include "tests/controls/PrintTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr std::uint32_t a = 0x0A, b = 0x0B, c = 0x0C, d = 0x0D, e = 0x0E, f = 0x0F, _ = 0x010203;

// A 3 x 2 picture: a b c over d e f.
CImageBitmap Small() {
    CImageBitmap bitmap(RGB(1, 2, 3));
    const std::uint32_t pixels[] = {a, b, c, d, e, f};
    EXPECT_TRUE(plat::SetBitmapBits(bitmap, 3, 2, pixels));
    return bitmap;
}

TEST(ImageRotator, AnglesAndDestinationSizes) {
    EXPECT_DOUBLE_EQ(CImageRotator(-90, FALSE).Angle(), 270 * 3.141592653589793 / 180);
    EXPECT_DOUBLE_EQ(CImageRotator(630, FALSE).Angle(), 270 * 3.141592653589793 / 180);
    struct Case {
        int degrees;
        CSize source;
        CSize dest;
    };
    const Case cases[] = {{90, {100, 50}, {52, 102}},  {270, {100, 50}, {52, 102}},
                          {180, {100, 50}, {102, 52}}, {0, {100, 50}, {100, 50}},
                          {90, {0, 50}, {0, 50}},      {90, {3, 2}, {4, 4}},
                          {45, {100, 100}, {142, 142}}};
    for (const Case& k : cases) {
        CImageRotator r(k.degrees, FALSE);
        EXPECT_EQ(r.CalcDestSize(k.source), k.dest) << k.degrees << " " << k.source.cx;
    }
}

// A 4 x 3 picture: a b c dd over e f g h over i j k l; dd carries a fourth byte.
constexpr std::uint32_t g = 0x1A, h = 0x1B, i = 0x1C, j = 0x1D, k = 0x1E, l = 0x1F, dd = 0x7F00000D;

CImageBitmap FourByThree() {
    CImageBitmap bitmap(RGB(1, 2, 3));
    const std::uint32_t pixels[] = {a, b, c, dd, e, f, g, h, i, j, k, l};
    EXPECT_TRUE(plat::SetBitmapBits(bitmap, 4, 3, pixels));
    return bitmap;
}

TEST(ImageRotator, QuarterTurnsLeaveOutTheLastColumnAndRow) {
    // Destination pixel (x, y) takes source column ix + hw and row iy + hh, with u = x + 1 - dw,
    // v = y - dh, ix = u cos + v sin and iy = v cos - u sin; only hw + ix < 3 and hh + iy < 2 are
    // taken, so column dd-h-l and row i-j-k-l never appear. An odd height also puts row a-b-c-dd
    // outside the destination for a half turn and for a turn by 270 degrees.
    struct Case {
        int degrees;
        CSize size;
        std::vector<std::uint32_t> pixels;  // rows top-down
    };
    const Case cases[] = {
        {90, {4, 6}, {_, _, _, _,  //
                      _, _, e, a,  //
                      _, _, f, b,  //
                      _, _, g, c,  //
                      _, _, _, _,  //
                      _, _, _, _}},
        {180, {6, 4}, {_, _, _, _, _, _,  //
                       _, _, _, _, _, _,  //
                       _, _, _, _, _, _,  //
                       _, _, g, f, e, _}},
        {270, {4, 6}, {_, _, _, _,  //
                       _, _, _, _,  //
                       _, _, _, _,  //
                       g, _, _, _,  //
                       f, _, _, _,  //
                       e, _, _, _}},
        {-90, {4, 6}, {_, _, _, _,  //
                       _, _, _, _,  //
                       _, _, _, _,  //
                       g, _, _, _,  //
                       f, _, _, _,  //
                       e, _, _, _}},
    };
    for (const Case& q : cases) {
        for (BOOL weighting : {FALSE, TRUE}) {
            CImageBitmap bitmap = FourByThree();
            ASSERT_TRUE(bitmap.RotateImage(q.degrees, weighting));
            EXPECT_EQ(bitmap.GetSize(), q.size);
            EXPECT_EQ(plat::GetBitmapBits(bitmap), q.pixels) << q.degrees << " " << weighting;
        }
    }
}

TEST(ImageRotator, AWeightedQuarterTurnClearsTheFourthByte) {
    // On whole pixels a weighted sample is the pixel itself, its fourth byte 0; the nearest pixel
    // keeps all four bytes.
    const std::uint32_t source[] = {0x7F0A0B0Cu, b, c, d, e, f};
    for (BOOL weighting : {FALSE, TRUE}) {
        CImageRotator rotator(90, weighting);
        const CSize size = rotator.CalcDestSize(CSize(3, 2));
        ASSERT_EQ(size, CSize(4, 4));
        std::vector<std::uint32_t> dest(16, _);
        ASSERT_TRUE(rotator.ProcessPixels(source, CSize(3, 2), dest.data(), size));
        const std::uint32_t first = weighting ? 0x000A0B0Cu : 0x7F0A0B0Cu;
        EXPECT_EQ(dest, (std::vector<std::uint32_t>{_, _, first, _, _, _, b, _, _, _, _, _, _, _, _, _}))
            << weighting;
    }
}

TEST(ImageRotator, ALargeQuarterTurnMovesWholeRows) {
    // Every pixel of a 100 x 50 picture but those of the last column and row lands once, its
    // neighbours beside it: no row or column is shifted, doubled or lost inside the picture.
    constexpr int W = 100, H = 50;
    std::vector<std::uint32_t> pixels(W * H);
    for (int n = 0; n < W * H; ++n) pixels[n] = 0x100 + n;
    struct Case {
        int degrees;
        CSize size;
        CPoint origin;  // where source pixel (0, 0) lands
        CPoint right;   // the step from one source column to the next
        CPoint down;    // the step from one source row to the next
    };
    const Case cases[] = {{90, {52, 102}, {50, 1}, {0, 1}, {-1, 0}},
                          {180, {102, 52}, {100, 51}, {-1, 0}, {0, -1}},
                          {270, {52, 102}, {0, 101}, {0, -1}, {1, 0}}};
    for (const Case& q : cases) {
        CImageBitmap bitmap(RGB(0, 0, 0));
        ASSERT_TRUE(plat::SetBitmapBits(bitmap, W, H, pixels));
        ASSERT_TRUE(bitmap.RotateImage(q.degrees, FALSE));
        ASSERT_EQ(bitmap.GetSize(), q.size) << q.degrees;
        const auto out = plat::GetBitmapBits(bitmap);
        int shown = 0;
        for (std::uint32_t p : out) shown += p != 0;
        EXPECT_EQ(shown, (W - 1) * (H - 1)) << q.degrees;
        int misplaced = 0;
        for (int row = 0; row < H - 1; ++row) {
            for (int col = 0; col < W - 1; ++col) {
                const int x = q.origin.x + col * q.right.x + row * q.down.x;
                const int y = q.origin.y + col * q.right.y + row * q.down.y;
                misplaced += out[y * q.size.cx + x] != pixels[row * W + col];
            }
        }
        EXPECT_EQ(misplaced, 0) << q.degrees;
    }
}

TEST(ImageRotator, WeightedSamples) {
    const std::uint32_t row[] = {0xFF000000u, 0x00FF0000u, 0x12345678u};
    const CSize size(3, 1);
    EXPECT_EQ(CImageRotator::WeightedSample(row, size, 1.0, 0.0), 0x00FF0000u);
    EXPECT_EQ(CImageRotator::WeightedSample(row, size, 0.5, 0.0), 0x007F0000u);   // red halfway: 127
    EXPECT_EQ(CImageRotator::WeightedSample(row, size, -0.5, 0.0), 0xFF000000u);  // fringe: edge pixel as is
    EXPECT_EQ(CImageRotator::WeightedSample(row, size, 2.0, 0.0), 0x00345678u);  // last column, own neighbour
}

TEST(ImageRotator, OtherAnglesStayInsideTheirPicture) {
    // The nearest pixel is never one of the last column or row; weighted samples may mix them in.
    for (int degrees : {30, 45, 137, 300}) {
        for (BOOL weighting : {FALSE, TRUE}) {
            CImageBitmap bitmap = FourByThree();
            ASSERT_TRUE(bitmap.RotateImage(degrees, weighting));
            const auto out = plat::GetBitmapBits(bitmap);
            int picture = 0, lastColumnOrRow = 0;
            for (std::uint32_t p : out) {
                picture += p != _;
                lastColumnOrRow += p == h || p == i || p == j || p == k || p == l || p == (dd & 0xFFFFFF);
            }
            EXPECT_GT(picture, 0) << degrees;
            if (!weighting) {
                EXPECT_EQ(lastColumnOrRow, 0) << degrees;
            }
        }
    }
}

TEST(ImageBitmap, ProcessingNeedsAPicture) {
    CImageBitmap empty(0);
    EXPECT_FALSE(empty.RotateImage(90, FALSE));
    CImageBitmap bitmap = Small();
    EXPECT_TRUE(bitmap.ProcessImage({}));
    C32BitImageProcessor copy;
    C32BitImageProcessor* twice[] = {&copy, &copy};
    EXPECT_TRUE(bitmap.ProcessImage(twice));
    EXPECT_EQ(plat::GetBitmapBits(bitmap), (std::vector<std::uint32_t>{a, b, c, d, e, f}));
}

TEST(ImageBitmap, TheFileKindIsTheFirstTextFoundInThePath) {
    using K = CImageBitmap::FileKind;
    const std::pair<const char*, K> cases[] = {
        {"photo.bmp", K::Bitmap},
        {"PHOTO.BMP", K::Bitmap},
        {"icon.ico", K::Icon},
        {"a.jpg", K::Jpeg},
        {"a.JPEG", K::Jpeg},
        {"photo.jpeg", K::Jpeg},
        {"anim.gif", K::Gif},
        {"pictures.bmp/logo.jpeg", K::Bitmap},  // ".bmp" is looked for first, anywhere
        {"x.bmp/readme", K::Bitmap},
        {"archive.bmp.gz", K::Bitmap},
        {"logo.gif.ico", K::Icon},
        {"a.gifted", K::Gif},
        {".bmp", K::Unknown},  // only behind the first character
        {".bmp.jpg", K::Jpeg},
        {"letter.txt", K::Unknown},
        {"bmp", K::Unknown},
        {"", K::Unknown},
    };
    for (const auto& [path, kind] : cases) EXPECT_EQ(CImageBitmap::KindOfPath(path), kind) << path;
}

TEST(ImageBitmap, LoadsPicturesOfTheirKindOnce) {
    const auto dir = testsupport::TestHome() / "pictures";
    std::filesystem::create_directories(dir);
    // 2 x 1 pixels: a transparent one that shows the background, and a red one.
    const unsigned char gifBytes[] = {'G',  'I',  'F',  '8',  '9', 'a', 2, 0, 1, 0, 0x80, 0, 0,  // screen
                                      0,    0,    0,    0xFF, 0,   0,                            // colours
                                      0x21, 0xF9, 4,    1,    0,   0,   0, 0,        // index 0 clear
                                      0x2C, 0,    0,    0,    0,   2,   0, 1, 0, 0,  // image
                                      2,    2,    0x44, 0x0A, 0,   0x3B};            // pixels 0, 1
    std::ofstream(dir / "logo.gif", std::ios::binary)
        .write(reinterpret_cast<const char*>(gifBytes), sizeof gifBytes);
    QImage picture(6, 4, QImage::Format_RGB32);
    picture.fill(QColor(255, 0, 0));
    ASSERT_TRUE(picture.save(QString::fromStdString((dir / "logo.jpeg").string()), "jpeg"));
    ASSERT_TRUE(picture.save(QString::fromStdString((dir / "logo.bmp").string()), "bmp"));
    ASSERT_TRUE(picture.save(QString::fromStdString((dir / "logo.png").string()), "png"));
    std::filesystem::copy_file(dir / "logo.bmp", dir / "wrong.jpg");

    CImageBitmap gif(RGB(0, 0, 255));
    ASSERT_TRUE(gif.LoadImageFile((dir / "logo.gif").string()));
    EXPECT_EQ(gif.GetSize(), CSize(2, 1));
    EXPECT_EQ(gif.GetPixel(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(gif.GetPixel(1, 0), RGB(255, 0, 0));
    EXPECT_FALSE(gif.LoadImageFile((dir / "logo.gif").string()));  // one picture only

    CImageBitmap jpeg(0);
    ASSERT_TRUE(jpeg.LoadImageFile((dir / "logo.jpeg").string(), RGB(0, 255, 0)));
    EXPECT_EQ(jpeg.GetSize(), CSize(6, 4));
    CImageBitmap bmp(0);
    EXPECT_TRUE(bmp.LoadImageFile((dir / "logo.bmp").string()));

    CImageBitmap other(0);
    EXPECT_FALSE(other.LoadImageFile((dir / "wrong.jpg").string()));  // not a JPEG inside
    EXPECT_FALSE(other.LoadImageFile((dir / "missing.gif").string()));
    EXPECT_FALSE(other.LoadImageFile(dir.string()));
    EXPECT_FALSE(other.LoadImageFile((dir / "logo.png").string()));  // no kind: nothing is loaded
    EXPECT_TRUE(other.IsNull());

    // A folder named like a bitmap makes every file in it a bitmap file: a JPEG there does not load.
    const auto bmpDir = testsupport::TestHome() / "charts.bmp";
    std::filesystem::create_directories(bmpDir);
    std::filesystem::copy_file(dir / "logo.jpeg", bmpDir / "logo.jpeg");
    std::filesystem::copy_file(dir / "logo.bmp", bmpDir / "logo.jpg");
    EXPECT_FALSE(other.LoadImageFile((bmpDir / "logo.jpeg").string()));
    EXPECT_TRUE(other.IsNull());
    EXPECT_TRUE(other.LoadImageFile((bmpDir / "logo.jpg").string()));
    EXPECT_EQ(other.GetSize(), CSize(6, 4));
}

}  // namespace
