// Texts of the codes and numbers that a sensor reports: range values with units, accuracy classes,
// pulses, versions, stator types, low-pass filters, 6-bit texts and block dates. No state.
#include <charconv>
#include <cstdio>
#include <ctime>

#include "sensorlink/Talvik_Send.h"
#include "sensorlink/WireBytes.h"

namespace {

// Turns sensor codes and numbers into display text. Range values arrive as text and are parsed
// without regard to locale. They are then either printed with a fixed unit or rescaled, through a
// row chooser for each quantity, into the unit that suits their size. The decimal separator then
// follows the language offset, where 1000 means English. Code tables map accuracy-class and pulse
// codes to texts, with defaults for unknown codes, and small converters handle versions, stator
// type names, low-pass indices, 6-bit characters and the four-byte block date.
constexpr int kLanguageEnglish = 1000;
// There are 64 characters, so each 6-bit code from 0 to 63 has one: code 62 is a blank and 63 is
// '?'.
constexpr std::string_view kSixBitTextCode =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ?";
constexpr const char* kNotAvailable = "n.a.";
constexpr const char* kUnknownQuantity = "n.a. TypeClass Unkonwn";
// Values below 0.01, above 9.99e15 or unparsable print as "n.a.".
constexpr double kSmallestRange = 0.01;
constexpr double kLargestRange = 9.99e15;

// The leading decimal number of a text, ',' read as '.'; 0 when there is none. Independent of
// the process locale, which the UI toolkit sets from the environment.
double LeadingNumber(std::string_view text) {
    // from_chars rejects a leading '+', so one '+' is skipped unless a '-' follows it. For
    // example, "  +1,5 Nm" yields 1.5 and "abc" yields 0.
    std::string s(text);
    for (char& c : s)
        if (c == ',') c = '.';
    std::size_t i = 0;
    while (i < s.size() && wire::IsSpace(static_cast<unsigned char>(s[i]))) ++i;
    if (i < s.size() && s[i] == '+' && !(i + 1 < s.size() && s[i + 1] == '-')) ++i;
    double value = 0.0;
    const auto res = std::from_chars(s.data() + i, s.data() + s.size(), value);
    return res.ec == std::errc{} ? value : 0.0;
}

// printf "%0.Nf", but always with a '.' whatever the process locale.
std::string FixedText(double value, int decimals) {
    // Large enough for the fixed notation of any value that passes InRange.
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    return std::string(buf, res.ptr);
}

struct UnitRow {
    const char* szUnit;
    double dFactor;  // multiplier from the input unit
    int nPower;      // dFactor as a power of ten
    int nDecimals;
};

// The quantity's unit, factor and decimals chosen by the magnitude of the value: e divisions by 10
// brought it below 10, or (with e = 0) m multiplications by 10 brought it above 1.
using RowChooser = UnitRow (*)(int e, int m);

// The row with factor 1.0 is cN·m, so torque input counts in cN·m. For example, 1234 gives e = 3,
// which picks the N·m row with one decimal and prints "12.3 N·m".
UnitRow TorqueRow(int e, int m) {
    if (m >= 2) return {"mN·m", 10.0, 1, 2};
    if (m == 1) return {"mN·m", 10.0, 1, 1};
    if (e == 0) return {"cN·m", 1.0, 0, 2};
    if (e == 1) return {"cN·m", 1.0, 0, 1};
    if (e == 2) return {"N·m", 0.01, -2, 2};
    if (e <= 4) return {"N·m", 0.01, -2, 1};
    if (e == 5) return {"kN·m", 1e-5, -5, 2};
    if (e <= 8) return {"kN·m", 1e-5, -5, 1};
    if (e <= 11) return {"MN·m", 1e-8, -8, 1};
    return {"MN·m", 1e-8, -8, 0};
}

// Force and mass share their rows; only the unit names differ.
UnitRow ScaledRow(int e, int m, const std::array<const char*, 4>& units) {
    // Input counts in units[1], the row with factor 1.0. Values below 1 move to units[0] by a
    // factor of 1000, and 2500 lands on units[2] with two decimals, as "2.50".
    if (m >= 1) return {units[0], 1000.0, 3, 1};
    if (e == 0) return {units[1], 1.0, 0, 2};
    if (e <= 2) return {units[1], 1.0, 0, 1};
    if (e == 3) return {units[2], 1e-3, -3, 2};
    if (e <= 5) return {units[2], 1e-3, -3, 1};
    if (e == 6) return {units[3], 1e-6, -6, 2};
    if (e <= 9) return {units[3], 1e-6, -6, 1};
    return {units[3], 1e-6, -6, 0};
}

UnitRow ForceRow(int e, int m) {
    return ScaledRow(e, m, {"mN", "N", "kN", "MN"});
}
UnitRow MassRow(int e, int m) {
    return ScaledRow(e, m, {"mg", "g", "kg", "t"});
}

// False for NaN as well.
bool InRange(double v) {
    return v >= kSmallestRange && v <= kLargestRange;
}

void SetOutputs(const std::string& number, const char* unit, double factor, std::string* numberText,
                std::string* unitText, double* factorOut) {
    // Each output is optional, and a null pointer skips it.
    if (numberText) *numberText = number;
    if (unitText) *unitText = unit;
    if (factorOut) *factorOut = factor;
}

std::string FormatFixedUnit(std::string_view valueText, int languageOffset, const char* unit, int decimals,
                            std::string* numberText, std::string* unitText, double* factor) {
    const double v = LeadingNumber(valueText);
    // An out-of-range value returns "n.a." and leaves all three outputs untouched.
    if (!InRange(v)) return kNotAvailable;
    const std::string number = CTalvik_Send::LocalizeNumberText(languageOffset, FixedText(v, decimals));
    // Fixed units always report a factor of 1.0.
    SetOutputs(number, unit, 1.0, numberText, unitText, factor);
    return number + " " + unit;
}

std::string FormatScaledUnit(std::string_view valueText, int languageOffset, RowChooser chooseRow,
                             std::string* numberText, std::string* unitText, double* factor) {
    const double v = LeadingNumber(valueText);
    if (!InRange(v)) return kNotAvailable;
    double x = v;
    int e = 0;
    // e counts the divisions until x is below 10. For example, 1234 gives x = 1.234 and e = 3.
    while (x >= 10.0) {
        x /= 10.0;
        ++e;
    }
    int m = 0;
    // Only a value that started below 10 is scaled up. m counts the multiplications until x
    // exceeds 1, so 0.05 gives x = 5 and m = 2, and exactly 1 gives x = 10 and m = 1.
    if (e == 0) {
        while (x > 0.0 && x <= 1.0) {
            x *= 10.0;
            ++m;
        }
    }
    const UnitRow row = chooseRow(e, m);
    // Scale the normalised value back by the power of ten that the row's factor stands for.
    int shift = e - m + row.nPower;
    // For 0.05 cN·m, shift = 0 - 2 + 1 = -1 turns 5 into 0.5, which prints as "0.50 mN·m".
    for (; shift > 0; --shift) x *= 10.0;
    for (; shift < 0; ++shift) x /= 10.0;
    const std::string number = CTalvik_Send::LocalizeNumberText(languageOffset, FixedText(x, row.nDecimals));
    SetOutputs(number, row.szUnit, row.dFactor, numberText, unitText, factor);
    return number + " " + row.szUnit;
}

struct CodeText {
    std::uint8_t byCode;
    double dValue;
    const char* szText;
};

// Codes step by 20 from 40 to 220. Each entry keeps both the numeric class and its printed form.
constexpr std::array<CodeText, 10> kAccuracyClasses{{{40, 3.0, "3.0"},
                                                     {60, 2.0, "2.0"},
                                                     {80, 1.0, "1.0"},
                                                     {100, 0.5, "0.5"},
                                                     {120, 0.3, "0.3"},
                                                     {140, 0.25, "0.25"},
                                                     {160, 0.2, "0.2"},
                                                     {180, 0.15, "0.15"},
                                                     {200, 0.1, "0.1"},
                                                     {220, 0.05, "0.05"}}};

// dValue is cast to int by PulsesPerRevolutionText.
constexpr std::array<CodeText, 9> kPulseCodes{{{1, 6, "6"},
                                               {2, 30, "30"},
                                               {3, 60, "60"},
                                               {4, 90, "90"},
                                               {5, 120, "120"},
                                               {6, 180, "180"},
                                               {7, 360, "360"},
                                               {8, 720, "720"},
                                               {20, 1000, "1000"}}};

// A digit of "%04x".
int HexDigitValue(char c) {
    // Valid only for the lowercase hex digits that "%04x" produces.
    return c <= '9' ? c - '0' : c - 'a' + 10;
}

std::string StatorTypeDefault(const char* format, int type, int revision) {
    char buf[96];
    // The format takes exactly two int arguments, and longer results are cut to 95 characters.
    std::snprintf(buf, sizeof buf, format, type, revision);
    return buf;
}

}  // namespace

std::string CTalvik_Send::LocalizeNumberText(int languageOffset, std::string_view number) {
    std::string s(number);
    // English (1000) turns ',' into '.'. Any other offset turns '.' into ',', so "12.3" becomes
    // "12,3".
    const char from = languageOffset == kLanguageEnglish ? ',' : '.';
    const char to = languageOffset == kLanguageEnglish ? '.' : ',';
    for (char& c : s)
        if (c == from) c = to;
    return s;
}

std::string CTalvik_Send::FormatBridgeSignal(std::string_view valueText, int languageOffset,
                                             std::string* numberText, std::string* unitText, double* factor) {
    return FormatFixedUnit(valueText, languageOffset, "mV/V", 3, numberText, unitText, factor);
}

std::string CTalvik_Send::FormatVoltage(std::string_view valueText, int languageOffset,
                                        std::string* numberText, std::string* unitText, double* factor) {
    return FormatFixedUnit(valueText, languageOffset, "V", 2, numberText, unitText, factor);
}

std::string CTalvik_Send::FormatCurrent(std::string_view valueText, int languageOffset,
                                        std::string* numberText, std::string* unitText, double* factor) {
    return FormatFixedUnit(valueText, languageOffset, "mA", 2, numberText, unitText, factor);
}

std::string CTalvik_Send::FormatDigits(std::string_view valueText, int languageOffset,
                                       std::string* numberText, std::string* unitText, double* factor) {
    return FormatFixedUnit(valueText, languageOffset, "ADU", 0, numberText, unitText, factor);
}

std::string CTalvik_Send::FormatTorque(std::string_view valueText, int languageOffset,
                                       std::string* numberText, std::string* unitText, double* factor) {
    return FormatScaledUnit(valueText, languageOffset, TorqueRow, numberText, unitText, factor);
}

std::string CTalvik_Send::FormatForce(std::string_view valueText, int languageOffset, std::string* numberText,
                                      std::string* unitText, double* factor) {
    return FormatScaledUnit(valueText, languageOffset, ForceRow, numberText, unitText, factor);
}

std::string CTalvik_Send::FormatMass(std::string_view valueText, int languageOffset, std::string* numberText,
                                     std::string* unitText, double* factor) {
    return FormatScaledUnit(valueText, languageOffset, MassRow, numberText, unitText, factor);
}

std::string CTalvik_Send::FormatValueWithUnit(std::string_view valueText, char letter, int languageOffset,
                                              std::string* numberText, std::string* unitText,
                                              double* factor) {
    // Any other letter, including the 'T' that QuantityIndex knows, gives the unknown-quantity
    // text and leaves the outputs untouched.
    switch (letter) {
        case 'd':
            return FormatBridgeSignal(valueText, languageOffset, numberText, unitText, factor);
        case 'A':
            return FormatVoltage(valueText, languageOffset, numberText, unitText, factor);
        case 'S':
            return FormatCurrent(valueText, languageOffset, numberText, unitText, factor);
        case 'D':
            return FormatTorque(valueText, languageOffset, numberText, unitText, factor);
        case 'K':
            return FormatForce(valueText, languageOffset, numberText, unitText, factor);
        case 'W':
            return FormatMass(valueText, languageOffset, numberText, unitText, factor);
        case 'X':
            return FormatDigits(valueText, languageOffset, numberText, unitText, factor);
        default:
            return kUnknownQuantity;
    }
}

int CTalvik_Send::QuantityIndex(std::uint8_t letter) {
    constexpr std::string_view kLetters = "dASDKWXT";
    const auto pos = kLetters.find(static_cast<char>(letter));
    // Returns the letter's position, from 0 for 'd' to 7 for 'T', or -1 if the letter is not in
    // the list.
    return pos != std::string_view::npos ? static_cast<int>(pos) : -1;
}

std::string CTalvik_Send::AccuracyClassText(std::uint8_t code, int* index, double* value) {
    for (std::size_t i = 0; i < kAccuracyClasses.size(); ++i) {
        if (kAccuracyClasses[i].byCode != code) continue;
        if (index) *index = static_cast<int>(i);
        if (value) *value = kAccuracyClasses[i].dValue;
        return kAccuracyClasses[i].szText;
    }
    // An unknown code reports index -1 and class 3.0, marked "(def)" in the text.
    if (index) *index = -1;
    if (value) *value = 3.0;
    return "(def) 3.0";
}

std::string CTalvik_Send::PulsesPerRevolutionText(std::uint8_t code, int* index, int* pulses) {
    for (std::size_t i = 0; i < kPulseCodes.size(); ++i) {
        if (kPulseCodes[i].byCode != code) continue;
        if (index) *index = static_cast<int>(i);
        if (pulses) *pulses = static_cast<int>(kPulseCodes[i].dValue);
        return kPulseCodes[i].szText;
    }
    // An unknown code reports index -2 but 60 pulses. Known code 3 also gives 60, with index 2, so
    // only the index tells them apart.
    if (index) *index = -2;
    if (pulses) *pulses = 60;
    return "60";
}

std::string CTalvik_Send::VersionText(unsigned version) {
    // 65535 and above give an empty text.
    if (version >= 65535) return {};
    char hex[8];
    // Of the four hex digits, the first (k) sets the layout, the second leads the text, and the
    // third and fourth follow, with zeros added after them.
    std::snprintf(hex, sizeof hex, "%04x", version);
    const int k = HexDigitValue(hex[0]);
    // k = 0 adds two digits and puts the dot after the first. k from 1 to 3 adds k + 1 digits and
    // puts the dot after k + 1. A larger k adds k digits and no dot. For example, 0x0105 gives
    // "1.05", 0x1234 gives "23.4" and 0x5123 gives "123000".
    const int more = k == 0 ? 2 : (k <= 3 ? k + 1 : k);
    std::string text(1, hex[1]);
    for (int i = 0; i < more; ++i) text += i < 2 ? hex[2 + i] : '0';
    if (k <= 3) text.insert(static_cast<std::size_t>(k + 1), 1, '.');
    const auto firstDigit = text.find_first_not_of('0');
    text.erase(0, firstDigit == std::string::npos ? text.size() : firstDigit);
    // A dot left in front after the strip gets a 0 back: 0x0005 turns "0.05" into ".05" and then
    // back into "0.05".
    if (!text.empty() && text[0] == '.') text.insert(0, 1, '0');
    if (text.find('.') != std::string::npos) {
        // Trailing zeros after a dot are dropped, and then a bare dot, so 0x0100 turns "1.00" into
        // "1".
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') text.pop_back();
    }
    return text;
}

std::string CTalvik_Send::StatorTypeNameGerman(int type, int revision, bool amxUsb, bool noDigitalInput) {
    switch (type) {
        case 1:
        case 2:
            return "unbekannt";
        case 3:
            return "NX-VESTA";
        case 4:
            return "NX-RS485";
        case 5:
            if (!amxUsb) return "IF-USB";
            // The German names ignore revision for type 5, unlike the English ones.
            return noDigitalInput ? "OB-USB" : "OB-USB mit Digitaleingang";
        case 6:
            return "NXE-DSP";
        case 7:
            return "NX-USB";
        case 8:
            return "RS485 Speicher";
        default:
            // Unlisted types print their type and revision into a fallback text.
            return StatorTypeDefault("n.a. [Stator Typ %d|Rev %d]322421234434", type, revision);
    }
}

std::string CTalvik_Send::StatorTypeNameEnglish(int type, int revision, bool amxUsb, bool noDigitalInput) {
    switch (type) {
        case 1:
        case 2:
            return "unknown";
        case 3:
            return "NX-VESTA";
        case 4:
            return "NX-RS485";
        case 5: {
            if (!amxUsb) return "IF-USB";
            // With amxUsb set, revision 6 and above gets the second-generation name.
            const std::string name = revision < 6 ? "AMX-USB" : "AMX-USB2";
            return noDigitalInput ? name : name + " with digital input";
        }
        case 6:
            return "NXE-DSP";
        case 7:
            return "NX-USB";
        case 8:
            return "RS485 memory";
        default:
            return StatorTypeDefault("n.a. [Stator Typ %d|Rev %d]322421234435", type, revision);
    }
}

std::string CTalvik_Send::StatorTypeName(int type, int revision, bool amxUsb, bool noDigitalInput,
                                         int languageOffset) {
    // Offsets 0, 2000 and 3000 pick German, and every other offset, 1000 included, picks English.
    const bool german = languageOffset == 0 || languageOffset == 2000 || languageOffset == 3000;
    return german ? StatorTypeNameGerman(type, revision, amxUsb, noDigitalInput)
                  : StatorTypeNameEnglish(type, revision, amxUsb, noDigitalInput);
}

unsigned CTalvik_Send::LowPassIndexToHz(unsigned index) {
    // Index 0 and any unknown index give 30 Hz.
    switch (index) {
        case 1:
            return 300;
        case 2:
            return 1000;
        case 3:
            return 3000;
        default:
            return 30;
    }
}

unsigned CTalvik_Send::LowPassHzToIndex(unsigned frequency) {
    // Rounds up to the next filter, so 500 Hz gives index 2 (1000 Hz). Frequencies above 65536
    // fall back to index 0.
    if (frequency <= 30) return 0;
    if (frequency <= 300) return 1;
    if (frequency <= 1000) return 2;
    if (frequency <= 65536) return 3;
    return 0;
}

char CTalvik_Send::SixBitToChar(std::uint8_t code) {
    // Codes 64 and above print as '?', the same as code 63.
    return code < kSixBitTextCode.size() ? kSixBitTextCode[code] : '?';
}

std::uint8_t CTalvik_Send::CharToSixBit(char character) {
    const auto pos = kSixBitTextCode.find(character);
    // Characters outside the table map to 63, which prints back as '?'.
    return pos == std::string_view::npos ? 63 : static_cast<std::uint8_t>(pos);
}

void CTalvik_Send::BlockDateToText(std::string_view answer, std::int64_t* seconds, BlockCalendar* time,
                                   std::string* text, unsigned* seconds32) {
    constexpr const char* kDateError = "ERROR DATE TIME";
    constexpr std::size_t kDateByte = 7;
    // At least 11 bytes are needed. A short answer sets only the error text and leaves the seconds
    // and calendar outputs unchanged.
    if (answer.size() < kDateByte + 4) {
        if (text) *text = kDateError;
        return;
    }
    // Bytes 7 to 10 hold a big-endian count of seconds, which goes through localtime_r, so the
    // text follows the local time zone.
    const std::uint32_t s = (std::uint32_t{wire::At(answer, kDateByte)} << 24) |
                            (std::uint32_t{wire::At(answer, kDateByte + 1)} << 16) |
                            (std::uint32_t{wire::At(answer, kDateByte + 2)} << 8) |
                            wire::At(answer, kDateByte + 3);
    if (seconds) *seconds = s;
    if (seconds32) *seconds32 = s;
    const std::time_t t = static_cast<std::time_t>(s);
    std::tm local{};
    const bool formed = localtime_r(&t, &local) != nullptr;
    // The calendar is written only when localtime_r succeeds, with months counted from 1 and the
    // full year.
    if (formed && time) {
        *time = {local.tm_sec,         local.tm_min,  local.tm_hour, local.tm_mday, local.tm_mon + 1,
                 local.tm_year + 1900, local.tm_wday, local.tm_yday, local.tm_isdst};
    }
    if (!text) return;
    const int year = local.tm_year + 1900;
    const int month = local.tm_mon + 1;
    // Years outside 1970 to 3000, out-of-range fields, or a failed conversion give the error
    // string.
    if (!formed || local.tm_sec > 60 || local.tm_min > 60 || local.tm_hour > 24 || local.tm_mday < 1 ||
        local.tm_mday > 31 || month < 1 || month > 12 || year < 1970 || year > 3000) {
        *text = kDateError;
        return;
    }
    char buf[96];
    // %2i pads with blanks, which then become zeros, while '_' becomes a blank. For example, day
    // 5, month 3 and hour 9 give "05.03." and "09:", and the text ends with " Uhr".
    std::snprintf(buf, sizeof buf, "%2i.%2i.%4i_%2i:%2i:%2i_Uhr", local.tm_mday, month, year, local.tm_hour,
                  local.tm_min, local.tm_sec);
    std::string out(buf);
    for (char& c : out) {
        if (c == ' ')
            c = '0';
        else if (c == '_')
            c = ' ';
    }
    *text = out;
}
