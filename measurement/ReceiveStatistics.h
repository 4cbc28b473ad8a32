#pragma once
// The receive statistics of a multi-sensor stream that a developer watches on the measuring pane:
// per sensor the single missing values, the receptions that ended inside a record, the bytes left
// over, the longest receive buffer and queue (in all and over the last 100 receptions). Each
// report says whether the figure is to be shown anew.

#include <array>
#include <optional>
#include <string_view>

#include "sensorlink/LinkServices.h"

class CReceiveStatistics {
public:
    static constexpr int SENSORS = 4;
    static constexpr int KINDS = 7;

    // The figure to show for sensor 0 to 3 after the report of value, or nothing when the shown one
    // stays. A negative value counts one more missing value or incomplete line, and resets the
    // longest queue.
    std::optional<int> Report(ReceiveStat kind, int sensor, int value);
    int Value(ReceiveStat kind, int sensor) const;

    // The developer's diagnostics are shown to the developers of the program, known by their user
    // name (compared without case, blanks around it ignored).
    static bool IsDeveloperUser(std::string_view userName);

private:
    std::array<std::array<int, SENSORS>, KINDS> m_values{};
    // The incomplete-line count last shown, for all sensors: a flood of them is shown in steps of ten.
    int m_nIncompleteShown = 0;
};
