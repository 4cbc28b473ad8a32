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

TEST(ImageRotator, QuarterTurnsKeepEveryPixel) {
    struct Case {
        int degrees;
        std::vector<std::uint32_t> pixels;  // 4 x 4, rows top-down
    };
    const Case cases[] = {
        {90,
         {_, d, a, _,  //
          _, e, b, _,  //
          _, f, c, _,  //
          _, _, _, _}},
        {180,
         {_, _, _, _,  //
          f, e, d, _,  //
          c, b, a, _,  //
          _, _, _, _}},
        {270,
         {_, c, f, _,  //
          _, b, e, _,  //
          _, a, d, _,  //
          _, _, _, _}},
        {-90,
         {_, c, f, _,  //
          _, b, e, _,  //
          _, a, d, _,  //
          _, _, _, _}},
    };
    for (const Case& k : cases) {
        CImageBitmap bitmap = Small();
        ASSERT_TRUE(bitmap.RotateImage(k.degrees, FALSE));
        EXPECT_EQ(bitmap.GetSize(), CSize(4, 4));
        EXPECT_EQ(plat::GetBitmapBits(bitmap), k.pixels) << k.degrees;
    }
}

TEST(ImageRotator, ALargeQuarterTurnKeepsItsEdges) {
    // A frame of one-pixel lines around a 101 x 51 picture survives a turn by 270 degrees whole.
    CImageBitmap bitmap(RGB(255, 255, 255));
    std::vector<std::uint32_t> pixels(101 * 51, 0xFFFFFF);
    for (int x = 0; x < 101; ++x) pixels[x] = pixels[50 * 101 + x] = 0;
    for (int y = 0; y < 51; ++y) pixels[y * 101] = pixels[y * 101 + 100] = 0;
    ASSERT_TRUE(plat::SetBitmapBits(bitmap, 101, 51, pixels));
    ASSERT_TRUE(bitmap.RotateImage(270, FALSE));
    const auto out = plat::GetBitmapBits(bitmap);
    int black = 0;
    for (std::uint32_t p : out) black += p == 0;
    EXPECT_EQ(black, 2 * 101 + 2 * 51 - 4);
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
    for (int degrees : {30, 45, 137, 300}) {
        for (BOOL weighting : {FALSE, TRUE}) {
            CImageBitmap bitmap = Small();
            ASSERT_TRUE(bitmap.RotateImage(degrees, weighting));
            const auto out = plat::GetBitmapBits(bitmap);
            int picture = 0;
            for (std::uint32_t p : out) picture += p != _;
            EXPECT_GT(picture, 0) << degrees;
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

TEST(ImageBitmap, TheFileKindIsTheFinalExtension) {
    using K = CImageBitmap::FileKind;
    const std::pair<const char*, K> cases[] = {
        {"photo.bmp", K::Bitmap},
        {"PHOTO.BMP", K::Bitmap},
        {"icon.ico", K::Icon},
        {"a.jpg", K::Jpeg},
        {"a.JPEG", K::Jpeg},
        {"anim.gif", K::Gif},
        {"pictures.bmp/logo.jpeg", K::Jpeg},
        {"x.bmp/readme", K::Unknown},
        {".bmp", K::Unknown},
        {"letter.txt", K::Unknown},
        {"archive.bmp.gz", K::Unknown},
    };
    for (const auto& [path, kind] : cases) EXPECT_EQ(CImageBitmap::KindOfPath(path), kind) << path;
}

TEST(ImageBitmap, LoadsPicturesOfTheirKindOnce) {
    const auto dir = testsupport::TestHome() / "pictures.bmp";  // a folder that looks like a bitmap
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
    EXPECT_TRUE(other.IsNull());
}

}  // namespace
