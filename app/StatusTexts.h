#pragma once
// The numbered state messages of the status line and the progress text while a file is stored.

#include <string>

namespace statustext {

constexpr int MSG_READY = 5270;
constexpr int MSG_DISCONNECTED = 5271;
constexpr int MSG_MEASURING = 5272;
constexpr int MSG_WAIT_TRIGGER_START = 5273;
constexpr int MSG_WAIT_TRIGGER_STOP = 5274;
constexpr int MSG_STORE_PROGRESS = 5291;
// Any other number: this text, in every language.
constexpr const char* kUnknownMessageText = "n.a. unbekannte Status Nachricht";

struct StoreProgress {
    double percent = 100.0;
    double speedKBs = 0.0;
    bool stopWatchRunning = false;
};

// The text of a message number (5270 to 5274, 5291) in the language of the offset; any other
// number gives the unknown-message text. A string that is missing leaves its part empty. The text is
// shown as it stands (it is never used as a format).
std::string MessageText(int number, int languageOffset, const StoreProgress& progress);

// A command's prompt as the status line shows it: a prompt text is the line, a line feed, then the
// short tip of a tool button; the status line takes the part before the line feed.
std::string PromptLine(const std::string& prompt);

}  // namespace statustext
