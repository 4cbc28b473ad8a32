#pragma once
// The measured values of display channels A to D (index 0 to 3). The link writes the raw readings
// and the scale factors; the frame's value distribution computes the values and holds from them.

#include <array>

struct ChannelValueArrays {
    static constexpr int CHANNELS = 4;

    std::array<int, CHANNELS> anRaw{};      // signed 16-bit reading of the sensor
    std::array<int, CHANNELS> anRawPrev{};  // the reading last handed to the displays
    std::array<double, CHANNELS> adScaleFactor{1.0, 1.0, 1.0, 1.0};
    std::array<double, CHANNELS> adValue{};
    std::array<double, CHANNELS> adValueShown{};
    std::array<double, CHANNELS> adTara{};
    std::array<double, CHANNELS> adTaraShown{};
    std::array<double, CHANNELS> adMin{};
    std::array<double, CHANNELS> adMinShown{};
    std::array<double, CHANNELS> adMax{};
    std::array<double, CHANNELS> adMaxShown{};
    std::array<double, CHANNELS> adMaxCopy{};
};
