#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "common/StructCheckSum.h"

namespace {

std::vector<std::uint8_t> Filled(const CheckedRecordLayout& layout, std::uint8_t seed) {
    std::vector<std::uint8_t> r(layout.length);
    for (std::size_t i = 0; i < r.size(); ++i) r[i] = static_cast<std::uint8_t>(seed + 7 * i);
    FillCheckFields(r, layout);
    return r;
}

}  // namespace

TEST(StructCheckSum, WorkedExampleGivesTheGoldenBytes) {
    std::vector<std::uint8_t> r = {1,    2,    3,    4,    0xEE, 0xEE, 0xEE, 0xEE,
                                   0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_FALSE(StructCheckSum(r.data(), 16, r.data() + 4, r.data() + 8, r.data() + 12, kCheckSumFill));
    const std::vector<std::uint8_t> golden = {0x01, 0x02, 0x03, 0x04, 0x10, 0x00, 0x00, 0x00,
                                              0x0A, 0x00, 0x00, 0x00, 0x14, 0x00, 0x00, 0x00};
    EXPECT_EQ(r, golden);
    EXPECT_TRUE(StructCheckSum(r.data(), 16, r.data() + 4, r.data() + 8, r.data() + 12, kCheckSumVerify));
}

TEST(StructCheckSum, EveryRecordPassesAfterFillingAndFillingIsStable) {
    for (const CheckedRecordLayout* layout :
         {&kMeasureAdjustLayout, &kMeasureDgrmLayout, &kDocumentationLayout, &kTreeCtrlLayout}) {
        SCOPED_TRACE(std::string(layout->name));
        std::vector<std::uint8_t> r = Filled(*layout, 3);
        EXPECT_TRUE(VerifyCheckFields(r, *layout));
        const std::vector<std::uint8_t> once = r;
        FillCheckFields(r, *layout);
        EXPECT_EQ(r, once);
    }
}

TEST(StructCheckSum, AnyChangeOfACoveredByteOrTheSizeFails) {
    const CheckedRecordLayout& layout = kMeasureAdjustLayout;
    const std::vector<std::uint8_t> good = Filled(layout, 11);
    // Every covered byte, including the four behind the check fields.
    for (std::size_t i = 0; i < layout.length; ++i) {
        if (i >= layout.sizeOffset && i < layout.weightedOffset + 4) continue;
        std::vector<std::uint8_t> r = good;
        r[i] ^= 0x01;
        EXPECT_FALSE(VerifyCheckFields(r, layout)) << "byte " << i;
    }
    // Two different bytes swapped: the plain sum is the same, the weighted one is not.
    std::vector<std::uint8_t> swapped = good;
    ASSERT_NE(swapped[0], swapped[1]);
    std::swap(swapped[0], swapped[1]);
    EXPECT_FALSE(VerifyCheckFields(swapped, layout));
    // A size field that does not match the length.
    std::vector<std::uint8_t> sized = good;
    sized[layout.sizeOffset] = 239;
    EXPECT_FALSE(VerifyCheckFields(sized, layout));
    // Blocks one byte short or long never pass.
    EXPECT_FALSE(VerifyCheckFields(std::vector<std::uint8_t>(good.begin(), good.end() - 1), layout));
    std::vector<std::uint8_t> longer = good;
    longer.push_back(0);
    EXPECT_FALSE(VerifyCheckFields(longer, layout));
}

TEST(StructCheckSum, ZeroContentAndUnusualCalls) {
    std::vector<std::uint8_t> zero(60, 0);
    zero[48] = 60;  // only the size field set
    EXPECT_TRUE(VerifyCheckFields(zero, kDocumentationLayout));

    // Another mode computes but changes nothing; a length of 0 or less covers nothing.
    std::vector<std::uint8_t> r = {9, 9, 9, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const std::vector<std::uint8_t> before = r;
    EXPECT_FALSE(StructCheckSum(r.data(), 16, r.data() + 4, r.data() + 8, r.data() + 12, 2));
    EXPECT_EQ(r, before);
    StructCheckSum(r.data(), -5, r.data() + 4, r.data() + 8, r.data() + 12, kCheckSumFill);
    EXPECT_EQ(r[4], 0xFB);  // the length as stored, sums 0
    EXPECT_EQ(r[8], 0);
    EXPECT_EQ(r[12], 0);

    // Fields outside the record exclude nothing: every byte of the record is summed.
    std::uint8_t fields[12] = {};
    std::uint8_t data[4] = {1, 2, 3, 4};
    StructCheckSum(data, 4, fields, fields + 4, fields + 8, kCheckSumFill);
    EXPECT_EQ(fields[4], 10);
    EXPECT_EQ(fields[8], 20);
}
