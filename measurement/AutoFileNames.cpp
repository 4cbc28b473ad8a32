/*
 * Derives each output's paths (measured values, IO/NIO results, diagram) from the record's folder
 * and prefix. The fixed path is folder plus prefix; the indexed path adds a time stamp and the
 * first index whose file does not yet exist. MakeAutoSaveFileNames mode 0 sets the shared
 * m_tAutoSaveTime before building all names. Mode 1 rebuilds only the diagram name with that held
 * time, so the per-output builders rely on the time having been set first.
 */
#include "measurement/AutoFileNames.h"

#include <ctime>
#include <filesystem>

#include "common/TextFormat.h"
#include "measurement/DocumentationRecord.h"

namespace fs = std::filesystem;

// Control characters are refused, and so is any relative path.
bool CAutoFileNames::IsUsableFolder(std::string_view folder) {
    if (folder.empty() || folder == "n.a.") return false;
    for (const char c : folder)
        if (static_cast<unsigned char>(c) < 0x20) return false;
    return fs::path(folder).is_absolute();
}

bool CAutoFileNames::IsUsablePrefix(std::string_view prefix) {
    if (prefix == "." || prefix == ".." || prefix == "n.a.") return false;
    for (const char c : prefix)
        if (c == '/' || static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}

// "%2d" and "%4d" pad with blanks, which the loop turns into zeros: month 3 becomes "03" and index
// 7 becomes "0007". An index above 9999 widens the stamp. A failed local-time conversion gives an
// empty stamp.
std::string CAutoFileNames::Stamp(std::int64_t time, int index) {
    const std::time_t t = static_cast<std::time_t>(time);
    std::tm local{};
    if (!localtime_r(&t, &local)) return {};
    std::string stamp = StrPrintf("%4d%2d%2d%2d%2d%2d%4d", local.tm_year + 1900, local.tm_mon + 1,
                                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, index);
    for (char& c : stamp)
        if (c == ' ') c = '0';
    return stamp;
}

// Mode 1 keeps the earlier time, so a rebuilt diagram name carries the same stamp as the values
// and results names.
void CAutoFileNames::MakeAutoSaveFileNames(int mode, const CDocumentationRecord& record, std::int64_t now) {
    if (mode == 0) {
        m_tAutoSaveTime = now;
        MakeValuesFileName(record);
        MakeIoNioFileName(record);
    }
    if (mode == 0 || mode == 1) MakeDiagramFileName(record);
}

void CAutoFileNames::MakeValuesFileName(const CDocumentationRecord& record) {
    MakeName(record.m_strMWTargetDirectory, record.m_strMWPrefix, ".csv", m_strFixedNameMW, m_strAutoNameMW);
}

void CAutoFileNames::MakeIoNioFileName(const CDocumentationRecord& record) {
    MakeName(record.m_strIONIOTargetDirectory, record.m_strIONIOPrefix, ".csv", m_strFixedNameIONIO,
             m_strAutoNameIONIO);
}

void CAutoFileNames::MakeDiagramFileName(const CDocumentationRecord& record) {
    MakeName(record.m_strDMTargetDirectory, record.m_strDMPrefix, ".bmp", m_strFixedNameDM, m_strAutoNameDM);
}

void CAutoFileNames::MakeName(std::string_view folder, std::string_view prefix, std::string_view extension,
                              std::string& fixedName, std::string& indexedName) const {
    fixedName.clear();
    indexedName.clear();
    // Both names stay empty when the folder or prefix is unusable; callers see that in the public
    // fields.
    if (!IsUsableFolder(folder) || !IsUsablePrefix(prefix)) return;
    fixedName = (fs::path(folder) / fs::path(prefix)).string();
    std::error_code ec;
    // Anything at a name takes it, a link that leads nowhere too: a run's file replaces only its own.
    for (int index = 0;; ++index) {
        indexedName = fixedName + Stamp(m_tAutoSaveTime, index);
        if (!fs::exists(fs::symlink_status(indexedName + std::string(extension), ec))) break;
    }
}
