// The calculation of an adjustment: from the averaged zero, control and adjust readings of channels
// A and B and the values the user entered, the offset, the gains at the adjust value and at the
// control point, and the nominal count that the new user calibration block holds.
//
// Every value computed here goes into a 16-bit field of the sensor's user calibration block. A value
// that field cannot hold is refused with its flag, never written wrong: a gain must stay below 2.0
// (65535 / 32768 is the largest the field holds), and the nominal count, the converter count at the
// upper range value, must lie within 1 to 65535.
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/DialogService.h"
#include "setup/CalibrationFrame.h"
#include "setup/CalibrationLink.h"
#include "setup/DlgSensorCalibration.h"

namespace {

constexpr int kMidScale = 32768;
constexpr double kFixedPointOne = 32768.0;
constexpr double kLargestField = 65535.0;
// A control reading within this many counts of the zero reading shows no control signal.
constexpr int kControlApart = 2500;
constexpr double kThresholdShare = 0.4;
constexpr int kTextNominalTooLarge = 5396;

struct Readings {
    int zero = 0;
    int control = 0;
    int adjust = 0;
};

Readings ReadingsOf(const CalibChannelRecord& r, std::uint8_t source) {
    switch (source) {
        case 0:
            return {r.nRawZero, r.nRawControl, r.nRawScale};
        case 1:
            return {r.nScalZero + kMidScale, r.nScalControl + kMidScale, r.nScalScale + kMidScale};
        default:
            return {};
    }
}

// The digits text as typed, read as a base-10 number (what does not read as one counts 0).
std::uint32_t DigitsOf(const std::string& text) {
    char* end = nullptr;
    const unsigned long value = std::strtoul(text.c_str(), &end, 10);
    return end == text.c_str() ? 0 : static_cast<std::uint32_t>(value);
}

void UseAdjustAsControl(CalibChannelRecord& r) {
    r.dRawControl = r.dRawScale;
    r.nRawControl = r.nRawScale;
    r.dScalControl = r.dScalScale;
    r.nScalControl = r.nScalScale;
}

std::string WithChannel(std::string text, char channel) {
    const auto at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, 1, channel);
    return text;
}

}  // namespace

bool CDlgSensorCalibration::GainToFixedPoint(double gain, std::uint32_t* out) {
    *out = 0;
    if (!(gain >= 0.0)) return false;  // negative, or not a number
    const double fixed = std::trunc(gain * kFixedPointOne);
    if (!(fixed <= kLargestField)) return false;
    *out = static_cast<std::uint32_t>(fixed);
    return true;
}

bool CDlgSensorCalibration::IsControlApartFromZero(int channel, std::uint8_t source) const {
    if (channel < 0 || channel > 1 || source > 1) return false;
    const Readings r = ReadingsOf(m_frame.Link().CalibRecord(channel), source);
    return std::abs(r.control - r.zero) > kControlApart;
}

std::string CDlgSensorCalibration::NoControlQuestion(char channel) {
    return WithChannel(
        "Der gemessene Wert von Kanal %s bei aufgeschalteter Kontrolle liegt viel zu nah am "
        "Nullpunkt.\n\n"
        "Sie haben zwei M\u00f6glichkeiten, wie Sie fortfahren k\u00f6nnen:\n\n"
        "\t- Der Sensor verf\u00fcgt \u00fcber keine eingebaute Kontrolle\n"
        "\t  dann klicken Sie auf \"Ja\"\n"
        "\t  (Kontrollverst\u00e4rkung == Justierverst\u00e4rkung).\n\n"
        "\t- Routine abbrechen dann klicken Sie auf \"Nein\".",
        channel);
}

bool CDlgSensorCalibration::CalcualteCalibValues(bool ask, int kind, unsigned* flags) {
    const auto source = static_cast<std::uint8_t>(kind);
    bool ok = true;
    *flags = 0;
    dPercentOfUpperRangeValueChA = m_dAcceptedAdjustValueA / m_dUpperRangeValueUnitA;
    dPercentOfUpperRangeValueChB = m_dAcceptedAdjustValueB / m_dUpperRangeValueUnitB;

    ICalibrationLink& link = Link();
    CalibChannelRecord records[2] = {link.CalibRecord(0), link.CalibRecord(1)};
    for (int c = 0; c < 2; ++c) {
        bool useAdjust = records[c].bNoControlCheck;
        if (!useAdjust && ask && !IsControlApartFromZero(c, source))
            useAdjust = AfxMessageBox(NoControlQuestion(c == 0 ? 'A' : 'B'),
                                      MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) == IDYES;
        if (!useAdjust) continue;
        UseAdjustAsControl(records[c]);
        link.SetCalibRecord(c, records[c]);
    }

    const Readings r[2] = {ReadingsOf(records[0], source), ReadingsOf(records[1], source)};
    m_ulDigitsA = DigitsOf(m_strDigitsA);
    m_ulDigitsB = DigitsOf(m_strDigitsB);
    const std::uint32_t digits[2] = {m_ulDigitsA, m_ulDigitsB};
    const double fraction[2] = {dPercentOfUpperRangeValueChA, dPercentOfUpperRangeValueChB};
    const RotorHeaderContent& header = link.Sensor(0).sRotorHeader;
    const double upperRange[2] = {header.dUpperRangeA, header.dUpperRangeB};

    for (int c = 0; c < 2; ++c) {
        const auto threshold = static_cast<std::int64_t>(digits[c] * kThresholdShare);
        if (static_cast<std::int64_t>(r[c].adjust) <= r[c].zero + threshold) {
            *flags |= c == 0 ? ADJUST_LOW_A : ADJUST_LOW_B;
            ok = false;
        }
    }
    if (!ok) return false;

    for (int c = 0; c < 2; ++c) records[c].nAdjustOffset = kMidScale - r[c].zero;
    double control[2] = {0.0, 0.0};
    for (int c = 0; c < 2; ++c) control[c] = upperRange[c] != 0.0 ? fraction[c] / upperRange[c] : 0.0;

    for (int c = 0; c < 2; ++c) {
        const double d = r[c].control - kMidScale + records[c].nAdjustOffset;
        const double gain = d != 0.0 ? digits[c] / d : 0.0;
        std::uint32_t fixed = 0;
        if (!GainToFixedPoint(gain, &fixed)) {
            *flags |= c == 0 ? GAIN_CTRL_A : GAIN_CTRL_B;
            ok = false;
        }
        records[c].nAdjustControl = static_cast<int>(fixed);
    }
    for (int c = 0; c < 2; ++c) {
        const double n = r[c].adjust - kMidScale + records[c].nAdjustOffset;
        const double gain = fraction[c] == 0.0 || n * control[c] == 0.0
                                ? 0.0
                                : ((digits[c] / fraction[c]) / n) * control[c] * upperRange[c];
        std::uint32_t fixed = 0;
        if (!GainToFixedPoint(gain, &fixed)) {
            *flags |= c == 0 ? GAIN_A : GAIN_B;
            ok = false;
        }
        records[c].nAdjustGain = static_cast<int>(fixed);
    }
    for (int c = 0; c < 2; ++c) link.SetCalibRecord(c, records[c]);
    if (!ok) return false;

    // The block's nominal count is the converter count at the upper range value: the digits the
    // user gave for the adjust value, divided by the adjust value's share of the upper range value.
    double nominal[2] = {0.0, 0.0};
    for (int c = 0; c < 2; ++c) {
        nominal[c] = std::trunc(digits[c] / fraction[c]);
        if (nominal[c] >= 1.0 && nominal[c] <= kLargestField) continue;
        *flags |= c == 0 ? NOMINAL_COUNT_A : NOMINAL_COUNT_B;
        ok = false;
        if (ask)
            AfxMessageBox(WithChannel(Text(kTextNominalTooLarge), c == 0 ? 'A' : 'B'),
                          MB_OK | MB_ICONEXCLAMATION);
    }
    if (!ok) return false;
    m_ulDigitsA = static_cast<std::uint32_t>(nominal[0]);
    m_ulDigitsB = static_cast<std::uint32_t>(nominal[1]);
    return true;
}
