// Turns res/strings.tsv into a sorted C++ table.
//
// Input rows: id <TAB> de <TAB> en <TAB> fr <TAB> note. Lines starting with '#' and blank lines are
// skipped. A cell reading "<none>" means "no entry", which differs from an empty text. Cells use the
// escapes \n, \t and \\.
//
// Rows whose id lies in a language block (5000-5999 texts, 10000-10999 prompts) give three entries:
// id (German), id + 1000 (English), id + 2000 (French). Any other id is a fixed entry: its text is
// the "en" cell, stored under the id itself.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> cells;
    std::string cell;
    for (char c : line) {
        if (c == '\t') {
            cells.push_back(cell);
            cell.clear();
        } else if (c != '\r') {
            cell.push_back(c);
        }
    }
    cells.push_back(cell);
    return cells;
}

// Unescapes a cell and writes it as a C++ string literal with octal escapes for non-ASCII bytes.
std::string ToLiteral(const std::string& cell) {
    std::string text;
    for (size_t i = 0; i < cell.size(); ++i) {
        if (cell[i] == '\\' && i + 1 < cell.size()) {
            char n = cell[++i];
            text.push_back(n == 'n' ? '\n' : n == 't' ? '\t' : n);
        } else {
            text.push_back(cell[i]);
        }
    }
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c >= 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

bool InLanguageBlock(long id) { return (id >= 5000 && id <= 5999) || (id >= 10000 && id <= 10999); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: trqk_strgen strings.tsv out.cpp\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << "trqk_strgen: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::map<long, std::string> table;
    std::string line;
    int lineNo = 0;
    auto put = [&](long id, const std::string& cell) {
        if (cell == "<none>") return true;
        if (!table.emplace(id, ToLiteral(cell)).second) {
            std::cerr << argv[1] << ":" << lineNo << ": duplicate string id " << id << "\n";
            return false;
        }
        return true;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.empty() || line[0] == '#') continue;
        auto cells = SplitTabs(line);
        if (cells.size() < 4) {
            std::cerr << argv[1] << ":" << lineNo << ": expected id, de, en, fr\n";
            return 1;
        }
        char* end = nullptr;
        long id = std::strtol(cells[0].c_str(), &end, 10);
        if (end == cells[0].c_str() || *end != '\0') {
            std::cerr << argv[1] << ":" << lineNo << ": bad id '" << cells[0] << "'\n";
            return 1;
        }
        bool ok = InLanguageBlock(id) ? put(id, cells[1]) && put(id + 1000, cells[2]) && put(id + 2000, cells[3])
                                      : put(id, cells[2]);
        if (!ok) return 1;
    }
    std::ostringstream out;
    out << "// Generated from res/strings.tsv. Do not edit.\n"
           "#include \"platform/StringTable.h\"\n\n"
           "namespace plat::detail {\n"
           "const StringEntry kStringEntries[] = {\n";
    for (const auto& [id, lit] : table) out << "    {" << id << ", " << lit << "},\n";
    if (table.empty()) out << "    {-1, \"\"},\n";
    out << "};\n"
           "const std::size_t kStringEntryCount = "
        << (table.empty() ? 0 : table.size())
        << ";\n"
           "}  // namespace plat::detail\n";
    std::string text = out.str();
    std::ifstream old(argv[2]);
    std::stringstream oldText;
    oldText << old.rdbuf();
    if (oldText.str() == text) return 0;
    std::ofstream o(argv[2], std::ios::trunc);
    o << text;
    return o ? 0 : 1;
}
