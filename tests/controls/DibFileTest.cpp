// The ".bmp" reader on good files of every depth and on hostile ones, and a bitmap file printed into
// its rectangle.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "controls/print/DibFile.h"
#include "tests/controls/PrintTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

// Defaults describe a 2 x 2, 24-bit, uncompressed picture with a file header and a 40-byte info
// header. Each case copies them and changes only what it tests. A headerSize of 12 selects the
// core layout with 16-bit fields.
struct Header {
    bool fileHeader = true;
    std::uint32_t headerSize = 40;
    std::int32_t width = 2;
    std::int32_t height = 2;
    unsigned bits = 24;
    std::uint32_t compression = 0;
    std::uint32_t coloursUsed = 0;
    std::uint32_t sizeImage = 0;
    std::uint32_t pixelOffset = 0;  // 0: right after header and table
};

// A bitmap file: headers, then extra (masks, colour table) and the pixel bytes as given.
std::vector<std::uint8_t> Bmp(const Header& h, const std::vector<std::uint8_t>& extra,
                              const std::vector<std::uint8_t>& pixels) {
    std::vector<std::uint8_t> b;
    // A size of 12 keeps the core header's 12 bytes; any other size is written as at least 40
    // bytes. A size of 108 gives 108 bytes, of which the part after the first 40 is zero-padded,
    // so the decoder sees the declared size.
    const std::uint32_t headerBytes = h.headerSize == 12 ? 12 : std::max<std::uint32_t>(h.headerSize, 40);
    if (h.fileHeader) {
        b = {'B', 'M'};
        // File-size field: 14 + header + extra + pixels, e.g. 14 + 40 + 0 + 16 = 70 for the
        // default with 16 pixel bytes.
        Put32(b, 14 + headerBytes + static_cast<std::uint32_t>(extra.size() + pixels.size()));
        Put32(b, 0);
        // Default pixel offset points just past the header and extra, e.g. 14 + 40 + 12 = 66 after
        // a three-colour table of 4-byte entries. Without a file header there is no offset, and
        // the decoder has to place the pixels itself.
        Put32(b, h.pixelOffset ? h.pixelOffset : 14 + headerBytes + static_cast<std::uint32_t>(extra.size()));
    }
    // The size field is written as given even when the padded header is longer, so an unsupported
    // size reaches the decoder unchanged.
    Put32(b, h.headerSize);
    if (h.headerSize == 12) {
        // Core layout: 16-bit width, height, planes and depth, giving 4 + 4 * 2 = 12 bytes in all,
        // with no compression or colour-count fields.
        Put16(b, static_cast<unsigned>(h.width));
        Put16(b, static_cast<unsigned>(h.height));
        Put16(b, 1);
        Put16(b, h.bits);
    } else {
        // A negative height is stored as its two's-complement 32-bit pattern, which is how the
        // top-down case gets -2 into the file.
        Put32(b, static_cast<std::uint32_t>(h.width));
        Put32(b, static_cast<std::uint32_t>(h.height));
        Put16(b, 1);
        Put16(b, h.bits);
        // Info-header order: compression, image size, two resolution fields left zero, colours
        // used, and important colours left zero.
        Put32(b, h.compression);
        Put32(b, h.sizeImage);
        Put32(b, 0);
        Put32(b, 0);
        Put32(b, h.coloursUsed);
        Put32(b, 0);
        while (b.size() < (h.fileHeader ? 14u : 0u) + headerBytes) b.push_back(0);
    }
    // Masks or colour table sit directly after the header, where the decoder reads them, and the
    // pixel bytes follow with nothing between.
    b.insert(b.end(), extra.begin(), extra.end());
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

// Writes each 0xRRGGBB colour low byte first, so the file holds blue, green, red, plus a zero
// fourth byte for 4-byte entries. For example, kRed becomes 00 00 FF 00.
std::vector<std::uint8_t> Palette(std::initializer_list<std::uint32_t> colours, int entryBytes = 4) {
    std::vector<std::uint8_t> b;
    for (std::uint32_t c : colours) {
        b.push_back(static_cast<std::uint8_t>(c));
        b.push_back(static_cast<std::uint8_t>(c >> 8));
        b.push_back(static_cast<std::uint8_t>(c >> 16));
        if (entryBytes == 4) b.push_back(0);
    }
    return b;
}

// Decoded pixels are compared as 0xRRGGBB values, the same form the palette takes.
constexpr std::uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

// Rows are stored bottom row first unless the height is negative, and each row is padded to a
// multiple of 4 bytes. In rows24 the first 8 bytes are the bottom row, red then green, and the
// next 8 are the top row, blue then white.
TEST(DibFile, GoodFilesOfEveryDepthDecodeTopDown) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
        std::vector<std::uint32_t> pixels;  // top row first
    };
    Header h24;
    Header noFileHeader = h24;
    noFileHeader.fileHeader = false;
    Header topDown = h24;
    topDown.height = -2;
    Header h8;
    h8.bits = 8;
    h8.coloursUsed = 3;
    Header h4;
    h4.bits = 4;
    Header h1;
    h1.bits = 1;
    h1.width = 9;
    h1.height = 1;
    Header core8;
    core8.headerSize = 12;
    core8.bits = 8;
    core8.fileHeader = false;
    Header h16;
    h16.bits = 16;
    Header h32fields;
    h32fields.bits = 32;
    h32fields.compression = 3;
    h32fields.height = 1;
    Header h16fields = h32fields;
    h16fields.bits = 16;
    Header lyingSize = h24;
    lyingSize.sizeImage = 3;  // the claimed image size is not trusted

    // 24 bits: rows of 2 pixels (6 bytes) padded to 8, bottom row first.
    const std::vector<std::uint8_t> rows24 = {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0};
    // Core headers take 3-byte table entries and, at 8 bits, always 256 of them. Entry i is blue i
    // and red 255 - i, so index 0 decodes to 0xFF0000 and index 255 to 0x0000FF.
    std::vector<std::uint8_t> core256;
    for (int i = 0; i < 256; ++i) {
        core256.push_back(static_cast<std::uint8_t>(i));  // blue
        core256.push_back(0);
        core256.push_back(static_cast<std::uint8_t>(255 - i));  // red
    }
    // Run-length 8 bits on the 2 x 2 three-colour table. The codes 2,1 paint two greens in the
    // bottom row, 0,0 ends the line, 1,2 and 1,0 paint blue then red in the top row, and 0,1 ends
    // the picture.
    Header rle8 = h8;
    rle8.compression = 1;
    Header rle8Line = rle8;
    rle8Line.width = 3;
    rle8Line.height = 1;
    // With 4 bits a run alternates the two nibbles of its byte, high first, so 3,0x12 gives
    // indices 1,2,1: green, blue, green.
    Header rle4Line = rle8Line;
    rle4Line.bits = 4;
    rle4Line.compression = 2;
    const auto rgb = Palette({kRed, kGreen, kBlue});
    // In the moved case, 0,2,1,1 shifts one right and one row up before painting a single blue.
    // The pixels the codes skip decode as palette entry 0, here red. In the cut-off case, a run of
    // 200 in a 3-pixel row is clipped to the row, and there is no end code at all.
    const Case cases[] = {
        {"run-length 8 bits", Bmp(rle8, rgb, {2, 1, 0, 0, 1, 2, 1, 0, 0, 1}), {kBlue, kRed, kGreen, kGreen}},
        {"run-length 8 bits, as they stand",
         Bmp(rle8Line, rgb, {0, 3, 0, 1, 2, 0, 0, 1}),
         {kRed, kGreen, kBlue}},
        {"run-length 8 bits, moved", Bmp(rle8, rgb, {0, 2, 1, 1, 1, 2, 0, 1}), {kRed, kBlue, kRed, kRed}},
        {"run-length 4 bits", Bmp(rle4Line, rgb, {3, 0x12, 0, 1}), {kGreen, kBlue, kGreen}},
        {"run-length cut off", Bmp(rle8Line, rgb, {200, 1}), {kGreen, kGreen, kGreen}},
        {"24 bits", Bmp(h24, {}, rows24), {kBlue, kWhite, kRed, kGreen}},
        {"no file header", Bmp(noFileHeader, {}, rows24), {kBlue, kWhite, kRed, kGreen}},
        {"top-down", Bmp(topDown, {}, rows24), {kRed, kGreen, kBlue, kWhite}},
        {"lying image size", Bmp(lyingSize, {}, rows24), {kBlue, kWhite, kRed, kGreen}},
        {"8 bits, 3 colours",
         Bmp(h8, Palette({kRed, kGreen, kBlue}), {0, 1, 0, 0, 2, 0, 0, 0}),
         {kBlue, kRed, kRed, kGreen}},
        {"4 bits",
         Bmp(h4, Palette({0, kRed, kGreen, kBlue, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, kWhite}),
             {0x12, 0, 0, 0, 0x3F, 0, 0, 0}),
         {kBlue, kWhite, kRed, kGreen}},
        {"1 bit",
         Bmp(h1, Palette({0, kWhite}), {0xA0, 0x80, 0, 0}),
         {kWhite, 0, kWhite, 0, 0, 0, 0, 0, kWhite}},
        {"core header, 8 bits",
         Bmp(core8, core256, {0, 255, 0, 0, 1, 2, 0, 0}),
         {0x010000 * 254 + 1, 0x010000 * 253 + 2, 0x010000 * 255, 0xFF}},
        {"16 bits, 5-5-5",
         Bmp(h16, {}, {0x00, 0x7C, 0x1F, 0x00, 0xE0, 0x03, 0xFF, 0x7F}),
         {kGreen, kWhite, kRed, kBlue}},
        {"32 bits, bit fields",
         Bmp(h32fields,
             [] {
                 // Bit-field masks follow the 40-byte header as three 32-bit words: red, green,
                 // blue. Here red lies in the low byte, so 0x000000FF is red and 0x00FF0000 is
                 // blue.
                 std::vector<std::uint8_t> m;
                 Put32(m, 0x000000FF);  // red in the low byte
                 Put32(m, 0x0000FF00);
                 Put32(m, 0x00FF0000);
                 return m;
             }(),
             {0xFF, 0, 0, 0, 0, 0, 0xFF, 0}),
         {kRed, kBlue}},
        {"16 bits, 5-6-5 bit fields",
         Bmp(h16fields,
             [] {
                 // 5-6-5 masks: the bytes 00 F8 read as 0xF800, the full red field, and E0 07 as
                 // 0x07E0, the full green field.
                 std::vector<std::uint8_t> m;
                 Put32(m, 0xF800);
                 Put32(m, 0x07E0);
                 Put32(m, 0x001F);
                 return m;
             }(),
             {0x00, 0xF8, 0xE0, 0x07}),
         {kRed, kGreen}},
    };
    for (const Case& c : cases) {
        // The error starts at a non-None value, so the check for None shows the decoder wrote it.
        DibError error = DibError::Open;
        const auto image = DecodeDib(c.file, &error);
        ASSERT_TRUE(image.has_value()) << c.name << " " << static_cast<int>(error);
        EXPECT_EQ(error, DibError::None) << c.name;
        EXPECT_EQ(image->pixels, c.pixels) << c.name;
    }
}

// Every file carries 16 pixel bytes of 0x55. The expected error shows which header check rejects
// it.
TEST(DibFile, HostileFilesAreRefusedBeforeAnyPixelIsRead) {
    struct Case {
        const char* name;
        std::function<void(Header&)> change;
        // A cut of 30 leaves the 14-byte file header and only 16 bytes of the info header. A cut
        // of 14 + 40 + 4 keeps one of the three 4-byte masks.
        std::size_t cut;  // bytes kept (0: all)
        DibError error;
    };
    const Case cases[] = {
        {"108-byte header", [](Header& h) { h.headerSize = 108; }, 0, DibError::HeaderSize},
        {"124-byte header", [](Header& h) { h.headerSize = 124; }, 0, DibError::HeaderSize},
        {"short header", [](Header&) {}, 30, DibError::ShortHeader},
        {"no header at all", [](Header&) {}, 16, DibError::ShortHeader},
        {"zero width", [](Header& h) { h.width = 0; }, 0, DibError::BadSize},
        {"negative width", [](Header& h) { h.width = -5; }, 0, DibError::BadSize},
        {"huge size", [](Header& h) { h.width = h.height = 0x7FFFFFFF; }, 0, DibError::BadSize},
        {"huge area", [](Header& h) { h.width = h.height = 30000; }, 0, DibError::BadSize},
        {"most negative height", [](Header& h) { h.height = INT32_MIN; }, 0, DibError::BadSize},
        {"odd depth", [](Header& h) { h.bits = 7; }, 0, DibError::BadFormat},
        {"run-length top-down",
         [](Header& h) {
             h.bits = 8;
             h.compression = 1;
             h.height = -2;
         },
         0, DibError::BadFormat},
        {"run-length on 24 bits", [](Header& h) { h.compression = 1; }, 0, DibError::BadFormat},
        {"bit fields on 24 bits", [](Header& h) { h.compression = 3; }, 0, DibError::BadFormat},
        {"bit fields cut off",
         [](Header& h) {
             h.bits = 32;
             h.compression = 3;
         },
         14 + 40 + 4, DibError::ShortHeader},
    };
    for (const Case& c : cases) {
        Header h;
        c.change(h);
        auto file = Bmp(h, {}, std::vector<std::uint8_t>(16, 0x55));
        if (c.cut) file.resize(c.cut);
        // The error starts at None, so each case checks that the decoder set the expected code.
        DibError error = DibError::None;
        EXPECT_FALSE(DecodeDib(file, &error).has_value()) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
    }
}

// With height 3, each 2-pixel row takes 8 bytes. The file has only the bottom row, so the two rows
// above it decode as 0 while the bottom row is white.
TEST(DibFile, ShortPixelDataAndLargeTablesReadAsZeros) {
    Header h;
    h.height = 3;
    // Only the bottom row is in the file; the others are missing.
    auto image = DecodeDib(Bmp(h, {}, {255, 255, 255, 255, 255, 255, 0, 0}));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixels, (std::vector<std::uint32_t>{0, 0, 0, 0, kWhite, kWhite}));

    // The offset points past the end of the file, so all six pixels read as 0 even though three
    // pixel bytes are present.
    Header beyond = h;
    beyond.pixelOffset = 0x7FFFFFF0;  // far beyond the file
    image = DecodeDib(Bmp(beyond, {}, {1, 2, 3}));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixels, std::vector<std::uint32_t>(6, 0));

    // The table claims 0xFFFF entries but holds one. The default pixel offset, 14 + 40 + 4 = 58,
    // is the file's end, so every pixel index reads as 0 and maps to that single entry, red.
    Header manyColours;
    manyColours.bits = 8;
    manyColours.coloursUsed = 0xFFFFFFFF;  // the low 16 bits count; the table runs past the file
    image = DecodeDib(Bmp(manyColours, Palette({kRed}), {}));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixels, std::vector<std::uint32_t>(4, kRed));
}

// A picture is allocated only when the file can hold it: a header that claims millions of pixels
// in a file of a few bytes is refused at once, a file short of part of its pixels still reads.
TEST(DibFile, APictureLargerThanItsFileCanHoldIsRefused) {
    // The fuzzer's finding: a 13-byte core header claiming 3330 x 18688 pixels of 1 bit.
    const std::vector<std::uint8_t> finding{0x0C, 0x00, 0x00, 0x00, 0x02, 0x0D, 0x00,
                                            0x49, 0x02, 0xFF, 0x01, 0x00, 0x00};
    // The 13-byte input has no file header and begins with the 12-byte core size.
    DibError error = DibError::None;
    EXPECT_FALSE(DecodeDib(finding, &error));
    EXPECT_EQ(error, DibError::BadSize);

    struct Case {
        const char* name;
        unsigned bits;
        std::uint32_t compression;
        std::vector<std::uint8_t> pixels;
        bool read;
    };
    // 1000 pixels of 3 bytes make 3000 bytes, a multiple of 4, so the rows carry no padding. A
    // file holding 400 of the 1000 rows is refused and one holding 600 is read.
    const std::size_t row = 1000 * 3;  // 1000 pixels of 24 bits
    // Run-length: each row painted by runs up to the given pixels, then its line's end.
    auto rowsPainted = [](std::vector<std::uint8_t> perRow) {
        std::vector<std::uint8_t> codes;
        // Appends the end-of-line code 0,0 after each row's runs; the loop then repeats the row's
        // codes once for each of the 1000 rows.
        perRow.insert(perRow.end(), {0, 0});
        for (int r = 0; r < 1000; ++r) codes.insert(codes.end(), perRow.begin(), perRow.end());
        return codes;
    };
    // Absolute mode is escape 0 then a count of 200, followed by 200 index bytes. 200 is even, so
    // no pad byte is needed. With the runs of 255 and 100 after it, each row paints 200 + 255 +
    // 100 = 555 of its 1000 pixels.
    std::vector<std::uint8_t> asTheyStand{0, 200};  // 200 pixels as they stand in each row, and a run
    asTheyStand.insert(asTheyStand.end(), 200, 1);
    asTheyStand.insert(asTheyStand.end(), {255, 1, 100, 1});
    // In the skipped-rows case, two moves of 255 rows each pass 510 rows, and then only 5 pixels
    // are painted.
    const Case cases[] = {
        {"40 % of the rows", 24, 0, std::vector<std::uint8_t>(row * 400, 7), false},
        {"60 % of the rows", 24, 0, std::vector<std::uint8_t>(row * 600, 7), true},
        {"run-length, one code", 8, 1, {0, 1}, false},
        {"run-length, half of every row", 8, 1, rowsPainted({250, 1, 250, 1}), true},
        {"run-length, half of every row, pixels as they stand", 8, 1, rowsPainted(asTheyStand), true},
        {"run-length, a quarter of every row", 8, 1, rowsPainted({250, 1}), false},
        // Moves and line ends pass rows without painting them.
        {"run-length, rows skipped", 8, 1, {0, 2, 0, 255, 0, 2, 0, 255, 5, 1, 0, 1}, false},
        {"run-length, line ends only", 8, 1, rowsPainted({}), false},
    };
    for (const Case& c : cases) {
        Header h;
        h.width = h.height = 1000;
        h.bits = c.bits;
        h.compression = c.compression;
        error = DibError::None;
        const auto image = DecodeDib(
            Bmp(h, c.bits == 8 ? Palette({kRed, kBlue}) : std::vector<std::uint8_t>{}, c.pixels), &error);
        EXPECT_EQ(image.has_value(), c.read) << c.name;
        EXPECT_EQ(error, c.read ? DibError::None : DibError::BadSize) << c.name;
    }
}

// A run-length picture of 1,104 bytes that claims 32768 x 2048 pixels: six moves of 255 rows reach
// past half of its rows, but its codes paint not one pixel. It is refused before its 256 MB are
// allocated.
TEST(DibFile, ARunLengthPictureIsBoundByThePixelsItsCodesPaint) {
    // 32768 x 2048 is 67,108,864 pixels, which at 4 bytes each comes to 256 MB. Each 0,2,0,255
    // code moves 255 rows up without painting, so six of them reach row 1530, past 1024, and 0,1
    // ends the picture.
    Header h;
    h.width = 32768;
    h.height = 2048;
    h.bits = 8;
    h.compression = 1;
    std::vector<std::uint8_t> codes;
    for (int i = 0; i < 6; ++i) codes.insert(codes.end(), {0, 2, 0, 255});
    codes.insert(codes.end(), {0, 1});
    // The 256 * 4 zero bytes are the full 8-bit table. 14 + 40 + 1024 + 26 bytes of codes = 1104.
    const std::vector<std::uint8_t> file = Bmp(h, std::vector<std::uint8_t>(256 * 4, 0), codes);
    ASSERT_EQ(file.size(), 1104u);
    DibError error = DibError::None;
    EXPECT_FALSE(DecodeDib(file, &error));
    EXPECT_EQ(error, DibError::BadSize);
}

// Zero colours used means 2 to the depth for 1, 4 and 8 bits, and no table at 24 or 32. Only the
// low 16 bits of the count are used, so 0x10005 gives 5. A 12-byte core header ignores the count.
TEST(DibFile, ColourCounts) {
    EXPECT_EQ(DibColorCount(40, 8, 0), 256);
    EXPECT_EQ(DibColorCount(40, 4, 0), 16);
    EXPECT_EQ(DibColorCount(40, 1, 0), 2);
    EXPECT_EQ(DibColorCount(40, 24, 0), 0);
    EXPECT_EQ(DibColorCount(40, 32, 0), 0);
    EXPECT_EQ(DibColorCount(40, 8, 0x10005), 5);
    EXPECT_EQ(DibColorCount(12, 8, 7), 256);
}

TEST(DibFile, PrintedStretchedIntoItsRectangle) {
    const auto path = testsupport::TestHome() / "in.bmp";
    // A default 2 x 2, 24-bit file with every byte 0x80.
    const auto bytes = Bmp(Header{}, {}, std::vector<std::uint8_t>(16, 0x80));
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());

    PrintFixture f(2000, 1000, 200, MM_ANISOTROPIC);
    // The single Blit fills the whole target although the picture is square.
    EXPECT_TRUE(f.page.PrintBitmapFile(100, 50, 300, 950, path.string()));
    const auto blit = f.dc.Calls("Blit");
    ASSERT_EQ(blit.size(), 1u);
    EXPECT_EQ(blit[0].rect, CRect(100, 100, 1900, 300));  // aspect ratio not kept

    f.dc.Clear();
    // A missing file and a text file that starts with the two signature letters both return false.
    // After Clear, the empty call list shows neither one drew anything.
    EXPECT_FALSE(
        f.page.PrintBitmapFile(100, 50, 300, 950, (testsupport::TestHome() / "missing.bmp").string()));
    const auto bad = testsupport::TestHome() / "bad.bmp";
    std::ofstream(bad, std::ios::binary) << "BM not a bitmap at all, just text that goes on";
    EXPECT_FALSE(f.page.PrintBitmapFile(100, 50, 300, 950, bad.string()));
    EXPECT_TRUE(f.dc.Calls().empty());
}

}  // namespace
