#include "displays/DecimalText.h"

#include "app/Helpers.h"
#include "app/TextFormat.h"
#include "displays/ChannelDisplayRecords.h"

std::string FormatDecimals(const CChannelDisplayRecords& records, double value, int record,
                           int languageOffset, int decimals) {
    if (record >= 0 && record < CChannelDisplayRecords::RECORDS)
        decimals = records.m_aRecord[static_cast<std::size_t>(record)].nDecimals;
    if (decimals < 0 || decimals > 7) decimals = 8;
    std::string text = FixedText(value, decimals);
    // "-0.00": every digit is zero, so the value shows as zero.
    if (!text.empty() && text[0] == '-' && text.find_first_of("123456789") == std::string::npos)
        text.erase(0, 1);
    if (languageOffset == -1) languageOffset = GetGlobalLanguageOffset();
    if (languageOffset != 1000)
        for (char& c : text)
            if (c == '.') c = ',';
    return text;
}
