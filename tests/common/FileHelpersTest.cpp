/*
 * Checks the bitmap file writer, first against golden bytes and then through a file saved to disk,
 * followed by the file existence, removal, profile tree deletion and small text helpers. The
 * bitmap tests draw pixels through an image context, write the bitmap out and read the bytes back
 * with ReadAll and U32 to compare header fields and pixel order. The files live under the test
 * home or the application data folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/FileHelpers.h"
#include "common/TextHelpers.h"
#include "platform/DialogService.h"
#include "platform/Folders.h"
#include "platform/Profile.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/ImageDC.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::uint8_t> ReadAll(const fs::path& path) {
    // Binary mode keeps the bytes unaltered; a file that cannot be opened yields an empty vector.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
    // Reads a little-endian value. Only the top byte is widened before its shift, because a byte
    // of 0x80 or more, promoted to int and shifted by 24, would not fit in a signed int.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
}

}  // namespace

TEST(BitmapFile, TwoByTwoBitmapGivesTheGoldenBytes) {
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateBitmap(2, 2));
    {
        // The block ends the image context before the bitmap is turned into bytes.
        CImageDC dc(bitmap);
        // Four distinct colours make the byte order within a pixel, and the row order, visible in
        // the golden bytes.
        dc.SetPixel(0, 0, RGB(0x10, 0x20, 0x30));  // top left
        dc.SetPixel(1, 0, RGB(0x40, 0x50, 0x60));
        dc.SetPixel(0, 1, RGB(0x70, 0x80, 0x90));
        dc.SetPixel(1, 1, RGB(0xA0, 0xB0, 0xC0));
    }
    const std::vector<std::uint8_t> golden = {
        0x42, 0x4D, 0x4A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3A, 0x00, 0x00, 0x00,  // file header
        0x28, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00,
        0x20, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // header
        0x00, 0x00, 0x00, 0x00,                                                  // the colour slot
        0x90, 0x80, 0x70, 0x00, 0xC0, 0xB0, 0xA0, 0x00,                          // bottom row first
        0x30, 0x20, 0x10, 0x00, 0x60, 0x50, 0x40, 0x00};
    EXPECT_EQ(BitmapFileBytes(bitmap), golden);
}

TEST(BitmapFile, ScreenSizedBitmapIsWrittenWithPixelsAt58AndAFailureIsReported) {
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateBitmap(100, 50));
    {
        CImageDC dc(bitmap);
        dc.SetPixel(0, 49, RGB(0, 0, 255));  // bottom left pure blue
    }
    const fs::path file = plat::AppDataDir() / "TEMP_DIAGRAM.bmp";
    ASSERT_TRUE(SaveBitmapFile(file.string(), bitmap));
    const std::vector<std::uint8_t> bytes = ReadAll(file);
    // 100 by 50 pixels at four bytes each is 20000 bytes. They follow a header of 14 + 44 = 58
    // bytes, which is where the pixels start.
    ASSERT_EQ(bytes.size(), 14u + 44u + 20000u);
    EXPECT_EQ(U32(bytes, 2), bytes.size());
    EXPECT_EQ(U32(bytes, 10), 58u);
    EXPECT_EQ(U32(bytes, 34), 20000u);
    // Rows are written bottom first, so the pixel at (0, 49) opens the pixel data, blue byte
    // first.
    EXPECT_EQ(bytes[58], 0xFF);  // blue of the bottom row's first pixel
    EXPECT_EQ(bytes[60], 0x00);

    // A path that cannot be written, and a null bitmap, say so.
    const fs::path blocker = testsupport::TestHome() / "plain-file";
    // A plain file stands where a folder is needed, so no path below it can be created.
    std::ofstream(blocker) << "x";
    EXPECT_FALSE(SaveBitmapFile((blocker / "x.bmp").string(), bitmap));
    // A null bitmap fails without leaving a file behind.
    EXPECT_FALSE(SaveBitmapFile((testsupport::TestHome() / "null.bmp").string(), CBitmap()));
    EXPECT_FALSE(fs::exists(testsupport::TestHome() / "null.bmp"));
}

TEST(FileHelpers, RemoveAndFindFiles) {
    const fs::path dir = testsupport::TestHome() / "files";
    fs::create_directories(dir / "folder.csv");
    std::ofstream(dir / "run1.csv") << "1";
    EXPECT_TRUE(FileExists((dir / "run1.csv").string()));
    // The wildcards ? and * are matched, a pattern with no matching file is false, and so is an
    // empty path.
    EXPECT_TRUE(FileExists((dir / "run?.csv").string()));
    EXPECT_TRUE(FileExists((dir / "*.csv").string()));
    EXPECT_FALSE(FileExists((dir / "*.bmp").string()));
    EXPECT_FALSE(FileExists(""));

    EXPECT_TRUE(RemoveFile((dir / "run1.csv").string()));
    EXPECT_FALSE(RemoveFile((dir / "run1.csv").string()));    // missing: false, no message
    // RemoveFile refuses folders, and neither failure shows a message box.
    EXPECT_FALSE(RemoveFile((dir / "folder.csv").string()));  // a folder stays
    EXPECT_TRUE(fs::is_directory(dir / "folder.csv"));
    EXPECT_TRUE(testsupport::ScriptedDialogs().ShownBoxes().empty());
}

TEST(FileHelpers, DeleteRegistryTreeRemovesTheKeyWithItsSubkeysOnly) {
    CProfile profile(testsupport::TestHome() / "p.ini");
    profile.WriteInt("AllViewState\\Configs\\WindowPos", "X", 5);
    profile.WriteInt("AllViewState\\BarState\\ViewBar-Summary", "Bars", 7);
    profile.WriteInt("AllViewStateOther", "Keep", 1);
    profile.WriteInt("DespiteReset", "LastUsedSerialNo", 42);
    // Only AllViewState and the keys below it are removed; a sibling that merely starts with the
    // same text stays, and so do unrelated keys. Deleting again still returns 1, while an empty
    // name returns 0 and touches nothing.
    EXPECT_EQ(DeleteRegistryTree(profile, "AllViewState"), 1);
    EXPECT_FALSE(profile.HasValue("AllViewState\\Configs\\WindowPos", "X"));
    EXPECT_FALSE(profile.HasValue("AllViewState\\BarState\\ViewBar-Summary", "Bars"));
    EXPECT_TRUE(profile.HasValue("AllViewStateOther", "Keep"));
    EXPECT_EQ(profile.GetInt("DespiteReset", "LastUsedSerialNo", 0), 42);
    EXPECT_EQ(DeleteRegistryTree(profile, "AllViewState"), 1);  // already gone
    EXPECT_EQ(DeleteRegistryTree(profile, ""), 0);              // never the whole store
    EXPECT_TRUE(profile.HasValue("DespiteReset", "LastUsedSerialNo"));
}

TEST(TextHelpers, SmallTextOperations) {
    // Padding fills the text out to the width but never cuts a longer text.
    EXPECT_EQ(PadWithBlanks("Byte-Index", 50), "Byte-Index" + std::string(40, ' '));
    EXPECT_EQ(PadWithBlanks("Byte-Index", 5), "Byte-Index");

    const std::pair<const char*, const char*> zeros[] = {{"12.500", "12.5"},   {"12.000", "12"},
                                                         {"0.0", "0"},         {"100", "100"},
                                                         {"12,500", "12,500"}, {"1.05", "1.05"}};
    // Zeros are trimmed only after a dot, and the dot goes too when nothing is left after it; a
    // text with a comma is kept as it is.
    for (const auto& [in, out] : zeros) EXPECT_EQ(TrimTrailingZeros(in), out) << in;

    std::string text = "12:30:45";
    int count = -1;
    // Returns whether anything was removed and writes the count, which is zero on the second pass.
    EXPECT_TRUE(RemoveAllChar(':', text, &count));
    EXPECT_EQ(text, "123045");
    EXPECT_EQ(count, 2);
    EXPECT_FALSE(RemoveAllChar(':', text, &count));
    EXPECT_EQ(count, 0);

    std::string in = "a-b-c", out;
    // Replaces in the input string itself and copies the result to out.
    ReplaceText(out, in, "-", "--");
    EXPECT_EQ(in, "a--b--c");
    EXPECT_EQ(out, in);

    const std::string maker = "Made by " + std::string(kSensorMakerCompanyName) + ".";
    EXPECT_EQ(ReplaceCompanyName(maker), "Made by " + std::string(kMakerCompanyName) + ".");

    // A run of dashes collapses to a single one, and a lone blank is kept.
    EXPECT_EQ(AdaptProductNames("NX-5000 on AMX-USB2 - \n"), "-'- on OB-USB");
    EXPECT_EQ(AdaptProductNames(" "), " ");
    EXPECT_EQ(AdaptProductNames("----"), "-");

    // Bytes appear as lower-case hex, padded to two columns and each closed by a bar, while A
    // appears as itself. The first flag adds a line end even for empty input, and with the second
    // flag off nothing is written.
    EXPECT_EQ(DumpBytes(std::string("\x10\x02\xFF", 3), false, true, 0), "10| 2|ff|");
    EXPECT_EQ(DumpBytes(std::string("A\0", 2), true, true, 1), " A|00|\n");
    EXPECT_EQ(DumpBytes("", true, true, 0), "\n");
    EXPECT_EQ(DumpBytes("", false, true, 0), "");
    EXPECT_EQ(DumpBytes("abc", true, false, 0), "");
}
