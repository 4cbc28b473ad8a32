#pragma once
// The maximum measuring durations the chart's memory holds at the measuring rate (2,000,000 values
// over all recorded channels), the chosen one's point count and duration, the progress of a run
// against it, and the stop limit of a trigger run shown in its place. The measuring pane shows
// the options in its list and reserves the chart's curve store for MaxPoints() after every fill
// and every choice (while no finished run is kept in it).
//
// The duration the user chose stays chosen when the list is built again (the pane shown anew, the
// sensors or their channels changed): the entry of the same duration, or, when the new list has
// none, the longest entry not longer than it (the shortest entry when every one is longer). Until
// the user chooses, the longest entry applies.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct DurationOption {
    std::string strText;
    int nPoints = 0;            // the list entry's item data
    std::int64_t nMinutes = 0;  // the duration the entry stands for
};

class CDurationOptions {
public:
    static constexpr int MAX_VALUES = 2'000'000;
    static constexpr int PROGRESS_RANGE = 1000;
    static constexpr int STR_MINUTES = 5191;
    static constexpr int STR_HOUR = 5521;
    static constexpr int STR_HOURS = 5522;
    static constexpr int STR_DAY = 5523;
    static constexpr int STR_DAYS = 5524;

    // Builds the options for the period between two values and the recorded channels, selects the
    // user's duration (the longest entry until the user chose one) and takes its point count and
    // duration.
    void FillDurationOptions(double period, int channels, int languageOffset);
    // A list entry chosen by the user.
    void OnSelchangeDuration(int index);
    // The duration the user chose, in minutes; nothing before a choice.
    std::optional<std::int64_t> ChosenMinutes() const { return m_nChosenMinutes; }
    // The list is shown again: its selected entry's point count applies.
    void ShowDurationLimit();

    // The options' texts in another language; on an entry it cannot read, the message and the
    // texts unchanged.
    std::optional<std::string> RelabelDurationOptions(int languageOffset);
    // The same for the first `count` entries of a list.
    static std::optional<std::string> RelabelTexts(std::vector<DurationOption>& options, int count,
                                                   int languageOffset);

    // The progress bar position (0 to 1000) for the largest point counter; 0 without a limit.
    int ProgressPosition(std::int64_t maxCounter) const;
    // Whether a run of t seconds has reached the maximum duration; a duration of 0 is no limit.
    bool IsRunTimeOver(double seconds) const { return m_dMaxDuration > 0.0 && seconds >= m_dMaxDuration; }

    // A trigger run that stops by duration (source 5) or count (source 6) shows its stop limit:
    // the planned points of the duration or the count. Returns the number the pane shows; nothing
    // for other sources.
    std::optional<std::int64_t> ShowTriggerStopLimit(int stopSource, std::int64_t plannedPoints,
                                                     double measureCount);
    // The chart's point limit for an armed trigger run (0: none). The chart counts one point per
    // reduction group.
    static std::int64_t TriggerPointLimit(int stopSource, double measureCount, double measureDuration,
                                          double period, int reductionFactor);
    // The text between the first "(" and the next ")" of a label.
    static std::string TextInParentheses(const std::string& label);

    // The points the chart's store is reserved for: a run records past its plan the point whose time
    // reaches the duration, one more where the summed period falls short of it by a rounding, and
    // the last values a stop adds. A run that fits needs no larger array at its end, which would
    // copy the whole record while the window waits.
    static constexpr int POINTS_PAST_PLAN = 3;
    std::int64_t StorePoints() const { return m_iMaxPoints + POINTS_PAST_PLAN; }

    const std::vector<DurationOption>& Options() const { return m_options; }
    int Selected() const { return m_nSelected; }
    std::int64_t MaxPoints() const { return m_iMaxPoints; }
    double MaxDuration() const { return m_dMaxDuration; }
    int OptionCount() const { return m_iDurationOptionCount; }
    std::int64_t MaxPointsShown() const { return m_iMaxPointsShown; }

private:
    // The entry that stands for the user's duration in the list built now.
    int EntryOfChosenDuration() const;

    std::vector<DurationOption> m_options;
    std::optional<std::int64_t> m_nChosenMinutes;
    int m_nSelected = -1;
    double m_dPeriod = 0.0;
    std::int64_t m_iMaxPoints = 0;
    std::int64_t m_iMaxPointsShown = 0;
    double m_dMaxDuration = 0.0;
    int m_iDurationOptionCount = 0;
};
