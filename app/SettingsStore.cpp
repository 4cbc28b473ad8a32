/*
 * Reads and writes the application's settings through CProfile. Loading is split into frame
 * settings and deferred settings, and stored tree flags and check states are clamped to their
 * ranges. Binary records load only when the version, presence, type, length and check fields all
 * pass. SaveSettings writes everything in numbered steps with auto-flush off. It reads the reset
 * flag that ResetSection sets to decide whether bar state and placement are written, or whether
 * the language key tree is deleted instead.
 */
#include "app/SettingsStore.h"

#include <algorithm>
#include <cstring>

#include "app/Environment.h"
#include "app/LanguageOffset.h"
#include "app/SettingsNames.h"
#include "common/FileHelpers.h"
#include "common/TextFormat.h"
#include "platform/Folders.h"
#include "platform/Profile.h"

using namespace settings;

namespace {

// Writes v little-endian at bytes at to at+3; for example, 0x01020304 becomes 04 03 02 01 and -1
// becomes FF FF FF FF. Nothing is appended, so out must already be that long.
void PutI32(std::vector<std::uint8_t>& out, std::size_t at, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(u >> (8 * i));
}

// Stored tree states outside their range would block the tree; they fall back to shown/expanded.
std::int32_t Flag(int value) {
    // For example, a stored 2 or -1 becomes 1.
    return value == 0 || value == 1 ? value : 1;
}
std::int32_t CheckState(int value) {
    // Check states 0 to 3 are kept, so 3 stays 3 and 4 becomes 1.
    return value >= 0 && value <= 3 ? value : 1;
}

// The reset path compares with the marker the very first start leaves.
constexpr const char* kFirstRunMarker = "666666176937360451STR_FIRST_TIME_OF_APP_1";

}  // namespace

// Lays out 32-bit ints at fixed offsets: 7 folder flags at bytes 0 to 27, 8 previous-state flags
// at 28 to 59, and 8 check states at 60 to 91. The layout's length must therefore reach 92, and
// FillCheckFields then adds the layout's check fields.
std::vector<std::uint8_t> TreeCtrlRecordBytes(const TreeStates& states) {
    std::vector<std::uint8_t> out(kTreeCtrlLayout.length, 0);
    for (std::size_t i = 0; i < 7; ++i) PutI32(out, 4 * i, states.folderState[i]);
    for (std::size_t i = 0; i < 8; ++i) PutI32(out, 28 + 4 * i, states.prevCheckStateWasOn[i]);
    for (std::size_t i = 0; i < 8; ++i) PutI32(out, 60 + 4 * i, states.checkState[i]);
    FillCheckFields(out, kTreeCtrlLayout);
    return out;
}

// A function-local static, built on the first call and shared by every caller.
const std::vector<std::string>& CSettingsStore::PaneTextNames() {
    static const std::vector<std::string> names = {"MWTargetDirectory",
                                                   "MWPrefix",
                                                   "IONIOTargetDirectory",
                                                   "IONIOPrefix",
                                                   "DMTargetDirectory",
                                                   "DMPrefix",
                                                   "Headline",
                                                   "Address",
                                                   "Comment",
                                                   "PartOfMeasureStartAddProg",
                                                   "PartOfMeasureStopAddProg",
                                                   "IndexOfLimitedMeasurand_1",
                                                   "IndexOfLimitedMeasurand_2",
                                                   "IOLowerLimitOfMeasurand_1",
                                                   "IOUpperLimitOfMeasurand_1",
                                                   "IOLowerLimitOfMeasurand_2",
                                                   "IOUpperLimitOfMeasurand_2"};
    return names;
}

CSettingsStore::CSettingsStore(CProfile& profile) : m_profile(profile) {}

// Returns 0.0 when no version was stored.
std::string CSettingsStore::StoredVersion() const {
    return m_profile.GetString(kVersionKey, "Version", "0.0");
}

void CSettingsStore::WriteVersion() {
    m_profile.WriteString(kVersionKey, "Version", kSettingsVersion);
}

bool CSettingsStore::ApplicationVersionMatches() const {
    return m_profile.GetString(kDespiteResetKey, "ApplicationVersion", "") == kApplicationVersion;
}

// Zero-pads the index to three digits, so 5 gives 005_ and 42 gives 042_. The save loop stops at
// 255, so the prefix stays three digits there.
std::string CSettingsStore::PortValuePrefix(int index) {
    std::string prefix = StrPrintf("%3d_", index);
    std::replace(prefix.begin(), prefix.end(), ' ', '0');
    return prefix;
}

// On the first start the stored language is ignored in favour of the user's offset, and the result
// is validated either way. Missing tree values default to 1, and bad ones are clamped. One port
// entry is read per table row, with n.a. and -11 where nothing was stored.
FrameSettings CSettingsStore::LoadFrameSettings(bool firstStart, int userLanguageOffset, int currentPaneId,
                                                std::size_t portTableSize) const {
    FrameSettings s;
    const int language =
        firstStart ? userLanguageOffset : m_profile.GetInt(kLanguageKey, "Language", userLanguageOffset);
    s.language = CLanguageOffset::Validated(language);
    s.writeLogFile = m_profile.GetInt(kLanguageKey, "WriteLogFile", 1);
    // The pane id falls back to the one currently shown.
    s.paneId = m_profile.GetInt(kConfigsKey, "ActivDisplayMenu", currentPaneId);
    for (std::size_t i = 0; i < s.tree.folderState.size(); ++i) {
        s.tree.folderState[i] = Flag(m_profile.GetInt(kTreeStateKey, StrPrintf("FolderState_%i", int(i)), 1));
    }
    for (std::size_t i = 0; i < s.tree.checkState.size(); ++i) {
        s.tree.checkState[i] =
            CheckState(m_profile.GetInt(kTreeStateKey, StrPrintf("CheckState_%i", int(i)), 1));
        s.tree.prevCheckStateWasOn[i] =
            Flag(m_profile.GetInt(kTreeStateKey, StrPrintf("PrevCheckStateWasOn_%i", int(i)), 1));
    }
    s.storedPorts.reserve(portTableSize);
    for (std::size_t i = 0; i < portTableSize; ++i) {
        const std::string prefix = PortValuePrefix(static_cast<int>(i));
        s.storedPorts.emplace_back(m_profile.GetString(kPortsKey, prefix + "Name", "n.a."),
                                   m_profile.GetInt(kPortsKey, prefix + "Disabled", -11));
    }
    return s;
}

DeferredSettings CSettingsStore::LoadDeferredSettings() const {
    DeferredSettings s;
    s.lastUsedComPort = m_profile.GetString(kDespiteResetKey, "LastUsedComPort", "");
    s.lastUsedSerialNo = m_profile.GetInt(kDespiteResetKey, "LastUsedSerialNo", 0);
    // The value packs two flags as first plus 2 times second, as SaveSettings writes it: 1 sets
    // only the first, 2 only the second, and 3 both.
    const int v = m_profile.GetInt(kLanguageKey, "ViewUseShowWindow", 1);
    s.firstViewFlag = (v & 1) == 1;
    s.secondViewFlag = v > 1;
    return s;
}

bool CSettingsStore::StoredMaximized() const {
    return m_profile.GetInt(kWindowPosKey, "IsMaximized", 0) != 0;
}

// Checks version, presence, byte-block type, length and check fields in that order and returns the
// first failure. record is overwritten only on Loaded, so otherwise the caller's defaults stay.
// Every failure except a version mismatch or a missing value is also warned about.
RecordLoad CSettingsStore::LoadRecord(const CheckedRecordLayout& layout, std::vector<std::uint8_t>& record,
                                      bool versionMatches) const {
    const std::string name(layout.name);
    if (!versionMatches) return RecordLoad::VersionMismatch;
    if (!m_profile.HasValue(kDespiteResetKey, name)) return RecordLoad::Missing;
    const std::optional<std::vector<std::uint8_t>> stored = m_profile.GetBinary(kDespiteResetKey, name);
    if (!stored) {
        plat::Warn("the stored " + name + " is no byte block; its defaults are used");
        return RecordLoad::WrongType;
    }
    if (stored->size() != layout.length) {
        plat::Warn("the stored " + name + " has " + std::to_string(stored->size()) + " bytes instead of " +
                   std::to_string(layout.length) + "; its defaults are used");
        return RecordLoad::WrongSize;
    }
    if (!VerifyCheckFields(*stored, layout)) {
        plat::Warn("the stored " + name + " is damaged; its defaults are used");
        return RecordLoad::Damaged;
    }
    record = *stored;
    return RecordLoad::Loaded;
}

// Check fields are filled into record in place before the write; if that fails, nothing is written
// and false is returned.
bool CSettingsStore::SaveRecord(const CheckedRecordLayout& layout, std::vector<std::uint8_t>& record) {
    if (!FillCheckFields(record, layout)) return false;
    return m_profile.WriteBinary(kDespiteResetKey, layout.name, record);
}

// The snapshot's records get their check fields filled in place. The function has no early return,
// so auto-flush is always turned back on. It returns the reset flag as it stands after the save.
int CSettingsStore::SaveSettings(SettingsSnapshot& snapshot, CEnvironment& environment,
                                 const IPlacedWindow* window,
                                 const std::function<void(CProfile&)>& saveBarState) {
    // One file write for the whole save.
    m_profile.SetAutoFlush(false);

    // 1. Check fields of the four records.
    FillCheckFields(snapshot.measureAdjust, kMeasureAdjustLayout);
    FillCheckFields(snapshot.measureDgrm, kMeasureDgrmLayout);
    FillCheckFields(snapshot.documentation, kDocumentationLayout);
    // Built here from snapshot.tree, ahead of the step 5 writes that use it.
    const std::vector<std::uint8_t> tree = TreeCtrlRecordBytes(snapshot.tree);

    // 2. The system and the screen the window was closed on.
    if (window) environment.SaveEnvironmentAndScreen(*window, m_profile);

    // 3. What survives "Reset Views".
    m_profile.WriteString(kDespiteResetKey, "LastUsedComPort", snapshot.lastUsedComPort);
    m_profile.WriteString(kDespiteResetKey, "GrafikklasseVersion", snapshot.chartVersion);
    m_profile.WriteString(kDespiteResetKey, "ApplicationVersion", kApplicationVersion);
    m_profile.WriteInt(kDespiteResetKey, "LastUsedSerialNo", snapshot.lastUsedSerialNo);
    // A record of the wrong length is not written: the stored one (or none) stays.
    if (snapshot.measureAdjust.size() == kMeasureAdjustLayout.length) {
        m_profile.WriteBinary(kDespiteResetKey, kMeasureAdjustLayout.name, snapshot.measureAdjust);
    }
    if (snapshot.measureDgrm.size() == kMeasureDgrmLayout.length) {
        m_profile.WriteBinary(kDespiteResetKey, kMeasureDgrmLayout.name, snapshot.measureDgrm);
    }
    if (snapshot.documentation.size() == kDocumentationLayout.length) {
        m_profile.WriteBinary(kDespiteResetKey, kDocumentationLayout.name, snapshot.documentation);
    }
    for (const auto& [name, text] : snapshot.paneTexts) m_profile.WriteString(kDespiteResetKey, name, text);

    // 4. and 5. The pane on show and the tree.
    m_profile.WriteInt(kConfigsKey, "ActivDisplayMenu", snapshot.paneId);
    // The tree states are written twice, as one checked byte record and as separate values;
    // LoadFrameSettings reads only the separate values.
    m_profile.WriteBinary(kTreeStateKey, kTreeCtrlLayout.name, tree);
    for (std::size_t i = 0; i < snapshot.tree.folderState.size(); ++i) {
        m_profile.WriteInt(kTreeStateKey, StrPrintf("FolderState_%i", int(i)), snapshot.tree.folderState[i]);
    }
    for (std::size_t i = 0; i < snapshot.tree.checkState.size(); ++i) {
        m_profile.WriteInt(kTreeStateKey, StrPrintf("CheckState_%i", int(i)), snapshot.tree.checkState[i]);
        m_profile.WriteInt(kTreeStateKey, StrPrintf("PrevCheckStateWasOn_%i", int(i)),
                           snapshot.tree.prevCheckStateWasOn[i]);
    }

    // 6. to 8.
    WriteVersion();
    m_profile.WriteInt(kLanguageKey, "Language", snapshot.language);
    m_profile.WriteInt(kLanguageKey, "WriteLogFile", snapshot.writeLogFile);
    // Packs the flags the way LoadDeferredSettings unpacks them: first counts 1, second counts 2.
    m_profile.WriteInt(kLanguageKey, "ViewUseShowWindow",
                       (snapshot.firstViewFlag ? 1 : 0) + 2 * (snapshot.secondViewFlag ? 1 : 0));
    m_profile.WriteInt(kSettingsKey, "SearchForOnlyUSBPorts", snapshot.searchOnlyUsbPorts ? 1 : 0);

    // 9. The port list, written anew: entries of an earlier, longer list must not outlive it. A run
    // that never listed a port (closed before its first search) keeps the stored list.
    const bool listed = !snapshot.ports.empty() && snapshot.ports.front().state >= 0;
    if (listed) m_profile.DeleteKey(kPortsKey);
    // At most 256 entries are written, and writing stops at the first entry with a negative state.
    for (std::size_t i = 0; i < snapshot.ports.size() && i < 256; ++i) {
        const StoredPortEntry& port = snapshot.ports[i];
        if (port.state < 0) break;
        const std::string prefix = PortValuePrefix(static_cast<int>(i));
        m_profile.WriteString(kPortsKey, prefix + "Name", port.name);
        m_profile.WriteInt(kPortsKey, prefix + "Disabled", port.disabled);
        m_profile.WriteInt(kPortsKey, prefix + "Baudrate", port.baudrate);
        m_profile.WriteInt(kPortsKey, prefix + "State  ID", port.state);
    }

    // 10. and 11. Bar state and placement, unless "Reset Views" deleted them.
    SEnvReg& env = environment.m_sEnvReg;
    // Zero means no reset this run, and bar state and placement are then written only if the
    // window was shown. Otherwise, if the first-start value holds the marker, the whole language
    // key tree is deleted and its result becomes the returned flag.
    if (env.iIsRegResetedFromView == 0) {
        if (saveBarState && snapshot.windowShown) saveBarState(m_profile);
        if (window && snapshot.windowShown) environment.SaveWindowPlacement(*window, m_profile);
    } else if (m_profile.GetString(kLanguageKey, kFirstStartValue, "Unklar") == kFirstRunMarker) {
        env.iIsRegResetedFromView = DeleteRegistryTree(m_profile, std::string(kLanguageKey));
    }

    m_profile.SetAutoFlush(true);
    return env.iIsRegResetedFromView;
}

// Deletes the section's tree and keeps the result in the environment, where SaveSettings reads it:
// any nonzero value skips writing bar state and placement.
int CSettingsStore::ResetSection(const std::string& section, CEnvironment& environment) {
    environment.m_sEnvReg.iIsRegResetedFromView = DeleteRegistryTree(m_profile, section);
    return environment.m_sEnvReg.iIsRegResetedFromView;
}
