#pragma once
// What a display channel shows and in which unit: the unit table of its quantity and the display
// settings. The displays own one per channel A to D; the link reads the units and the nominal
// count to compute scale factors, and writes the standard-unit factor and the software-scaling unit.

#include <array>
#include <cstdint>
#include <string>

struct ChannelDisplayRecord {
    static constexpr int UNITS = 32;

    // Per unit entry: its text number n (the German text is string 5000 + n; 0 for an entry that
    // is no string-table unit, such as the sensor's software-scaling unit), its factor from the
    // quantity's base unit, and its text.
    std::array<int, UNITS> anUnitStringId{};
    std::array<double, UNITS> adUnitFactor{};
    std::array<std::string, UNITS> astrUnitText;
    int nSelectedUnit = 0;
    std::uint8_t byQuantity = 0;  // quantity type letter
    int nDecimals = 0;
    int nAveragingIndex = 0;
    bool bSignInverted = false;
    std::uint8_t byDisplaySwitch = 0;
    // The entry after the standard units is the sensor's software-scaling unit.
    int nStandardUnitCount = 0;
    double dStandardUnitFactor = 1.0;
    // The nominal converter count of the sensor's active calibration; 0 when it is unknown.
    int nNominalCount = 0;
};
