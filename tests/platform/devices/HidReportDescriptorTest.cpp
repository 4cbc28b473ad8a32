// Report lengths, report numbering and collections read from HID report descriptors.
#include <gtest/gtest.h>

#include <vector>

#include "platform/devices/HidReportDescriptor.h"

namespace {

// Equality over usagePage and usage only, so the tests can compare a parsed collection with a
// braced pair; the tests use it through EXPECT_TRUE rather than EXPECT_EQ.
bool operator==(const plat::HidCollectionUsage& a, const plat::HidCollectionUsage& b) {
    return a.usagePage == b.usagePage && a.usage == b.usage;
}

}  // namespace

TEST(HidReportDescriptor, VendorDeviceWithUnnumberedReports) {
    // A report size of 8 bits and a count of 0x40 give 64 bytes. The output item reuses the size
    // and logical range set before the input item and only repeats the count. With no report-ID
    // item the reports are unnumbered, yet 65 is expected for each direction.
    const std::vector<std::uint8_t> d = {
        0x06, 0xA0, 0xFF,                                                  // usage page 0xFFA0
        0x09, 0x01,                                                        // usage 1
        0xA1, 0x01,                                                        // collection (application)
        0x09, 0x02, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08, 0x95, 0x40,  // 64 bytes
        0x81, 0x02,                                                        // input
        0x09, 0x03, 0x95, 0x40, 0x91, 0x02,                                // output
        0xC0,
    };
    const auto s = plat::ParseHidReportDescriptor(d);
    EXPECT_EQ(s.inputLength, 65) << "the report-number byte counts";
    EXPECT_EQ(s.outputLength, 65);
    EXPECT_EQ(s.featureLength, 0);
    EXPECT_FALSE(s.numberedReports);
    ASSERT_EQ(s.collections.size(), 1u);
    EXPECT_TRUE((s.collections[0] == plat::HidCollectionUsage{0xFFA0, 1}));
}

TEST(HidReportDescriptor, NumberedReportsNestedCollectionsAndPushedState) {
    // Report 2 holds 63 bytes plus 5 one-bit fields: 504 + 5 = 509 bits, rounded up to 64 bytes.
    // That is the longest input report, so the input length is 64 + 1. The feature length is
    // report 3's 2 bytes + 1. The pop at 0xB4 restores page 0x8C, which is why usage 5 lands
    // there. The four-byte usage item 0x0B (bytes 00 A0 45 FF) splits into page 0xFF45 and usage
    // 0xA000. The long item 0xFE gives a data size of 2 and a tag of 0x10, and its two data bytes
    // are passed over.
    const std::vector<std::uint8_t> d = {
        0x05, 0x8C, 0x09, 0x02, 0xA1, 0x01,              // page 0x8C, usage 2, application
        0x85, 0x01, 0x75, 0x08, 0x95, 0x07, 0x81, 0x02,  // report 1: 7 input bytes
        0x85, 0x02, 0x95, 0x3F, 0x81, 0x02,              // report 2: 63 input bytes
        0x75, 0x01, 0x95, 0x05, 0x81, 0x02,              // + 5 bits
        0xA4,                                            // push
        0x06, 0x66, 0xFF, 0x09, 0x01, 0xA1, 0x02,        // page 0xFF66, usage 1, logical
        0x85, 0x03, 0x75, 0x08, 0x95, 0x02, 0xB1, 0x02,  // report 3: 2 feature bytes
        0xC0,
        0xB4,                                            // pop: page 0x8C again
        0x09, 0x05, 0xA1, 0x02, 0xC0,                    // usage 5 of page 0x8C
        0x0B, 0x00, 0xA0, 0x45, 0xFF, 0xA1, 0x02, 0xC0,  // a usage with its own page
        0xFE, 0x02, 0x10, 0xAA, 0xBB,                    // a long item, skipped
        0xC0,
    };
    const auto s = plat::ParseHidReportDescriptor(d);
    EXPECT_TRUE(s.numberedReports);
    EXPECT_EQ(s.inputLength, 1 + 64) << "63 bytes and 5 bits are 64 bytes";
    EXPECT_EQ(s.outputLength, 0);
    EXPECT_EQ(s.featureLength, 3);
    const std::vector<plat::HidCollectionUsage> expected = {
        {0x8C, 2}, {0xFF66, 1}, {0x8C, 5}, {0xFF45, 0xA000}};
    ASSERT_EQ(s.collections.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_TRUE(s.collections[i] == expected[i]) << i;
}

TEST(HidReportDescriptor, ADescriptorCutShortGivesWhatCameBeforeTheCut) {
    // The trailing 0x95 is a report-count prefix whose data byte is missing. Parsing keeps what
    // came before it: the 8-byte input (8 + 1 = 9) and the collection, which still counts though
    // no 0xC0 closes it. Empty input gives 0, and a lone long-item prefix gives no collection.
    const std::vector<std::uint8_t> d = {0x06, 0xA0, 0xFF, 0x09, 0x01, 0xA1, 0x01,
                                         0x75, 0x08, 0x95, 0x08, 0x81, 0x02, 0x95};
    const auto s = plat::ParseHidReportDescriptor(d);
    EXPECT_EQ(s.inputLength, 9);
    EXPECT_EQ(s.collections.size(), 1u);
    EXPECT_EQ(plat::ParseHidReportDescriptor({}).inputLength, 0);
    const std::vector<std::uint8_t> lone = {0xFE};
    EXPECT_TRUE(plat::ParseHidReportDescriptor(lone).collections.empty());
}
