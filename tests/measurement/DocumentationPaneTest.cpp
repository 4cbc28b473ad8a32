// The documentation pane driven through its controls: what its lists offer in each language, the
// folders and prefixes it takes and refuses, the notice of automatic storage and the flag each
// answer leaves, the refusal to be left, and the uncertainty line that follows the sensor.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "measurement/DlgDocumentation.h"
#include "measurement/DlgSaveMwMessage.h"
#include "measurement/DocumentationRecord.h"
#include "platform/DialogService.h"
#include "platform/MsgWnd.h"
#include "platform/SystemQueries.h"
#include "platform/ui/DialogItemState.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using D = CDlgDocumentation;
using Fault = CDocumentationTargets::Fault;

// The main frame as far as the notice goes: it keeps what is posted to it.
class FrameInbox : public CMsgWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        posted.push_back({message, wParam, lParam});
        return 0;
    }
    struct Posted {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Posted> posted;
};

class TestHost : public IDocumentationPaneHost {
public:
    int GetLanguageOffset() const override { return language; }
    bool IsStartUpPending() const override { return false; }
    bool TakeTextsPending() override { return false; }
    CDocumentationRecord& Documentation() override { return record; }
    void OnDocumentationChanged() override { ++changes; }
    void MarkMeasuringPaneTexts() override { ++measuringTexts; }
    void StopMeasure() override {}
    CMsgWnd* MainFrameWindow() override { return &frame; }

    FrameInbox frame;
    int language = 1000;
    CDocumentationRecord record;
    int changes = 0;
    int measuringTexts = 0;
};

class DocumentationPane : public testing::Test {
protected:
    void SetUp() override {
        plat::SetMonitorsForTest(
            std::vector<plat::MonitorInfo>{{{0, 0, 1920, 1080}, {0, 0, 1920, 1080}, true}});
        host.record.SetDefaults(host.language, -1, -1);
        host.record.SetDefaultFolders(folder);
    }
    void TearDown() override {
        pane.reset();
        plat::SetModalDialogHook({});
        plat::SetMonitorsForTest(std::nullopt);
    }
    void Open() {
        pane = std::make_unique<D>(host);
        ASSERT_TRUE(pane->CreateDlg(nullptr, false, true));
        pane->UpdateTexts();
    }
    std::vector<std::string> Items(UINT list) {
        std::vector<std::string> items;
        for (int i = 0; i < pane->GetCount(list); ++i) items.push_back(pane->GetLBText(list, i));
        return items;
    }
    DocumentationStruct& S() { return host.record.m_s; }

    fs::path folder = testsupport::TestHome();
    plat::CScriptedDialogs& dialogs = testsupport::ScriptedDialogs();
    TestHost host;
    std::unique_ptr<D> pane;
};

TEST_F(DocumentationPane, ListsBracketTheLanguageDefaultAndSelectTheRecord) {
    struct Case {
        int language;
        std::string column, decimal;
    };
    for (const Case& c : {Case{1000, "[,]", "[.]"}, Case{0, "[;]", "[,]"}, Case{2000, "[;]", "[,]"}}) {
        host.language = c.language;
        S().iColumnSeparator = 0;
        Open();
        const auto columns = Items(D::IDC_COLUMN);
        EXPECT_NE(std::find(columns.begin(), columns.end(), c.column), columns.end()) << c.language;
        const auto decimals = Items(D::IDC_DECIMAL);
        EXPECT_NE(std::find(decimals.begin(), decimals.end(), c.decimal), decimals.end()) << c.language;
        EXPECT_EQ(Items(D::IDC_LINE_END)[0], "[CRLF]");
        EXPECT_EQ(pane->GetCurSel(D::IDC_COLUMN), 0);  // TAB, as stored
    }
    // One monitor: no "max", and a stored "max" becomes "normal".
    host.language = 1000;
    S().iDiagramSize = 0;
    Open();
    EXPECT_EQ(Items(D::IDC_SIZE), (std::vector<std::string>{"normal", "min", "window"}));
    EXPECT_EQ(S().iDiagramSize, 1);
    EXPECT_EQ(pane->GetCurSel(D::IDC_SIZE), 0);
    // A code outside its list selects nothing.
    S().iLineEnd = 7;
    pane->FillLists();
    EXPECT_EQ(pane->GetCurSel(D::IDC_LINE_END), -1);
}

// The user's changes go into the record and are reported, each as it happens.
TEST_F(DocumentationPane, ControlsChangeTheirRecordFields) {
    Open();
    const int before = host.changes;
    pane->ChooseItem(D::IDC_LINE_END, 3);
    pane->ChooseItem(D::IDC_COLUMN, 0);
    pane->ChooseItem(D::IDC_DECIMAL, 0);
    pane->ClickDlgItem(D::IDC_HEADLINE_ON);
    pane->ClickDlgItem(D::IDC_DATE_TIME_ON);
    pane->SetDlgItemText(D::IDC_HEADLINE, "Test bench 3");
    pane->SetDlgItemText(D::IDC_ADDRESS, "Line one\nLine two");
    // A "." typed at the end goes; a text given whole is looked at by its last character only.
    pane->SetDlgItemText(D::IDC_VALUES_PREFIX, "Prüfung.");
    pane->FolderField(D::IDC_VALUES_FOLDER).GetEdit().SetWindowText("/data/runs");
    EXPECT_EQ(S().iLineEnd, 3);
    EXPECT_EQ(S().iColumnSeparator, 0);
    EXPECT_EQ(S().iDecimalSeparator, 0);
    EXPECT_EQ(S().bHeadline, 1);
    EXPECT_EQ(S().bDateTime, 0);
    EXPECT_EQ(host.record.m_strHeadline, "Test bench 3");
    EXPECT_EQ(host.record.m_strAddress, "Line one\nLine two");
    EXPECT_EQ(host.record.m_strMWPrefix, "Prüfung");
    EXPECT_EQ(pane->GetDlgItemText(D::IDC_VALUES_PREFIX), "Prüfung");
    EXPECT_EQ(host.record.m_strMWTargetDirectory, "/data/runs");
    EXPECT_GE(host.changes - before, 9);
    // The several-line texts keep 200 characters.
    pane->SetDlgItemText(D::IDC_COMMENT, std::string(250, 'c'));
    EXPECT_EQ(host.record.m_strComment, std::string(200, 'c'));
}

// Which notice flags each answer leaves: "Continue" decides the measured-values notice whichever
// output raised the notice, ticked off and not ticked on; the IO/NIO notice is never turned off, and
// Escape changes nothing. Each notice tells the frame of itself once.
TEST_F(DocumentationPane, TheNoticeDecidesTheMeasuredValuesFlag) {
    enum Answer { TICK_CONTINUE, CONTINUE, ESCAPE };
    struct Case {
        UINT list;
        Answer answer;
        std::uint8_t valuesFlagBefore;
        std::uint8_t valuesFlag, ioNioFlag;
        int shown;
    };
    const Case cases[] = {
        {D::IDC_VALUES_MODE, TICK_CONTINUE, 1, 0, 1, 1},
        {D::IDC_VALUES_MODE, CONTINUE, 1, 1, 1, 1},
        {D::IDC_VALUES_MODE, ESCAPE, 1, 1, 1, 1},
        {D::IDC_VALUES_MODE, CONTINUE, 0, 0, 1, 0},  // turned off: no notice
        {D::IDC_IONIO_MODE, TICK_CONTINUE, 1, 0, 1, 1},
        {D::IDC_IONIO_MODE, CONTINUE, 0, 1, 1, 1},  // a values notice turned off comes back on
        {D::IDC_IONIO_MODE, ESCAPE, 0, 0, 1, 1},
    };
    for (const Case& c : cases) {
        S().sAutoStorageMW = {0, c.valuesFlagBefore};
        S().sAutoStorageIONIO = {0, 1};
        Open();
        host.frame.posted.clear();
        int shown = 0;
        plat::SetModalDialogHook([&](CDialog& dialog) {
            ++shown;
            auto& notice = dynamic_cast<CDlgSaveMwMessage&>(dialog);
            EXPECT_EQ(notice.GetDlgItemText(CDlgSaveMwMessage::IDC_DO_NOT_SHOW),
                      "Do not show this message again");
            EXPECT_EQ(notice.IsDlgButtonChecked(CDlgSaveMwMessage::IDC_DO_NOT_SHOW), 0u);
            EXPECT_FALSE(plat::IsDlgItemShown(notice, IDCANCEL));
            if (c.answer == TICK_CONTINUE)
                notice.CheckDlgButton(CDlgSaveMwMessage::IDC_DO_NOT_SHOW, BST_CHECKED);
            if (c.answer != ESCAPE) notice.ClickDlgItem(IDOK);
        });
        pane->ChooseItem(c.list, 2);
        plat::SetModalDialogHook({});
        testsupport::PumpFor(0);
        const std::string at = "list " + std::to_string(c.list) + " answer " + std::to_string(c.answer);
        EXPECT_EQ(shown, c.shown) << at;
        EXPECT_EQ(S().sAutoStorageMW.bShowNotice, c.valuesFlag) << at;
        EXPECT_EQ(S().sAutoStorageIONIO.bShowNotice, c.ioNioFlag) << at;
        EXPECT_EQ((c.list == D::IDC_VALUES_MODE ? S().sAutoStorageMW : S().sAutoStorageIONIO).iSelected, 2)
            << at;
        ASSERT_EQ(host.frame.posted.size(), static_cast<std::size_t>(c.shown)) << at;
        if (c.shown == 1) {
            EXPECT_EQ(host.frame.posted[0].message, WM_USER + 205u) << at;
            EXPECT_NE(host.frame.posted[0].wParam, 0u) << at;
            EXPECT_EQ(host.frame.posted[0].lParam, 999) << at;
        }
    }
}

TEST_F(DocumentationPane, EnabledOutputsFollowModesAndFolders) {
    Open();
    plat::SetModalDialogHook([](CDialog& dialog) { dialog.ClickDlgItem(IDOK); });
    EXPECT_EQ(host.record.EnabledOutputs(), 0);
    pane->ChooseItem(D::IDC_VALUES_MODE, 2);
    EXPECT_EQ(host.record.EnabledOutputs(), 1);
    pane->ChooseItem(D::IDC_IONIO_MODE, 1);
    EXPECT_EQ(host.record.EnabledOutputs(), 3);
    pane->FolderField(D::IDC_VALUES_FOLDER).GetEdit().SetWindowText("");
    EXPECT_EQ(host.record.EnabledOutputs(), 2);
    // The diagram and the prefixes have no part in it.
    pane->SetDlgItemText(D::IDC_IONIO_PREFIX, "");
    pane->ChooseItem(D::IDC_DIAGRAM_MODE, 1);
    EXPECT_EQ(host.record.EnabledOutputs(), 2);
}

// The pane stays while an output switched on lacks a usable folder or prefix, or while values and
// IO/NIO results would go into one file; it says why.
TEST_F(DocumentationPane, RefusesToBeLeftWithUnusableTargets) {
    Open();
    plat::SetModalDialogHook([](CDialog& dialog) { dialog.ClickDlgItem(IDOK); });
    EXPECT_TRUE(pane->CheckTargetSettings());  // nothing switched on
    pane->ChooseItem(D::IDC_VALUES_MODE, 1);
    EXPECT_TRUE(pane->CheckTargetSettings());
    struct Case {
        UINT prefixId;
        std::string valuesFolder, valuesPrefix, ioNioPrefix;
        UINT fault;
    };
    const std::string good = folder.string();
    const Case cases[] = {
        {D::IDC_VALUES_PREFIX, good, "", "ERG", 5490},
        {D::IDC_VALUES_PREFIX, "", "TAB", "ERG", 5490},
        {D::IDC_VALUES_PREFIX, "runs", "TAB", "ERG", 5970},
        {D::IDC_VALUES_PREFIX, good + "/" + std::string(300, 'x'), "TAB", "ERG", 5971},
        {D::IDC_VALUES_PREFIX, good, "..", "ERG", 5972},
        {D::IDC_VALUES_PREFIX, good, "TAB", "TAB", 5973},
        {D::IDC_VALUES_PREFIX, good + "/new/folder", "TAB", "ERG", 0},
    };
    pane->ChooseItem(D::IDC_IONIO_MODE, 2);
    pane->FolderField(D::IDC_IONIO_FOLDER).GetEdit().SetWindowText(good);
    for (const Case& c : cases) {
        dialogs.Clear();
        pane->FolderField(D::IDC_VALUES_FOLDER).GetEdit().SetWindowText(c.valuesFolder);
        pane->SetDlgItemText(D::IDC_VALUES_PREFIX, c.valuesPrefix);
        pane->SetDlgItemText(D::IDC_IONIO_PREFIX, c.ioNioPrefix);
        EXPECT_EQ(pane->TargetSettingsFault(), c.fault) << c.valuesFolder << " " << c.valuesPrefix;
        EXPECT_EQ(pane->CheckTargetSettings(), c.fault == 0);
        ASSERT_EQ(dialogs.ShownBoxes().size(), c.fault ? 1u : 0u);
        if (c.fault == 5490) {
            EXPECT_EQ(dialogs.ShownBoxes()[0].text,
                      "Please fill in the relevant fiedls for the target directories and file names "
                      "(prefixes), if you activate the storage of measured values and/or diagrams.");
        }
        if (c.fault) {
            EXPECT_EQ(dialogs.ShownBoxes()[0].type & MB_ICONMASK, MB_ICONEXCLAMATION);
        }
    }
    // The diagram alone counts as well.
    pane->ChooseItem(D::IDC_VALUES_MODE, 0);
    pane->ChooseItem(D::IDC_IONIO_MODE, 0);
    pane->ChooseItem(D::IDC_DIAGRAM_MODE, 2);
    pane->SetDlgItemText(D::IDC_DIAGRAM_PREFIX, "");
    EXPECT_FALSE(pane->CheckTargetSettings());
}

// Folders and prefixes as Linux takes them: what each input gets.
TEST(DocumentationTargets, FoldersAndPrefixes) {
    const fs::path home = testsupport::TestHome();
    const std::string base = home.string();
    std::ofstream(home / "file") << "x";
    fs::create_directory(home / "locked");
    ::chmod((home / "locked").c_str(), 0500);
    const bool root = ::geteuid() == 0;
    struct Case {
        std::string folder;
        Fault fault;
    };
    const Case folders[] = {
        {"", Fault::Empty},
        {"n.a.", Fault::Empty},
        {"data/runs", Fault::NotAbsolute},
        {"~/runs", Fault::NotAbsolute},
        {base, Fault::None},
        {base + "/missing/deeper", Fault::None},
        {base + "/Messdaten Größe", Fault::None},
        {base + "/file", Fault::Unusable},
        {base + "/file/sub", Fault::Unusable},
        {base + "/locked", root ? Fault::None : Fault::Unusable},
        {base + "/locked/sub", root ? Fault::None : Fault::Unusable},
        {base + "/" + std::string(256, 'a'), Fault::Unusable},
        {base + "/" + std::string(255, 'a'), Fault::None},
        {"/" + std::string(4100, 'a'), Fault::Unusable},
        {base + std::string("/a\0b", 4), Fault::Unusable},
        {base + "/a\nb", Fault::Unusable},
    };
    for (const Case& c : folders)
        EXPECT_EQ(CDocumentationTargets::CheckFolder(c.folder), c.fault) << c.folder;
    ::chmod((home / "locked").c_str(), 0700);

    const std::pair<std::string, Fault> prefixes[] = {
        {"", Fault::Empty},
        {"n.a.", Fault::Empty},
        {"TAB", Fault::None},
        {"Prüfung 1", Fault::None},
        {"a/b", Fault::BadPrefix},
        {".", Fault::BadPrefix},
        {"..", Fault::BadPrefix},
        {std::string(233, 'x'), Fault::None},
        {std::string(234, 'x'), Fault::BadPrefix},
        {std::string("a\0b", 3), Fault::BadPrefix},
        {"a\tb", Fault::BadPrefix},
    };
    for (const auto& [prefix, fault] : prefixes)
        EXPECT_EQ(CDocumentationTargets::CheckPrefix(prefix), fault) << prefix;

    // Typing a prefix: the character just typed stays when it is a plain letter or digit, "_" or a
    // blank, else it goes at once and the caret stays after the rest. "My.Pre" typed leaves
    // "MyPre"; a text pasted whole is looked at by its last character only, and checked when the
    // pane is left.
    struct Typed {
        std::string text;
        int caret;
        std::string kept;
        int caretAfter;
    };
    const Typed typed[] = {
        {"My.", 3, "My", 2},         {"MyPre", 5, "MyPre", 5}, {"TA/Bx", 3, "TABx", 2},
        {"Prü", 3, "Pr", 2},         {"a_ 9Z", 5, "a_ 9Z", 5}, {"GB-7", 3, "GB7", 2},
        {"a/b.c", 5, "a/b.c", 5},    {"x", 0, "x", 0},         {"ab-", 3, "ab", 2},
    };
    for (const Typed& t : typed) {
        int at = t.caret;
        EXPECT_EQ(CDocumentationTargets::FilterPrefixInput(t.text, &at), t.kept) << t.text;
        EXPECT_EQ(at, t.caretAfter) << t.text;
    }
    int caret = 3;
    EXPECT_EQ(CDocumentationTargets::FilterFolderInput("/a\x01/ü", &caret), "/a/ü");
    EXPECT_EQ(caret, 2);
    EXPECT_EQ(CDocumentationTargets::FilterFolderInput("/home/j.doe/Data-1"), "/home/j.doe/Data-1");
}

// Without a sensor that knows its uncertainty the line cannot be chosen; the user's choice comes back
// with such a sensor.
TEST_F(DocumentationPane, UncertaintyFollowsTheSensor) {
    Open();
    EXPECT_FALSE(pane->IsDlgItemEnabled(D::IDC_UNCERTAINTY_ON));
    pane->SetUncertaintyAvailable(true, true);
    ASSERT_TRUE(pane->IsDlgItemEnabled(D::IDC_UNCERTAINTY_ON));
    pane->ClickDlgItem(D::IDC_UNCERTAINTY_ON);
    EXPECT_EQ(S().bUncertainty, 1);
    pane->SetUncertaintyAvailable(false, false);
    EXPECT_FALSE(pane->IsDlgItemEnabled(D::IDC_UNCERTAINTY_ON));
    EXPECT_EQ(S().bUncertainty, 0);
    EXPECT_EQ(pane->IsDlgButtonChecked(D::IDC_UNCERTAINTY_ON), 0u);
    pane->SetUncertaintyAvailable(true, false);  // another sensor without one
    EXPECT_EQ(S().bUncertaintySaved, 1);
    pane->SetUncertaintyAvailable(true, true);
    EXPECT_EQ(S().bUncertainty, 1);
    EXPECT_EQ(pane->IsDlgButtonChecked(D::IDC_UNCERTAINTY_ON), 1u);
}

}  // namespace
