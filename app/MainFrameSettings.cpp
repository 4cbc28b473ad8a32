// The frame's settings: the environment and the values read at creation, the values and window
// placement read once the panes are there with the check of the panes' stored records, showing the
// window as it was left, the save at shut-down, and the section reset of "Reset Views".
#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/FrameIds.h"
#include "app/FrameLink.h"
#include "app/MainFrame.h"
#include "app/SettingsNames.h"
#include "common/TextHelpers.h"
#include "platform/DeviceMap.h"
#include "platform/DialogService.h"
#include "platform/Folders.h"
#include "platform/Profile.h"
#include "platform/StringTable.h"
#include "platform/WinApp.h"
#include "ports/PortManGui.h"

namespace {

constexpr std::string_view kBarStateKey = "AllViewState\\BarState";
constexpr std::string_view kBarStateValue = "ViewBar";
constexpr int kResetViewsQuestion = 5109;
constexpr int kSettingsNotSaved = 5920;
constexpr int kSettingsFileNotRegularText = 5981;
constexpr int kSettingsFileNotReadText = 5982;
constexpr int kDamagedRecordsText = 5983;
constexpr int kSkippedLinesText = 5985;
constexpr int kListCutShortText = 5989;
constexpr int kDamagedCopyText = 5986;
constexpr int kDeviceMapNotReadText = 5991;
constexpr int kNotKeptText = 5994;
constexpr int kRestartLockText = 5996;
constexpr int kNoRestartText = 5997;

// Shown once when stored settings had to be given up; German, English, French by language offset.
std::string DamagedSettingsText(int languageOffset) {
    switch (languageOffset) {
        case 0:
            return "Die gespeicherten Einstellungen konnten nicht vollständig gelesen werden.\n"
                   "Die betroffenen Einstellungen beginnen mit ihren Standardwerten.";
        case 2000:
            return "Les paramètres enregistrés n'ont pas pu être lus entièrement.\n"
                   "Les paramètres concernés reprennent leurs valeurs par défaut.";
        default:
            return "The stored settings could not be read completely.\n"
                   "The settings concerned start from their default values.";
    }
}

// What of the stored settings could not be read: the settings file when it was not read at all, the
// lines of it that were left out, where the file as it was went (or that it could not be kept, and
// is not written), the records that could not be
// taken, and the device map when it could not be read (its ports would be missing from every
// search with no other word); empty when everything read.
std::string UnreadSettingsText(int languageOffset, const std::vector<std::string>& damagedRecords) {
    const CProfile& profile = plat::AppProfile();
    const auto text = [languageOffset](int germanId, const std::string& value) {
        return FillPlaces(plat::LoadStringOrEmpty(static_cast<UINT>(germanId + languageOffset)), {value});
    };
    // A few items, then how many more: the file as it was is kept beside it, and standard error
    // names more.
    const auto list = [languageOffset](const std::vector<std::string>& items) {
        return plat::NamedFew(items,
                              plat::LoadStringOrEmpty(static_cast<UINT>(kListCutShortText + languageOffset)));
    };
    std::vector<std::string> lines;
    for (int line : profile.SkippedLines()) lines.push_back(std::to_string(line));
    std::string out;
    if (profile.FileReadResult() == plat::FileRead::NotRegular)
        out += "\n\n" + text(kSettingsFileNotRegularText, profile.File().string());
    else if (profile.FileReadResult() != plat::FileRead::Read &&
             profile.FileReadResult() != plat::FileRead::Missing)
        out += "\n\n" + text(kSettingsFileNotReadText, profile.File().string());
    if (!profile.SkippedLines().empty()) out += "\n\n" + text(kSkippedLinesText, list(lines));
    if (!profile.DamagedCopy().empty()) out += "\n" + text(kDamagedCopyText, profile.DamagedCopy().string());
    if (!profile.KeepFailure().empty()) out += "\n" + text(kNotKeptText, profile.KeepFailure());
    if (!damagedRecords.empty()) out += "\n\n" + text(kDamagedRecordsText, list(damagedRecords));
    if (plat::DeviceMapNotRead()) out += "\n\n" + text(kDeviceMapNotReadText, plat::DeviceMapFile().string());
    return out;
}

}  // namespace

BOOL CMainFrame::ReadEnvironment() {
    SetDecimalSeparatorIds(0, 1);
    SetColumnSeparatorIds(0, 1, 2, 3, 4);
    return ReadSystemEnvironment(&plat::AppProfile()) ? TRUE : FALSE;
}

void CMainFrame::LoadSettings() {
    CProfile& profile = plat::AppProfile();
    if (profile.WasDamaged() || plat::DeviceMapNotRead()) m_bSettingsDamaged = true;
    const bool firstStart = ReadEnvironment() != FALSE;
    const CSettingsStore store(profile);
    const FrameSettings s = store.LoadFrameSettings(firstStart, m_sEnvReg.iLanguageOffsetOfUser, m_nPaneId,
                                                    ISensorLink::PORT_ENTRIES);
    SetLanguage(s.language);
    m_SensorLog.SetSwitch(s.writeLogFile);
    m_SensorLog.SetVersionUnchanged(m_bVersionMatch);
    m_SensorLog.SetSystemInformation(SystemInfoText());
    m_nPaneId = s.paneId;
    m_sTreeStates = s.tree;
    OwnLink().COM_SetSavedPorts(s.storedPorts);
}

bool CMainFrame::LoadDeferredSettings() {
    CProfile& profile = plat::AppProfile();
    m_sDeferred = CSettingsStore(profile).LoadDeferredSettings();
    OwnLink().COM_SetLastUsedComPort(m_sDeferred.lastUsedComPort);
    return RestoreWindowPlacement(*this, profile) != 0;
}

// Each pane's record is taken only when it was stored by this version and passes its check; a
// record of the wrong size or with wrong check fields leaves the pane's defaults and is reported.
void CMainFrame::CheckPaneRecords() {
    const CSettingsStore store(plat::AppProfile());
    for (IFramePaneSettings* pane : m_apPaneSettings) {
        const RecordLoad result = store.LoadRecord(pane->RecordLayout(), pane->Record(), m_bVersionMatch);
        if (IsDamagedRecord(result)) {
            m_bSettingsDamaged = true;
            m_asDamagedRecords.emplace_back(pane->RecordLayout().name);
            if (pane->RecordLayout().name == kMeasureAdjustLayout.name) m_bMeasureSettingsReplaced = true;
        }
        pane->OnRecordChecked(result);
    }
}

void CMainFrame::ShowSettingsMessageOnce() {
    // A value of another type than the program stores is found as it is asked for, after the file
    // was read.
    if (plat::AppProfile().WasDamaged()) m_bSettingsDamaged = true;
    if (!m_bSettingsDamaged || m_bSettingsMessageShown) return;
    m_bSettingsMessageShown = true;
    MessageBox(
        GetSafeHwnd(),
        DamagedSettingsText(m_nLanguageOffset) + UnreadSettingsText(m_nLanguageOffset, m_asDamagedRecords),
        GetWindowText(), MB_OK | MB_ICONWARNING);
}

void CMainFrame::RestoreWindowAndBarState() {
    CProfile& profile = plat::AppProfile();
    ShowWindow(CSettingsStore(profile).StoredMaximized() ? SW_MAXIMIZE : SW_SHOW);
    // The sizes of the bars, then their places.
    if (m_pDockSite) CDockingBar::LoadAllStates(*m_pDockSite, settings::kBarStateProfile);
    if (const auto state = profile.GetBinary(kBarStateKey, kBarStateValue)) RestoreDockState(*state);
    m_bWindowStateRestored = true;
    EndWaitCursorOnce();
    // A first start, another program version or measurement settings that had to be replaced: the
    // user starts at the measurement settings.
    if (!m_bVersionMatch || m_bMeasureSettingsReplaced) ShowPane(kPaneMeasureSettings);
    ShowSettingsMessageOnce();
}

bool CMainFrame::SaveSettings(std::string* error) {
    CProfile& profile = plat::AppProfile();
    SettingsSnapshot snapshot;
    snapshot.language = m_nLanguageOffset;
    snapshot.writeLogFile = m_SensorLog.GetSwitch();
    snapshot.firstViewFlag = m_sDeferred.firstViewFlag;
    snapshot.secondViewFlag = m_sDeferred.secondViewFlag;
    // The start-up dialog's USB-only choice; without the dialog what is stored stays.
    const ILinkStartUpDialog* startUp = OwnLink().COM_GetServices().pStartUpDialog;
    snapshot.searchOnlyUsbPorts =
        startUp ? startUp->IsUsbOnly()
                : profile.GetInt(settings::kSettingsKey, "SearchForOnlyUSBPorts", 0) != 0;
    snapshot.paneId = m_nPaneId;
    snapshot.tree = m_sTreeStates;
    // The name of the port open at the close; without one the last one stays, as its serial number
    // does, so that the next start knows the sensor again.
    snapshot.lastUsedComPort =
        OwnLink().IsPortOpen() ? OwnLink().COM_GetPortStatusText() : m_sDeferred.lastUsedComPort;
    // Without a sensor in this run the serial number of the last one stays.
    const auto serial = static_cast<int>(OwnLink().Sensor(0).sStatorHeader.nSerialNumber);
    snapshot.lastUsedSerialNo = serial != 0 ? serial : m_sDeferred.lastUsedSerialNo;
    for (int i = 0; i < ISensorLink::PORT_ENTRIES; ++i) {
        const PORTENTRY& entry = OwnLink().PortEntry(i);
        if (entry.nState < 0 || entry.strName.empty()) break;
        snapshot.ports.push_back({entry.strName, entry.nEnabled, entry.nBaudrate, entry.nState});
    }
    for (IFramePaneSettings* pane : m_apPaneSettings) pane->AddToSnapshot(snapshot);

    // A run that ended before its window showed (no sensor found at the start) never restored the
    // window and bars: saving them would put the defaults in place of the user's layout.
    snapshot.windowShown = m_bWindowStateRestored;
    CSettingsStore(profile).SaveSettings(snapshot, *this, this, [this](CProfile& store) {
        for (int i = 0; i < BAR_COUNT; ++i) Bar(i).SaveState(settings::kBarStateProfile);
        store.WriteBinary(kBarStateKey, kBarStateValue, SaveDockState());
    });
    return profile.Flush(error);
}

// The settings file could not be written as the program ends (a read-only folder, a full disk): the
// next start would come up with older settings, or the defaults, without a word. One message says so.
void CMainFrame::ReportSettingsNotSaved(const std::string& error) {
    // Something other than a regular file stands in the settings file's place, or it did not read
    // whole and could not be kept, which the start said: nothing is saved there, as the user was
    // told.
    if (plat::AppProfile().SavesRefused()) return;
    const std::string text =
        plat::LoadStringOrEmpty(static_cast<UINT>(kSettingsNotSaved + m_nLanguageOffset)) + "\n" +
        plat::AppProfile().File().string() + "\n(" + error + ")";
    MessageBox(GetSafeHwnd(), text, GetWindowText(), MB_OK | MB_ICONWARNING);
}

int CMainFrame::ResetRegistrySection(const std::string& section) {
    return CSettingsStore(plat::AppProfile()).ResetSection(section, *this);
}

void CMainFrame::OnViewResetViews() {
    const std::string question =
        plat::LoadStringOrEmpty(static_cast<UINT>(kResetViewsQuestion + m_nLanguageOffset));
    if (MessageBox(GetSafeHwnd(), question, GetWindowText(),
                   MB_OKCANCEL | MB_ICONINFORMATION | MB_DEFBUTTON2) != IDOK)
        return;
    if (!m_fnRestart) return;
    RestartRefusal refusal;
    if (!m_fnRestart(refusal)) {
        // The box promised a restart: without one the views stay as they are, and the user learns
        // why (something at the restart lock's name, no runtime folder).
        const auto text = [this](int germanId, std::initializer_list<std::string> values) {
            return FillPlaces(plat::LoadStringOrEmpty(static_cast<UINT>(germanId + m_nLanguageOffset)), values);
        };
        MessageBox(GetSafeHwnd(),
                   refusal.lock.empty() ? text(kNoRestartText, {refusal.reason})
                                        : text(kRestartLockText, {refusal.lock.string(), refusal.reason}),
                   GetWindowText(), MB_OK | MB_ICONWARNING);
        return;
    }
    ResetRegistrySection(std::string(settings::kAllViewStateKey));
    PostMessage(WM_COMMAND, ID_APP_EXIT, 0);
}

// --- The main window's placement ----------------------------------------------------------------

CRect CMainFrame::GetPlacedWindowRect() const {
    return GetNormalWindowRect();
}

bool CMainFrame::IsPlacedWindowMaximized() const {
    return IsMaximized();
}

void CMainFrame::SetPlacedWindowRect(const CRect& rect) {
    SetWindowRect(rect);
}
