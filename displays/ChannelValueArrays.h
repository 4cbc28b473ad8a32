#pragma once
// The values of display channels A to D (index 0 to 3) as the value distribution makes them from the
// link's readings: the value, the tare and the minimum and maximum holds, each with the copy last
// shown in the channel's form. The measurement run owns them; the distribution works on them.

#include <array>

struct ChannelValueArrays {
    static constexpr int CHANNELS = 4;

    std::array<double, CHANNELS> adValue{};
    std::array<double, CHANNELS> adValueShown{};
    std::array<double, CHANNELS> adTara{};
    std::array<double, CHANNELS> adTaraShown{};
    std::array<double, CHANNELS> adMin{};
    std::array<double, CHANNELS> adMinShown{};
    std::array<double, CHANNELS> adMax{};
    std::array<double, CHANNELS> adMaxShown{};
    std::array<double, CHANNELS> adMaxCopy{};

    // The holds start anew and each shown copy differs from what it shows, so that the next
    // sample writes every field.
    void ResetShownAndHolds() {
        for (int c = 0; c < CHANNELS; ++c) {
            adValueShown[c] = adValue[c] == -10.0 ? -9.0 : -10.0;
            adTaraShown[c] = adTara[c] == -10.0 ? -9.0 : -10.0;
            adMin[c] = adMinShown[c] = 1e99;
            adMax[c] = adMaxShown[c] = adMaxCopy[c] = -1e99;
        }
    }
};
