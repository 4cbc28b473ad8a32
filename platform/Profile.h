// The settings store: keys with named values of three kinds (text, signed 32-bit number, bytes), with
// the registry's rules: key and value names compare without regard to case and keep their exact
// spelling (blanks included); deleting a key deletes everything below it. Keys are paths with "\"
// between the levels ("AllViewState\Configs\WindowPos").
//
// Stored as a text file that is rewritten atomically on every change, so a crash never leaves a torn
// file. Of a damaged file every value that reads is kept; the lines that do not read are left out, a
// copy of the file as it was is set aside, and both are named. A file that is there but does not
// read at all (no permission to read it, a failing disk) is moved aside whole, so that no save
// writes over it, and the store starts empty. A file that can be neither read whole nor kept beside
// is not written: saves fail, which the start says. A folder, a FIFO or a device in the file's place
// is not read (nor waited for), nor written over: the store starts empty and says so, and saves fail.
// A value asked for as another type than the one stored is left out like a line that did not read.
// The file is one of the user's own (CUserFile): a link at its name is followed, to a regular file
// only, and what is kept is kept where the links end.
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/Folders.h"
#include "platform/RegularFile.h"
#include "platform/UserFile.h"

class CProfile {
public:
    explicit CProfile(std::filesystem::path file);
    // A store of text as the file would hold it: the file is not read, nothing is set aside or said
    // (SkippedLines tells what did not read); a change writes the file.
    CProfile(std::filesystem::path file, std::string_view text);

    const std::filesystem::path& File() const { return m_file.Name(); }
    // The file could not be read whole when the store was opened.
    bool WasDamaged() const { return m_damaged; }
    // How the file was read when the store was opened: NotRegular or Failed when it could not be
    // read at all (the store then starts empty), Missing when there was none.
    plat::FileRead FileReadResult() const { return m_file.HowRead(); }
    // The numbers of the lines that were left out, from 1, and where the file as it was went: a copy
    // of a file with such lines, the file itself when it did not read at all (empty when it could
    // not be kept, or nothing needed keeping); why it could not be kept.
    const std::vector<int>& SkippedLines() const { return m_skippedLines; }
    const std::filesystem::path& DamagedCopy() const { return m_kept.copy; }
    const std::string& KeepFailure() const { return m_kept.failure; }
    // Saves fail whatever is changed, which the start said: something other than a regular file
    // stands in the file's place, or it did not read whole and could not be kept.
    bool SavesRefused() const;

    int GetInt(std::string_view key, std::string_view name, int nDefault) const;
    std::string GetString(std::string_view key, std::string_view name, std::string_view def = {}) const;
    std::optional<std::vector<std::uint8_t>> GetBinary(std::string_view key, std::string_view name) const;
    bool HasValue(std::string_view key, std::string_view name) const;

    bool WriteInt(std::string_view key, std::string_view name, int value);
    bool WriteString(std::string_view key, std::string_view name, std::string_view value);
    bool WriteBinary(std::string_view key, std::string_view name, std::span<const std::uint8_t> value);

    bool DeleteValue(std::string_view key, std::string_view name);
    // Deletes the key with all keys below it. A missing key counts as deleted.
    bool DeleteKey(std::string_view key);
    // Deletes everything.
    bool DeleteAll();

    std::vector<std::string> EnumValues(std::string_view key) const;
    // Names of the keys one level below key ("" for the top level).
    std::vector<std::string> EnumKeys(std::string_view key) const;

    // With auto-flush off, changes stay in memory until Flush(); saving many values at once then
    // costs one file write.
    void SetAutoFlush(bool on);
    // False, with *error saying why, when the file could not be written.
    bool Flush(std::string* error = nullptr);

private:
    using Value = std::variant<std::string, std::int32_t, std::vector<std::uint8_t>>;
    struct Entry {
        std::string name;
        Value value;
        int line = 0;                 // where it stood in the file, from 1 (0: set by the program)
        mutable bool unread = false;  // its type was not the one asked for: left out as unread
    };
    struct Section {
        std::string key;
        std::vector<Entry> entries;
        // An entry of it was read: a section of unread values alone is as good as none.
        bool HoldsARead() const;
    };

    void Load();
    // Leaves the line out as one that did not read; the file as it was is kept beside it once.
    void LeaveOut(int line) const;
    // Keeps the file as it was beside it once, and says where or why not: `keptAt` introduces the
    // copy.
    std::string Keep(std::string_view keptAt) const;
    void WrongType(std::string_view key, const Entry& entry) const;
    // Reads what reads; the numbers of the lines left out.
    std::vector<int> Parse(std::string_view text);
    // One "name=type:value" line, or nothing when it does not read.
    static std::optional<Entry> ParseEntry(std::string_view line);
    std::string Serialise() const;
    const Entry* Find(std::string_view key, std::string_view name) const;
    bool Put(std::string_view key, std::string_view name, Value value);
    bool Changed();

    mutable plat::CUserFile m_file;
    mutable std::recursive_mutex m_mutex;
    std::vector<Section> m_sections;
    bool m_autoFlush = true;
    bool m_dirty = false;
    // What did not read is found at the start, and also later, when a value is asked for as
    // another type than the file holds.
    mutable bool m_damaged = false;
    mutable std::vector<int> m_skippedLines;
    mutable plat::CUserFile::Kept m_kept;
    bool m_keepsAside = false;  // read from its file, which is kept beside and named when damaged
    // Why saves failed, each said once until a save succeeds: every change of a setting tries again.
    mutable plat::CSaidOnce m_unsaved;
};

namespace plat {

// The application's store, Marvex/TRQ-K.ini below the config folder; opened on first use.
CProfile& AppProfile();
// Forgets the application's store so the next AppProfile() reads it anew (tests, after a change of
// the config folder).
void ResetAppProfile();

}  // namespace plat
