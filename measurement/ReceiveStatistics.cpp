/*
 * Keeps one figure per statistic kind and sensor and decides, on each report, whether the shown
 * figure changes. Counts, running maxima and last-100 maxima each follow their own rule in Report.
 * A separate check recognises developer users by their user name.
 */
#include "measurement/ReceiveStatistics.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace {

// A trimmed, lower-cased user name matches when it equals the first value or contains the second.
constexpr std::string_view kDeveloperName = "r.tessendorfing";
constexpr std::string_view kDeveloperMarker = "k.nox";
// From 1000 on, incomplete lines are shown only once the count passes the last shown by more than
// 9.
constexpr int kIncompleteShownAlways = 1000;
constexpr int kIncompleteStep = 9;

}  // namespace

std::optional<int> CReceiveStatistics::Report(ReceiveStat kind, int sensor, int value) {
    if (sensor < 0 || sensor >= SENSORS) return std::nullopt;
    int& entry = m_values[static_cast<std::size_t>(kind)][static_cast<std::size_t>(sensor)];
    switch (kind) {
        case ReceiveStat::MissingValues:
            // A negative value counts one more; any other value replaces the count.
            entry = value < 0 ? entry + 1 : value;
            return entry;
        case ReceiveStat::IncompleteLines:
            entry = value < 0 ? entry + 1 : value;
            // Below 1000 every report is shown. With 1000 last shown, 1001 to 1009 return nothing
            // and 1010 is shown; the last shown count is shared by all sensors.
            if (entry >= kIncompleteShownAlways && entry <= m_nIncompleteShown + kIncompleteStep)
                return std::nullopt;
            m_nIncompleteShown = entry;
            return entry;
        case ReceiveStat::RemainingLength:
        case ReceiveStat::MaxRxBuffer:
            entry = value;
            return entry;
        case ReceiveStat::MaxRxBufferLast100:
        case ReceiveStat::MaxQueueLast100:
            // Last-100 maxima are shown only when they change.
            if (value == entry) return std::nullopt;
            entry = value;
            return entry;
        case ReceiveStat::MaxQueue:
            // A negative value resets the longest queue to 0 and shows it; otherwise only a new
            // maximum is shown.
            if (value < 0) {
                entry = 0;
                return entry;
            }
            if (value <= entry) return std::nullopt;
            entry = value;
            return entry;
    }
    // Reached only for a kind outside the enum's values.
    return std::nullopt;
}

int CReceiveStatistics::Value(ReceiveStat kind, int sensor) const {
    if (sensor < 0 || sensor >= SENSORS) return 0;
    return m_values[static_cast<std::size_t>(kind)][static_cast<std::size_t>(sensor)];
}

bool CReceiveStatistics::IsDeveloperUser(std::string_view userName) {
    const auto first = userName.find_first_not_of(" \t");
    if (first == std::string_view::npos) return false;
    const auto last = userName.find_last_not_of(" \t");
    // Blanks and tabs are trimmed at both ends before comparing.
    std::string name(userName.substr(first, last - first + 1));
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name == kDeveloperName || name.find(kDeveloperMarker) != std::string::npos;
}
