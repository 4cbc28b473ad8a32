#pragma once
// The names under which automatic storage writes a run's outputs: per output a fixed name (folder
// and prefix) and an indexed name (fixed name, time stamp and a four-digit index that skips names
// already taken). Names are full paths without extension.

#include <cstdint>
#include <string>
#include <string_view>

#include "measurement/DocumentationStruct.h"

class CDocumentationRecord;

class CAutoFileNames {
public:
    // A target folder must be an absolute path; "n.a." (a missing stored value) is none.
    static bool IsUsableFolder(std::string_view folder);
    // A prefix is one file-name component: no "/", not "." or "..", no control characters.
    static bool IsUsablePrefix(std::string_view prefix);
    // "YYYYMMDDhhmmss" of the local time and the index, at least four digits.
    static std::string Stamp(std::int64_t time, int index);

    // Mode 0 takes `now` as the names' time and builds all three names; mode 1 builds only the
    // diagram name with the time already held; other modes do nothing.
    void MakeAutoSaveFileNames(int mode, const CDocumentationRecord& record, std::int64_t now);
    // The names of one output with the time held: each tests only its own folder, prefix and
    // extension for names already taken.
    void MakeValuesFileName(const CDocumentationRecord& record);
    void MakeIoNioFileName(const CDocumentationRecord& record);
    void MakeDiagramFileName(const CDocumentationRecord& record);

    std::int64_t m_tAutoSaveTime = 0;
    // Empty when the output's folder or prefix is not usable.
    std::string m_strAutoNameMW, m_strAutoNameIONIO, m_strAutoNameDM;
    std::string m_strFixedNameMW, m_strFixedNameIONIO, m_strFixedNameDM;

    // The name each output is written under in its automatic storage mode: the values and the
    // results of all runs go into one file in mode 1; the diagram of every run replaces one file
    // in mode 2.
    const std::string& ValuesName(int mode) const { return mode == 1 ? m_strFixedNameMW : m_strAutoNameMW; }
    const std::string& IoNioName(int mode) const {
        return mode == 1 ? m_strFixedNameIONIO : m_strAutoNameIONIO;
    }
    const std::string& DiagramName(int mode) const {
        return mode == DOCU_AUTO_STORAGE_DM_CONST_FILE_NAME ? m_strFixedNameDM : m_strAutoNameDM;
    }

private:
    void MakeName(std::string_view folder, std::string_view prefix, std::string_view extension,
                  std::string& fixedName, std::string& indexedName) const;
};
