// Reading back what a test's program wrote: a whole file as bytes, its lines, a line split into its
// fields, the copies kept beside a damaged file; and bytes of no meaning, for a file a user's
// mistake or a failing disk filled with them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// The file's bytes as they stand on disk (empty when it cannot be opened). Read in one piece: the
// pictures that runs store are megabytes, slow to read a character at a time in the sanitizer build.
inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    if (in) bytes << in.rdbuf();
    return std::move(bytes).str();
}

// The text's lines without their ends (LF or CR LF).
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The fields of a line between each separator; an empty line is one empty field.
inline std::vector<std::string> SplitFields(const std::string& line, const std::string& separator) {
    std::vector<std::string> fields;
    for (std::size_t at = 0;;) {
        const std::size_t next = line.find(separator, at);
        fields.push_back(line.substr(at, next == std::string::npos ? std::string::npos : next - at));
        if (next == std::string::npos) return fields;
        at = next + separator.size();
    }
}

// The copies the program kept beside a file that did not read whole ("NAME.damaged-..."), oldest
// first.
inline std::vector<std::filesystem::path> KeptBeside(const std::filesystem::path& file) {
    std::vector<std::filesystem::path> kept;
    const std::string prefix = file.filename().string() + ".damaged-";
    std::error_code error;
    for (const auto& e : std::filesystem::directory_iterator(file.parent_path(), error))
        if (e.path().filename().string().rfind(prefix, 0) == 0) kept.push_back(e.path());
    std::sort(kept.begin(), kept.end());
    return kept;
}

// `count` bytes of every value, the same for the same seed.
inline std::string RandomBytes(std::size_t count, unsigned seed) {
    std::string bytes;
    bytes.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        seed = seed * 1103515245u + 12345u;
        bytes += static_cast<char>(seed >> 24);
    }
    return bytes;
}

}  // namespace testsupport
