#pragma once
// The documentation settings: the 60-byte record with the nine texts stored beside it (target
// folders, file-name prefixes, headline, address and comment), their defaults by language and user
// locale, the texts of the record's codes, and loading and saving.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "measurement/DocumentationStruct.h"

class CProfile;

class CDocumentationRecord {
public:
    static constexpr const char* SECTION = "DespiteReset";
    static constexpr const char* PRODUCT_FOLDER = "TRQ-K";
    static constexpr const char* LINE_END_FALLBACK = "\t\t\t default 2348259384756948";
    static constexpr const char* COLUMN_SEPARATOR_FALLBACK = "\t\t\t default 16468432163875";

    // The user locale's separators coded as in the record: "," 0 and "." 1; TAB 0, ";" 1, "," 2,
    // "." 3, blank 4; -1 for any other character or none.
    static int DecimalSeparatorIndex(std::optional<char> c);
    static int ColumnSeparatorIndex(std::optional<char> c);

    // The stored record and texts when the block is exactly 60 bytes and the settings version
    // matches; otherwise the defaults for the language and locale, and the default folders.
    int LoadSettings(const CProfile& profile, bool versionMatches, int languageOffset, int localeDecimalIndex,
                     int localeColumnIndex, const std::filesystem::path& documentsDir);
    int SetDefaults(int languageOffset, int localeDecimalIndex, int localeColumnIndex);
    int SetDefaultFolders(const std::filesystem::path& documentsDir);
    // Each of the nine texts that is stored, over what the record holds (the others stay).
    void LoadStoredTexts(const CProfile& profile);
    // Writes the block with fresh check fields and the nine texts.
    void SaveSettings(CProfile& profile);
    // The nine texts with their value names, in their stored order.
    std::vector<std::pair<const char*, const std::string*>> Texts() const;

    std::string GetLineEnd() const;
    std::string GetColumnSeparator() const;
    char GetDecimalSeparator() const;
    // The number text with the chosen decimal separator.
    std::string ApplyDecimalSeparator(std::string_view numberText) const;
    // The automatic ".csv" outputs switched on with a folder: 0 none, 1 values, 2 IO/NIO results,
    // 3 both.
    int EnabledOutputs() const;
    // 0 when numbers are written with ",", 1000 otherwise: the language whose formatting gives it.
    int GetDecimalLanguageOffset() const { return m_s.iDecimalSeparator == 0 ? 0 : 1000; }

    DocumentationStruct m_s;
    std::string m_strMWTargetDirectory;
    std::string m_strMWPrefix;
    std::string m_strIONIOTargetDirectory;
    std::string m_strIONIOPrefix;
    std::string m_strDMTargetDirectory;
    std::string m_strDMPrefix;
    std::string m_strHeadline;
    std::string m_strAddress;
    std::string m_strComment;
};
