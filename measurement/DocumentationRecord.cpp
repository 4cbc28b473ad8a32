/*
 * Maps the record's numeric codes for separators and line ends to their characters and back, and
 * moves the record and its nine texts between the profile and memory. The kTexts table ties each
 * stored value name to its string member, so loading, saving and listing the texts all walk the
 * same nine entries in the same order. A missing block, one FromBytes rejects, or a mismatched
 * version is replaced by the language and locale defaults and the default folders.
 */
#include "measurement/DocumentationRecord.h"

#include <array>
#include <utility>

#include "platform/Profile.h"

namespace {

// Given to a text absent from the profile when the stored record was taken.
constexpr const char* kNotAvailable = "n.a.";

// Pairs a profile value name with a pointer to member, so this->*member reaches that string on any
// record.
struct TextValue {
    const char* name;
    std::string CDocumentationRecord::*member;
};
// This order is the stored and listed order; a new text needs an entry here and the array size
// raised.
constexpr std::array<TextValue, 9> kTexts{{
    {"MWTargetDirectory", &CDocumentationRecord::m_strMWTargetDirectory},
    {"MWPrefix", &CDocumentationRecord::m_strMWPrefix},
    {"IONIOTargetDirectory", &CDocumentationRecord::m_strIONIOTargetDirectory},
    {"IONIOPrefix", &CDocumentationRecord::m_strIONIOPrefix},
    {"DMTargetDirectory", &CDocumentationRecord::m_strDMTargetDirectory},
    {"DMPrefix", &CDocumentationRecord::m_strDMPrefix},
    {"Headline", &CDocumentationRecord::m_strHeadline},
    {"Address", &CDocumentationRecord::m_strAddress},
    {"Comment", &CDocumentationRecord::m_strComment},
}};

}  // namespace

int CDocumentationRecord::DecimalSeparatorIndex(std::optional<char> c) {
    // An empty optional equals neither character and gives -1.
    if (c == ',') return 0;
    if (c == '.') return 1;
    return -1;
}

int CDocumentationRecord::ColumnSeparatorIndex(std::optional<char> c) {
    if (!c) return -1;
    switch (*c) {
        case '\t':
            return 0;
        case ';':
            return 1;
        case ',':
            return 2;
        case '.':
            return 3;
        case ' ':
            return 4;
        default:
            return -1;
    }
}

int CDocumentationRecord::LoadSettings(const CProfile& profile, bool versionMatches, int languageOffset,
                                       int localeDecimalIndex, int localeColumnIndex,
                                       const std::filesystem::path& documentsDir) {
    const auto stored = profile.GetBinary(SECTION, "DocumentationStruct");
    // With versionMatches false or nothing stored, FromBytes is not called and the defaults are
    // used.
    const auto record = stored && versionMatches ? DocumentationStruct::FromBytes(*stored) : std::nullopt;
    if (!record) {
        // Both default steps run, so the texts are reset along with the record; 1 is returned on
        // either path.
        SetDefaults(languageOffset, localeDecimalIndex, localeColumnIndex);
        SetDefaultFolders(documentsDir);
        return 1;
    }
    m_s = *record;
    // Each text absent from the profile becomes "n.a." rather than keeping its earlier value.
    for (const TextValue& text : kTexts)
        this->*text.member = profile.GetString(SECTION, text.name, kNotAvailable);
    return 1;
}

void CDocumentationRecord::LoadStoredTexts(const CProfile& profile) {
    // Unlike LoadSettings, a missing value leaves the member as it was.
    for (const TextValue& text : kTexts)
        if (profile.HasValue(SECTION, text.name)) this->*text.member = profile.GetString(SECTION, text.name);
}

int CDocumentationRecord::SetDefaults(int languageOffset, int localeDecimalIndex, int localeColumnIndex) {
    m_s.iLineEnd = 0;
    // Offsets 0, 2000 and 3000 give ";" columns and "," decimals, any other offset "," columns and
    // "." decimals; a locale index of 0 or more then overrides each. Example: offset 1000 with
    // locale decimal index 0 and column index -1 gives column code 2 and decimal code 0.
    const bool commaLanguage = languageOffset == 0 || languageOffset == 2000 || languageOffset == 3000;
    m_s.iColumnSeparator = commaLanguage ? 1 : 2;
    m_s.iDecimalSeparator = commaLanguage ? 0 : 1;
    if (localeDecimalIndex >= 0) m_s.iDecimalSeparator = localeDecimalIndex;
    if (localeColumnIndex >= 0) m_s.iColumnSeparator = localeColumnIndex;
    m_s.sAutoStorageMW = {0, 1};
    m_s.sAutoStorageIONIO = {0, 1};
    // Only iSelected of this entry is reset; its other fields keep their current values.
    m_s.sAutoStorageDM.iSelected = 0;
    m_s.iDiagramSize = 1;
    m_s.bHeadline = m_s.bAddress = m_s.bUncertainty = m_s.bUncertaintySaved = m_s.bComment = 0;
    m_s.bDateTime = 1;
    m_s.bPhysUnit = 1;
    m_s.bHiddenHeadline = m_s.bHiddenAddress = m_s.bHiddenUncertainty = m_s.bHiddenComment = 0;
    return 1;
}

int CDocumentationRecord::SetDefaultFolders(const std::filesystem::path& documentsDir) {
    // All three target folders share documentsDir joined with PRODUCT_FOLDER, as path::string()
    // gives it.
    const std::string folder = (documentsDir / PRODUCT_FOLDER).string();
    m_strMWTargetDirectory = m_strIONIOTargetDirectory = m_strDMTargetDirectory = folder;
    m_strMWPrefix = "TAB";
    m_strIONIOPrefix = "ERG";
    m_strDMPrefix = "DGM";
    m_strHeadline.clear();
    m_strAddress.clear();
    m_strComment.clear();
    return 1;
}

void CDocumentationRecord::SaveSettings(CProfile& profile) {
    const auto bytes = m_s.ToCheckedBytes();
    profile.WriteBinary(SECTION, "DocumentationStruct", bytes);
    for (const TextValue& text : kTexts) profile.WriteString(SECTION, text.name, this->*text.member);
}

std::vector<std::pair<const char*, const std::string*>> CDocumentationRecord::Texts() const {
    std::vector<std::pair<const char*, const std::string*>> texts;
    // The pointers refer to this object's own members and stay valid only while this record lives.
    for (const TextValue& text : kTexts) texts.emplace_back(text.name, &(this->*text.member));
    return texts;
}

int CDocumentationRecord::EnabledOutputs() const {
    // An output counts only with a non-empty folder; both switched on with folders give 1 | 2 = 3.
    const bool values = m_s.sAutoStorageMW.iSelected != 0 && !m_strMWTargetDirectory.empty();
    const bool ioNio = m_s.sAutoStorageIONIO.iSelected != 0 && !m_strIONIOTargetDirectory.empty();
    return (values ? 1 : 0) | (ioNio ? 2 : 0);
}

std::string CDocumentationRecord::GetLineEnd() const {
    // Codes 0 to 3 give CRLF, LFCR, CR and LF; any other code returns LINE_END_FALLBACK.
    switch (m_s.iLineEnd) {
        case 0:
            return "\r\n";
        case 1:
            return "\n\r";
        case 2:
            return "\r";
        case 3:
            return "\n";
        default:
            return LINE_END_FALLBACK;
    }
}

std::string CDocumentationRecord::GetColumnSeparator() const {
    switch (m_s.iColumnSeparator) {
        case 0:
            return "\t";
        case 1:
            return ";";
        case 2:
            return ",";
        case 3:
            return ".";
        case 4:
            return " ";
        default:
            return COLUMN_SEPARATOR_FALLBACK;
    }
}

char CDocumentationRecord::GetDecimalSeparator() const {
    // Codes other than 0 and 1 give '$', which ApplyDecimalSeparator then writes in place of the
    // separator.
    switch (m_s.iDecimalSeparator) {
        case 0:
            return ',';
        case 1:
            return '.';
        default:
            return '$';
    }
}

std::string CDocumentationRecord::ApplyDecimalSeparator(std::string_view numberText) const {
    std::string text(numberText);
    const char chosen = GetDecimalSeparator();
    auto replaceAll = [&](char from) {
        for (char& c : text)
            if (c == from) c = chosen;
    };
    // Only one kind is replaced: '.' when present, else ','. Example with ',' chosen: "1,234.5"
    // becomes "1,234,5"; with '.' chosen the first test fails and "1,5" becomes "1.5", while "1.5"
    // stays as it is.
    if (text.find('.') != std::string::npos && chosen != '.')
        replaceAll('.');
    else if (text.find(',') != std::string::npos && chosen != ',')
        replaceAll(',');
    return text;
}
