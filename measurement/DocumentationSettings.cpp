#include "measurement/DocumentationSettings.h"

#include "platform/Profile.h"

CDocumentationSettings::CDocumentationSettings(std::function<Environment()> environment)
    : m_environment(std::move(environment)) {
    const Environment env = m_environment();
    m_record.SetDefaults(env.languageOffset, env.localeDecimalIndex, env.localeColumnIndex);
    m_record.SetDefaultFolders(env.documentsDir);
}

std::string CDocumentationSettings::State() const {
    DocumentationStruct s = m_record.m_s;
    const auto bytes = s.ToCheckedBytes();
    std::string state(bytes.begin(), bytes.end());
    for (const auto& text : m_record.Texts()) state += '\0' + *text.second;
    return state;
}

bool CDocumentationSettings::Changed() {
    return m_kept.Keep(State(), [this](CProfile& profile) { m_record.SaveSettings(profile); });
}

const CheckedRecordLayout& CDocumentationSettings::RecordLayout() const {
    return kDocumentationLayout;
}

std::vector<std::uint8_t>& CDocumentationSettings::Record() {
    const auto bytes = m_record.m_s.ToBytes();
    m_recordBytes.assign(bytes.begin(), bytes.end());
    return m_recordBytes;
}

// Taken only when the frame found it stored by this version with its check fields right; otherwise
// the defaults of the language and locale the program runs in now. A damaged or missing record
// takes only itself: the texts stored beside it stay.
void CDocumentationSettings::OnRecordChecked(RecordLoad result) {
    const Environment env = m_environment();
    const bool stored = result == RecordLoad::Loaded;
    m_record.LoadSettings(plat::AppProfile(), stored, env.languageOffset, env.localeDecimalIndex,
                          env.localeColumnIndex, env.documentsDir);
    if (KeepsValuesBesideRecord(result)) m_record.LoadStoredTexts(plat::AppProfile());
    m_kept.Stored(stored ? State() : std::string());
}

void CDocumentationSettings::AddToSnapshot(SettingsSnapshot& snapshot) {
    DocumentationStruct s = m_record.m_s;
    const auto bytes = s.ToCheckedBytes();
    snapshot.documentation.assign(bytes.begin(), bytes.end());
    for (const auto& [name, text] : m_record.Texts()) snapshot.paneTexts.emplace_back(name, *text);
    m_kept.Stored(State());
}
