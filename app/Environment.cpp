/*
 * Gathers the machine's facts into m_sEnvReg and writes a report of them. It also keeps a
 * first-start counter and restores and saves the main window's place across monitor layouts.
 * ReadSystemEnvironment fills m_sEnvReg in a fixed order and then builds the report; the separator
 * ids must be set beforehand, or their lookups give -2. The two monitor slots in m_rectMonitor are
 * shared: GetMonitorRect refreshes them, and MonitorIndexOfRect, GetVirtualWorkArea and the
 * placement code read them, so each caller refreshes first. RestoreWindowPlacement also relies on
 * the screens and work area that ReadSystemEnvironment stored.
 */
#include "app/Environment.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <thread>

#include "app/SettingsNames.h"
#include "common/TextFormat.h"
#include "platform/DialogService.h"
#include "platform/Folders.h"
#include "platform/Profile.h"
#include "platform/SystemQueries.h"

namespace {

// Cuts blanks at the end, then at the start: two spaces, ab, a space and a newline become ab.
std::string Trim(std::string text) {
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!text.empty() && blank(static_cast<unsigned char>(text.back()))) text.pop_back();
    std::size_t first = 0;
    while (first < text.size() && blank(static_cast<unsigned char>(text[first]))) ++first;
    return text.substr(first);
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A variable trimmed and in lower case, or its name followed by " n.a.".
std::string NormalisedOr(const std::optional<std::string>& value, const char* name) {
    // An absent variable reads as its name followed by n.a. rather than as empty text, so the
    // report shows which one was missing.
    if (!value) return std::string(name) + " n.a.";
    return Lower(Trim(*value));
}

// One known language: its id, the territory matched against the locale, a readable name, the
// two-letter code and the offset added to string ids (0 German, 1000 English, 2000 French, 3000
// Spanish).
struct LanguageRow {
    std::uint16_t id;
    const char* territory;  // ISO 3166 code of the locale that maps to this row
    const char* name;
    const char* code;
    int offset;
};

// Rows with an empty territory are never found by LanguageIdOfLocale, only by their id. CA occurs
// twice, and the language code tells those rows apart. The last row, id 0, is what GetLanguageInfo
// finds for a C or POSIX locale.
constexpr LanguageRow kLanguages[] = {
    {0x0407, "DE", "German (Standard)", "de", 0},
    {0x0807, "CH", "German (Switzerland)", "de", 0},
    {0x0C07, "AT", "German (Austria)", "de", 0},
    {0x1007, "LU", "German (Luxembourg)", "de", 0},
    {0x1407, "LI", "German (Liechtenstein)", "de", 0},
    {0x0409, "US", "English (United States)", "en", 1000},
    {0x0809, "GB", "English (United Kingdom)", "en", 1000},
    {0x0C09, "AU", "English (Australian)", "en", 1000},
    {0x1009, "CA", "English (Canadian)", "en", 1000},
    {0x1409, "NZ", "English (New Zealand)", "en", 1000},
    {0x1809, "IE", "English (Ireland)", "en", 1000},
    {0x1C09, "ZA", "English (South Africa)", "en", 1000},
    {0x2009, "JM", "English (Jamaica)", "en", 1000},
    {0x2409, "", "English (Caribbean)", "en", 1000},
    {0x2809, "BZ", "English (Belize)", "en", 1000},
    {0x2C09, "TT", "English (Trinidad)", "en", 1000},
    {0x3009, "ZW", "Windows 98/Me, Windows 2000/XP: English (Zimbabwe)", "en", 1000},
    {0x3409, "PH", "Windows 98/Me, Windows 2000/XP: English (Philippines)", "en", 1000},
    {0x040C, "FR", "French (Standard)", "fr", 2000},
    {0x080C, "BE", "French (Belgian)", "fr", 2000},
    {0x0C0C, "CA", "French (Canadian)", "fr", 2000},
    {0x100C, "CH", "French (Switzerland)", "fr", 2000},
    {0x140C, "LU", "French (Luxembourg)", "fr", 2000},
    {0x180C, "MC", "Windows 98/Me, Windows 2000/XP: French (Monaco)", "fr", 2000},
    {0x040A, "", "Spanish (Spain, Traditional Sort)", "es", 3000},
    {0x080A, "MX", "Spanish (Mexican)", "es", 3000},
    {0x0C0A, "ES", "Spanish (Spain, Modern Sort)", "es", 3000},
    {0x100A, "GT", "Spanish (Guatemala)", "es", 3000},
    {0x140A, "CR", "Spanish (Costa Rica)", "es", 3000},
    {0x180A, "PA", "Spanish (Panama)", "es", 3000},
    {0x1C0A, "DO", "Spanish (Dominican Republic)", "es", 3000},
    {0x200A, "VE", "Spanish (Venezuela)", "es", 3000},
    {0x240A, "CO", "Spanish (Colombia)", "es", 3000},
    {0x280A, "PE", "Spanish (Peru)", "es", 3000},
    {0x2C0A, "AR", "Spanish (Argentina)", "es", 3000},
    {0x300A, "EC", "Spanish (Ecuador)", "es", 3000},
    {0x340A, "CL", "Spanish (Chile)", "es", 3000},
    {0x380A, "UY", "Spanish (Uruguay)", "es", 3000},
    {0x3C0A, "PY", "Spanish (Paraguay)", "es", 3000},
    {0x400A, "BO", "Spanish (Bolivia)", "es", 3000},
    {0x440A, "SV", "Spanish (El Salvador)", "es", 3000},
    {0x480A, "HN", "Spanish (Honduras)", "es", 3000},
    {0x4C0A, "NI", "Spanish (Nicaragua)", "es", 3000},
    {0x500A, "PR", "Spanish (Puerto Rico)", "es", 3000},
    {0x0000, "", "Language Neutral", "en", 1000},
};

// The rule above and below the report's heading and at its end.
constexpr std::string_view kDashLine =
    "\t\t----------------------------------------------------------------------------------------------------"
    "------------------------------------------------";

}  // namespace

void CEnvironment::SetDecimalSeparatorIds(int commaId, int pointId) {
    // Index 0 takes the comma id and index 1 the point id, the order in which
    // GetDecimalSeparatorId reads them.
    m_sEnvReg.iDecSepIds[0] = commaId;
    m_sEnvReg.iDecSepIds[1] = pointId;
    m_bDecSepIdsSet = true;
}

void CEnvironment::SetColumnSeparatorIds(int tabId, int semicolonId, int commaId, int pointId, int blankId) {
    const int ids[5] = {tabId, semicolonId, commaId, pointId, blankId};
    // Stored in the order tab, semicolon, comma, point, blank, matching kSeparators in
    // GetColumnSeparatorId.
    std::copy(std::begin(ids), std::end(ids), std::begin(m_sEnvReg.iColSepIds));
    m_bColSepIdsSet = true;
}

int CEnvironment::GetDecimalSeparatorId(const std::string& text) const {
    // -2 means the ids were never set; -1 means a separator other than a comma or a point.
    if (!m_bDecSepIdsSet) return -2;
    if (text == ",") return m_sEnvReg.iDecSepIds[0];
    if (text == ".") return m_sEnvReg.iDecSepIds[1];
    return -1;
}

int CEnvironment::GetColumnSeparatorId(const std::string& text) const {
    if (!m_bColSepIdsSet) return -2;
    static constexpr const char* kSeparators[5] = {"\t", ";", ",", ".", " "};
    // The text must match exactly: a separator with blanks around it gives -1.
    for (int i = 0; i < 5; ++i) {
        if (text == kSeparators[i]) return m_sEnvReg.iColSepIds[i];
    }
    return -1;
}

int CEnvironment::GetMonitorCount() const {
    return static_cast<int>(plat::Monitors().size());
}

CRect CEnvironment::GetWorkArea() const {
    return plat::PrimaryWorkArea();
}

void CEnvironment::GetUserName(std::string& name, bool keepLowerCase) const {
    const std::string login = plat::LoginName();
    // An empty login counts as missing and gives USERNAME n.a.; any other login is trimmed and
    // lowered.
    name = NormalisedOr(login.empty() ? std::nullopt : std::optional<std::string>(login), "USERNAME");
    // The first letter is raised only for a real login, so a login of space, Operator, space
    // becomes operator and then Operator.
    if (!keepLowerCase && !name.empty() && !login.empty()) {
        name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    }
}

void CEnvironment::GetTempFolder(std::string& folder, bool /*keepLowerCase*/) {
    // A path keeps its spelling: on this system the case of a folder name matters.
    const std::optional<std::string> value = plat::EnvironmentValue("TMPDIR");
    folder = value ? Trim(*value) : std::string("USERNAME n.a.");
}

void CEnvironment::GetComputerName(std::string& name) const {
    const std::string host = plat::HostName();
    // Follows the same rule as the user name: an empty host name gives COMPUTERNAME n.a., and any
    // other is trimmed and lowered.
    name = NormalisedOr(host.empty() ? std::nullopt : std::optional<std::string>(host), "COMPUTERNAME");
}

void CEnvironment::GetUserDomain(std::string& name) const {
    name = "USERDOMAIN n.a.";
}

void CEnvironment::GetLogonServer(std::string& name) const {
    name = "LOGONSERVER n.a.";
}

void CEnvironment::GetHomePath(std::string& path) const {
    const std::optional<std::string> home = plat::EnvironmentValue("HOME");
    path = home ? Trim(*home) : std::string("HOMEPATH n.a.");
}

void CEnvironment::GetOSVersion(std::string& name, int& code, int& servicePack, int& processorBits,
                                int& processorCount) const {
    const plat::OperatingSystemInfo os = plat::OperatingSystem();
    name = os.prettyName;
    if (!os.kernel.empty()) name += " (kernel " + os.kernel + ")";
    // The version code and service pack are always 0. The word size is coded as 2 for 64 bit, 1
    // for 32 bit and 0 otherwise.
    code = 0;
    servicePack = 0;
    processorBits = os.bits == 64 ? 2 : os.bits == 32 ? 1 : 0;
    // A processor count the platform cannot give leaves the caller's value as it was.
    if (os.processors > 0) processorCount = os.processors;
}

bool CEnvironment::GetLanguageInfo(std::uint16_t langId, std::string& name, std::string& code, int& offset) {
    // The first row with the id wins. No match gives English, code en and offset 1000, and returns
    // false.
    for (const LanguageRow& row : kLanguages) {
        if (row.id == langId) {
            name = row.name;
            code = row.code;
            offset = row.offset;
            return true;
        }
    }
    name = "english (default)";
    code = "en";
    offset = 1000;
    return false;
}

std::uint16_t CEnvironment::LanguageIdOfLocale(const std::string& language, const std::string& territory) {
    // C, POSIX and an empty language give 0, the id of the Language Neutral row.
    if (language == "C" || language == "POSIX" || language.empty()) return 0x0000;
    for (const LanguageRow& row : kLanguages) {
        // Both code and territory must match: de with AT gives 0x0C07, and fr with CA gives
        // 0x0C0C. en without a territory finds no row and gives 0x0400, which GetLanguageInfo does
        // not find, so it answers with its English default.
        if (row.id != 0 && language == row.code && !territory.empty() && territory == row.territory)
            return row.id;
    }
    return 0x0400;
}

bool CEnvironment::GetLocaleInfoText(LocaleItem item, std::string& text) const {
    const plat::UserLocale locale = plat::UserLocaleInfo();
    text.clear();
    if (item == LocaleItem::DecimalSeparator) {
        text = locale.decimalPoint;
    } else {
        // The system has no list separator of its own; the usual choice goes with the decimal sign.
        text = locale.decimalPoint == "," ? ";" : ",";
    }
    // Only the decimal separator can come back empty, and then the result is false.
    return !text.empty();
}

bool CEnvironment::CheckFirstStart(CProfile* profile) {
    // Without a profile nothing is read or recorded.
    if (!profile) return false;
    // A missing entry reads as the first marker, so a fresh profile counts as the first start.
    const std::string stored =
        profile->GetString(settings::kLanguageKey, settings::kFirstStartValue, kFirstStartMarkers[0]);
    m_sEnvReg.strIsFirstTimeOfApp = stored;
    // Each start moves the stored marker one step further, up to the fifth; only the first marker
    // gives true. The code reads entry i + 1 up to index 4, so kFirstStartMarkers needs at least
    // five entries. A value past the fourth marker, or any unknown value, is left alone and gives
    // false.
    for (int i = 0; i < 4; ++i) {
        if (stored == kFirstStartMarkers[i]) {
            profile->WriteString(settings::kLanguageKey, settings::kFirstStartValue,
                                 kFirstStartMarkers[i + 1]);
            if (i == 0) m_sEnvReg.bIsFirstTimeOfApp = true;
            return i == 0;
        }
    }
    return false;
}

bool CEnvironment::ReadSystemEnvironment(CProfile* profile) {
    SEnvReg& r = m_sEnvReg;
    r.iNumberOfMonitors = GetMonitorCount();
    // GetVirtualScreenRect refreshes the monitor slots, which the later MonitorIndexOfRect needs.
    r.rectVirtualScreen = GetVirtualScreenRect(&r.rectSystemScreen[0], &r.rectSystemScreen[1]);
    r.rectWorkArea = GetWorkArea();
    GetUserName(r.strUserName, true);
    GetComputerName(r.strComputerName);
    GetUserDomain(r.strDomainName);
    GetLogonServer(r.strLogonserver);
    GetHomePath(r.strHomePath);
    const plat::UserLocale locale = plat::UserLocaleInfo();
    r.langidSysLanguage = LanguageIdOfLocale(locale.language, locale.territory);
    // GetLanguageInfo sets the offset on both of its paths, so 1000 is only an initial value.
    int offset = 1000;
    GetLanguageInfo(r.langidSysLanguage, r.strLanguageName, r.strLanguageCode, offset);
    r.iLanguageOffsetOfUser = offset;
    // Runs after both the slots and rectWorkArea are filled. GetVirtualWorkArea on the next line
    // reads rectWorkArea too.
    r.iWorkArea = MonitorIndexOfRect(r.rectWorkArea);
    r.rectVirtualWorkArea = GetVirtualWorkArea();
    GetOSVersion(r.strVersionOS, r.iVersionOS, r.iServicePackOS, r.iVersionOSProc, r.iNumberOfProcessors);
    GetLocaleInfoText(LocaleItem::DecimalSeparator, r.strLocaleDecimalSeparator);
    GetLocaleInfoText(LocaleItem::ListSeparator, r.strLocaleColumnSeparator);
    r.iIdOfDecSep = GetDecimalSeparatorId(r.strLocaleDecimalSeparator);
    r.iIdOfColSep = GetColumnSeparatorId(r.strLocaleColumnSeparator);
    std::string folder;
    // The folder text itself is thrown away. Each getter keeps its path in a member that the
    // report prints, so these calls must come before BuildSystemInfoText.
    GetProgramFolder(folder);
    GetLocalAppDataPath(folder);
    GetMyDocumentsPath(folder);
    BuildSystemInfoText();
    return CheckFirstStart(profile);
}

void CEnvironment::BuildSystemInfoText() {
    const SEnvReg& r = m_sEnvReg;
    const auto rect = [](const CRect& c) {
        // Prints left, top, width and height, each padded to four places: (0, 0, 1920, 1080)
        // prints as (   0|   0|1920|1080).
        return StrPrintf("(%4d|%4d|%4d|%4d)", c.left, c.top, c.Width(), c.Height());
    };
    std::string t;
    t += std::string(kDashLine) + "\n";
    t += "\t\tSystem Informationen\n";
    t += std::string(kDashLine) + "\n";
    t += StrPrintf("\t\tm_sEnvReg.iNumberOfProcessors\t\t= %d\n", r.iNumberOfProcessors);
    t += StrPrintf("\t\tm_sEnvReg.iNumberOfMonitors\t\t= %d\n", r.iNumberOfMonitors);
    t += "\t\tm_sEnvReg.rectSystemScreen[0]\t\t= " + rect(r.rectSystemScreen[0]) + "\n";
    t += "\t\tm_sEnvReg.rectSystemScreen[1]\t\t= " + rect(r.rectSystemScreen[1]) + "\n";
    t += "\t\tm_sEnvReg.rectWorkArea\t\t\t= " + rect(r.rectWorkArea) + "\n";
    t += "\t\tm_sEnvReg.strComputerName \t\t= " + r.strComputerName + "\n";
    t += "\t\tm_sEnvReg.strDomainName   \t\t= " + r.strDomainName + "\n";
    t += "\t\tm_sEnvReg.strLogonserver  \t\t= " + r.strLogonserver + "\n";
    t += "\t\tm_sEnvReg.strHomePath     \t\t= " + r.strHomePath + "\n";
    t += "\t\tm_sEnvReg.strUserName\t\t\t= " + r.strUserName + "\n";
    t += StrPrintf("\t\tm_sEnvReg.langidSysLanguage\t\t= %d | ", r.langidSysLanguage) + r.strLanguageName +
         "\n";
    t += StrPrintf("\t\tm_sEnvReg.iWorkArea\t\t\t= %d\n", r.iWorkArea);
    t += "\t\tm_sEnvReg.rectVirtualScreen\t\t\t= " + rect(r.rectVirtualScreen) + "\n";
    t += "\t\tm_sEnvReg.strVersionOS\t\t\t= " + r.strVersionOS + "\n";
    t += StrPrintf("\t\tm_sEnvReg.iVersionOS\t\t\t= %d\n", r.iVersionOS);
    t += StrPrintf("\t\tm_sEnvReg.iServicePackOS\t\t\t= %d\n", r.iServicePackOS);
    t += StrPrintf("\t\tm_sEnvReg.iVersionOSProc\t\t\t= %d\n", r.iVersionOSProc);
    t += "\n\n";
    t += "\t\tm_sEnvReg.strLocaleDecimalSeparator\t\t= '" + r.strLocaleDecimalSeparator + "'\n";
    t += StrPrintf("\t\tm_sEnvReg.iIdOfDecSep \t\t\t= %d\n", r.iIdOfDecSep);
    t += "\t\tm_sEnvReg.strLocaleColumnSeparator\t\t= '" + r.strLocaleColumnSeparator + "'\n";
    t += StrPrintf("\t\tm_sEnvReg.iIdOfColSep \t\t\t= %d\n", r.iIdOfColSep);
    t += "\n\n";
    t += "\t\tm_strPathApplicationWhereExecuted\t\t= " + m_strPathApplicationWhereExecuted + "\n";
    t += "\t\tm_strPathUserNameAppdataLocalTemp\t\t= " + m_strPathUserNameAppdataLocalTemp + "\n";
    t += "\t\tm_strPathUserNameOwnFiles\t\t\t= " + m_strPathUserNameOwnFiles + "\n";
    t += "\n";
    t += std::string(kDashLine);
    t += "\n\n";
    m_strSystemInfo = std::move(t);
}

// ---- monitor geometry ----

CRect CEnvironment::GetMonitorRect(int index) {
    // Every call reads the current monitors into both slots. Index 1 gives slot 1, and any other
    // index gives slot 0.
    const MonitorSlots slots = MonitorSlotsOf(plat::Monitors());
    m_rectMonitor[0] = slots[0];
    m_rectMonitor[1] = slots[1];
    return m_rectMonitor[index == 1 ? 1 : 0];
}

CRect CEnvironment::GetStoredMonitorRect(int index) const {
    return m_rectMonitor[index == 1 ? 1 : 0];
}

int CEnvironment::MonitorIndexOfRect(const CRect& rect, double* best, double* share0, double* share1) {
    const MonitorShare share = ::MonitorIndexOfRect(rect, {m_rectMonitor[0], m_rectMonitor[1]});
    // An invalid share returns 0 and leaves the presence flags and the optional outputs untouched.
    if (!share.valid) return 0;
    m_iMonitorPresent[0] = share.present[0];
    m_iMonitorPresent[1] = share.present[1];
    if (best) *best = share.best;
    if (share0) *share0 = share.share0;
    if (share1) *share1 = share.share1;
    return share.index;
}

CRect CEnvironment::GetVirtualScreenRect(CRect* monitor0, CRect* monitor1) {
    // One refresh serves both rectangles, so slot 1 comes from the same reading of the monitors as
    // slot 0.
    const CRect r0 = GetMonitorRect(0);
    const CRect r1 = GetStoredMonitorRect(1);
    if (monitor0) *monitor0 = r0;
    if (monitor1) *monitor1 = r1;
    return CombineMonitorRects(r0, r1);
}

CRect CEnvironment::GetVirtualWorkArea() {
    CRect slots[2] = {GetMonitorRect(0), GetStoredMonitorRect(1)};
    const CRect workArea = m_sEnvReg.rectWorkArea;
    const int index = MonitorIndexOfRect(workArea);
    // The monitor holding the work area contributes only its overlap with the work area; the other
    // monitor contributes its whole rectangle. An empty slot is not intersected.
    if (!slots[index].IsRectNull()) {
        CRect common;
        common.IntersectRect(slots[index], workArea);
        slots[index] = common;
    }
    return CombineMonitorRects(slots[0], slots[1]);
}

// ---- placement ----

namespace {

CRect DefaultRect(const CRect& area) {
    int x = 0, y = 0, w = 0, h = 0;
    DefaultPlacement(area, x, y, w, h);
    return CRect(x, y, x + w, y + h);
}

}  // namespace

int CEnvironment::RestoreWindowPlacement(IPlacedWindow& window, CProfile& profile) {
    using namespace settings;
    GetMonitorRect(0);
    const CRect workArea = m_sEnvReg.rectWorkArea;
    // Each stored value defaults to the work area, so a profile without a position fills the work
    // area.
    const int x = profile.GetInt(kWindowPosKey, "X", workArea.left);
    const int y = profile.GetInt(kWindowPosKey, "Y", workArea.top);
    const int cx = profile.GetInt(kWindowPosKey, "CX", workArea.Width());
    const int cy = profile.GetInt(kWindowPosKey, "CY", workArea.Height());
    const CRect stored(x, y, x + cx, y + cy);
    // Unless the profile says 0, the stored position is not used and the window goes to the
    // monitor it was closed on.
    const int reset = profile.GetInt(kDespiteResetKey, "IsRegResetedFromView", 1);
    const CRect* screens = m_sEnvReg.rectSystemScreen;
    CRect place;
    if (reset == 0) {
        // An empty slot holds no monitor, so nothing lies on it.
        const auto inX = [&](const CRect& m) {
            // The edges have a tolerance. With a single monitor from 0 to 1920, an x of -40 counts
            // as on it, but an x of 1900 does not, since the right limit is 1870.
            return !m.IsRectNull() && x >= m.left - 50 && x <= m.right - 50;
        };
        const auto inY = [&](const CRect& m) {
            return !m.IsRectNull() && y >= m.top - 30 && y <= m.bottom - 10;
        };
        // A corner on no monitor, across or down, gets the default placement on the work area.
        if (!inX(screens[0]) && !inX(screens[1])) {
            place = DefaultRect(workArea);
        } else if (!inY(screens[0]) && !inY(screens[1])) {
            place = DefaultRect(workArea);
        } else {
            place = stored;
            // A size stored on a larger screen is cut at the edge of the monitors present now.
            int right = screens[0].right;
            int bottom = screens[0].bottom;
            if (!screens[1].IsRectNull()) {
                right = std::max(right, screens[1].right);
                bottom = std::max(bottom, screens[1].bottom);
            }
            // A stored width or height of 0 or less also falls back to the default.
            if (cx <= 0 || cy <= 0) {
                place = DefaultRect(workArea);
            } else {
                place.right = std::min(place.right, right);
                place.bottom = std::min(place.bottom, bottom);
            }
        }
    } else {
        const int workAreaMonitor = MonitorIndexOfRect(workArea);
        // Uses the monitor the window was closed on, as SaveEnvironmentAndScreen wrote it; if that
        // entry is missing, it uses the monitor of the stored rectangle.
        const int closed = profile.GetInt(kDespiteResetKey, "ClosedScreen", MonitorIndexOfRect(stored));
        CRect area = workArea;
        // On the monitor that holds the work area, the default placement uses the work area; on
        // the other monitor it uses that monitor's whole screen. Any other index keeps the work
        // area.
        if (closed == 0) area = workAreaMonitor == 0 ? workArea : screens[0];
        if (closed == 1) area = workAreaMonitor == 1 ? workArea : screens[1];
        place = DefaultRect(area);
        const MonitorShare share = ::MonitorIndexOfRect(place, {m_rectMonitor[0], m_rectMonitor[1]});
        if (share.valid) {
            m_iMonitorPresent[0] = share.present[0];
            m_iMonitorPresent[1] = share.present[1];
        }
        // The default rectangle is kept, fitted into the combined work area, only when it overlaps
        // a monitor that is present; otherwise it goes to the work area.
        if (share.valid && share.best > 0.0 && share.present[static_cast<std::size_t>(share.index)]) {
            const CRect& v = m_sEnvReg.rectVirtualWorkArea;
            FitRectIntoArea(place, v.left, v.top, v.right, v.bottom);
        } else {
            place = DefaultRect(workArea);
        }
    }
    window.SetPlacedWindowRect(place);
    return 1;
}

int CEnvironment::SaveEnvironmentAndScreen(const IPlacedWindow& window, CProfile& profile) {
    using namespace settings;
    const CRect rect = window.GetPlacedWindowRect();
    // Refreshes the slots, so the closed-on monitor is found among the monitors present now.
    GetMonitorRect(0);
    profile.WriteInt(kDespiteResetKey, "ClosedScreen", MonitorIndexOfRect(rect));
    profile.WriteInt(kDespiteResetKey, "IsRegResetedFromView", m_sEnvReg.iIsRegResetedFromView);
    const SEnvReg& r = m_sEnvReg;
    // r is a reference to m_sEnvReg, so the writes below see this refreshed work area.
    m_sEnvReg.rectWorkArea = GetWorkArea();
    profile.WriteInt(kSystemInfoKey, "Monitor_WorkArea__X", r.rectWorkArea.left);
    profile.WriteInt(kSystemInfoKey, "Monitor_WorkArea__Y", r.rectWorkArea.top);
    profile.WriteInt(kSystemInfoKey, "Monitor_WorkArea_CX", r.rectWorkArea.Width());
    profile.WriteInt(kSystemInfoKey, "Monitor_WorkArea_CY", r.rectWorkArea.Height());
    // The language and user values are the ones ReadSystemEnvironment stored; nothing here reads
    // them again.
    profile.WriteInt(kSystemInfoKey, "WinUser_Sprach_ID", r.langidSysLanguage);
    profile.WriteString(kSystemInfoKey, "WinUser_Sprach_Str_F", r.strLanguageName);
    profile.WriteString(kSystemInfoKey, "WinUser_Sprach_Str_S", r.strLanguageCode);
    profile.WriteInt(kSystemInfoKey, "WinUser_Sprach_App_SUM", r.iLanguageOffsetOfUser);
    profile.WriteString(kSystemInfoKey, "SystemEnvBenutzer", r.strUserName);
    profile.WriteInt(kSystemInfoKey, "Monitor_Anzahl", r.iNumberOfMonitors);
    // Both screen slots are written, whether or not a second monitor exists.
    for (int i = 0; i < 2; ++i) {
        const CRect& m = r.rectSystemScreen[i];
        profile.WriteInt(kSystemInfoKey, StrPrintf("Monitor_%d__X", i), m.left);
        profile.WriteInt(kSystemInfoKey, StrPrintf("Monitor_%d__Y", i), m.top);
        profile.WriteInt(kSystemInfoKey, StrPrintf("Monitor_%d_CX", i), m.Width());
        profile.WriteInt(kSystemInfoKey, StrPrintf("Monitor_%d_CY", i), m.Height());
    }
    return 1;
}

int CEnvironment::SaveWindowPlacement(const IPlacedWindow& window, CProfile& profile) {
    using namespace settings;
    const CRect rect = window.GetPlacedWindowRect();
    // A maximised window writes only the flag, so the last normal position stored stays for the
    // next restore.
    if (window.IsPlacedWindowMaximized()) {
        profile.WriteInt(kWindowPosKey, "IsMaximized", 1);
        return 1;
    }
    profile.WriteInt(kWindowPosKey, "IsMaximized", 0);
    profile.WriteInt(kWindowPosKey, "X", rect.left);
    profile.WriteInt(kWindowPosKey, "Y", rect.top);
    profile.WriteInt(kWindowPosKey, "CX", rect.Width());
    profile.WriteInt(kWindowPosKey, "CY", rect.Height());
    return 1;
}

// ---- folders ----

bool CEnvironment::GetProgramFolder(std::string& folder) {
    folder = plat::ProgramFolder().string();
    // The path is also kept for the report, and an empty path gives false; the two getters below
    // follow the same pattern.
    m_strPathApplicationWhereExecuted = folder;
    return !folder.empty();
}

bool CEnvironment::GetLocalAppDataPath(std::string& folder) {
    folder = plat::DataHome().string();
    m_strPathUserNameAppdataLocalTemp = folder;
    return !folder.empty();
}

bool CEnvironment::GetMyDocumentsPath(std::string& folder) {
    folder = plat::DocumentsDir().string();
    m_strPathUserNameOwnFiles = folder;
    return !folder.empty();
}

std::string CEnvironment::CreateDataFolder(const std::string& name) {
    std::string base;
    GetLocalAppDataPath(base);
    // Only one level is created, so the data folder itself must already exist.
    const std::filesystem::path folder = std::filesystem::path(base) / name;
    std::error_code error;
    // create_directory gives false without an error when the folder already exists, and the
    // is_directory check accepts that case.
    if (std::filesystem::create_directory(folder, error) ||
        (!error && std::filesystem::is_directory(folder))) {
        return folder.string();
    }
    // A missing parent folder gets the first message, and any other failure the second.
    if (error == std::errc::no_such_file_or_directory) {
        AfxMessageBox("Error: 84866 Path could not be found!", MB_OK | MB_ICONERROR);
    } else {
        AfxMessageBox("Error: 84833 SE Path could not be found!", MB_OK | MB_ICONERROR);
    }
    // On failure the caller gets the data folder itself instead of the new one.
    return base;
}
