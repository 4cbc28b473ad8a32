/*
 * Stateless rules of the measurement settings pane: a fixed table of 20 rates, each with its rate
 * text, its period in seconds and its time-unit text, plus the lowest rate a sensor allows. They
 * also map start, stop, direction and axis choices to text ids and cap durations and counts so
 * that all channels together stay within MAX_VALUES stored values. They also build the info labels
 * from these numbers. Every text id is a German id that the language offset shifts to the shown
 * language.
 */
#include "measurement/DlgMeasureAdjustRules.h"

#include <cmath>
#include <cstdio>

#include "common/NumberText.h"
#include "common/TextHelpers.h"
#include "platform/StringTable.h"

namespace {

constexpr int kStatorInterface = 5;
constexpr int kStatorPolled = 4;

// Each row: its own index, the rate's text id, the period in seconds and the time-unit text id.
// Index 14 is 1 s and index 19 is 3600 s.
constexpr std::array<CDlgMeasureAdjustRules::Rate, CDlgMeasureAdjustRules::RATES> kRates{{
    {0, 5169, 0.0002, 5190}, {1, 5170, 0.0004, 5190}, {2, 5171, 0.0008, 5190},    {3, 5172, 0.001, 5190},
    {4, 5173, 0.002, 5190},  {5, 5174, 0.004, 5190},  {6, 5175, 0.005, 5190},     {7, 5305, 1.0 / 185, 5190},
    {8, 5176, 0.01, 5190},   {9, 5177, 0.02, 5190},   {10, 5306, 1.0 / 33, 5190}, {11, 5178, 0.04, 5190},
    {12, 5179, 0.05, 5190},  {13, 5180, 0.1, 5190},   {14, 5181, 1.0, 5190},      {15, 5182, 1.2, 5191},
    {16, 5183, 3.0, 5191},   {17, 5184, 6.0, 5191},   {18, 5185, 60.0, 5191},     {19, 5186, 3600.0, 5192},
}};

constexpr int kTextMeasurePoints = 5193;
constexpr int kTextUpperLimit = 5435;

}  // namespace

const std::array<CDlgMeasureAdjustRules::Rate, CDlgMeasureAdjustRules::RATES>&
CDlgMeasureAdjustRules::RateTable() {
    return kRates;
}

// An index outside the table gives no text id (0), a period of 1.0 or seconds.
int CDlgMeasureAdjustRules::RateIndexToStringId(int index) {
    return index >= 0 && index < RATES ? kRates[static_cast<std::size_t>(index)].stringId : 0;
}

double CDlgMeasureAdjustRules::PeriodOfRate(int index) {
    return index >= 0 && index < RATES ? kRates[static_cast<std::size_t>(index)].period : 1.0;
}

int CDlgMeasureAdjustRules::TimeUnitOfRate(int index) {
    return index >= 0 && index < RATES ? kRates[static_cast<std::size_t>(index)].timeUnit : TIME_SEC;
}

// A polled stator, or an interface of revision 4 or lower, starts at 13 (0.1 s). Several sensors
// or exactly one active channel start at 0 at 230400, else at 1. Both or neither channel start one
// rate slower, e.g. both active and not at 230400 gives 2 (0.0008 s).
int CDlgMeasureAdjustRules::FirstRateIndex(int statorId, int statorRev, bool severalSensors, bool channelA,
                                           bool channelB, bool at230400) {
    if (statorId == kStatorPolled || (statorId == kStatorInterface && statorRev <= 4)) return 13;
    if (severalSensors || channelA != channelB) return at230400 ? 0 : 1;
    return at230400 ? 1 : 2;
}

// Any other unit counts as seconds.
double CDlgMeasureAdjustRules::TimeUnitSeconds(int timeUnit) {
    if (timeUnit == TIME_MIN) return 60.0;
    if (timeUnit == TIME_HOUR) return 3600.0;
    return 1.0;
}

// Sources and directions outside the known ones all fall back to text 5129.
int CDlgMeasureAdjustRules::StartSourceStringId(int source) {
    if (source == 0) return 5188;
    if (source >= 1 && source <= 4) return 5322 + source;
    if (source == 5) return 5159;
    return 5129;
}

int CDlgMeasureAdjustRules::StopSourceStringId(int source) {
    if (source == 0) return 5189;
    if (source >= 1 && source <= 4) return 5322 + source;
    if (source == 5) return 5160;
    if (source == 6) return 5161;
    return 5129;
}

int CDlgMeasureAdjustRules::DirectionStringId(int direction) {
    if (direction == 0) return 5162;
    if (direction == 1) return 5163;
    return 5129;
}

int CDlgMeasureAdjustRules::AxisSourceStringId(int source) {
    if (source == 0) return 5158;
    if (source == 1) return 5144;
    if (source >= 2 && source <= 5) return 5321 + source;
    return 5129;
}

// Total values are typed × unitSeconds × channels / period / reduction, with 0.1 of tolerance.
// Over the limit it returns the longest whole duration in the typed unit that fits. E.g. 2
// channels, period 0.001 s, reduction 1, seconds give MAX_VALUES / 2 × 0.001. A period of 0 or
// less sets no limit.
std::optional<long> CDlgMeasureAdjustRules::DurationOverLimit(long typed, double unitSeconds, int channels,
                                                              double period, int reduction) {
    channels = std::max(channels, 1);
    reduction = std::max(reduction, 1);
    if (!(period > 0.0)) return std::nullopt;
    const double values = static_cast<double>(typed) * unitSeconds * channels / period / reduction;
    if (values + 0.1 <= MAX_VALUES) return std::nullopt;
    return static_cast<long>(static_cast<double>(MAX_VALUES) / channels * period * reduction / unitSeconds);
}

double CDlgMeasureAdjustRules::LimitDuration(double duration, double period, int channels) {
    channels = std::max(channels, 1);
    if (!(period > 0.0) || channels * duration / period <= MAX_VALUES) return duration;
    // MAX_VALUES / channels is divided as integers first, so the cut duration is a whole number of
    // points per channel times the period; the reduction is not counted here.
    return static_cast<double>(MAX_VALUES / channels) * period;
}

std::optional<long> CDlgMeasureAdjustRules::CountOverLimit(long typed, int channels) {
    // The limit is per channel: MAX_VALUES shared by the channels, at least one.
    const long limit = MAX_VALUES / std::max(channels, 1);
    if (typed > limit) return limit;
    return std::nullopt;
}

// The value is formatted with the printf format, trailing zeros dropped, then given the language's
// decimal separator.
std::string CDlgMeasureAdjustRules::TrimmedNumber(double value, const char* format, int languageOffset) {
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, format, value);
    return CNumberText::SwapDecimalSeparator(languageOffset, TrimTrailingZeros(buffer));
}

// A missing string gives an empty text.
std::string CDlgMeasureAdjustRules::Text(int germanId, int languageOffset) {
    return plat::LoadStringOrEmpty(static_cast<UINT>(germanId + languageOffset));
}

// Points per channel, truncated: e.g. 10 s at 0.01 s with reduction 4 gives 250. A duration of 0
// or less, or a period of 0 or less, gives 0. Over the limit it gives the per-channel cap.
long CDlgMeasureAdjustRules::PlannedPoints(double duration, double period, int reduction, int channels) {
    channels = std::max(channels, 1);
    reduction = std::max(reduction, 1);
    if (duration <= 0.0 || !(period > 0.0)) return 0;
    const double values = duration / period / reduction;
    if (channels * values <= MAX_VALUES - 1) return static_cast<long>(values);
    return MAX_VALUES / channels;
}

// At the value limit the label names the limit in whole millions where it is one; a limit of less
// than a million (three or four channels) shows as its number, which no rounding loses.
std::string CDlgMeasureAdjustRules::DurationInfoText(double duration, double period, int reduction,
                                                     int channels, int timeUnit, int languageOffset) {
    channels = std::max(channels, 1);
    // timeUnit is itself a text id here, the unit's name.
    std::string text = Text(timeUnit, languageOffset);
    const std::string points = Text(kTextMeasurePoints, languageOffset);
    const long planned = PlannedPoints(duration, period, reduction, channels);
    if (duration <= 0.0 || !(period > 0.0) ||
        channels * (duration / period / std::max(reduction, 1)) <= MAX_VALUES - 1)
        return text + " (" + std::to_string(planned) + " " + points + ")";
    // Language offset 1000 takes the word "millions", any other the abbreviation; e.g. a cap of
    // 2,000,000 reads "2 millions".
    const std::string number = planned % 1'000'000 == 0 ? std::to_string(planned / 1'000'000) + " " +
                                                              (languageOffset == 1000 ? "millions" : "Mio.")
                                                        : std::to_string(planned);
    return text + " (" + number + " " + points + Text(kTextUpperLimit, languageOffset) + ")";
}

// Four decimals, trailing zeros dropped. A text starting with '0' is kept whole. Others are cut to
// about five characters: "1.2346" becomes "1.234", "1234.5" becomes "1234", and a longer whole
// part keeps only the digits before the separator.
std::string CDlgMeasureAdjustRules::RunTimeText(double runTime, int languageOffset) {
    std::string text = TrimmedNumber(runTime, "%0.4f", languageOffset);
    if (text.empty() || text[0] == '0') return text;
    const auto sep = text.find_first_of(".,");
    if (sep == std::string::npos || sep < 4)
        text = text.substr(0, 5);
    else if (sep == 4)
        text = text.substr(0, 4);
    else
        text = text.substr(0, sep);
    return text;
}

std::string CDlgMeasureAdjustRules::CountInfoText(double count, double period, int reduction, int timeUnit,
                                                  long typedCount, int channels, int languageOffset) {
    // Run time in the chosen unit is reduction × count × period; e.g. 1000 points at 0.01 s with
    // reduction 2 in seconds gives 20.
    const double runTime = std::max(reduction, 1) * count * period / TimeUnitSeconds(timeUnit);
    std::string text = Text(kTextMeasurePoints, languageOffset) + " (" +
                       RunTimeText(runTime, languageOffset) + " " + Text(timeUnit, languageOffset);
    // The limit note appears once the typed count reaches the per-channel cap.
    if (typedCount >= MAX_VALUES / std::max(channels, 1)) text += Text(kTextUpperLimit, languageOffset);
    return text + ")";
}
