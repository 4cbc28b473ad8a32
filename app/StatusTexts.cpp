/*
 * Builds the status line texts from the string table, looking each message up at its number plus
 * the language offset. The storing-progress message is built from the percent and, while the
 * stopwatch runs, the transfer speed.
 */
#include "app/StatusTexts.h"

#include <cstdio>

#include "common/DateTimeText.h"
#include "platform/StringTable.h"

namespace statustext {

namespace {

std::string Text(int number, int offset) {
    return plat::LoadStringOrEmpty(static_cast<UINT>(number + offset));
}

std::string Fixed(const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

constexpr double kMegabyteFrom = 500.0;
constexpr int kSecondsUnit = 5190;
constexpr int kSpeedLabel = 5294;

}  // namespace

std::string MessageText(int number, int offset, const StoreProgress& progress) {
    if (number >= MSG_READY && number <= MSG_WAIT_TRIGGER_STOP) return Text(number, offset);
    if (number != MSG_STORE_PROGRESS) return kUnknownMessageText;
    std::string text = Text(MSG_STORE_PROGRESS, offset) + " " + Fixed("%2.0f", progress.percent);
    if (!progress.stopWatchRunning) return text + " %)";
    std::string speed;
    // Below 500 KB/s the speed shows as whole KB. From 500 on it shows as MB with one decimal and
    // the language's decimal separator: 1536 gives "1.5 MB/".
    if (progress.speedKBs < kMegabyteFrom)
        speed = Fixed("%0.0f", progress.speedKBs) + " KB/";
    else
        speed = LocalizeDecimalSeparator(offset, Fixed("%0.1f", progress.speedKBs / 1024.0)) + " MB/";
    return text + " %  " + Text(kSpeedLabel, offset) + ": " + speed + Text(kSecondsUnit, offset) + ")";
}

std::string PromptLine(const std::string& prompt) {
    // Without a line feed, find returns npos and the whole prompt is kept.
    return prompt.substr(0, prompt.find('\n'));
}

}  // namespace statustext
