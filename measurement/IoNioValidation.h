#pragma once
// The pass/fail judgement of a run: up to two measurands, each the maximum hold of a channel, are
// compared with a lower and an upper limit. A value equal to a limit passes; an empty limit is no
// limit. A limit text that is not a number is left out of the judgement with a message, never
// taken as 0.

#include <array>
#include <functional>
#include <string>

#include "displays/ChannelValueArrays.h"

// Both results: 1 IO (pass), 0 NIO (fail).
struct IoNioResult {
    unsigned char byResult1 = 1;
    unsigned char byResult2 = 1;
    bool operator==(const IoNioResult&) const = default;
};

// What the last evaluation tested, for the results file: the measurand indices as passed and the
// value of each measurand.
struct IoNioPublished {
    int nIndex1 = -1;
    int nIndex2 = -1;
    double dValue1 = 0.0;
    double dValue2 = 0.0;
};

// The four limit texts: lower 1, upper 1, lower 2, upper 2.
using IoNioLimitTexts = std::array<std::string, 4>;

class CValidation_IO_NIO {
public:
    using MessageFn = std::function<void(const std::string&)>;

    CValidation_IO_NIO() = default;

    // Judges the values; `reserved` must be 0. Messages go to `message`, the tested values to
    // `published`. languageOffset chooses the language of the not-a-number message.
    IoNioResult Execute(IoNioResult& result, const ChannelValueArrays& values, int index1, int index2,
                        const IoNioLimitTexts& limits, int reserved, IoNioPublished& published,
                        const MessageFn& message, int languageOffset = 1000) const;

    // The values the judgement takes: the frame's arrays, except that with a rising stop trigger on
    // a channel that channel's maximum is the one it had at its last new minimum, so the rise that
    // ended the run does not count.
    static ChannelValueArrays PrepareValues(const ChannelValueArrays& values, int activePorts, int stopSource,
                                            int stopDirection);

    // Whether any of the four limit texts is set.
    static bool HasAnyLimit(const IoNioLimitTexts& limits);

    static constexpr const char* MSG_IMPROPER_CALL = "improper call of CValidation_IO_NIO.Execute()";
    static constexpr const char* MSG_UNDEFINED_MEASURAND =
        "one of measurands for IO/NIO Control cannot be defined";
    // The message for a limit text that is not a number: string, then the text in quotes.
    static constexpr int STR_LIMIT_NOT_A_NUMBER = 5901;
};
