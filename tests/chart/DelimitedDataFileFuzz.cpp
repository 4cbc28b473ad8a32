// Fuzz target for the delimited data file's reader: any text as a file, read as numbers or as texts
// (byte 0), with the delimiter byte 1. Besides not crashing, the table holds no more cells than the
// text can: at most two for each field the text has (its own, and one of a field a line left out).
#include <sstream>
#include <stdexcept>
#include <string>

#include "chart/datafile/DelimitedDataFile.h"
#include "tests/support/FuzzTarget.h"

namespace delimited_data_file_fuzz {

using fuzzsupport::Require;

TRQK_FUZZ_TARGET(delimited_data_file) {
    if (size < 2) return 0;
    const DWORD flags = (data[0] & 1) ? RF_READ_AS_DOUBLE : READ_AS_STRING;
    CDelimitedDataFile table(flags);
    table.SetDelimiter(std::string(1, static_cast<char>(data[1])).c_str());
    std::istringstream in(std::string(reinterpret_cast<const char*>(data + 2), size - 2));
    try {
        in >> table;
    } catch (const std::runtime_error&) {
        return 0;  // refused, with its error
    }
    std::size_t cells = 0;
    for (int c = 0; c < table.GetNumberOfVariables(); ++c)
        cells += static_cast<std::size_t>(table.GetNumberOfSamples(c));
    Require(cells <= 2 * (size + 2));
    return 0;
}

}  // namespace delimited_data_file_fuzz
