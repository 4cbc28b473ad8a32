#pragma once
// Keys and value names of the settings store, in one place. Keys are paths with "\" between levels.

#include <string_view>

namespace settings {

constexpr std::string_view kVersionKey = "Version";
constexpr std::string_view kLanguageKey = "Language";
constexpr std::string_view kSettingsKey = "Settings";
constexpr std::string_view kDespiteResetKey = "DespiteReset";
constexpr std::string_view kAllViewStateKey = "AllViewState";
constexpr std::string_view kConfigsKey = "AllViewState\\Configs";
constexpr std::string_view kTreeStateKey = "AllViewState\\Configs\\TreeState";
constexpr std::string_view kWindowPosKey = "AllViewState\\Configs\\WindowPos";
constexpr std::string_view kSystemInfoKey = "AllViewState\\Configs\\SystemInfo";
constexpr std::string_view kBarStateProfile = "AllViewState\\BarState\\ViewBar";
constexpr std::string_view kPortsKey = "COM Einstellungen";

constexpr std::string_view kFirstStartValue = "IsFirstTimeOfApp";

}  // namespace settings
