#pragma once
// What a display channel shows and in which unit: the unit table of its quantity and the display
// settings. The displays own one per channel A to D; the link reads the units and the nominal
// count to compute scale factors, and writes the standard-unit factor and the software-scaling unit.

#include <array>
#include <cstdint>
#include <string>

struct ChannelDisplayRecord {
    static constexpr int UNITS = 32;

    // Markers in anUnitStringId besides the text numbers of real units.
    static constexpr int UNIT_NONE = -6;             // an entry without unit ("n.a.")
    static constexpr int UNIT_SOFTWARE_SCALING = 1;  // the sensor's own scaling unit, or the plain input
    static constexpr int UNIT_INPUT_END = -7;        // ends the one entry of a plain input channel

    // Per unit entry: its text number n (the German text is string 5000 + n, or one of the markers
    // above), its factor from the quantity's base unit, and its text in the language of the fill.
    std::array<int, UNITS> anUnitStringId{};
    std::array<double, UNITS> adUnitFactor{};
    std::array<std::string, UNITS> astrUnitText;
    int nSelectedUnit = 0;
    std::uint8_t byQuantity = 0;  // quantity type letter
    int nDecimals = 0;
    int nAveragingIndex = 0;
    bool bSignInverted = false;
    // 0 digital display hidden, 1 shown, 2 channel not available, 3 position without a channel.
    std::uint8_t byDisplaySwitch = 0;
    // The entry after the standard units is the sensor's software-scaling unit.
    int nStandardUnitCount = 0;
    double dStandardUnitFactor = 1.0;
    // The nominal converter count of the sensor's active calibration; 0 when it is unknown.
    int nNominalCount = 0;
    // The measurement settings may change this channel's display settings.
    bool bSettingsEditable = false;
    // 1 no tare applied, 0 tare applied.
    std::uint8_t byTareState = 1;
};
