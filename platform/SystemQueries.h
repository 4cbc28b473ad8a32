// What the program asks of the machine it runs on: the monitors with their work areas, the user's
// login and the host name, the operating system, the user's locale, the program's folder, the
// temporary folder and a file search with wildcards.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/Rect.h"

namespace plat {

struct MonitorInfo {
    CRect rect;      // screen coordinates
    CRect workArea;  // the part not taken by panels and docks
    bool primary = false;
};

// The monitors in the system's order. Empty when no display is known.
std::vector<MonitorInfo> Monitors();
// Replaces the monitors the system reports by a fixed set (tests); nullopt returns to the system's.
void SetMonitorsForTest(std::optional<std::vector<MonitorInfo>> monitors);

// The work area of the primary monitor; an empty rectangle without a display.
CRect PrimaryWorkArea();

// The value of an environment variable; nullopt when it is not set.
std::optional<std::string> EnvironmentValue(const char* name);
// The login name: $USER, else the account's name; empty when neither is known.
std::string LoginName();
// The machine's host name; empty when unknown.
std::string HostName();

struct OperatingSystemInfo {
    std::string prettyName;  // e.g. "Debian GNU/Linux 13 (trixie)"
    std::string kernel;      // e.g. "6.12.0"
    int bits = 0;            // 64, 32 or 0 when the processor architecture is not known
    int processors = 0;
};
OperatingSystemInfo OperatingSystem();

struct UserLocale {
    std::string language;   // ISO 639 code in lower case ("de"); "C" for the POSIX locale
    std::string territory;  // ISO 3166 code in upper case ("AT"); empty when none
    std::string decimalPoint;
};
UserLocale UserLocaleInfo();

// The folder of the running program file; empty when unknown.
std::filesystem::path ProgramFolder();
// $TMPDIR when it names a folder by an absolute path, else /tmp.
std::filesystem::path TempFolder();

// True when a file search for the pattern (wildcards * ? [..] allowed) finds at least one entry.
bool PathPatternMatches(const std::string& pattern);

}  // namespace plat
