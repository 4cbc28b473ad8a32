#pragma once
// Where a run's value vectors become points of the run's record: the live chart's diagram form
// rounds them to their channels' decimals, thins them by the chart's averaging, times them on the
// time axis (or takes the X channel) and adds each channel's point to its curve. UI thread only.

#include <array>
#include <cstdint>

class IRunPlot {
public:
    virtual ~IRunPlot() = default;
    // values and active: channels A to D; multi: several sensors are served; curveOfChannel: the
    // curve of each channel (-1 none); xOut, when not null: the point's time on a time axis (left
    // as it is on an X-Y diagram).
    virtual void AddMeasuredPoint(const double* values, bool multi, const std::uint8_t* active,
                                  const std::array<int, 4>& curveOfChannel, double* xOut) = 0;
    // The run ended on a vector that is not trusted: its points leave the record, and the final
    // values are those of the vector before it.
    virtual void DropLastVector() = 0;
};
