#pragma once
// The documentation settings of the running program: the record that the output files follow,
// taken from the stored settings when the frame has checked them (or the defaults of the user's
// language and locale), kept in the stored settings whenever it changes, and saved with the rest at
// the end. The documentation pane shows and edits it and reports each change.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/FrameServices.h"
#include "measurement/DocumentationRecord.h"
#include "measurement/KeptSettings.h"

class CDocumentationSettings : public IFramePaneSettings {
public:
    // What the defaults depend on, asked when they are needed.
    struct Environment {
        int languageOffset = 1000;
        int localeDecimalIndex = -1;  // the user locale's separators as record codes, -1 none
        int localeColumnIndex = -1;
        std::filesystem::path documentsDir;
    };

    explicit CDocumentationSettings(std::function<Environment()> environment);

    CDocumentationRecord& Documentation() { return m_record; }
    const CDocumentationRecord& Documentation() const { return m_record; }
    // The record or one of its texts may have changed: it is stored now when it did.
    bool Changed();

    // IFramePaneSettings
    const CheckedRecordLayout& RecordLayout() const override;
    std::vector<std::uint8_t>& Record() override;
    void OnRecordChecked(RecordLoad result) override;
    void AddToSnapshot(SettingsSnapshot& snapshot) override;

private:
    std::string State() const;

    std::function<Environment()> m_environment;
    CDocumentationRecord m_record;
    std::vector<std::uint8_t> m_recordBytes;
    CKeptSettings m_kept;
};
