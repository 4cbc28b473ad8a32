// Measured values as the displays show them: the record's decimals, the language's decimal sign,
// and no negative zero.
#include <gtest/gtest.h>

#include "common/Helpers.h"
#include "displays/ChannelDisplayRecords.h"
#include "displays/DecimalText.h"

namespace {

TEST(DecimalText, DecimalsSignAndNegativeZero) {
    CChannelDisplayRecords records;
    records.m_aRecord[1].nDecimals = 2;
    records.m_aRecord[2].nDecimals = 9;  // out of range: eight
    struct Case {
        double value;
        int record;
        int language;
        int decimals;
        const char* text;
    };
    const Case cases[] = {
        {1.23456, -1, 1000, 3, "1.235"},
        {1.23456, -1, 0, 3, "1,235"},
        {1.23456, -1, 2000, 0, "1"},
        {1.23456, 1, 1000, 5, "1.23"},  // the record's decimals win
        {1.23456, 2, 1000, 0, "1.23456000"},
        {-0.0001, 1, 0, 0, "0,00"},
        {-0.004, -1, 1000, 2, "0.00"},
        {-0.005001, -1, 1000, 2, "-0.01"},
        {8888888888.0, -1, 1000, 8, "8888888888.00000000"},
        // Ties round up, as the run's record rounds the points its file is written from (printing
        // the binary value alone gives 15.97 and 1802).
        {15.975, -1, 1000, 2, "15.98"},
        {1802.5, -1, 1000, 0, "1803"},
        {-1802.5, -1, 1000, 0, "-1802"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatDecimals(records, c.value, c.record, c.language, c.decimals), c.text);
    }
    // A hold in its reset state is formatted in full, however long it is.
    const std::string reset = FormatDecimals(records, -1e99, -1, 1000, 0);
    EXPECT_EQ(reset.size(), 100u);  // the double nearest 1e99 has 99 digits
    EXPECT_EQ(reset.front(), '-');

    SetGlobalLanguageOffset(0);
    EXPECT_EQ(FormatDecimals(records, 2.5, 1, -1, 0), "2,50") << "-1: the program's language";
    SetGlobalLanguageOffset(1000);
    EXPECT_EQ(FormatDecimals(records, 2.5, 1, -1, 0), "2.50");
}

}  // namespace
