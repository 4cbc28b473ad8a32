#pragma once
// Switches the numeric locale to German (decimal comma) for the life of the object. Where the
// machine has no German locale installed but has the locale sources, one is built into the test's
// home folder first.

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
        const std::filesystem::path folder = testsupport::TestHome() / "locale";
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        const std::string command =
            "localedef -i de_DE -f UTF-8 '" + (folder / kName).string() + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) return;
        setenv("LOCPATH", folder.c_str(), 1);
        m_active = std::setlocale(LC_NUMERIC, kName) != nullptr;
    }
    ~CGermanNumericLocale() { std::setlocale(LC_NUMERIC, m_previous.c_str()); }
    CGermanNumericLocale(const CGermanNumericLocale&) = delete;
    CGermanNumericLocale& operator=(const CGermanNumericLocale&) = delete;

    bool IsActive() const { return m_active; }

private:
    static constexpr const char* kName = "de_DE.UTF-8";
    std::string m_previous;
    bool m_active = false;
};
