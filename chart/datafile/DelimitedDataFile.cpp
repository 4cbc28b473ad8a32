/*
 * Holds a table of named columns read from delimited text, stored as doubles in m_numberColumns
 * when AsDouble() holds or as text in m_textColumns when AsString() holds. m_names and m_sources
 * (each column's file) run parallel to the columns of that kind. Parse turns a header and lines
 * into columns through ParseNumber, and Write with FormatNumber writes them back so numbers and
 * short columns survive a round trip. Accessors index through At, which throws out_of_range; the
 * public methods catch this and return an error code with the text in m_lastError. Parse throws
 * runtime_error on a malformed file, and ReadFile and operator>> pass that on. operator() yields a
 * range that can be copied into a new table or written.
 */
#include "chart/datafile/DelimitedDataFile.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <istream>
#include <limits>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include "platform/RegularFile.h"
#include "platform/WholeFileWriter.h"

namespace {

// Error texts by number; entry 0 is also the text for an unknown number and for an exception that
// is not a std::exception.
constexpr std::array<const char*, 9> kErrors = {
    "ERROR 0000: UNKNOWN ERROR",
    "ERROR 0001: An unknown error occurred in GetString()!",
    "ERROR 0002: An unknown error occurred in GetData()!",
    "ERROR 0003: GetString() was called while the dwReadFlags was not READ_AS_STRING.",
    "ERROR 0004: GetData() was called while the dwReadFlags was not RF_READ_AS_DOUBLE.",
    "ERROR 0005: Variable name not found!",
    "ERROR 0006: Filename name not found!",
    "ERROR 0007: File not found!",
    "ERROR 0008: The Number of Headers is different than the Number of Data Columns!",
};

template <typename V>
auto& At(V& v, int i) {
    // Negative indices are rejected before the unsigned cast, and the exception is what the
    // accessors turn into m_lastError.
    if (i < 0 || static_cast<std::size_t>(i) >= v.size())
        throw std::out_of_range("invalid vector<T> subscript");
    return v[static_cast<std::size_t>(i)];
}

// Copies at most size - 1 characters and always terminates, but returns the full length, so a
// result of size or more means the text was cut: "Height" with size 4 gives "Hei" and returns 6. A
// null out or a size of 0 only measures.
int CopyOut(const std::string& text, char* out, std::size_t size) {
    if (out && size > 0) {
        const std::size_t n = std::min(text.size(), size - 1);
        std::memcpy(out, text.data(), n);
        out[n] = '\0';
    }
    return static_cast<int>(text.size());
}

// Splits a line into at most n fields at d; the last field takes the rest of the line.
std::vector<std::string> SplitFields(const std::string& line, char d, std::size_t n) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    // Splitting stops after n - 1 fields, so extra delimiters stay in the last field: "a,b,c,d"
    // with n = 3 gives "a", "b" and "c,d".
    while (fields.size() + 1 < n) {
        const std::size_t end = line.find(d, start);
        if (end == std::string::npos) break;
        fields.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    fields.push_back(line.substr(start));
    return fields;
}

// One line without its line break (LF or CR LF); false at the end of the data.
bool ReadLine(std::istream& in, std::string& line) {
    if (!std::getline(in, line)) return false;
    // Removing a trailing CR makes CR LF files read like LF files.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

// The field count is the delimiter count plus one, so an empty line counts as one empty field.
std::size_t CountFields(const std::string& line, char d) {
    return 1 + static_cast<std::size_t>(std::count(line.begin(), line.end(), d));
}

// How many lines had each count of fields, asked as the number of lines of at most a count (a
// Fenwick tree: both in steps of the logarithm of the header's field count).
class LinesByFieldCount {
public:
    // The count c is stored at slot c + 1, so counts 0 to fields - 1 fit in fields + 1 slots.
    explicit LinesByFieldCount(std::size_t fields) : m_tree(fields + 1, 0) {}
    void Add(std::size_t count) {
        // For an unsigned i, i & (~i + 1) is its lowest set bit; a count of fields or more finds
        // no slot and is not recorded.
        for (std::size_t i = count + 1; i < m_tree.size(); i += i & (~i + 1)) ++m_tree[i];
    }
    std::size_t AtMost(std::size_t count) const {
        std::size_t sum = 0;
        // A count past the last slot is clamped, so it sums every line. After Add(0) and Add(2),
        // AtMost(1) is 1 and AtMost(2) is 2.
        for (std::size_t i = std::min(count + 1, m_tree.size() - 1); i > 0; i -= i & (~i + 1))
            sum += m_tree[i];
        return sum;
    }

private:
    std::vector<std::size_t> m_tree;
};

}  // namespace

const char* CDelimitedDataFile::ErrorText(int entry) {
    // Any number outside the table gives entry 0.
    return (entry >= 0 && entry < static_cast<int>(kErrors.size())) ? kErrors[static_cast<std::size_t>(entry)]
                                                                    : kErrors[0];
}

CDelimitedDataFile::CDelimitedDataFile(const DWORD& flags) : m_dwReadFlags(flags) {}

// Parse's exceptions leave this constructor, so a malformed file leaves no object.
CDelimitedDataFile::CDelimitedDataFile(const char* path, const DWORD& flags) : m_dwReadFlags(flags) {
    ReadFile(path);
}

// With no source, the result is an empty table with the default flags.
CDelimitedDataFile::CDelimitedDataFile(const DelimitedDataRange& range) {
    if (!range.source) return;
    const CDelimitedDataFile& src = *range.source;
    m_dwReadFlags = src.m_dwReadFlags;
    const int c0 = std::min(range.firstColumn, range.lastColumn);
    const int c1 = std::max(range.firstColumn, range.lastColumn);
    // Reversed bounds are put in order and rows are clamped at 0, but columns are not clamped: a
    // column outside the source makes At throw out of this constructor.
    const int r0 = std::max(0, std::min(range.firstRow, range.lastRow));
    const int r1 = std::max(range.firstRow, range.lastRow);
    // The names and empty columns come first, so each copied column has its slot at index c - c0.
    for (int c = c0; c <= c1; ++c) AppendEmptyColumn(At(src.m_names, c), At(src.m_sources, c));
    for (int c = c0; c <= c1; ++c) {
        const std::size_t to = static_cast<std::size_t>(c - c0);
        if (AsDouble()) {
            const auto& col = At(src.m_numberColumns, c);
            // Copying stops at the end of a short column, so rows 2 to 10 of a 5-value column copy
            // only rows 2, 3 and 4.
            for (int r = r0; r <= r1 && static_cast<std::size_t>(r) < col.size(); ++r)
                m_numberColumns[to].push_back(col[static_cast<std::size_t>(r)]);
        } else if (AsString()) {
            const auto& col = At(src.m_textColumns, c);
            for (int r = r0; r <= r1 && static_cast<std::size_t>(r) < col.size(); ++r)
                m_textColumns[to].push_back(col[static_cast<std::size_t>(r)]);
        }
    }
}

DelimitedDataRange CDelimitedDataFile::operator()(const int& firstColumn, const int& firstRow,
                                                  const int& lastColumn, const int& lastRow) const {
    // The range only records the bounds and a pointer, so it is usable only while this table
    // lives.
    return DelimitedDataRange{firstColumn, lastColumn, firstRow, lastRow, this};
}

CDelimitedDataFile& CDelimitedDataFile::operator+=(const CDelimitedDataFile& other) {
    // Appending a table to itself goes through a copy, because inserting a vector's own elements
    // while it grows reads storage that may have moved.
    if (&other == this) {
        const CDelimitedDataFile copy(other);
        return *this += copy;
    }
    // Columns of the other kind would leave names without values of this table's kind.
    if (!NamesFitColumns() || other.AsDouble() != AsDouble() || other.AsString() != AsString() ||
        !other.NamesFitColumns()) {
        // On a mismatch the table is left unchanged and only the error is set.
        m_lastError = kErrors[8];
        return *this;
    }
    m_names.insert(m_names.end(), other.m_names.begin(), other.m_names.end());
    m_sources.insert(m_sources.end(), other.m_sources.begin(), other.m_sources.end());
    m_numberColumns.insert(m_numberColumns.end(), other.m_numberColumns.begin(), other.m_numberColumns.end());
    m_textColumns.insert(m_textColumns.end(), other.m_textColumns.begin(), other.m_textColumns.end());
    return *this;
}

CDelimitedDataFile CDelimitedDataFile::operator+(const CDelimitedDataFile& other) const {
    // On a mismatch the sum equals the left table with error 8 set.
    CDelimitedDataFile sum(*this);
    sum += other;
    return sum;
}

bool CDelimitedDataFile::NamesFitColumns() const {
    // Sources must match names one to one, and names must match the columns of the current kind; a
    // table of neither kind checks only names against sources.
    if (m_sources.size() != m_names.size()) return false;
    if (AsDouble()) return m_numberColumns.size() == m_names.size();
    if (AsString()) return m_textColumns.size() == m_names.size();
    return true;
}

bool CDelimitedDataFile::MayAddColumnOf(bool numbers) {
    // Number columns need AsDouble() and text columns need AsString(); errors 4 and 3 name the
    // mode that is missing.
    if (numbers ? !AsDouble() : !AsString()) {
        m_lastError = kErrors[numbers ? 4 : 3];
        return false;
    }
    if (!NamesFitColumns()) {
        m_lastError = kErrors[8];
        return false;
    }
    return true;
}

void CDelimitedDataFile::AppendEmptyColumn(const std::string& name, const std::string& source) {
    m_names.push_back(name);
    m_sources.push_back(source);
    // Only the current kind's columns grow; with neither kind, just the name and source are added.
    if (AsDouble())
        m_numberColumns.emplace_back();
    else if (AsString())
        m_textColumns.emplace_back();
}

bool CDelimitedDataFile::ReadFile(const char* path) {
    // A null path becomes the empty name, which fails to read and reports error 7.
    m_fileName = path ? path : "";
    std::string text;
    // The whole file is read into memory before parsing.
    if (plat::ReadRegularFile(m_fileName, text) != plat::FileRead::Read) {
        m_lastError = std::string(kErrors[7]) + "\nDetails: " + m_fileName;
        return false;
    }
    std::istringstream in(text);
    in >> *this;
    // An empty file also returns true, with no columns read.
    return true;
}

bool CDelimitedDataFile::ReadFile(const char* path, const DWORD& flags) {
    // The new flags stay in force for later reads and accessors.
    m_dwReadFlags = flags;
    return ReadFile(path);
}

std::istream& operator>>(std::istream& in, CDelimitedDataFile& table) {
    table.Parse(in);
    return in;
}

void CDelimitedDataFile::Parse(std::istream& in) {
    // Without RF_APPEND_COLUMNS the table, including its last error, is cleared first; with it,
    // the file's columns go after the present ones.
    if (!(m_dwReadFlags & RF_APPEND_COLUMNS)) Clear();
    // Only the first character of the delimiter splits fields, and an empty delimiter means a
    // comma.
    const char d = m_delimiter.empty() ? ',' : m_delimiter.front();

    // Lines are read whole, so a field may be of any length and the end of the data ends a line
    // that has no line break.
    std::string header;
    if (!ReadLine(in, header)) return;
    // The header's field count n fixes the table's width, and every header field becomes a column,
    // even an empty one.
    const std::size_t n = CountFields(header, d);
    std::string line;
    const bool hasData = ReadLine(in, line);
    // Only the first data line must have n fields; later lines may be shorter (gaps) or longer
    // (the extra stays in the last field).
    if (hasData && CountFields(line, d) != n) {
        m_lastError = kErrors[8];
        throw std::runtime_error(kErrors[8]);
    }
    // The file's columns go after the present ones only while those are whole columns of the
    // table's kind: after a change of kind the names would point at the wrong columns.
    if (!NamesFitColumns()) {
        m_lastError = kErrors[8];
        throw std::runtime_error(kErrors[8]);
    }

    // first is where the new columns begin, after any columns kept by RF_APPEND_COLUMNS.
    const std::size_t first = m_names.size();
    // Each new column's source is the file it came from.
    for (std::string& name : SplitFields(header, d, n)) AppendEmptyColumn(name, m_fileName);
    // A file with only a header gives named empty columns.
    if (!hasData) return;
    // Empty fields are the missing values of a short column. One followed by a value in the same
    // column is a gap in it and holds its row (0.0, or an empty text); at the end of the file the
    // column simply ends there, so a short column reads back as short as it was written.
    //
    // A line with fewer fields than the header leaves the others out, and those are gaps too. Only
    // as many of them are taken into the table as the file holds fields, and the gaps are counted,
    // not walked: a few bytes of empty lines make neither a table of millions of gaps nor a read
    // that takes minutes.
    std::size_t row = 0;                     // of the line being read
    // gaps = row - nextRow[column] is how many rows this column skipped since its last value.
    std::vector<std::size_t> nextRow(n, 0);  // where each column's next value goes
    std::vector<std::size_t> leftOutSeen(n, 0);
    LinesByFieldCount shortLines(n);  // lines with fewer fields than the header
    std::size_t fieldsHeld = 0;
    std::size_t leftOutTaken = 0;
    const auto add = [&](std::size_t column, const std::string& field) {
        // Lines of at most `column` fields left this column out.
        const std::size_t leftOut = shortLines.AtMost(column);
        leftOutTaken += leftOut - leftOutSeen[column];
        leftOutSeen[column] = leftOut;
        // The left-out gaps taken may never outnumber the fields the file held; a breach throws
        // error 8.
        if (leftOutTaken > fieldsHeld) {
            m_lastError = kErrors[8];
            throw std::runtime_error(kErrors[8]);
        }
        // Header a,b,c with lines "1,2,3", "4" and "7,8,9": at row 2, column b has nextRow 1, so
        // one gap of 0.0 goes in and b reads 2, 0, 8; AtMost(1) = 1 takes one left-out field
        // against 4 held.
        const std::size_t gaps = row - nextRow[column];
        nextRow[column] = row + 1;
        if (AsDouble()) {
            auto& values = m_numberColumns[first + column];
            // A gap is 0.0 for numbers and an empty text for strings.
            values.insert(values.end(), gaps, 0.0);
            values.push_back(ParseNumber(field));
        } else if (AsString()) {
            auto& values = m_textColumns[first + column];
            values.insert(values.end(), gaps, std::string());
            values.push_back(field);
        }
    };
    do {
        const std::vector<std::string> fields = SplitFields(line, d, n);
        // SplitFields gives at most n fields, so held never exceeds n.
        const std::size_t held = std::min(fields.size(), n);
        // An empty field adds nothing now: it becomes a gap only if a later value in the same
        // column follows.
        for (std::size_t i = 0; i < held; ++i)
            if (!fields[i].empty()) add(i, fields[i]);
        // Lines with all n fields are not recorded as short.
        if (held < n) shortLines.Add(held);
        fieldsHeld += held;
        ++row;
    } while (ReadLine(in, line));
}

double CDelimitedDataFile::ParseNumber(const std::string& field) {
    const char* p = field.data();
    // Leading whitespace is skipped by hand, since from_chars accepts none.
    const char* end = p + field.size();
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v')) ++p;
    // from_chars rejects a leading '+', so it is stripped here; "+-" gives 0.
    if (p < end && *p == '+') {
        ++p;
        if (p < end && *p == '-') return 0.0;
    }
    double value = 0.0;
    const auto result = std::from_chars(p, end, value, std::chars_format::general);
    if (result.ec == std::errc()) return value;
    // Any other failure, such as an empty field or "abc", gives 0.0; text after a number is
    // ignored, so "12abc" gives 12.
    if (result.ec != std::errc::result_out_of_range) return 0.0;
    // Beyond a double: a number too small keeps its nearest value (0 or the smallest there is), one
    // too large becomes infinite, as a C conversion gives.
    const bool negative = *p == '-';
    // Where long double is wider than double, "1e400" parses here, exceeds double's maximum and
    // becomes HUGE_VAL.
    long double wide = 0.0L;
    if (std::from_chars(p, end, wide, std::chars_format::general).ec == std::errc()) {
        if (std::fabs(wide) > static_cast<long double>(std::numeric_limits<double>::max()))
            return negative ? -HUGE_VAL : HUGE_VAL;
        return static_cast<double>(wide);
    }
    // Beyond even that: the exponent's sign tells a vanishing number from an infinite one.
    const char* exponent = std::find_if(p, result.ptr, [](char c) { return c == 'e' || c == 'E'; });
    // An exponent with a minus sign means vanishingly small: "1e-5000" gives 0.0, while "-1e5000"
    // gives -HUGE_VAL.
    const bool tiny = exponent + 1 < result.ptr && exponent[1] == '-';
    if (tiny) return negative ? -0.0 : 0.0;
    return negative ? -HUGE_VAL : HUGE_VAL;
}

std::string CDelimitedDataFile::FormatNumber(double value) {
    std::array<char, 64> buffer{};
    // The shortest precision from 6 to 17 that reads back equal is used: 0.1 stops at 6 and gives
    // "0.1". NaN never equals itself, so it takes the first text.
    for (int precision = 6; precision <= 17; ++precision) {
        const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                          std::chars_format::general, precision);
        std::string text(buffer.data(), result.ptr);
        double back = 0.0;
        std::from_chars(text.data(), text.data() + text.size(), back, std::chars_format::general);
        if (back == value || value != value) return text;
    }
    // Seventeen significant digits always read back to the same double.
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::general, 17);
    return std::string(buffer.data(), result.ptr);
}

// exists must not be null; it tells a missing cell from an empty text.
std::string CDelimitedDataFile::Cell(int column, int row, bool* exists) const {
    *exists = false;
    const auto c = static_cast<std::size_t>(column);
    const auto r = static_cast<std::size_t>(row);
    if (AsDouble()) {
        if (c >= m_numberColumns.size() || r >= m_numberColumns[c].size()) return {};
        *exists = true;
        return FormatNumber(m_numberColumns[c][r]);
    }
    if (AsString()) {
        if (c >= m_textColumns.size() || r >= m_textColumns[c].size()) return {};
        const auto& col = m_textColumns[c];
        *exists = true;
        return col[r];
    }
    return {};
}

void CDelimitedDataFile::Write(std::ostream& out, int c0, int c1, int r0, int r1) const {
    // The whole delimiter string separates the names, and every line ends in CR LF.
    for (int c = c0; c <= c1; ++c) out << (c > c0 ? m_delimiter : "") << m_names[static_cast<std::size_t>(c)];
    out << "\r\n";
    // A column shorter than the others gets empty fields, so every line keeps its columns.
    for (int r = r0; r <= r1; ++r) {
        // Rows run to the longest column, and missing cells become empty fields that Parse reads
        // back as the end of a short column.
        for (int c = c0; c <= c1; ++c) {
            bool exists = false;
            // Cells of a missing column write as empty fields too.
            out << Cell(c, r, &exists) << (c < c1 ? m_delimiter : "\r\n");
        }
    }
}

std::ostream& operator<<(std::ostream& out, const CDelimitedDataFile& table) {
    // A table with no columns writes an empty header line and no rows.
    table.Write(out, 0, table.GetNumberOfVariables() - 1, 0, table.GetMaxNumberOfSamples() - 1);
    return out;
}

std::ostream& operator<<(std::ostream& out, const DelimitedDataRange& range) {
    if (!range.source) return out;
    const CDelimitedDataFile& t = *range.source;
    // Both bounds are ordered and clamped to the table; columns that miss it entirely write
    // nothing, while rows past the end write just the header.
    const int c0 = std::max(0, std::min(range.firstColumn, range.lastColumn));
    const int c1 = std::min(t.GetNumberOfVariables() - 1, std::max(range.firstColumn, range.lastColumn));
    const int r0 = std::max(0, std::min(range.firstRow, range.lastRow));
    const int r1 = std::min(t.GetMaxNumberOfSamples() - 1, std::max(range.firstRow, range.lastRow));
    if (c0 > c1) return out;
    t.Write(out, c0, c1, r0, r1);
    return out;
}

bool CDelimitedDataFile::WriteFile(const char* path, const char* delimiter) {
    SetDelimiter(delimiter);
    const std::string name = path ? path : "";
    // Replaced whole, never opened in place: a FIFO there would hold the program until some other
    // program read it.
    std::ostringstream out;
    out << *this;
    plat::CWholeFileWriter file;
    // Any failed step returns false with error 0 and the path.
    if (file.Open(name) && file.Write(out.str()) && file.Commit()) return true;
    m_lastError = std::string(kErrors[0]) + "\nDetails: " + name;
    return false;
}

int CDelimitedDataFile::GetNumberOfSamples(const int& column) const {
    // A bad column gives 0 samples; a table of neither kind is measured by its text columns.
    if (AsDouble())
        return (column >= 0 && static_cast<std::size_t>(column) < m_numberColumns.size())
                   ? static_cast<int>(m_numberColumns[static_cast<std::size_t>(column)].size())
                   : 0;
    return (column >= 0 && static_cast<std::size_t>(column) < m_textColumns.size())
               ? static_cast<int>(m_textColumns[static_cast<std::size_t>(column)].size())
               : 0;
}

// The longest column sets the row count that Write uses.
int CDelimitedDataFile::GetMaxNumberOfSamples() const {
    std::size_t longest = 0;
    if (AsDouble())
        for (const auto& c : m_numberColumns) longest = std::max(longest, c.size());
    else
        for (const auto& c : m_textColumns) longest = std::max(longest, c.size());
    return static_cast<int>(longest);
}

int CDelimitedDataFile::GetVariableName(const int& column, char* out, std::size_t size) {
    std::string name;
    const int n = GetVariableName(column, name);
    // A negative result passes through; otherwise the full name length is returned, even when out
    // was too small.
    if (n < 0) return n;
    return CopyOut(name, out, size);
}

int CDelimitedDataFile::GetVariableName(const int& column, std::string& out) {
    try {
        // On a bad column, out is left unchanged and the out_of_range text becomes the last error.
        out = At(m_names, column);
        return static_cast<int>(out.size());
    } catch (const std::exception& e) {
        m_lastError = e.what();
    }
    return -1;
}

int CDelimitedDataFile::GetVariableIndex(const char* name, const int& start) const {
    if (!name) return -1;
    // A negative start begins at column 0; the first match at or after start wins among duplicate
    // names.
    for (int i = std::max(0, start); i < GetNumberOfVariables(); ++i)
        if (m_names[static_cast<std::size_t>(i)] == name) return i;
    return -1;
}

int CDelimitedDataFile::GetVariableIndex(const char* name, const char* path, const int& start) {
    const std::string wanted = path ? path : "";
    // Sources are matched exactly, and the first column read from that file is the base.
    const auto it = std::find(m_sources.begin(), m_sources.end(), wanted);
    if (it == m_sources.end()) {
        m_lastError = kErrors[6];
        return -1;
    }
    // The name search is not limited to that file's columns: it runs on to the end of the table.
    return GetVariableIndex(name, start + static_cast<int>(it - m_sources.begin()));
}

double CDelimitedDataFile::GetData(const int& column, const int& row) {
    if (!AsDouble()) {
        m_lastError = kErrors[4];
        // Callers tell a failure by kErrorValue and m_lastError.
        return kErrorValue;
    }
    try {
        // The column is checked first, then the row within it.
        return At(At(m_numberColumns, column), row);
    } catch (const std::exception& e) {
        m_lastError = e.what();
    }
    return kErrorValue;
}

double CDelimitedDataFile::GetData(const char* name, const int& row) {
    // The name is looked up from column 0, so the first column with that name is used.
    const int column = GetVariableIndex(name);
    if (column < 0) {
        m_lastError = kErrors[5];
        return kErrorValue;
    }
    return GetData(column, row);
}

int CDelimitedDataFile::GetString(const int& column, const int& row, std::string& out) {
    if (!AsString()) {
        m_lastError = kErrors[3];
        return -1;
    }
    try {
        out = At(At(m_textColumns, column), row);
        return static_cast<int>(out.size());
    } catch (const std::exception& e) {
        m_lastError = e.what();
    }
    return -1;
}

int CDelimitedDataFile::GetString(const int& column, const int& row, char* out, std::size_t size) {
    std::string text;
    const int n = GetString(column, row, text);
    if (n < 0) return n;
    return CopyOut(text, out, size);
}

int CDelimitedDataFile::GetString(const char* name, const int& row, std::string& out) {
    const int column = GetVariableIndex(name);
    if (column < 0) {
        m_lastError = kErrors[5];
        // An unknown name returns 0, the same as an empty text; only m_lastError tells the two
        // apart.
        return 0;
    }
    return GetString(column, row, out);
}

int CDelimitedDataFile::GetString(const char* name, const int& row, char* out, std::size_t size) {
    const int column = GetVariableIndex(name);
    if (column < 0) {
        m_lastError = kErrors[5];
        return 0;
    }
    return GetString(column, row, out, size);
}

int CDelimitedDataFile::GetVariable(const int& column, std::vector<double>& out) {
    try {
        // The whole column is copied out; in text mode the number columns are empty, so any index
        // throws and returns -1.
        out = At(m_numberColumns, column);
        return static_cast<int>(out.size());
    } catch (const std::exception& e) {
        m_lastError = e.what();
    }
    return -1;
}

int CDelimitedDataFile::GetVariable(const int& column, std::vector<std::string>& out) {
    try {
        out = At(m_textColumns, column);
        return static_cast<int>(out.size());
    } catch (const std::exception& e) {
        m_lastError = e.what();
    }
    return -1;
}

int CDelimitedDataFile::GetVariable(const char* name, std::vector<double>& out) {
    const int column = GetVariableIndex(name);
    if (column < 0) {
        m_lastError = kErrors[5];
        return -1;
    }
    return GetVariable(column, out);
}

int CDelimitedDataFile::GetVariable(const char* name, std::vector<std::string>& out) {
    const int column = GetVariableIndex(name);
    if (column < 0) {
        m_lastError = kErrors[5];
        return -1;
    }
    return GetVariable(column, out);
}

namespace {
// Runs a change; an exception becomes false with its text as the last error.
template <typename F>
bool Guarded(std::string& lastError, F&& change) {
    // The change runs to completion or throws; what it altered before the throw stays altered.
    try {
        change();
        return true;
    } catch (const std::exception& e) {
        lastError = e.what();
    } catch (...) {
        // Exceptions that are not std::exception get error 0.
        lastError = kErrors[0];
    }
    return false;
}
}  // namespace

bool CDelimitedDataFile::SetData(const int& column, const int& row, const double& value) {
    // The cell must already exist; SetData never grows a column.
    return Guarded(m_lastError, [&] { At(At(m_numberColumns, column), row) = value; });
}

bool CDelimitedDataFile::SetString(const int& column, const int& row, const char* value) {
    return Guarded(m_lastError, [&] { At(At(m_textColumns, column), row) = value ? value : ""; });
}

bool CDelimitedDataFile::AddData(const int& column, const double& value) {
    // Appending to one column makes it longer than the others; Write pads the rest with empty
    // fields.
    return Guarded(m_lastError, [&] { At(m_numberColumns, column).push_back(value); });
}

bool CDelimitedDataFile::AddData(const int& column, const char* value) {
    return Guarded(m_lastError, [&] { At(m_textColumns, column).emplace_back(value ? value : ""); });
}

bool CDelimitedDataFile::AddData(const int& column, const std::vector<double>& values) {
    return Guarded(m_lastError, [&] {
        auto& c = At(m_numberColumns, column);
        c.insert(c.end(), values.begin(), values.end());
    });
}

bool CDelimitedDataFile::AddData(const int& column, const std::vector<std::string>& values) {
    return Guarded(m_lastError, [&] {
        auto& c = At(m_textColumns, column);
        c.insert(c.end(), values.begin(), values.end());
    });
}

bool CDelimitedDataFile::AddVariable(const char* name, const double& fill, const int& count) {
    // A negative count gives an empty column.
    return AddVariable(name, std::vector<double>(static_cast<std::size_t>(std::max(0, count)), fill));
}

bool CDelimitedDataFile::AddVariable(const char* name, const char* fill, const int& count) {
    return AddVariable(
        name, std::vector<std::string>(static_cast<std::size_t>(std::max(0, count)), fill ? fill : ""));
}

bool CDelimitedDataFile::AddVariable(const char* name, const std::vector<double>& values) {
    // The mode and column consistency are checked first, and the values go in before the name and
    // source.
    if (!MayAddColumnOf(true)) return false;
    return Guarded(m_lastError, [&] {
        m_numberColumns.push_back(values);
        // A column made here has an empty source, since it came from no file.
        m_names.emplace_back(name ? name : "");
        m_sources.emplace_back();
    });
}

bool CDelimitedDataFile::AddVariable(const char* name, const std::vector<std::string>& values) {
    if (!MayAddColumnOf(false)) return false;
    return Guarded(m_lastError, [&] {
        m_textColumns.push_back(values);
        m_names.emplace_back(name ? name : "");
        m_sources.emplace_back();
    });
}

bool CDelimitedDataFile::RemoveVariable(const int& column) {
    if (!NamesFitColumns()) {
        m_lastError = kErrors[8];
        return false;
    }
    return Guarded(m_lastError, [&] {
        // The column is checked against the names before anything is erased; NamesFitColumns
        // already made the sources and columns the same length.
        At(m_names, column);
        m_names.erase(m_names.begin() + column);
        if (static_cast<std::size_t>(column) < m_sources.size()) m_sources.erase(m_sources.begin() + column);
        if (AsDouble()) {
            At(m_numberColumns, column);
            m_numberColumns.erase(m_numberColumns.begin() + column);
        } else if (AsString()) {
            At(m_textColumns, column);
            m_textColumns.erase(m_textColumns.begin() + column);
        }
    });
}

void CDelimitedDataFile::Clear() {
    // Clearing keeps the read flags, file name and delimiter.
    m_lastError.clear();
    m_names.clear();
    m_sources.clear();
    m_textColumns.clear();
    m_numberColumns.clear();
}

CDelimitedDataFile MakeSingleColumnFile(const char* name, const std::vector<double>& values) {
    // The table's kind follows the value type, so AddVariable passes MayAddColumnOf.
    CDelimitedDataFile table(RF_READ_AS_DOUBLE);
    table.AddVariable(name, values);
    return table;
}

CDelimitedDataFile MakeSingleColumnFile(const char* name, const std::vector<std::string>& values) {
    CDelimitedDataFile table(READ_AS_STRING);
    table.AddVariable(name, values);
    return table;
}
