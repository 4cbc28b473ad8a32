#pragma once
// The layout of the program's settings in the settings store, and reading and writing it: the
// values the frame reads at creation and once its panes are there, the byte-block records with their
// check fields, the port list, the whole save at shut-down and the section reset of "Reset Views".
// The store itself writes every change atomically, so what was saved survives a crash.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/StructCheckSum.h"

class CProfile;
class CEnvironment;
class IPlacedWindow;

// The view and tree state record: seven group expand flags, eight previous check states and eight
// check states (0 hidden, 1 shown, 2 unavailable, 3 hidden), then the check fields.
struct TreeStates {
    std::array<std::int32_t, 7> folderState{1, 1, 1, 1, 1, 1, 1};
    std::array<std::int32_t, 8> prevCheckStateWasOn{1, 1, 1, 1, 1, 1, 1, 1};
    std::array<std::int32_t, 8> checkState{1, 1, 1, 1, 1, 1, 1, 1};
};
// 104 bytes: folderState at 0, prevCheckStateWasOn at 28, checkState at 60, check fields at 92.
std::vector<std::uint8_t> TreeCtrlRecordBytes(const TreeStates& states);

// One entry of the port list as stored.
struct StoredPortEntry {
    std::string name;
    int disabled = 0;
    int baudrate = 0;
    int state = 0;  // a negative state ends the list
};

// What the frame reads at creation.
struct FrameSettings {
    int language = 1000;   // 0, 1000 or 2000
    int writeLogFile = 1;  // 0: the per-sensor log is written
    int paneId = 0;
    TreeStates tree;
    // Per port-table index: the stored name ("n.a." when none) and disabled flag (-11 when none).
    std::vector<std::pair<std::string, int>> storedPorts;
};

// What the frame reads once its panes are there.
struct DeferredSettings {
    std::string lastUsedComPort;
    int lastUsedSerialNo = 0;
    bool firstViewFlag = true;
    bool secondViewFlag = false;
};

// How a stored record came back.
enum class RecordLoad {
    Loaded,           // present, of the right size and with matching check fields
    Missing,          // nothing stored by this program version: the defaults apply
    VersionMismatch,  // stored by another program version (or none): the defaults apply
    WrongSize,        // the defaults apply, with a warning
    WrongType,        // stored as a number or a text: the defaults apply, with a warning
    Damaged,          // check fields do not match: the defaults apply, with a warning
};

// A record of this program's version that could not be taken (it is named at the start).
inline bool IsDamagedRecord(RecordLoad result) {
    return result == RecordLoad::WrongSize || result == RecordLoad::WrongType ||
           result == RecordLoad::Damaged;
}
// Settings of this program's version whose record was not taken (damaged, or missing, as a line of
// the file that did not read): only the record starts from its defaults, the values stored beside it
// are kept.
inline bool KeepsValuesBesideRecord(RecordLoad result) {
    return result == RecordLoad::Missing || IsDamagedRecord(result);
}

// Everything the shut-down save writes that the frame and its panes hold.
struct SettingsSnapshot {
    int language = 1000;
    int writeLogFile = 1;
    bool firstViewFlag = true;
    bool secondViewFlag = false;
    bool searchOnlyUsbPorts = false;
    int paneId = 0;
    TreeStates tree;
    // The name of the port last opened successfully (empty when none was).
    std::string lastUsedComPort;
    int lastUsedSerialNo = 0;
    std::string chartVersion = "1.01";
    std::vector<std::uint8_t> measureAdjust;  // 240 bytes, check fields filled on save
    std::vector<std::uint8_t> measureDgrm;    // 16 bytes
    std::vector<std::uint8_t> documentation;  // 60 bytes
    // The texts of the documentation and measurement panes, by value name, in the order written.
    std::vector<std::pair<std::string, std::string>> paneTexts;
    std::vector<StoredPortEntry> ports;  // the port table, up to 256 entries
    // False when the window never showed in this run: the stored bar state and placement stay.
    bool windowShown = true;
};

class CSettingsStore {
public:
    static constexpr const char* kSettingsVersion = "1.06";
    static constexpr const char* kApplicationVersion = "1.06";
    // The value names of the pane texts in "DespiteReset", in the order they are written.
    static const std::vector<std::string>& PaneTextNames();

    explicit CSettingsStore(CProfile& profile);

    CProfile& Profile() { return m_profile; }

    // The settings version as stored ("0.0" when none), and writing the current one; the program
    // writes it at start, so a crash before shut-down does not make the next start discard all.
    std::string StoredVersion() const;
    void WriteVersion();
    // True when "ApplicationVersion" equals the current one; the stored records are taken only then.
    bool ApplicationVersionMatches() const;

    // The frame's values at creation. firstStart: the language comes from userLanguageOffset.
    FrameSettings LoadFrameSettings(bool firstStart, int userLanguageOffset, int currentPaneId,
                                    std::size_t portTableSize = 256) const;
    DeferredSettings LoadDeferredSettings() const;
    // "IsMaximized" of the stored window placement.
    bool StoredMaximized() const;

    // A byte-block record of "DespiteReset": into `record` only when it was stored by this version, is
    // of the right size and its check fields match; otherwise `record` is left as it is (the pane's
    // defaults).
    RecordLoad LoadRecord(const CheckedRecordLayout& layout, std::vector<std::uint8_t>& record,
                          bool versionMatches) const;
    // Fills the record's check fields and writes it at once (a setting that changed).
    bool SaveRecord(const CheckedRecordLayout& layout, std::vector<std::uint8_t>& record);

    // The whole save of shut-down, in its order. window may be nullptr (no placement is then
    // written); saveBarState writes the docking layout below the bar-state key. Answers the
    // registry-reset flag afterwards.
    int SaveSettings(SettingsSnapshot& snapshot, CEnvironment& environment, const IPlacedWindow* window,
                     const std::function<void(CProfile&)>& saveBarState);

    // Deletes a section with everything below it; the new registry-reset flag (1 on success).
    int ResetSection(const std::string& section, CEnvironment& environment);

    // "007_" for index 7.
    static std::string PortValuePrefix(int index);

private:
    CProfile& m_profile;
};
