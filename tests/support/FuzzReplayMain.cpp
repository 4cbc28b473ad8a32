// Replays fuzz targets' corpora as ordinary tests: "fuzz_replay NAME FOLDER..." runs every file under
// the folders through the target NAME once. A crash or a sanitizer report fails the test.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tests/support/FuzzTarget.h"

namespace fuzzsupport {

namespace {

// A function-local static is built on first use, so Register calls made from other files' static
// initializers, which can run before this file's, still find the map.
std::map<std::string, Target>& Targets() {
    static std::map<std::string, Target> targets;
    return targets;
}

}  // namespace

// A second target with the same name replaces the first; the true result lets TRQK_FUZZ_TARGET
// call this in a static initializer.
bool Register(const char* name, Target target) {
    Targets()[name] = target;
    return true;
}

}  // namespace fuzzsupport

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    const auto& targets = fuzzsupport::Targets();
    // With no target name given, find is skipped and the usage path is taken.
    const auto target = argc > 1 ? targets.find(argv[1]) : targets.end();
    if (target == targets.end()) {
        std::cerr << "usage: fuzz_replay TARGET FOLDER...; targets:";
        for (const auto& [name, run] : targets) std::cerr << ' ' << name;
        std::cerr << '\n';
        // Exit code 2 for a bad call, 1 when no input file was found, 0 after a full replay.
        return 2;
    }
    std::size_t count = 0;
    for (int i = 2; i < argc; ++i) {
        std::vector<fs::path> files;
        if (fs::is_directory(argv[i])) {
            for (const auto& e : fs::recursive_directory_iterator(argv[i]))
                if (e.is_regular_file()) files.push_back(e.path());
        } else {
            files.emplace_back(argv[i]);
        }
        for (const auto& f : files) {
            std::ifstream in(f, std::ios::binary);
            std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)),
                                           std::istreambuf_iterator<char>());
            // The target's return value is not looked at; only a crash or sanitizer report fails
            // the run.
            target->second(data.data(), data.size());
            ++count;
        }
    }
    // An empty corpus is treated as an error, so a wrong folder does not pass unnoticed.
    if (count == 0) {
        std::cerr << "no corpus files found\n";
        return 1;
    }
    std::cout << "replayed " << count << " inputs through " << argv[1] << "\n";
    return 0;
}
