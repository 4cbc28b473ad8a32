#pragma once
// Names the program is known by on this machine, kept together: the settings store and the data
// folder live below the maker's folder (plat::kCompanyFolder, "Marvex"), the restart hand-over uses
// one lock file in the user's runtime folder, and the stored settings carry the program's version.

#include <filesystem>
#include <string_view>

namespace trqapp {

// The settings version: a stored "Version" other than this one starts the settings anew.
constexpr std::string_view kSettingsVersion = "1.06";
constexpr std::string_view kVersionKey = "Version";
constexpr std::string_view kVersionValue = "Version";
// A version that was never stored reads as this.
constexpr std::string_view kNoVersion = "0.0";

// The command-line switch of an instance started by its predecessor.
constexpr std::string_view kRestartArgument = "--Restart";
// How long a restarted instance waits for its predecessor to end before it starts anyway.
constexpr int kRestartWaitMs = 30000;

// The lock file of the restart hand-over; empty without a runtime folder of the user's own.
std::filesystem::path RestartLockPath();

// The caption of the main window.
constexpr std::string_view kAppTitle = "TRQ-K";
// The copyright line of the about box and the start page.
constexpr const char* kCopyright = "Copyright (C) 2026 the TRQ-K developers";

}  // namespace trqapp
