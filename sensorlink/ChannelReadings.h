#pragma once
// What the link itself writes for display channels A to D (index 0 to 3): the raw readings it
// decodes and the scale factors it computes from the sensor's calibration and the chosen units.
// The values, tares and holds made from them belong to the measurement layer.

#include <array>

struct ChannelReadings {
    static constexpr int CHANNELS = 4;

    std::array<int, CHANNELS> anRaw{};      // signed 16-bit reading of the sensor
    std::array<int, CHANNELS> anRawPrev{};  // the reading last handed to the displays
    std::array<double, CHANNELS> adScaleFactor{1.0, 1.0, 1.0, 1.0};
};
