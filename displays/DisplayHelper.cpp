/*
 * Formats the values a measuring channel shows. The public Format methods each pass a quantity
 * letter and a chooser to Finish. Finish parses the number, rejects values outside the displayable
 * range, and lets the chooser pick the unit string, the shown number and its decimals. It then
 * builds the text and writes the optional outputs. Torque, force and mass use AutoRange with
 * decade-indexed row tables; the other quantities use Fixed with one unit. FormatValue picks the
 * formatter from the quantity letter and the mode, and MeasurandName supplies sensor-specific
 * names in mode 2.
 */
#include "displays/DisplayHelper.h"

#include <algorithm>
#include <array>

#include "common/DateTimeText.h"
#include "common/Helpers.h"
#include "common/TextFormat.h"
#include "displays/DisplayFrame.h"
#include "displays/UnitTable.h"
#include "platform/StringTable.h"
#include "sensorlink/Talvik_Send.h"

namespace {

// Lower and upper bounds shared by every quantity formatter; Finish gives "n.a." for a parsed
// number outside them.
constexpr double kSmallestRange = 0.01;
constexpr double kLargestRange = 9.99e15;
constexpr const char* kNotAvailable = "n.a.";
constexpr const char* kTemperatureRange = "[-200 °C; 860 °C]";
constexpr const char* kNoValue = "---";

// Units of the auto-ranging rows.
constexpr int kMNm = CDisplayHelper::TEXT_MEGA_NEWTON_METRE, kkNm = 5091, kNm = 5092, kcNm = 5093,
              kmNm = 5094;
constexpr int kMN = 5537, kkN = 5530, kN = 5528, kmN = 5529;
constexpr int kTonne = 5533, kKg = 5532, kG = 5531, kMg = 5538;

// One row: unit, the power of ten the normalised number is multiplied with, decimals.
struct Row {
    // A unit string number without the language offset; Finish adds the offset before loading the
    // text.
    int nStringId;
    // Applied to the mantissa left by AutoRange, which lies in [1, 10) for the k rows; a negative
    // power divides by ten that many times.
    int nPower;
    int nDecimals;
};

// Rows by k = 1 to 15 (number in [10^k, 10^(k+1))), index k - 1.
constexpr std::array<Row, 15> kTorqueByK = {{{kcNm, 1, 1},
                                             {kNm, 0, 2},
                                             {kNm, 1, 1},
                                             {kNm, 2, 1},
                                             {kkNm, 0, 2},
                                             {kkNm, 1, 1},
                                             {kkNm, 2, 1},
                                             {kkNm, 3, 1},
                                             {kkNm, 4, 0},
                                             {kMNm, 2, 1},
                                             {kMNm, 3, 1},
                                             {kMNm, 4, 0},
                                             {kMNm, 5, 0},
                                             {kMNm, 6, 0},
                                             {kMNm, 7, 0}}};

// Builds the 15 k rows shared by force and mass: three decades shown in the base unit, then three
// in the kilo unit, then the rest in the mega unit with growing powers. For example, k = 4 selects
// {kilo, 1, 1}, so 23400 base units become 2.34 × 10 = 23.4 kilo units.
constexpr std::array<Row, 15> KiloMegaRows(int base, int kilo, int mega) {
    return {{{base, 1, 1},
             {base, 2, 1},
             {kilo, 0, 2},
             {kilo, 1, 1},
             {kilo, 2, 1},
             {mega, 0, 2},
             {mega, 1, 1},
             {mega, 2, 1},
             {mega, 3, 1},
             {mega, 4, 0},
             {mega, 5, 0},
             {mega, 6, 0},
             {mega, 7, 0},
             {mega, 8, 0},
             {mega, 9, 0}}};
}
// Force rows use N, kN and MN as base, kilo and mega unit.
constexpr std::array<Row, 15> kForceByK = KiloMegaRows(kN, kkN, kMN);
// Mass rows use g, kg and tonne in the same three roles.
constexpr std::array<Row, 15> kMassByK = KiloMegaRows(kG, kKg, kTonne);

// Rows by j = 0 to 3 for numbers below 10 (j decades below 10).
constexpr std::array<Row, 4> kTorqueByJ = {{{kcNm, 0, 2}, {kmNm, 0, 1}, {kmNm, -1, 2}, {kmNm, -2, 2}}};
// For force and mass, numbers of 1 or less move to the milli unit. For example, 0.5 gives j = 1
// and x = 5, and the row {kmN, 2, 1} shows 500.0.
constexpr std::array<Row, 4> kForceByJ = {{{kN, 0, 2}, {kmN, 2, 1}, {kmN, 1, 1}, {kmN, 0, 1}}};
constexpr std::array<Row, 4> kMassByJ = {{{kG, 0, 2}, {kMg, 2, 1}, {kMg, 1, 1}, {kMg, 0, 1}}};

// Multiplies or divides by ten once per step rather than calling pow; a power of 0 returns x
// unchanged.
double Scaled(double x, int power) {
    for (; power > 0; --power) x *= 10.0;
    for (; power < 0; ++power) x /= 10.0;
    return x;
}

// Auto-ranging: the decade of the number selects the row; the row scales the normalised mantissa.
CDisplayHelper::Choice AutoRange(double number, const std::array<Row, 15>& byK,
                                 const std::array<Row, 4>& byJ) {
    // Precondition from Finish: number lies in [0.01, 9.99e15], so both loops end.
    double x = number;
    int k = 0;
    // Counts the decades above 10. For example, 12345 takes k = 4 and leaves x = 1.2345.
    while (x >= 10.0) {
        x /= 10.0;
        ++k;
    }
    if (k >= 1) {
        // k is capped at 15 so the largest numbers use the last row. For example, 12345 uses the
        // torque row {kNm, 2, 1} and shows 123.5 N·m.
        const Row& row = byK[static_cast<std::size_t>(std::min(k, 15) - 1)];
        return {row.nStringId, Scaled(x, row.nPower), row.nDecimals};
    }
    int j = 0;
    // Scales numbers of at most 1 up by at most three decades. Exactly 1.0 becomes 10 with j = 1.
    // The smallest value 0.01 ends at j = 3, which for torque shows 0.10 mN·m.
    while (x > 0.0 && x <= 1.0 && j < 3) {
        x *= 10.0;
        ++j;
    }
    // j = 0 means the number already lay in (1, 10), and it is shown with the base unit's row.
    const Row& row = byJ[static_cast<std::size_t>(j)];
    return {row.nStringId, Scaled(x, row.nPower), row.nDecimals};
}

// One chooser per fixed-unit quantity: the number is shown unscaled, with the given unit and
// decimals.
template <int StringId, int Decimals>
CDisplayHelper::Choice Fixed(double number) {
    return {StringId, number, Decimals};
}

}  // namespace

struct CDisplayHelper::Outputs {
    std::string* pNumberText;
    std::string* pUnitText;
    int* pUnitStringId;
    int* pUnitIndex;
    int* pDecimals;
    double* pUnitFactor;
};

// The negated comparison also rejects a NaN from an unparsable text.
std::string CDisplayHelper::Finish(char letter, const std::string& strValue, const Outputs& out,
                                   Choice (*choose)(double number)) {
    const double number = ReadDecimal(strValue);
    if (!(number >= kSmallestRange && number <= kLargestRange)) return kNotAvailable;
    const Choice choice = choose(number);
    // Without a frame, the string offset falls back to 1000.
    const int offset = m_pMainFrame ? m_pMainFrame->GetLanguageOffset() : 1000;

    // The number is formatted with '.' first, and only the final texts get the UI language's
    // decimal sign.
    std::string numberText = FixedText(choice.dShown, choice.nDecimals);
    std::string unitText = plat::LoadStringOrEmpty(static_cast<UINT>(choice.nStringId + offset));
    const std::string text = numberText + " " + unitText;

    // Each output pointer may be null and is then skipped.
    if (out.pUnitStringId) *out.pUnitStringId = choice.nStringId;
    double factor = 1.0;
    // Maps the chosen unit string to its position in the letter's unit table. That position and
    // its conversion factor go to the caller; the factor starts at 1.0 in case the lookup leaves
    // it untouched.
    const int index = UnitTable::IndexByLetter(letter, choice.nStringId, &factor);
    if (out.pUnitIndex) *out.pUnitIndex = index;
    if (out.pUnitFactor) *out.pUnitFactor = factor;
    if (out.pDecimals) *out.pDecimals = choice.nDecimals;
    if (out.pNumberText && out.pUnitText) {
        *out.pNumberText = LocalizeDecimalSeparator(offset, numberText);
        *out.pUnitText = LocalizeDecimalSeparator(offset, unitText);
    }
    return LocalizeDecimalSeparator(offset, text);
}

std::string CDisplayHelper::FormatTorque(const std::string& strValue, std::string* pNumberText,
                                         std::string* pUnitText, int* pUnitStringId, int* pUnitIndex,
                                         int* pDecimals, double* pUnitFactor) {
    // The torque chooser is a capture-free lambda, so it converts to the plain function pointer
    // that Finish takes.
    return Finish('D', strValue, {pNumberText, pUnitText, pUnitStringId, pUnitIndex, pDecimals, pUnitFactor},
                  [](double n) { return AutoRange(n, kTorqueByK, kTorqueByJ); });
}

std::string CDisplayHelper::FormatForce(const std::string& strValue, std::string* pNumberText,
                                        std::string* pUnitText, int* pUnitStringId, int* pUnitIndex,
                                        int* pDecimals, double* pUnitFactor) {
    return Finish('K', strValue, {pNumberText, pUnitText, pUnitStringId, pUnitIndex, pDecimals, pUnitFactor},
                  [](double n) { return AutoRange(n, kForceByK, kForceByJ); });
}

std::string CDisplayHelper::FormatMass(const std::string& strValue, std::string* pNumberText,
                                       std::string* pUnitText, int* pUnitStringId, int* pUnitIndex,
                                       int* pDecimals, double* pUnitFactor) {
    return Finish('W', strValue, {pNumberText, pUnitText, pUnitStringId, pUnitIndex, pDecimals, pUnitFactor},
                  [](double n) { return AutoRange(n, kMassByK, kMassByJ); });
}

std::string CDisplayHelper::FormatBridgeSignal(const std::string& strValue, std::string* pNumberText,
                                               std::string* pUnitText, int* pUnitStringId, int* pUnitIndex,
                                               int* pDecimals, double* pUnitFactor) {
    return Finish('d', strValue, {pNumberText, pUnitText, pUnitStringId, pUnitIndex, pDecimals, pUnitFactor},
                  Fixed<5534, 3>);
}

std::string CDisplayHelper::FormatVoltage(const std::string& strValue, std::string* pNumberText,
                                          std::string* pUnitText, int* pUnitStringId, int* pUnitIndex,
                                          int* pDecimals, double* pUnitFactor) {
    return Finish('A', strValue, {pNumberText, pUnitText, pUnitStringId, pUnitIndex, pDecimals, pUnitFactor},
                  Fixed<5535, 2>);
}

std::string CDisplayHelper::FormatCurrent(const std::string& strValue, std::string* pNumberText,
                                          std::string* pUnitText, int* pUnitStringId, int* pUnitIndex,
                                          int* pDecimals, double* pUnitFactor) {
    return Finish('S', strValue, {pNumberText, pUnitText, pUnitStringId, pUnitIndex, pDecimals, pUnitFactor},
                  Fixed<5536, 2>);
}

std::string CDisplayHelper::FormatTemperature(const std::string& strValue, std::string* pNumberText,
                                              std::string* pUnitText, int* pUnitStringId, int* pUnitIndex,
                                              int* pDecimals, double* pUnitFactor) {
    return Finish('T', strValue, {pNumberText, pUnitText, pUnitStringId, pUnitIndex, pDecimals, pUnitFactor},
                  Fixed<5539, 2>);
}

// 'X' and every letter the unit tables do not know: the number in the "unknown" unit, entry 0 of
// their table (their raw counts, "ADU", are entry 1, a unit the user may choose).
std::string CDisplayHelper::FormatOther(const std::string& strValue, std::string* pNumberText,
                                        std::string* pUnitText, int* pUnitStringId, int* pUnitIndex,
                                        int* pDecimals, double* pUnitFactor) {
    return Finish('X', strValue, {pNumberText, pUnitText, pUnitStringId, pUnitIndex, pDecimals, pUnitFactor},
                  Fixed<5361, 0>);
}

// "n.a." without a frame, for a stator id outside 4 to 7, or for a quantity that has no measurand
// name.
std::string CDisplayHelper::MeasurandName(int nChannel, char letter) const {
    if (!m_pMainFrame) return kNotAvailable;
    // With a single active port, every channel reads sensor 0; otherwise the channel is clamped to
    // 0 to 3.
    const int sensor = m_pMainFrame->GetCountActivePorts() > 1 ? std::clamp(nChannel, 0, 3) : 0;
    const int statorType = m_pMainFrame->SensorRecord(sensor).byStatorId;
    if (statorType < 4 || statorType > 7) return kNotAvailable;
    const int id = MeasurandNameId(CTalvik_Send::QuantityIndex(static_cast<std::uint8_t>(letter)));
    if (id < 0) return kNotAvailable;
    return plat::LoadStringOrEmpty(static_cast<UINT>(id + m_pMainFrame->GetLanguageOffset()));
}

std::string CDisplayHelper::FormatValue(int nChannel, std::string strValue, const char* pQuantityLetter,
                                        int nMode, std::string* pNumberText, std::string* pUnitText,
                                        int* pUnitStringId, int* pUnitIndex, int* pDecimals,
                                        double* pUnitFactor) {
    // A zero letter, from having neither a pointer nor a frame, falls through to FormatOther in
    // modes 1 and 2.
    char letter = 0;
    if (pQuantityLetter)
        letter = *pQuantityLetter;
    else if (m_pMainFrame)
        letter = static_cast<char>(m_pMainFrame->ChannelDisplay(std::clamp(nChannel, 0, 3)).byQuantity);

    // Only temperature, voltage, current and bridge signal are replaced in mode 2; torque, force,
    // mass and other letters format as in mode 1.
    if (nMode == 2) {
        if (letter == 'T') return kTemperatureRange;
        if (letter == 'A' || letter == 'S' || letter == 'd') return MeasurandName(nChannel, letter);
    }
    if (nMode == 1 || nMode == 2) {
        using Formatter = std::string (CDisplayHelper::*)(const std::string&, std::string*, std::string*,
                                                          int*, int*, int*, double*);
        // Letters outside the switch keep FormatOther.
        Formatter format = &CDisplayHelper::FormatOther;
        switch (letter) {
            case 'D':
                format = &CDisplayHelper::FormatTorque;
                break;
            case 'K':
                format = &CDisplayHelper::FormatForce;
                break;
            case 'W':
                format = &CDisplayHelper::FormatMass;
                break;
            case 'd':
                format = &CDisplayHelper::FormatBridgeSignal;
                break;
            case 'A':
                format = &CDisplayHelper::FormatVoltage;
                break;
            case 'S':
                format = &CDisplayHelper::FormatCurrent;
                break;
            case 'T':
                format = &CDisplayHelper::FormatTemperature;
                break;
            default:
                break;
        }
        return (this->*format)(strValue, pNumberText, pUnitText, pUnitStringId, pUnitIndex, pDecimals,
                               pUnitFactor);
    }

    // Any other mode: the placeholder is returned without a unit, and every other text gets a
    // space and the channel's selected unit. An empty unit still leaves the trailing space.
    if (strValue == kNoValue) return strValue;
    std::string unit;
    if (m_pMainFrame) {
        // A unit index outside the record's entries shows the number without a unit.
        const ChannelDisplayRecord& record = m_pMainFrame->ChannelDisplay(std::clamp(nChannel, 0, 3));
        if (record.nSelectedUnit >= 0 && record.nSelectedUnit < ChannelDisplayRecord::UNITS)
            unit = record.astrUnitText[static_cast<std::size_t>(record.nSelectedUnit)];
    }
    return strValue + " " + unit;
}
