/*
 * Judges up to two measurands, each a channel's maximum picked by index, against lower and upper
 * limit texts, and puts a 0 in the result for each measurand whose value falls outside a limit it
 * could read. Execute also records the indices and values it tested in the published block.
 * PrepareValues runs before it and swaps in a channel's earlier maximum. HasAnyLimit tells whether
 * any limit text is set at all.
 */
#include "measurement/IoNioValidation.h"

#include <cstdio>
#include <limits>

#include "common/NumberText.h"
#include "platform/StringTable.h"

IoNioResult CValidation_IO_NIO::Execute(IoNioResult& result, const ChannelValueArrays& values, int index1,
                                        int index2, const IoNioLimitTexts& limits, int reserved,
                                        IoNioPublished& published, const MessageFn& message,
                                        int languageOffset) const {
    published.nIndex1 = index1;
    published.nIndex2 = index2;
    std::array<unsigned char, 2> working{1, 1};

    // No limit: the largest float, in the text form a stored limit has.
    char defaultText[64];
    std::snprintf(defaultText, sizeof defaultText, "%.9e",
                  static_cast<double>(std::numeric_limits<float>::max()));

    // Four passes, one per limit text: k 0 and 1 are measurand 1's lower and upper limit, k 2 and
    // 3 measurand 2's. An empty text becomes the widest float (negative for a lower limit), so it
    // fails only values beyond the float range.
    for (int k = 0; k < 4; ++k) {
        const int measurand = k < 2 ? 0 : 1;
        const bool lower = k % 2 == 0;
        const int index = measurand == 0 ? index1 : index2;
        std::string text = limits[static_cast<std::size_t>(k)];
        if (text.empty()) {
            text = lower ? std::string("-") + defaultText : std::string(defaultText);
        }
        if (index < 0) {
            continue;
        }
        // reserved is only looked at once a measurand is in use: with both indices negative the
        // result stays 1, 1 whatever it holds.
        if (reserved != 0) {
            message(MSG_IMPROPER_CALL);
            result = IoNioResult{0, 0};
            return result;
        }
        if (index > 3) {
            message(MSG_UNDEFINED_MEASURAND);
            continue;
        }
        const double value = values.adMax[static_cast<std::size_t>(index)];
        (measurand == 0 ? published.dValue1 : published.dValue2) = value;

        const std::optional<double> limit = CNumberText::ReadWholeNumber(text);
        if (!limit) {
            message(plat::LoadStringOrEmpty(static_cast<UINT>(STR_LIMIT_NOT_A_NUMBER + languageOffset)) +
                    " \"" + text + "\"");
            continue;
        }
        if ((lower && value < *limit) || (!lower && value > *limit)) {
            working[static_cast<std::size_t>(measurand)] = 0;
        }
    }
    result = IoNioResult{working[0], working[1]};
    return result;
}

ChannelValueArrays CValidation_IO_NIO::PrepareValues(const ChannelValueArrays& values, int activePorts,
                                                     int stopSource, int stopDirection) {
    ChannelValueArrays copy = values;
    const int channels = activePorts > 1 ? 4 : 2;
    // Example: activePorts 1 gives two channels, so stop source 3 leaves every maximum as it is.
    if (stopSource >= 1 && stopSource <= channels && stopDirection == 0) {
        const auto c = static_cast<std::size_t>(stopSource - 1);
        copy.adMax[c] = copy.adMaxCopy[c];
    }
    return copy;
}

bool CValidation_IO_NIO::HasAnyLimit(const IoNioLimitTexts& limits) {
    for (const std::string& text : limits) {
        if (!text.empty()) {
            return true;
        }
    }
    return false;
}
