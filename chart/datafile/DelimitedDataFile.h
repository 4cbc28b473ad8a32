// A table of named columns ("variables") read from and written to a delimited text file: a header
// line of names, then one line per row, fields separated by a delimiter ("," unless set). The table
// holds every value either as a number or as text, depending on its read flags, and keeps the text
// of its last failure.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

#include "platform/WinTypes.h"

constexpr DWORD RF_READ_AS_DOUBLE = 1;  // values are numbers; wins when READ_AS_STRING is set too
constexpr DWORD READ_AS_STRING = 2;     // values are texts
constexpr DWORD RF_APPEND_COLUMNS = 4;  // reading keeps the present columns and appends the file's

class CDelimitedDataFile;

// A rectangular part of a table; first and last may come in either order, both are inclusive.
struct DelimitedDataRange {
    int firstColumn = 0;
    int lastColumn = 0;
    int firstRow = 0;
    int lastRow = 0;
    const CDelimitedDataFile* source = nullptr;
};

class CDelimitedDataFile {
public:
    // What the number getters answer on a failure.
    static constexpr double kErrorValue = 1234567890987654400.0;
    // The failure texts, by number.
    static const char* ErrorText(int entry);

    CDelimitedDataFile() = default;
    explicit CDelimitedDataFile(const DWORD& flags);
    CDelimitedDataFile(const char* path, const DWORD& flags);
    // A new table holding the selected part of the range's table.
    explicit CDelimitedDataFile(const DelimitedDataRange& range);

    DelimitedDataRange operator()(const int& firstColumn, const int& firstRow, const int& lastColumn,
                                  const int& lastRow) const;
    // Appends other's columns after this table's own; flags and delimiter stay. A table of the
    // other kind is refused (entry 8) and nothing is appended.
    CDelimitedDataFile& operator+=(const CDelimitedDataFile& other);
    CDelimitedDataFile operator+(const CDelimitedDataFile& other) const;

    // Files. Reading fails with entry 7 when the file cannot be opened; a header whose field count
    // differs from the first data line's sets entry 8 and throws.
    bool ReadFile(const char* path);
    bool ReadFile(const char* path, const DWORD& flags);
    // Stores the delimiter and writes the table; false (and the last error set) when the file
    // cannot be written.
    bool WriteFile(const char* path, const char* delimiter);
    void SetDelimiter(const char* delimiter) { m_delimiter = delimiter ? delimiter : ""; }
    const std::string& GetDelimiter() const { return m_delimiter; }
    DWORD GetReadFlags() const { return m_dwReadFlags; }
    void SetReadFlags(DWORD flags) { m_dwReadFlags = flags; }
    const std::string& GetFileName() const { return m_fileName; }
    const std::string& GetLastError() const { return m_lastError; }

    // Queries.
    int GetNumberOfVariables() const { return static_cast<int>(m_names.size()); }
    int GetNumberOfSamples(const int& column) const;
    int GetMaxNumberOfSamples() const;
    // The name's length, or -1 for a bad column. The char* form copies at most size - 1 bytes and
    // always ends the text.
    int GetVariableName(const int& column, char* out, std::size_t size);
    int GetVariableName(const int& column, std::string& out);
    int GetVariableIndex(const char* name, const int& start = 0) const;
    // The first column named name at or after start, counted from the first column read from path.
    int GetVariableIndex(const char* name, const char* path, const int& start = 0);

    double GetData(const int& column, const int& row);
    double GetData(const char* name, const int& row);
    int GetString(const int& column, const int& row, char* out, std::size_t size);
    int GetString(const int& column, const int& row, std::string& out);
    int GetString(const char* name, const int& row, char* out, std::size_t size);
    int GetString(const char* name, const int& row, std::string& out);
    int GetVariable(const int& column, std::vector<double>& out);
    int GetVariable(const int& column, std::vector<std::string>& out);
    int GetVariable(const char* name, std::vector<double>& out);
    int GetVariable(const char* name, std::vector<std::string>& out);

    // Changes: true on success; false with the last error set otherwise.
    bool SetData(const int& column, const int& row, const double& value);
    bool SetString(const int& column, const int& row, const char* value);
    bool AddData(const int& column, const double& value);
    bool AddData(const int& column, const char* value);
    bool AddData(const int& column, const std::vector<double>& values);
    bool AddData(const int& column, const std::vector<std::string>& values);
    bool AddVariable(const char* name, const double& fill, const int& count);
    bool AddVariable(const char* name, const char* fill, const int& count);
    bool AddVariable(const char* name, const std::vector<double>& values);
    bool AddVariable(const char* name, const std::vector<std::string>& values);
    bool RemoveVariable(const int& column);
    void Clear();

    // The parser ReadFile uses, and the writer WriteFile uses (the table's own delimiter).
    friend std::istream& operator>>(std::istream& in, CDelimitedDataFile& table);
    friend std::ostream& operator<<(std::ostream& out, const CDelimitedDataFile& table);
    friend std::ostream& operator<<(std::ostream& out, const DelimitedDataRange& range);

    // A value as the file holds it: numbers in the shortest general form that reads back to the
    // same double.
    static std::string FormatNumber(double value);
    // The number at the start of a field (leading blanks skipped), 0.0 when there is none.
    static double ParseNumber(const std::string& field);

private:
    bool AsDouble() const { return (m_dwReadFlags & RF_READ_AS_DOUBLE) != 0; }
    bool AsString() const { return !AsDouble() && (m_dwReadFlags & READ_AS_STRING) != 0; }
    // Every name has its column of the table's kind (and its source): what reading, writing and
    // indexing by name rely on. A change of kind after columns were made breaks it.
    bool NamesFitColumns() const;
    // A new column of numbers (or texts) fits this table; false with the table's error otherwise:
    // entry 4 (3) for the other kind, entry 8 when the names no longer match the columns.
    bool MayAddColumnOf(bool numbers);
    void AppendEmptyColumn(const std::string& name, const std::string& source);
    void Parse(std::istream& in);
    void Write(std::ostream& out, int firstColumn, int lastColumn, int firstRow, int lastRow) const;
    std::string Cell(int column, int row, bool* exists) const;

    std::string m_delimiter = ",";
    DWORD m_dwReadFlags = RF_READ_AS_DOUBLE;
    std::string m_fileName;
    std::string m_lastError;
    std::vector<std::string> m_names;
    std::vector<std::string> m_sources;
    std::vector<std::vector<std::string>> m_textColumns;
    std::vector<std::vector<double>> m_numberColumns;
};

// Writes only the range's columns and rows, in the file's format.
std::ostream& operator<<(std::ostream& out, const DelimitedDataRange& range);

CDelimitedDataFile MakeSingleColumnFile(const char* name, const std::vector<double>& values);
CDelimitedDataFile MakeSingleColumnFile(const char* name, const std::vector<std::string>& values);
