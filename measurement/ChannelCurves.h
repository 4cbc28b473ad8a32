#pragma once
// Which channel feeds which curve of the live chart and which column of the measured-values file.
// One decision, made when a run starts from the diagram axes of the measurement settings: the chart
// adds each channel's points to its curve, the writer reads each column from that curve, and the
// column headings name the same channels, so chart, rows and headings cannot disagree.
//
// A channel shown on a Y axis goes to that axis's curve, since the chart labels each curve with its
// axis's channel; a recorded channel on no Y axis takes a free curve (hidden on the chart, still
// written). An X-Y diagram plots every recorded channel but the X channel against it; the file holds
// the X column first. Channels are sensors 1 to 4 when several sensors are served.

#include <array>
#include <vector>

struct ChannelCurves {
    static constexpr int NONE = -1;

    struct Column {
        int channel = 0;  // whose values, decimals, unit and heading
        int curve = 0;    // read from this curve of the chart
        bool x = false;   // the points' x (the X channel of an X-Y diagram) instead of their y
        bool operator==(const Column&) const = default;
    };

    int xChannel = NONE;  // the channel on the X axis, NONE for a time axis
    std::array<int, 4> curveOfChannel{NONE, NONE, NONE, NONE};
    std::vector<Column> columns;  // in the file's order

    bool operator==(const ChannelCurves&) const = default;
};

// recorded: the channels recorded in the run; axisSource: per axis X, Y1 to Y4 its source when the
// axis is on, else 0 (1 time, 2 to 5 channel A to D).
ChannelCurves AssignChannelCurves(const std::array<bool, 4>& recorded, const std::array<int, 5>& axisSource);
