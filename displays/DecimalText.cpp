#include "displays/DecimalText.h"

#include "common/Helpers.h"
#include "common/TextFormat.h"
#include "displays/ChannelDisplayRecords.h"

std::string FormatDecimals(const CChannelDisplayRecords& records, double value, int record,
                           int languageOffset, int decimals) {
    if (record >= 0 && record < CChannelDisplayRecords::RECORDS)
        decimals = records.m_aRecord[static_cast<std::size_t>(record)].nDecimals;
    if (languageOffset == -1) languageOffset = GetGlobalLanguageOffset();
    return DecimalsText(value, decimals, languageOffset);
}
