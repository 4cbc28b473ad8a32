/*
 * Derives the choices of measurement duration from the sampling period and the channel count. It
 * keeps the selected entry with its point limit and duration, relabels the option texts when the
 * language changes, and supplies the progress position and the trigger stop limits.
 * FillDurationOptions builds the entries from the longest to the shortest, each half of the one
 * before, and selects the entry nearest the minutes last chosen. OnSelchangeDuration records a new
 * choice. ShowDurationLimit and ShowTriggerStopLimit move the previous m_iMaxPoints into
 * m_iMaxPointsShown before setting a new limit.
 */
#include "measurement/DurationOptions.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/StringTable.h"

namespace {

std::string Text(int germanId, int languageOffset) {
    return plat::LoadStringOrEmpty(static_cast<UINT>(germanId + languageOffset));
}

// The option minutes lowered to a round figure.
int RoundOptionMinutes(int m) {
    // Examples: 50000 gives 43200, 3000 gives 2880, 1000 gives 960, 130 gives 120, 47 gives 40, 9
    // gives 8 and 5 stays 5.
    static constexpr int kFixed[] = {43200, 36000, 28800, 21600, 14400, 11520};
    for (int f : kFixed) {
        if (m >= f) return f;
    }
    if (m >= 1440) return m / 1440 * 1440;
    static constexpr int kFixedHours[] = {1200, 960, 720, 600, 480};
    for (int f : kFixedHours) {
        if (m >= f) return f;
    }
    if (m >= 60) return m / 60 * 60;
    if (m >= 20) return m / 10 * 10;
    static constexpr int kFixedMinutes[] = {15, 12, 10, 8};
    for (int f : kFixedMinutes) {
        if (m >= f) return f;
    }
    return m;
}

// The number and the unit word of an option of these minutes.
std::pair<std::int64_t, int> NumberAndUnit(std::int64_t minutes) {
    // Examples: 90 minutes give {1, STR_HOUR}, 1440 give {1, STR_DAY} and 2880 give {2, STR_DAYS}.
    if (minutes < 60) return {minutes, CDurationOptions::STR_MINUTES};
    if (minutes < 1440)
        return {minutes / 60, minutes < 120 ? CDurationOptions::STR_HOUR : CDurationOptions::STR_HOURS};
    return {minutes / 1440, minutes < 2880 ? CDurationOptions::STR_DAY : CDurationOptions::STR_DAYS};
}

std::string FormatNumberWidth3(const std::string& number) {
    return std::string(number.size() < 3 ? 3 - number.size() : 0, ' ') + number;
}

// The first n characters of a UTF-8 text.
std::string FirstCharacters(const std::string& text, int n) {
    std::size_t i = 0;
    for (int c = 0; c < n && i < text.size(); ++c) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    }
    return text.substr(0, i);
}

}  // namespace

void CDurationOptions::FillDurationOptions(double period, int channels, int languageOffset) {
    m_dPeriod = period;
    // Points available per channel; a channel count of 0 or below counts as 1.
    const std::int64_t n = MAX_VALUES / (channels > 0 ? channels : 1);
    std::int64_t m = 0;
    m_iDurationOptionCount = 1;
    // Tries n/16, n/8, n/4, n/2 and then n points until they last at least one whole minute.
    // Success at n/16 gives five options, and each later step gives one fewer; if even n points
    // last under a minute, the loop ends with one option.
    for (int i = 0; i <= 4 && m == 0; ++i) {
        const std::int64_t points = n / (std::int64_t{1} << (4 - i));
        m = static_cast<std::int64_t>(static_cast<double>(points) * period / 60.0);
        m_iDurationOptionCount = 5 - i;
    }
    // Zero or one minute becomes the one-minute minimum.
    if (m < 2) m = 1;
    m = RoundOptionMinutes(static_cast<int>(std::min<std::int64_t>(m, 1'000'000'000)));

    std::vector<std::int64_t> minutes(static_cast<std::size_t>(m_iDurationOptionCount));
    // The shortest option goes last and each earlier one doubles it: three options with 40 minutes
    // give 160, 80 and 40.
    minutes.back() = m;
    for (int j = m_iDurationOptionCount - 2; j >= 0; --j) {
        minutes[static_cast<std::size_t>(j)] = 2 * minutes[static_cast<std::size_t>(j) + 1];
    }

    m_options.clear();
    for (std::int64_t option : minutes) {
        DurationOption entry;
        // A whole number of periods must not lose its last point to the period's binary form.
        entry.nPoints = period > 0.0
                            ? static_cast<int>(std::floor(static_cast<double>(option) * 60.0 / period + 1e-6))
                            : 0;
        entry.nMinutes = option;
        const auto [number, unit] = NumberAndUnit(option);
        const char* lead = number < 10 ? "  " : number < 100 ? " " : "";
        char text[128];
        std::snprintf(text, sizeof text, "%s%3lld %s", lead, static_cast<long long>(number),
                      Text(unit, languageOffset).c_str());
        entry.strText = text;
        m_options.push_back(entry);
        // The first entry with fewer than 10 points is still added, but shorter ones are dropped,
        // so m_options can hold fewer than m_iDurationOptionCount entries. At least one entry is
        // always present for the lookup below.
        if (entry.nPoints < 10) break;
    }

    m_nSelected = EntryOfChosenDuration();
    m_iMaxPoints = m_options[static_cast<std::size_t>(m_nSelected)].nPoints;
    // The duration of the points the memory is reserved for, as a later choice of the same entry
    // gives it: the run ends when the memory is full, whatever the rounded text says.
    m_dMaxDuration = static_cast<double>(m_iMaxPoints) * period;
    ShowDurationLimit();
}

int CDurationOptions::EntryOfChosenDuration() const {
    // With no earlier choice, or no entries, the longest option is taken.
    if (!m_nChosenMinutes || m_options.empty()) return 0;
    // The entries run from the longest to the shortest.
    for (std::size_t j = 0; j < m_options.size(); ++j)
        if (m_options[j].nMinutes <= *m_nChosenMinutes) return static_cast<int>(j);
    return static_cast<int>(m_options.size()) - 1;
}

void CDurationOptions::OnSelchangeDuration(int index) {
    // An index outside the list leaves the selection unchanged.
    if (index < 0 || index >= static_cast<int>(m_options.size())) return;
    m_nChosenMinutes = m_options[static_cast<std::size_t>(index)].nMinutes;
    m_nSelected = index;
    m_iMaxPoints = m_options[static_cast<std::size_t>(index)].nPoints;
    m_dMaxDuration = static_cast<double>(m_iMaxPoints) * m_dPeriod;
}

void CDurationOptions::ShowDurationLimit() {
    // The previous limit is kept in m_iMaxPointsShown before the selected entry's points are read
    // again.
    m_iMaxPointsShown = m_iMaxPoints;
    if (m_nSelected >= 0 && m_nSelected < static_cast<int>(m_options.size())) {
        m_iMaxPoints = m_options[static_cast<std::size_t>(m_nSelected)].nPoints;
    }
}

std::optional<std::string> CDurationOptions::RelabelDurationOptions(int languageOffset) {
    return RelabelTexts(m_options, m_iDurationOptionCount, languageOffset);
}

std::optional<std::string> CDurationOptions::RelabelTexts(std::vector<DurationOption>& options, int count,
                                                          int languageOffset) {
    // The new texts are built on a copy and replace the options only when every entry parses;
    // after an error, the options stay as they were and only the message is returned.
    std::vector<DurationOption> relabelled = options;
    const std::size_t n = std::min(options.size(), static_cast<std::size_t>(std::max(count, 0)));
    for (std::size_t j = 0; j < n; ++j) {
        const std::string& full = options[j].strText;
        // Leading blanks are dropped; a text of blanks alone becomes empty, because npos is capped
        // at the size.
        const std::string text = full.substr(std::min(full.find_first_not_of(' '), full.size()));
        if (text.find_first_of(".,") != std::string::npos) {
            return "Error. Duration option (" + text + ") is not an integer.";
        }
        const std::size_t digits = std::min(text.find_first_not_of("0123456789"), text.size());
        const std::string number = text.substr(0, digits);
        std::string rest = text.substr(digits);
        rest = rest.substr(std::min(rest.find_first_not_of(' '), rest.size()));
        // The first three characters, counted as UTF-8 characters, are lowercased and compared
        // with unit abbreviations in several languages: "  2 Days" gives number "2" and unit
        // "day", and so STR_DAYS.
        std::string unit = FirstCharacters(rest, 3);
        for (char& c : unit) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const long value = std::atol(number.c_str());
        int word = 0;
        if (unit == "tag" || unit == "day" || unit == "jou" || unit == "día") {
            // Values above 1 take the plural word, so "1 Day" stays singular.
            word = value > 1 ? STR_DAYS : STR_DAY;
        } else if (unit == "stu" || unit == "hou" || unit == "heu" || unit == "hor") {
            word = value > 1 ? STR_HOURS : STR_HOUR;
        } else if (unit == "min") {
            word = STR_MINUTES;
        } else {
            return "Error. Duration option (" + text + ") is not plaan plausible.";
        }
        // The number is padded to width 3 before the unit word of the new language.
        relabelled[j].strText = FormatNumberWidth3(number) + " " + Text(word, languageOffset);
    }
    options = std::move(relabelled);
    return std::nullopt;
}

int CDurationOptions::ProgressPosition(std::int64_t maxCounter) const {
    // The position is proportional: with a limit of 1000 points, a counter of 250 gives a quarter
    // of PROGRESS_RANGE. A counter at or above the limit gives the full range.
    if (m_iMaxPoints <= 0 || maxCounter <= 0) return 0;
    if (maxCounter >= m_iMaxPoints) return PROGRESS_RANGE;
    return static_cast<int>(maxCounter * PROGRESS_RANGE / m_iMaxPoints);
}

std::optional<std::int64_t> CDurationOptions::ShowTriggerStopLimit(int stopSource, std::int64_t plannedPoints,
                                                                   double measureCount) {
    // Only stop sources 5 and 6 have a point limit; for any other source, nothing is returned and
    // the limits stay unchanged.
    if (stopSource != 5 && stopSource != 6) return std::nullopt;
    m_iMaxPointsShown = m_iMaxPoints;
    if (stopSource == 6) {
        // The limit is one more than the count returned: 100.0 measurements give m_iMaxPoints 101
        // and return 100, and a negative count gives 0.
        m_iMaxPoints = static_cast<std::int64_t>(measureCount > 0.0 ? measureCount : 0.0) + 1;
        return m_iMaxPoints - 1;
    }
    const std::int64_t planned = std::max<std::int64_t>(plannedPoints, 0);
    m_iMaxPoints = planned + 1;
    return planned;
}

std::int64_t CDurationOptions::TriggerPointLimit(int stopSource, double measureCount, double measureDuration,
                                                 double period, int reductionFactor) {
    if (stopSource == 6) return static_cast<std::int64_t>(measureCount > 0.0 ? measureCount : 0.0);
    if (stopSource == 5) {
        const double pointPeriod = period * (reductionFactor > 1 ? reductionFactor : 1);
        if (pointPeriod <= 0.0) return 0;
        // The duration is divided by the period of one kept point and rounded up, with one point
        // added: 1.01 s at period 0.01 and reduction 2 gives 50.5, rounded up to 51, and so 52.
        return static_cast<std::int64_t>(measureDuration / pointPeriod + 0.999999) + 1;
    }
    return 0;
}

std::string CDurationOptions::TextInParentheses(const std::string& label) {
    // Returns the text between the first "(" and the next ")": "Time (s)" gives "s". Without ")",
    // the rest of the label is returned; without "(", the result is empty.
    const std::size_t open = label.find('(');
    if (open == std::string::npos) return {};
    const std::size_t close = label.find(')', open + 1);
    return label.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
}
