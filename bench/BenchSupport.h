// Helpers shared by the benchmarks.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace benchsupport {

// A settings folder of the run's own: the device map and the COM names live there, so the
// simulator's ports of one run never mix with another's.
class ConfigScope {
public:
    ConfigScope() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "trqk-bench-XXXXXX").string();
        m_dir = mkdtemp(tmpl.data());
        setenv("XDG_CONFIG_HOME", m_dir.c_str(), 1);
    }
    ~ConfigScope() {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    ConfigScope(const ConfigScope&) = delete;
    ConfigScope& operator=(const ConfigScope&) = delete;

private:
    std::filesystem::path m_dir;
};

}  // namespace benchsupport
