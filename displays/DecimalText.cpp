#include "displays/DecimalText.h"

#include "common/Helpers.h"
#include "common/TextFormat.h"
#include "displays/ChannelDisplayRecords.h"

std::string FormatDecimals(const CChannelDisplayRecords& records, double value, int record,
                           int languageOffset, int decimals) {
    if (record >= 0 && record < CChannelDisplayRecords::RECORDS)
        decimals = records.m_aRecord[static_cast<std::size_t>(record)].nDecimals;
    if (languageOffset == -1) languageOffset = GetGlobalLanguageOffset();
    // Rounded as the run's record rounds its points, so that a field shows the number the file
    // holds for the same value: printing alone rounds a tie by its binary neighbour (15.975 is a
    // little below, and would show as 15.97 where the file says 15.98).
    return DecimalsText(RoundToDecimals(value, decimals), decimals, languageOffset);
}
