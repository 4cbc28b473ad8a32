#pragma once
// The rows of the measured-values ".csv" file and the IO/NIO result line. The writer reads a
// finished run's curves and the export settings taken at the run's first value; it formats the
// rows in slices, so a long run can be written a part at a time with progress in between.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "chart/ChartTypes.h"
#include "measurement/ChannelCurves.h"

// The export settings of one run, taken when its first value was recorded.
struct CsvExportSnapshot {
    std::string lineEnd = "\r\n";
    std::string columnSeparator = ";";
    int decimalOffset = 0;                // 1000: decimal point, else decimal comma
    std::array<std::string, 4> unitText;  // " " and the unit of each channel A to D
};

struct CsvRunInputs {
    std::vector<ChannelCurves::Column> columns;  // the run's channels and the curves that hold them
    std::array<int, 4> decimals{};               // of each channel's display record
    bool physicalUnits = true;
    int stopSource = 0;  // 6: stop after dMeasureCount values
    double measureCount = 0.0;
    std::array<std::span<const TDataPoint>, 4> curves;
};

class CMeasuredValuesCsv {
public:
    static constexpr const char* NO_VALUES = "No values registered, sorry!";

    CMeasuredValuesCsv(const CsvExportSnapshot& snapshot, const CsvRunInputs& run);

    // Rows to write; 0 writes NO_VALUES instead.
    std::size_t PointCount() const { return m_nPoints; }
    // The least and the greatest value each channel's column holds over the rows written; none for
    // a channel without a column or a value.
    struct Range {
        double least = 0.0;
        double greatest = 0.0;
    };
    std::array<std::optional<Range>, 4> ChannelRanges() const;
    // NO_VALUES as a line of the file, with its line end.
    std::string NoValuesLine() const { return NO_VALUES + m_snapshot.lineEnd; }
    // Appends rows first..last-1 to `out`; `rowNumber` is the running number of the first of them
    // and goes on counting.
    void AppendRows(std::string& out, std::size_t first, std::size_t last, int& rowNumber) const;
    // Every row (or NO_VALUES) in slices of about `sliceBytes` to sink; above 5000 rows progress(p)
    // comes after each hundredth part of them. False as soon as the sink refuses.
    bool WriteAll(const std::function<bool(std::string_view)>& sink, int& rowNumber,
                  const std::function<void(int percent)>& progress = {},
                  std::size_t sliceBytes = 1 << 20) const;

private:
    struct Column {
        int channel = 0;
        int curve = 0;
        bool x = false;  // the point's x instead of its y
        int decimals = 0;
        std::string zeroText;  // 0.0 in this column's format, for dropping the sign of a negative zero
        std::string suffix;
    };
    void AddColumn(const ChannelCurves::Column& column, const CsvRunInputs& run);
    void AppendValue(std::string& out, double value, const Column& column) const;

    const CsvExportSnapshot& m_snapshot;
    std::array<std::span<const TDataPoint>, 4> m_curves;
    std::vector<Column> m_columns;
    std::size_t m_nPoints = 0;
    int m_nNumberWidth = 1;
    char m_cFirstSeparator = ';';
    bool m_bDecimalComma = false;
};

// The IO/NIO result of one condition for the result line.
struct IoNioCondition {
    bool hasLimits = false;
    double value = 0.0;  // the evaluated value of the measurand
    int decimals = 0;    // of the measurand's channel
    std::string unitText;
    bool pass = true;
};

// date, time, value, unit and result of both conditions and the overall result, each followed by
// the separator; no line end of its own. A run without values states no verdict: " -" in place of
// every value, unit and result.
std::string BuildIoNioResultLine(std::int64_t stopTime, int languageOffset, int decimalOffset,
                                 const std::string& columnSeparator,
                                 const std::array<IoNioCondition, 2>& conditions, bool runHasValues = true);
