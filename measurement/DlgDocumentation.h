#pragma once
// The documentation pane (mode pane 136): how the ".csv" files are written (line end, column and
// decimal separators), the automatic storage of measured values, IO/NIO results and diagrams with
// their target folders and file-name prefixes, the size at which the diagram is captured, which
// documentation lines a file header carries, and the headline, address and comment texts.
//
// It edits the program's documentation record, which the run's outputs read; every change is kept in
// the stored settings at once. The pane cannot be left while an automatic output is switched on
// without a usable folder and prefix, or while values and IO/NIO results would share one file.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/FrameLanguage.h"
#include "app/FrameServices.h"
#include "controls/KombiBox.h"
#include "controls/browse/BrowseCtrl.h"
#include "controls/browse/MeasurementPages.h"
#include "measurement/DocumentationTargets.h"
#include "platform/ui/DialogWnd.h"

class CDocumentationRecord;

// What the pane asks of the program around it.
class IDocumentationPaneHost {
public:
    virtual ~IDocumentationPaneHost() = default;
    virtual int GetLanguageOffset() const = 0;
    virtual bool IsStartUpPending() const = 0;
    // The frame marked the pane for new texts; the mark is taken.
    virtual bool TakeTextsPending() = 0;
    virtual CDocumentationRecord& Documentation() = 0;
    // The record or one of its texts was changed by the user.
    virtual void OnDocumentationChanged() = 0;
    // The measuring pane shows the storage modes in its texts: they are set anew when it shows.
    virtual void MarkMeasuringPaneTexts() = 0;
    // The program-wide stop of a running measurement.
    virtual void StopMeasure() = 0;
    // Where the automatic-storage notice was when the user went on: the adjustment's next step
    // dialog opens there.
    virtual void KeepStepDialogPlace(const CRect& /*place*/) {}
    // The main frame, which the automatic-storage notice tells of itself (none without a frame).
    virtual CMsgWnd* MainFrameWindow() { return nullptr; }
    // The least size of the view the pane shows whole in (nothing while it is hidden): a smaller
    // view scrolls.
    virtual void SetViewNeed(CSize /*need*/) {}
};

class CDlgDocumentation : public CDialog,
                          public IFrameDocumentationPane,
                          public IPaneLanguage,
                          public IMeasurementPages {
public:
    static constexpr int PANE_ID = 136;
    enum : UINT {
        IDC_FRAME = 1082,
        IDC_GROUP_VALUES = 1163,
        IDC_VALUES_MODE_LABEL = 1181,
        IDC_VALUES_MODE = 1175,
        IDC_VALUES_FOLDER_LABEL = 1179,
        IDC_VALUES_FOLDER = 1201,
        IDC_VALUES_PREFIX_LABEL = 1180,
        IDC_VALUES_PREFIX = 1174,
        IDC_GROUP_IONIO = 1417,
        IDC_IONIO_MODE_LABEL = 1418,
        IDC_IONIO_MODE = 1501,
        IDC_IONIO_FOLDER_LABEL = 1419,
        IDC_IONIO_FOLDER = 1410,
        IDC_IONIO_PREFIX_LABEL = 1420,
        IDC_IONIO_PREFIX = 1416,
        IDC_LINE_END_LABEL = 1176,
        IDC_LINE_END = 1096,
        IDC_COLUMN_LABEL = 1177,
        IDC_COLUMN = 1172,
        IDC_DECIMAL_LABEL = 1178,
        IDC_DECIMAL = 1173,
        IDC_GROUP_SWITCHES = 1170,
        IDC_HEADLINE_ON = 1182,
        IDC_ADDRESS_ON = 1183,
        IDC_UNCERTAINTY_ON = 1184,
        IDC_COMMENT_ON = 1185,
        IDC_DATE_TIME_ON = 1186,
        IDC_PHYS_UNIT_ON = 1187,
        IDC_GROUP_DIAGRAM = 1164,
        IDC_DIAGRAM_MODE_LABEL = 1192,
        IDC_DIAGRAM_MODE = 1189,
        IDC_DIAGRAM_FOLDER_LABEL = 1190,
        IDC_DIAGRAM_FOLDER = 1202,
        IDC_DIAGRAM_PREFIX_LABEL = 1191,
        IDC_DIAGRAM_PREFIX = 1188,
        IDC_SIZE_LABEL = 1234,
        IDC_SIZE = 1048,
        IDC_GROUP_TEXTS = 1165,
        IDC_GROUP_HEADLINE = 1166,
        IDC_HEADLINE = 1198,
        IDC_GROUP_ADDRESS = 1168,
        IDC_ADDRESS = 1199,
        IDC_GROUP_COMMENT = 1169,
        IDC_COMMENT = 1200,
        IDC_HIDDEN_HEADLINE = 1193,
        IDC_HIDDEN_ADDRESS = 1194,
        IDC_HIDDEN_UNCERTAINTY = 1195,
        IDC_HIDDEN_COMMENT = 1196,
        IDC_GROUP_FORMAT = 1400,
        IDC_GROUP_DIAGRAM_OUTER = 1428,
    };
    static constexpr int HEADLINE_CHARS = 60;
    static constexpr int TEXT_CHARS = 200;
    static constexpr int PREFIX_CHARS = 100;

    explicit CDlgDocumentation(IDocumentationPaneHost& host);
    ~CDlgDocumentation() override;

    // The pane as a hidden child of the view.
    BOOL CreatePane(CWnd* view);

    // Sets every text, list, check box and field from the record in the current language; false
    // when a text is missing from the string table.
    bool UpdateTexts();
    void FillLists();
    void ShowHeaderSwitches();
    void ShowTexts();
    // attached: a sensor is connected; known: it reports a valid measurement uncertainty. The
    // uncertainty line can be chosen only then; the user's choice waits meanwhile.
    void SetUncertaintyAvailable(bool attached, bool known);
    // The folder and prefix of an output switched on, or the one text both ".csv" outputs would
    // share, that the pane refuses; 0 when all is well. The message names it.
    UINT TargetSettingsFault(std::string* subject = nullptr) const;
    CBrowseCtrl& FolderField(UINT id);
    // The measured-values automatic-storage notice flag (0 or 1), as the notice sets it; true when
    // it changed.
    bool SetValuesNoticeFlag(std::uint8_t value);

    // IFrameDocumentationPane
    bool CheckTargetSettings() override;
    // IPaneLanguage
    void UpdateLanguage() override { UpdateTexts(); }
    // IMeasurementPages: the folder fields report their changes here.
    void OnChangeMwTargetDirectory(CEdit* edit) override;
    void OnChangeDmTargetDirectory(CEdit* edit) override;
    void OnChangeIoNioTargetDirectory(CEdit* edit) override;
    void OnChangeStartAddProg(CEdit*) override {}
    void OnChangeStopAddProg(CEdit*) override {}

protected:
    std::vector<DlgControl> Layout() const override;
    void CreateCustom(UINT id, const CRect& rect) override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnPaint(CDC& dc) override;

private:
    enum Field {
        VALUES_FOLDER,
        VALUES_PREFIX,
        IONIO_FOLDER,
        IONIO_PREFIX,
        DIAGRAM_FOLDER,
        DIAGRAM_PREFIX,
        FIELDS
    };
    struct ListItem {
        int code;
        int stringId;
    };

    CDocumentationRecord& Record();
    void Changed();
    void OnShowPane(bool shown);
    void LayoutControls();
    CSize ViewNeed() const;
    void FitTextGroups();
    void SetupFolderBrowser(CBrowseCtrl& browse, Field guard);
    void FillList(UINT id, const std::vector<ListItem>& items, int bracketedCode, int selectedCode);
    void OnListChanged(UINT id);
    void OnSwitchClicked(UINT id);
    void OnTextChanged(UINT id);
    void OnFolderChanged(CEdit* edit, Field field, std::string& folder);
    void OnPrefixChanged(UINT id, Field field, std::string& prefix);
    void SetStorageMode(CDocumentationRecord& record, bool values, int code);
    void ShowFolder(UINT id, const std::string& folder, std::string& lastShown, Field guard);

    IDocumentationPaneHost& m_host;
    bool m_bFirstLoad = true;
    std::array<bool, FIELDS> m_bGuard{};
    // The seven choice lists, each entry's item data its code in the record.
    CKombiBox& List(UINT id);
    std::map<UINT, std::unique_ptr<CKombiBox>> m_lists;
    std::map<UINT, CBrowseCtrl> m_folders;
    // The folder texts last put into the three folder fields.
    std::array<std::string, 3> m_strLastShownFolder;
    // The user's uncertainty choice is held while no sensor offers an uncertainty.
    bool m_bUncertaintySaved = false;
};
