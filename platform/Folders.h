// Where things live on disk, following the XDG base directories, and whole-file writes that never
// leave a torn file behind.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/WholeFileWriter.h"

namespace plat {

extern const char* const kCompanyFolder;  // "Marvex"

std::filesystem::path HomeDir();
std::filesystem::path ConfigHome();  // $XDG_CONFIG_HOME or ~/.config
std::filesystem::path DataHome();    // $XDG_DATA_HOME or ~/.local/share
std::filesystem::path StateHome();   // $XDG_STATE_HOME or ~/.local/state
// $XDG_RUNTIME_DIR, else trqk-runtime-UID in the system's temporary folder (made when missing), each
// only when it is a folder (no link) of this user's own that no one else may enter, as the XDG rules
// ask of it; else empty (said once): the program then runs without what lives there.
std::filesystem::path RuntimeDir();
// This user's own, and no one else may read, write or enter it: what the runtime folder, its
// folders and files must be. A runtime folder that another user made first, or could change, would
// let that user put links or devices where this program's lock and runtime files go.
bool IsPrivate(const struct stat& status);
// A folder so, reached through no link.
bool IsPrivateFolder(const std::filesystem::path& folder);
std::filesystem::path DocumentsDir();  // XDG_DOCUMENTS_DIR from user-dirs.dirs, else ~/Documents

// The program's own folders below the above (not created here).
std::filesystem::path AppConfigDir();  // ConfigHome()/Marvex
std::filesystem::path AppDataDir();    // DataHome()/Marvex: the "local application data" folder

// Writes the whole file through a temporary in the same folder, fsync and rename, creating the
// missing folders of its name; a link at the name as `links` says (CWholeFileWriter). On failure
// the old file is untouched and *error (if given) says why.
bool WriteFileAtomic(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                     std::string* error = nullptr, LinkAtName links = LinkAtName::Replace);
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view text, std::string* error = nullptr,
                     LinkAtName links = LinkAtName::Replace);

// The folder exists and this user may create files in it.
bool CanWriteInto(const std::filesystem::path& folder);

// A warning on standard error, prefixed with the program's name.
void Warn(std::string_view text);

// Warnings each said once: a failure that comes up at every reading or every change of a file is
// said the first time, not again for as long as it lasts. Safe to use from several threads.
class CSaidOnce {
public:
    // Warns with the text unless it was said already; true when it is said now.
    bool Warn(std::string_view text);
    // The text was said as part of another (the start's word that names the failure too): it is
    // not said again.
    void Said(std::string_view text);
    // What it said is over (the file is written again): each text may be said once more.
    void Forget();

private:
    std::mutex m_mutex;
    std::set<std::string, std::less<>> m_said;
};

// Warns with the text once in the program's run.
void WarnOnce(std::string_view text);

// A list in a message: the first few items between the separators, then how many more, as the
// text `andMore` puts them (its first "%s" the items named, its second how many more). A file of
// random bytes has thousands of lines that do not read; a message that named them all would fill
// the screen.
constexpr std::size_t kItemsNamed = 10;
std::string NamedFew(const std::vector<std::string>& items, std::string_view andMore = "%s and %s more",
                     std::string_view separator = ", ");
// The same of `count` items, of which only those named are made (item(i) for i < kItemsNamed).
std::string NamedFew(std::size_t count, const std::function<std::string(std::size_t)>& item,
                     std::string_view andMore = "%s and %s more", std::string_view separator = ", ");

}  // namespace plat
