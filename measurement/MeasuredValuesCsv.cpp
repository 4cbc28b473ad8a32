/*
 * Builds the rows of the measured-values file from up to four recorded curves and the run's export
 * snapshot, and the IO/NIO result line. The constructor fixes the columns, the row count and the
 * row-number width. AppendRows formats a range of rows, each a padded running number, the first
 * separator character and one value per column followed by its suffix. WriteAll drives AppendRows
 * in slices and hands the text to a sink. The writer keeps a reference to the snapshot and spans
 * into the curves, so both must outlive it.
 */
#include "measurement/MeasuredValuesCsv.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "common/NumberText.h"
#include "common/TextFormat.h"
#include "measurement/DocumentationTexts.h"

namespace {

// Counts the decimal digits of n, at least one: 0 gives 1, 12345 gives 5; row numbers are padded
// to this width.
int DigitCount(std::size_t n) {
    int digits = 1;
    while (n >= 10) n /= 10, ++digits;
    return digits;
}

double PointValue(std::span<const TDataPoint> curve, std::size_t i, bool x) {
    // Rows past the end of a shorter curve get 0.0 in that column.
    if (i >= curve.size()) return 0.0;
    return x ? curve[i].x : curve[i].y;
}

}  // namespace

CMeasuredValuesCsv::CMeasuredValuesCsv(const CsvExportSnapshot& snapshot, const CsvRunInputs& run)
    : m_snapshot(snapshot), m_curves(run.curves) {
    // Only the separator's first character follows the row number; an empty separator falls back
    // to ';'.
    m_cFirstSeparator = snapshot.columnSeparator.empty() ? ';' : snapshot.columnSeparator.front();
    // Any offset but 1000 means decimal comma, the default 0 included.
    m_bDecimalComma = snapshot.decimalOffset != 1000;
    for (const ChannelCurves::Column& column : run.columns) AddColumn(column, run);
    std::size_t points = 0;
    // The row count is that of the longest curve among the columns.
    for (const Column& column : m_columns)
        points = std::max(points, m_curves[static_cast<std::size_t>(column.curve)].size());
    // Stop source 6 caps the rows at the requested count; the range test keeps the cast defined
    // and lets NaN through uncapped. For example, 250.7 gives 250 rows.
    if (run.stopSource == 6 && run.measureCount >= 0.0 && run.measureCount < 4e18)
        points = std::min(points, static_cast<std::size_t>(run.measureCount));
    m_nPoints = points;
    m_nNumberWidth = DigitCount(points);
}

void CMeasuredValuesCsv::AddColumn(const ChannelCurves::Column& from, const CsvRunInputs& run) {
    // A column whose channel or curve lies outside 0 to 3 is dropped, which keeps later indexing
    // of m_curves and the per-channel arrays in range.
    if (from.channel < 0 || from.channel > 3 || from.curve < 0 || from.curve > 3) return;
    const auto c = static_cast<std::size_t>(from.channel);
    Column column;
    column.channel = from.channel;
    column.curve = from.curve;
    column.x = from.x;
    // Decimals are clamped to 0..8, which bounds the length of the to_chars output.
    column.decimals = std::clamp(run.decimals[c], 0, 8);
    column.zeroText = FixedText(0.0, column.decimals);
    // Unit text is added only with physical units; the separator always follows, so every value
    // ends with one.
    column.suffix = (run.physicalUnits ? m_snapshot.unitText[c] : std::string()) + m_snapshot.columnSeparator;
    m_columns.push_back(std::move(column));
}

std::array<std::optional<CMeasuredValuesCsv::Range>, 4> CMeasuredValuesCsv::ChannelRanges() const {
    std::array<std::optional<Range>, 4> ranges;
    for (const Column& column : m_columns) {
        const std::span<const TDataPoint> curve = m_curves[static_cast<std::size_t>(column.curve)];
        // Only rows that are written count, so a curve longer than a stop count is cut to
        // m_nPoints.
        const std::size_t count = std::min(m_nPoints, curve.size());
        if (count == 0) continue;
        // At the end of a run, on the window's thread: one tight pass over the column.
        const auto span = [&](auto value) {
            Range found{value(curve[0]), value(curve[0])};
            for (std::size_t i = 1; i < count; ++i) {
                const double v = value(curve[i]);
                found.least = std::min(found.least, v);
                found.greatest = std::max(found.greatest, v);
            }
            return found;
        };
        const Range found = column.x ? span([](const TDataPoint& p) { return p.x; })
                                     : span([](const TDataPoint& p) { return p.y; });
        std::optional<Range>& range = ranges[static_cast<std::size_t>(column.channel)];
        // The first column of a channel seeds its range; further columns of the same channel widen
        // it.
        if (!range) range = found;
        range->least = std::min(range->least, found.least);
        range->greatest = std::max(range->greatest, found.greatest);
    }
    return ranges;
}

void CMeasuredValuesCsv::AppendValue(std::string& out, double value, const Column& column) const {
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, column.decimals);
    char* begin = buffer;
    // A failed conversion leaves the field empty, though the suffix still follows.
    char* end = result.ec == std::errc{} ? result.ptr : buffer;
    // Drops the minus sign of a value that rounds to zero. With 2 decimals, -0.001 prints as
    // "-0.00", which is '-' followed by zeroText "0.00", so "0.00" is written.
    if (end - begin == static_cast<std::ptrdiff_t>(column.zeroText.size()) + 1 && *begin == '-' &&
        std::string_view(begin + 1, column.zeroText.size()) == column.zeroText)
        ++begin;
    // Without decimals there is no point to replace.
    if (m_bDecimalComma && column.decimals > 0)
        for (char* p = begin; p != end; ++p)
            if (*p == '.') *p = ',';
    out.append(begin, end);
    out += column.suffix;
}

void CMeasuredValuesCsv::AppendRows(std::string& out, std::size_t first, std::size_t last,
                                    int& rowNumber) const {
    // Only last is clamped; a first at or beyond it writes nothing.
    last = std::min(last, m_nPoints);
    char number[24];
    for (std::size_t i = first; i < last; ++i) {
        const auto result = std::to_chars(number, number + sizeof number, rowNumber++);
        const auto length = static_cast<int>(result.ptr - number);
        // Pads with leading blanks to the width of the row count: 1500 rows give width 4, so row 7
        // is written as three blanks and "7".
        if (length < m_nNumberWidth) out.append(static_cast<std::size_t>(m_nNumberWidth - length), ' ');
        out.append(number, result.ptr);
        out += m_cFirstSeparator;
        for (const Column& column : m_columns)
            AppendValue(out, PointValue(m_curves[static_cast<std::size_t>(column.curve)], i, column.x),
                        column);
        out += m_snapshot.lineEnd;
    }
}

bool CMeasuredValuesCsv::WriteAll(const std::function<bool(std::string_view)>& sink, int& rowNumber,
                                  const std::function<void(int)>& progress, std::size_t sliceBytes) const {
    // A run without rows writes the single NO_VALUES line.
    if (m_nPoints == 0) return sink(NoValuesLine());
    const bool showProgress = m_nPoints > 5000 && progress;
    // Above 5000 rows a step is about a hundredth of the rows, so 12345 rows give step 123;
    // otherwise one step covers all rows.
    const std::size_t step =
        showProgress ? static_cast<std::size_t>(std::lround(m_nPoints / 100.0)) : m_nPoints;
    std::string buffer;
    buffer.reserve(sliceBytes + 1024);
    int steps = 0;
    for (std::size_t row = 0; row < m_nPoints;) {
        // Each pass ends at the next multiple of step. With step 123 and 12345 rows, progress
        // comes at rows 123 to 12300, 100 calls, and the last 45 rows bring none.
        const std::size_t stepEnd = std::min(m_nPoints, (row / step + 1) * step);
        while (row < stepEnd) {
            // Formatting 256 rows at a time lets the buffer be checked often, so each slice handed
            // over stays close to sliceBytes.
            const std::size_t sliceEnd = std::min(stepEnd, row + 256);
            AppendRows(buffer, row, sliceEnd, rowNumber);
            row = sliceEnd;
            if (buffer.size() >= sliceBytes) {
                // A refusing sink ends the write at once; rows formatted but not yet handed over
                // are dropped.
                if (!sink(buffer)) return false;
                buffer.clear();
            }
        }
        // The argument is the number of steps done so far.
        if (showProgress && row % step == 0) progress(++steps);
    }
    // Hands over the remainder; an empty buffer needs no call.
    return buffer.empty() || sink(buffer);
}

std::string BuildIoNioResultLine(std::int64_t stopTime, int languageOffset, int decimalOffset,
                                 const std::string& sep, const std::array<IoNioCondition, 2>& conditions,
                                 bool runHasValues) {
    const CNumberText numbers;
    std::string line =
        DocumentDateText(languageOffset, stopTime) + sep + DocumentTimeText(languageOffset, stopTime) + sep;
    bool anyFailed = false;
    for (const IoNioCondition& condition : conditions) {
        if (!condition.hasLimits || !runHasValues) {
            // A condition without limits, or a run without values, gives " -" for value, unit and
            // verdict.
            line += " -" + sep + " -" + sep + " -" + sep;
            continue;
        }
        // Only conditions with limits take part in the overall verdict, so a run whose conditions
        // have no limits is IO overall.
        anyFailed = anyFailed || !condition.pass;
        line += numbers.FormatDecimals(condition.value, -1, decimalOffset, condition.decimals) + sep +
                condition.unitText + sep + (condition.pass ? "IO" : "NIO") + sep;
    }
    // The overall field is " -" without values, NIO when any evaluated condition failed, and IO
    // otherwise.
    line += (!runHasValues ? " -" : anyFailed ? "NIO" : "IO") + sep;
    return line;
}
