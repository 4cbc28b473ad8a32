#pragma once
// The fixed rules of the measurement settings: the table of the 20 measuring rates, the rates a
// sensor offers, the texts of the trigger and axis choices, and the limit of 2,000,000 planned
// values with the texts that report durations and counts against it.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

class CDlgMeasureAdjustRules {
public:
    static constexpr int RATES = 20;
    static constexpr int MAX_VALUES = 2'000'000;
    static constexpr int TIME_SEC = 5190;
    static constexpr int TIME_MIN = 5191;
    static constexpr int TIME_HOUR = 5192;

    struct Rate {
        int index;
        int stringId;
        double period;  // seconds between two values
        int timeUnit;
    };
    static const std::array<Rate, RATES>& RateTable();
    // 0 for an index outside the table.
    static int RateIndexToStringId(int index);
    // 1.0 s for an index outside the table.
    static double PeriodOfRate(int index);
    static int TimeUnitOfRate(int index);
    static bool IsRateInMinutes(int index) { return index >= 15; }
    // The first rate a sensor offers: sensors that cannot stream start at "10/sec"; otherwise one
    // channel (or several sensors) may go one step faster than two channels, and 230400 baud one
    // step faster again.
    static int FirstRateIndex(int statorId, int statorRev, bool severalSensors, bool channelA, bool channelB,
                              bool at230400);
    // "1/h" is never offered.
    static int LastRateIndex(bool severalSensors) { return severalSensors ? 12 : 18; }
    // 1 s, 60 s, 3600 s; any other unit counts as 1 s.
    static double TimeUnitSeconds(int timeUnit);

    static int StartSourceStringId(int source);
    static int StopSourceStringId(int source);
    static int DirectionStringId(int direction);
    static int AxisSourceStringId(int source);
    static int SignStringId(int sign) { return sign == 1 ? 5254 : 5253; }

    // The duration typed into the field (its leading whole number) in time units: the value the field
    // is set back to when it would give more than 2,000,000 values, nothing when it stands.
    static std::optional<long> DurationOverLimit(long typed, double unitSeconds, int channels, double period,
                                                 int reduction);
    // The stored duration in seconds, brought under the limit.
    static double LimitDuration(double duration, double period, int channels);
    // The count typed: the limit 2,000,000 / channels when it exceeds it, nothing when it stands.
    static std::optional<long> CountOverLimit(long typed, int channels);

    // "%f" (or the format) without zeros behind the last decimal, in the language's separator.
    static std::string TrimmedNumber(double value, const char* format, int languageOffset);
    // Label beside the duration: "sec (1000 Measure points)", with millions and "- upper limit" at
    // the limit.
    // The points a run of the duration records, at most the value limit shared by the channels.
    static long PlannedPoints(double duration, double period, int reduction, int channels);
    static std::string DurationInfoText(double duration, double period, int reduction, int channels,
                                        int timeUnit, int languageOffset);
    // The run time of a count, shortened to at most five characters.
    static std::string RunTimeText(double runTime, int languageOffset);
    // Label beside the count: "Measure points (12.5 sec )", with "- upper limit" at the limit.
    static std::string CountInfoText(double count, double period, int reduction, int timeUnit,
                                     long typedCount, int channels, int languageOffset);

    // The text of a string number in the language; empty when there is none.
    static std::string Text(int germanId, int languageOffset);
};
