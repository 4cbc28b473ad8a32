/*
 * Collects small text helpers that map port descriptions, interface names, channel messages and
 * time units to the UI language. It also keeps the process-wide language offset, which
 * TextFromStringTable adds to German string numbers. Texts come from the string table by a German
 * number plus the offset, so lookups here depend on SetGlobalLanguageOffset having been called
 * with the current language.
 */
#include "common/Helpers.h"

#include <array>
#include <cctype>
#include <cmath>
#include <filesystem>

#include "common/TextFormat.h"
#include "platform/DialogService.h"
#include "platform/StringTable.h"

namespace {

constexpr std::string_view kKindMarvexUsb = "marvex usb";
constexpr std::string_view kKindCprPort = "lantronix cpr port";
constexpr std::string_view kKindUnknown = "(!)ERROR UNKNOWN PORT! THIS IS IMPOSSIBLE";

// These are German string numbers; adding a language offset selects the same text in that
// language.
constexpr int kTextChannelNotActive = 5115;
constexpr int kTextChannelWord = 5322;
constexpr int kTextSensorWord = 5111;

int g_nLanguageOffset = 0;

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    if (from.empty()) return;
    // Searching again from pos + to.size() skips the inserted text, so a replacement that contains
    // from cannot loop forever.
    for (std::size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
        text.replace(pos, from.size(), to);
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Load(int number) {
    return plat::LoadStringOrEmpty(static_cast<UINT>(number));
}

}  // namespace

std::string PortKindFromName(std::string_view description) {
    // Matching is by case-sensitive substring, so the description must already be lower-case.
    if (description.find(kKindMarvexUsb) != std::string_view::npos) return std::string(kKindMarvexUsb);
    if (description.find(kKindCprPort) != std::string_view::npos) return std::string(kKindCprPort);
    return std::string(kKindUnknown);
}

void InterfaceTypeName(std::string_view description, int languageOffset, std::string& interfaceText) {
    const bool knownLanguage =
        languageOffset == 0 || languageOffset == 1000 || languageOffset == 2000 || languageOffset == 3000;
    // For known offsets "IF-USB" becomes "IF-RS485", which then becomes "IF-ETH" when the
    // lower-cased description names a CPR port, so "Lantronix CPR Port" turns "IF-USB" into
    // "IF-ETH".
    if (knownLanguage && interfaceText.find("IF-USB") != std::string::npos)
        ReplaceAll(interfaceText, "IF-USB", "IF-RS485");
    if (interfaceText.find("IF-RS485") == std::string::npos) return;
    if (PortKindFromName(Lower(std::string(description))) == kKindCprPort)
        ReplaceAll(interfaceText, "IF-RS485", "IF-ETH");
}

void TryRemoveFile(const std::string& path) {
    std::error_code error;
    // Only files: a folder of that name is not removed but reported.
    const bool folder = std::filesystem::is_directory(std::filesystem::symlink_status(path, error));
    // remove answers false without an error when the file is missing, and that counts as success
    // here.
    if (!folder && (std::filesystem::remove(path, error) || !error)) return;  // removed, or there was none
    AfxMessageBox(StrPrintf("File %20s cannot be removed\n", path.c_str()), MB_OK | MB_ICONERROR);
}

std::string ChannelNotActiveMessage(int number, int languageOffset, bool severalSensors) {
    std::string text = Load(kTextChannelNotActive + languageOffset);
    if (!severalSensors) {
        // Every language writes the channel letter before a closing bracket.
        if (number == 1) ReplaceAll(text, "B)", "A)");
        return text;
    }
    const std::string channel = Load(kTextChannelWord + languageOffset);
    const std::string sensor = Load(kTextSensorWord + languageOffset);
    // Both the word as loaded and its lower-case form are swapped, so the word is found in either
    // spelling; after that, "B)" becomes the number, as in "3)".
    ReplaceAll(text, channel, sensor);
    ReplaceAll(text, Lower(channel), Lower(sensor));
    ReplaceAll(text, "B)", std::to_string(number) + ")");
    return text;
}

void LocalizeTimeUnit(std::string& text, int languageOffset) {
    // Everything from the first character that is not a digit, comma, point or blank is cut, so "5
    // sek" becomes "5 " and then "5 sec" for English.
    text.erase(std::min(text.find_first_not_of("01234567890,. "), text.size()));
    // Offset 0 appends "sek", 1000 appends "sec" and every other offset appends "s".
    text += languageOffset == 0 ? "sek" : languageOffset == 1000 ? "sec" : "s";
}

void SetGlobalLanguageOffset(int offset) {
    g_nLanguageOffset = offset;
}

int GetGlobalLanguageOffset() {
    return g_nLanguageOffset;
}

std::optional<std::string> TextFromStringTable(int germanId) {
    return plat::LoadStringOpt(static_cast<UINT>(germanId + g_nLanguageOffset));
}

double RoundToDecimals(double value, int decimals) {
    static constexpr std::array<double, 16> kPowers = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    if (decimals < 0 || decimals > 15) return value;
    const double p = kPowers[static_cast<std::size_t>(decimals)];
    // Halves round upward: 1.25 with one decimal gives floor(13)/10 = 1.3, while -1.25 gives
    // floor(-12)/10 = -1.2.
    return std::floor(value * p + 0.5) / p;
}

int MeasurandNameId(int measurandIndex) {
    static constexpr std::array<int, 8> kIds = {5350, 5125, 5352, 5030, 5347, 5348, 5349, 5353};
    // An index outside the eight entries gives -1 rather than a string number.
    if (measurandIndex < 0 || measurandIndex >= static_cast<int>(kIds.size())) return -1;
    return kIds[static_cast<std::size_t>(measurandIndex)];
}

std::string IntToString(int value) {
    return std::to_string(value);
}
