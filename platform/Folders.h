// Where things live on disk, following the XDG base directories, and whole-file writes that never
// leave a torn file behind.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace plat {

extern const char* const kCompanyFolder;  // "Marvex"

std::filesystem::path HomeDir();
std::filesystem::path ConfigHome();    // $XDG_CONFIG_HOME or ~/.config
std::filesystem::path DataHome();      // $XDG_DATA_HOME or ~/.local/share
std::filesystem::path StateHome();     // $XDG_STATE_HOME or ~/.local/state
std::filesystem::path RuntimeDir();    // $XDG_RUNTIME_DIR, else a private folder below /tmp
std::filesystem::path DocumentsDir();  // XDG_DOCUMENTS_DIR from user-dirs.dirs, else ~/Documents

// The program's own folders below the above (not created here).
std::filesystem::path AppConfigDir();  // ConfigHome()/Marvex
std::filesystem::path AppDataDir();    // DataHome()/Marvex: the "local application data" folder

// Writes the whole file through a temporary in the same folder, fsync and rename, creating missing
// folders. On failure the old file is untouched and *error (if given) says why.
bool WriteFileAtomic(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                     std::string* error = nullptr);
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view text, std::string* error = nullptr);

// Where a file of the user's that did not read whole is kept before it is written anew: beside it,
// its name followed by ".damaged-", the date and time, and a number should a file of that name be
// there already (an earlier one in the same second), so that no kept file is written over.
std::filesystem::path DamagedCopyName(const std::filesystem::path& file);

// The folder exists and this user may create files in it.
bool CanWriteInto(const std::filesystem::path& folder);

// A warning on standard error, prefixed with the program's name.
void Warn(std::string_view text);

}  // namespace plat
