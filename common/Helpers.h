#pragma once
// Small shared helpers: port-name classification, interface and message texts, texts by string
// number, rounding and measurand names. The process-wide copy of the language offset lives here for
// code that has no frame at hand; the frame refreshes it after every language change.

#include <optional>
#include <string>
#include <string_view>

#include "platform/WinTypes.h"

// "marvex usb", "lantronix cpr port" or the impossible-port text; callers lower-case first.
std::string PortKindFromName(std::string_view description);
// A sensor behind a plain serial port shows the RS485 interface, one behind a CPR port Ethernet.
void InterfaceTypeName(std::string_view description, int languageOffset, std::string& interfaceText);
// Deletes the file; a file that is not there is no error, any other failure is reported in a box.
void TryRemoveFile(const std::string& path);
// "The channel you selected (channel B) is not active!" for channel `number` (from 1), or the same
// for sensor `number` when several sensors are connected.
std::string ChannelNotActiveMessage(int number, int languageOffset, bool severalSensors);
// Keeps the leading number of "5 sek" and appends the time unit of the language.
void LocalizeTimeUnit(std::string& text, int languageOffset);

void SetGlobalLanguageOffset(int offset);
int GetGlobalLanguageOffset();
// The text of German string number + the process-wide language offset; nothing when there is none.
std::optional<std::string> TextFromStringTable(int germanId);

// Sets the window's text to the string and the suffix. A missing string leaves the window's text as
// it was and answers FALSE.
template <class Window>
BOOL SetWindowTextFromStringTable(Window* window, int germanId, std::string_view suffix = {}) {
    const std::optional<std::string> text = TextFromStringTable(germanId);
    if (!text) return FALSE;
    if (window) window->SetWindowText(*text + std::string(suffix));
    return TRUE;
}

template <class Window>
void LocalizeTimeUnitInWindowText(Window* window, int languageOffset) {
    if (!window) return;
    std::string text = window->GetWindowText();
    LocalizeTimeUnit(text, languageOffset);
    window->SetWindowText(text);
}

// floor(value * 10^decimals + 0.5) / 10^decimals for 0 to 15 decimals; other counts change nothing.
double RoundToDecimals(double value, int decimals);
// German string number of the measurand of a quantity index, -1 for an unknown index.
int MeasurandNameId(int measurandIndex);
std::string IntToString(int value);
