#pragma once
// Switches the numeric locale to German (decimal comma) for the life of the object. Where the
// machine has no German locale installed but has the locale sources, one is built once into the
// tests' shared folder, where the tests that run later find it.

#include <stdlib.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/TestSupport.h"

class CGermanNumericLocale {
public:
    CGermanNumericLocale() : m_previous(std::setlocale(LC_NUMERIC, nullptr)) {
        m_active = std::setlocale(LC_NUMERIC, kName) != nullptr;
        if (m_active) return;
        const std::filesystem::path folder = testsupport::SharedFolder() / "locale";
        setenv("LOCPATH", folder.c_str(), 1);
        m_active = std::setlocale(LC_NUMERIC, kName) != nullptr;
        if (m_active || !Build(folder)) return;
        m_active = std::setlocale(LC_NUMERIC, kName) != nullptr;
    }
    ~CGermanNumericLocale() { std::setlocale(LC_NUMERIC, m_previous.c_str()); }
    CGermanNumericLocale(const CGermanNumericLocale&) = delete;
    CGermanNumericLocale& operator=(const CGermanNumericLocale&) = delete;

    bool IsActive() const { return m_active; }

private:
    // Built in a folder of its own beside the place it goes to, then moved there whole: a test that
    // looks at the same time finds it complete or not at all. One left by an older C library, which
    // this one cannot load, is replaced.
    static bool Build(const std::filesystem::path& folder) {
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        std::string scratch = (folder / "new-XXXXXX").string();
        if (!mkdtemp(scratch.data())) return false;
        const std::filesystem::path built = std::filesystem::path(scratch) / kName;
        const std::string command = "localedef -i de_DE -f UTF-8 '" + built.string() + "' >/dev/null 2>&1";
        const bool ok = std::system(command.c_str()) == 0;
        if (ok) {
            std::filesystem::remove_all(folder / kName, error);
            // Fails only where another test was quicker, whose locale is as good.
            std::filesystem::rename(built, folder / kName, error);
        }
        std::filesystem::remove_all(scratch, error);
        return ok;
    }

    static constexpr const char* kName = "de_DE.UTF-8";
    std::string m_previous;
    bool m_active = false;
};
