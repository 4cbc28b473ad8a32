// A measured-values file read back as a spreadsheet program reads it, and its value columns held
// against what the sensors sent: each column must be its own sensor's, value for value.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/FileText.h"

namespace testsupport {

// The table of a run: the headings after "#", then a row per point, each with its number, a field
// per value column and the separator after the last one.
struct MeasuredTable {
    std::vector<std::string> rangeLine;  // "Upper range value:" split at the separator, or empty
    std::vector<std::string> headings;   // the value columns' headings
    // Each value row split at the separator: its number, its values, and the empty field after the
    // last separator.
    std::vector<std::vector<std::string>> rows;
    // The numbers of each column (units cut off), row for row up to the first row of another width
    // than the headings'.
    std::vector<std::vector<double>> columns;
    std::vector<int> decimals;  // of each column's numbers
    int rowsOfOtherWidth = 0;
    bool noValues = false;  // the file says "No values registered"
    char decimalSign = '.';

    // How many values a row holds.
    int Values(std::size_t row) const { return static_cast<int>(rows[row].size()) - 2; }
    // The number of a row's value (from 0), its unit cut off.
    double Value(std::size_t row, std::size_t value) const { return Number(rows[row][value + 1]); }
    // A number as the file writes it: its decimal sign, the unit after a blank cut off.
    double Number(const std::string& field) const {
        std::string number = field.substr(0, field.find(' '));
        if (const std::size_t sign = number.find(decimalSign); sign != std::string::npos) number[sign] = '.';
        return std::strtod(number.c_str(), nullptr);
    }
};

// The first table of the text. It ends at the empty line after its rows, at "No values registered",
// or at a line whose first field is no row number (the texts after the rows).
inline MeasuredTable ReadMeasuredTable(const std::string& text, const std::string& separator,
                                       char decimalSign) {
    MeasuredTable table;
    table.decimalSign = decimalSign;
    bool inRows = false, whole = true;
    for (const std::string& line : Lines(text)) {
        if (line.find("No values registered") != std::string::npos) table.noValues = true;
        if (!inRows) {
            if (line.rfind("Upper range value:", 0) == 0) table.rangeLine = SplitFields(line, separator);
            if (line.rfind("#" + separator, 0) != 0) continue;
            const std::vector<std::string> fields = SplitFields(line, separator);
            table.headings.assign(fields.begin() + 1, fields.end() - 1);  // every line ends with SEP
            table.columns.resize(table.headings.size());
            table.decimals.assign(table.headings.size(), 0);
            inRows = true;
            continue;
        }
        if (line.empty()) {
            if (!table.rows.empty()) break;
            continue;
        }
        std::vector<std::string> fields = SplitFields(line, separator);
        const std::string& first = fields.front();
        const std::size_t digits = std::min(first.find_first_not_of(' '), first.size());
        if (fields.size() < 2 || digits == first.size() ||
            first.find_first_not_of("0123456789", digits) != std::string::npos)
            break;
        if (fields.size() != table.headings.size() + 2) {
            ++table.rowsOfOtherWidth;
            whole = false;
        }
        for (std::size_t c = 0; whole && c < table.headings.size(); ++c) {
            const std::string number = fields[c + 1].substr(0, fields[c + 1].find(' '));
            const std::size_t sign = number.find(decimalSign);
            table.decimals[c] = sign == std::string::npos ? 0 : static_cast<int>(number.size() - sign - 1);
            table.columns[c].push_back(table.Number(number));
        }
        table.rows.push_back(std::move(fields));
    }
    return table;
}

// The largest distance of values from the straight line that fits them best against what the
// sensor sent, pair by pair from the first: a column holds a channel when that distance is within
// about its rounding, and another channel's values lie far from any line.
inline double FitResidual(const std::vector<double>& values, const std::vector<double>& sent) {
    const std::size_t n = std::min(values.size(), sent.size());
    if (n == 0) return 0.0;
    double mx = 0, my = 0;
    for (std::size_t i = 0; i < n; ++i) mx += sent[i], my += values[i];
    mx /= static_cast<double>(n), my /= static_cast<double>(n);
    double sxy = 0, sxx = 0;
    for (std::size_t i = 0; i < n; ++i)
        sxy += (sent[i] - mx) * (values[i] - my), sxx += (sent[i] - mx) * (sent[i] - mx);
    const double slope = sxx > 0 ? sxy / sxx : 0.0;
    double worst = 0;
    for (std::size_t i = 0; i < n; ++i)
        worst = std::max(worst, std::abs(values[i] - my - slope * (sent[i] - mx)));
    return worst;
}

// Each value column against the readings its own sensor sent (sent[k] for the sensor of column c,
// sensorOfColumn[c], or sensor c when none are named), row for row from the first: the column
// holds no more values than the sensor sent, they lie on one straight line through its readings
// (the program's scaling) within the column's rounding, and far from any line through the
// readings of each other sensor given (at least 20 of them). A column fed from another sensor, or
// shifted by a record, fails.
inline testing::AssertionResult ColumnsHoldTheirSensors(const MeasuredTable& table,
                                                        const std::vector<std::vector<double>>& sent,
                                                        std::vector<int> sensorOfColumn = {}) {
    if (sensorOfColumn.empty())
        for (std::size_t c = 0; c < sent.size(); ++c) sensorOfColumn.push_back(static_cast<int>(c));
    if (table.columns.size() != sensorOfColumn.size())
        return testing::AssertionFailure()
               << table.columns.size() << " value columns for " << sensorOfColumn.size() << " sensors";
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
        const std::vector<double>& column = table.columns[c];
        const auto own = static_cast<std::size_t>(sensorOfColumn[c]);
        const std::string name = table.headings[c];
        if (column.size() < 20 || own >= sent.size() || column.size() > sent[own].size())
            return testing::AssertionFailure()
                   << name << ": " << column.size() << " values, sensor " << own + 1 << " sent "
                   << (own < sent.size() ? sent[own].size() : 0);
        const double rounding = std::pow(10.0, -table.decimals[c]);
        if (const double off = FitResidual(column, sent[own]); off > rounding)
            return testing::AssertionFailure()
                   << name << " lies up to " << off << " off the readings of sensor " << own + 1;
        for (std::size_t k = 0; k < sent.size(); ++k) {
            if (k == own || sent[k].size() < 20) continue;
            if (const double off = FitResidual(column, sent[k]); off <= 10 * rounding)
                return testing::AssertionFailure() << name << " follows the readings of sensor " << k + 1
                                                   << " as well (up to " << off << " off them)";
        }
    }
    return testing::AssertionSuccess();
}

}  // namespace testsupport
