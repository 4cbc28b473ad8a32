#pragma once
// The machine, the screen and the user as the program needs to know them: monitors and work areas,
// user and computer names, operating system, the user's language and the locale's separators, the
// user's folders and whether this is the very first start. The main frame derives from it and reads
// it once at start; other code builds a short-lived one for its queries. Monitor geometry and the
// main window's placement are here too.

#include <cstdint>
#include <string>

#include "app/WindowPlacement.h"
#include "platform/gdi/Rect.h"

class CProfile;

// The part of the main window that placement needs; the frame implements it.
class IPlacedWindow {
public:
    virtual ~IPlacedWindow() = default;
    virtual CRect GetPlacedWindowRect() const = 0;  // screen coordinates
    virtual bool IsPlacedWindowMaximized() const = 0;
    // Moves and sizes the window, without raising or activating it.
    virtual void SetPlacedWindowRect(const CRect& rect) = 0;
};

struct SEnvReg {
    bool bIsFirstTimeOfApp = false;
    std::int32_t iIsRegResetedFromView = 0;
    std::int32_t iNumberOfMonitors = 0;
    CRect rectSystemScreen[2];
    CRect rectWorkArea;
    std::int32_t iWorkArea = 0;
    CRect rectVirtualScreen;
    CRect rectVirtualWorkArea;
    CRect rectWindowPos;
    std::string strUserName;
    std::string strComputerName;
    std::string strDomainName;
    std::string strLogonserver;
    std::string strHomePath;
    std::string strIsFirstTimeOfApp;
    std::string strLanguageName;
    std::string strLanguageCode;
    std::string strVersionOS;
    std::int32_t iVersionOS = 0;
    std::int32_t iServicePackOS = 0;
    std::int32_t iVersionOSProc = 0;
    std::int32_t iNumberOfProcessors = 0;
    std::uint16_t langidSysLanguage = 0;
    std::int32_t iLanguageOffsetOfUser = 1000;
    std::string strLocaleDecimalSeparator;
    std::int32_t iIdOfDecSep = -2;
    std::string strLocaleColumnSeparator;
    std::int32_t iIdOfColSep = -2;
    std::int32_t iDecSepIds[2] = {};
    std::int32_t iColSepIds[5] = {};
};

// The locale items the program asks for.
enum class LocaleItem { DecimalSeparator, ListSeparator };

class CEnvironment {
public:
    // The first-start marker's values, in the order the starts step through them.
    static constexpr const char* kFirstStartMarkers[5] = {
        "649671726937360450STR_FIRST_TIME_OF_APP_0", "666666176937360451STR_FIRST_TIME_OF_APP_1",
        "649671726937360452STR_FIRST_TIME_OF_APP_2", "649671726937360453STR_FIRST_TIME_OF_APP_3",
        "\"Hello World!\"STR_FIRST_T_NO_ITS_NOT"};

    CEnvironment() = default;
    virtual ~CEnvironment() = default;

    void SetDecimalSeparatorIds(int commaId, int pointId);
    void SetColumnSeparatorIds(int tabId, int semicolonId, int commaId, int pointId, int blankId);
    // Reads everything into the record; true on the very first start (profile nullptr: never).
    bool ReadSystemEnvironment(CProfile* profile);

    int GetDecimalSeparatorId(const std::string& text) const;
    int GetColumnSeparatorId(const std::string& text) const;
    int GetMonitorCount() const;
    CRect GetWorkArea() const;
    // The login name, trimmed and in lower case, the first letter upper case unless keepLowerCase.
    void GetUserName(std::string& name, bool keepLowerCase) const;
    // The temporary folder the environment names ($TMPDIR), trimmed; "USERNAME n.a." when it names
    // none, as for the user name. The text keeps its case (a folder's name is case-sensitive here),
    // whatever keepLowerCase says. It is a text, not a checked folder: a caller that puts files there
    // takes anything but an absolute path of an existing folder as no folder.
    static void GetTempFolder(std::string& folder, bool keepLowerCase);
    void GetComputerName(std::string& name) const;
    void GetUserDomain(std::string& name) const;
    void GetLogonServer(std::string& name) const;
    void GetHomePath(std::string& path) const;
    void GetOSVersion(std::string& name, int& code, int& servicePack, int& processorBits,
                      int& processorCount) const;
    // Name, code and UI language offset of a language identifier; false (and English) when unknown.
    static bool GetLanguageInfo(std::uint16_t langId, std::string& name, std::string& code, int& offset);
    // The language identifier of a locale ("de", "AT"); 0 for the POSIX locale, 0x0400 when unknown.
    static std::uint16_t LanguageIdOfLocale(const std::string& language, const std::string& territory);
    bool GetLocaleInfoText(LocaleItem item, std::string& text) const;
    // Steps the first-start marker on; true on the very first start.
    bool CheckFirstStart(CProfile* profile);

    const std::string& SystemInfoText() const { return m_strSystemInfo; }

    // Monitor geometry.
    CRect GetMonitorRect(int index);
    CRect GetStoredMonitorRect(int index) const;
    int MonitorIndexOfRect(const CRect& rect, double* best = nullptr, double* share0 = nullptr,
                           double* share1 = nullptr);
    CRect GetVirtualScreenRect(CRect* monitor0 = nullptr, CRect* monitor1 = nullptr);
    CRect GetVirtualWorkArea();

    // The main window's placement in the settings store; each answers 1.
    int RestoreWindowPlacement(IPlacedWindow& window, CProfile& profile);
    int SaveEnvironmentAndScreen(const IPlacedWindow& window, CProfile& profile);
    int SaveWindowPlacement(const IPlacedWindow& window, CProfile& profile);

    // Folders; each also keeps its result in the matching member.
    bool GetProgramFolder(std::string& folder);
    bool GetLocalAppDataPath(std::string& folder);
    bool GetMyDocumentsPath(std::string& folder);
    // The data folder below the local application-data folder, created one level deep; on failure a
    // message, and the local application-data folder itself.
    std::string CreateDataFolder(const std::string& name);

    SEnvReg m_sEnvReg;
    CRect m_rectMonitor[2];
    int m_iMonitorPresent[2] = {0, 0};
    std::string m_strPathApplicationWhereExecuted;
    std::string m_strPathUserNameAppdataLocalTemp;
    std::string m_strPathUserNameOwnFiles;

private:
    void BuildSystemInfoText();

    std::string m_strSystemInfo;
    bool m_bDecSepIdsSet = false;
    bool m_bColSepIdsSet = false;
};
