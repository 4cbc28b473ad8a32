/*
 * Implements the documentation pane, a dialog that edits the host's documentation record through
 * choice lists, check boxes, prefix and text edits, and three folder browse fields. Its texts come
 * from the string table at a base number plus the host's language offset. UpdateTexts loads them,
 * fills the lists and copies the record into the fields; it runs when the pane is shown and when
 * the language changes. User edits arrive through OnCommand or the folder callbacks, are filtered
 * or shortened, stored in the record and reported to the host through Changed. Per-field guard
 * flags make the handlers ignore the change reports raised by the pane's own writes, and
 * LayoutControls sizes the pane to the larger of the view and what its controls need.
 */
#include "measurement/DlgDocumentation.h"

#include <algorithm>

#include "measurement/DlgSaveMwMessage.h"
#include "measurement/DocumentationRecord.h"
#include "platform/DialogService.h"
#include "platform/StringTable.h"
#include "platform/SystemQueries.h"
#include "platform/ui/DialogItemState.h"

namespace {

// Pane size in dialog units, passed to the CDialog base in the constructor.
constexpr int kPaneWidthDlu = 534;
constexpr int kPaneHeightDlu = 375;
// Least frame size in pixels that LayoutControls gives IDC_FRAME, however small the view.
constexpr int kMinFrameWidth = 426;
constexpr int kMinFrameHeight = 456;
// Language offset compared with the host's in FillLists to choose which separator entry is
// bracketed.
constexpr int kEnglish = 1000;

// Base numbers of the messages TargetSettingsFault returns and of the folder browser texts; the
// host's language offset is added before loading.
constexpr int kTextIncomplete = 5490;
constexpr int kTextNotAbsolute = 5970;
constexpr int kTextUnusableFolder = 5971;
constexpr int kTextBadPrefix = 5972;
constexpr int kTextSharedFile = 5973;
constexpr int kTextTooltip = 5247;
constexpr int kTextPrompt = 5248;
constexpr int kTextCaption = 5249;

using D = CDlgDocumentation;

// Group frames, labels (which get a ":") and check boxes with the numbers of their texts, in the
// order they are set.
constexpr std::pair<UINT, int> kGroups[] = {
    {D::IDC_FRAME, 5024},         {D::IDC_GROUP_VALUES, 5211},  {D::IDC_GROUP_IONIO, 5441},
    {D::IDC_GROUP_DIAGRAM, 5212}, {D::IDC_GROUP_TEXTS, 5213},   {D::IDC_GROUP_HEADLINE, 5214},
    {D::IDC_GROUP_ADDRESS, 5215}, {D::IDC_GROUP_COMMENT, 5216}, {D::IDC_GROUP_SWITCHES, 5205},
};
// Several labels share one text: the three folder labels all use 5208, the prefix labels 5209 and
// the mode labels 5210.
constexpr std::pair<UINT, int> kLabels[] = {
    {D::IDC_LINE_END_LABEL, 5202},       {D::IDC_COLUMN_LABEL, 5203},
    {D::IDC_DECIMAL_LABEL, 5204},        {D::IDC_VALUES_FOLDER_LABEL, 5208},
    {D::IDC_VALUES_PREFIX_LABEL, 5209},  {D::IDC_VALUES_MODE_LABEL, 5210},
    {D::IDC_IONIO_FOLDER_LABEL, 5208},   {D::IDC_IONIO_PREFIX_LABEL, 5209},
    {D::IDC_IONIO_MODE_LABEL, 5210},     {D::IDC_DIAGRAM_FOLDER_LABEL, 5208},
    {D::IDC_DIAGRAM_PREFIX_LABEL, 5209}, {D::IDC_DIAGRAM_MODE_LABEL, 5210},
    {D::IDC_SIZE_LABEL, 5284},
};
// One check box, the text it shows, and the byte of the record it mirrors, where 1 means checked.
struct Switch {
    UINT id;
    int stringId;
    // A member pointer, so ShowHeaderSwitches and OnSwitchClicked read and write any switch's byte
    // through one loop instead of a case per box.
    std::uint8_t DocumentationStruct::*field;
};
// The four hidden boxes reuse the texts of the visible headline, address, uncertainty and comment
// boxes.
constexpr Switch kSwitches[] = {
    {D::IDC_HEADLINE_ON, 5214, &DocumentationStruct::bHeadline},
    {D::IDC_ADDRESS_ON, 5215, &DocumentationStruct::bAddress},
    {D::IDC_UNCERTAINTY_ON, 5217, &DocumentationStruct::bUncertainty},
    {D::IDC_COMMENT_ON, 5216, &DocumentationStruct::bComment},
    {D::IDC_DATE_TIME_ON, 5206, &DocumentationStruct::bDateTime},
    {D::IDC_PHYS_UNIT_ON, 5207, &DocumentationStruct::bPhysUnit},
    {D::IDC_HIDDEN_HEADLINE, 5214, &DocumentationStruct::bHiddenHeadline},
    {D::IDC_HIDDEN_ADDRESS, 5215, &DocumentationStruct::bHiddenAddress},
    {D::IDC_HIDDEN_UNCERTAINTY, 5217, &DocumentationStruct::bHiddenUncertainty},
    {D::IDC_HIDDEN_COMMENT, 5216, &DocumentationStruct::bHiddenComment},
};

// The first `chars` characters of a UTF-8 text.
std::string FirstChars(const std::string& text, int chars) {
    // Counts lead bytes only; continuation bytes (10xxxxxx) belong to the character before them.
    // For "äb" (C3 A4 62) and chars 1: byte 0 makes count 1, byte 1 is skipped, byte 2 finds count
    // equal to 1 and returns the first two bytes, "ä".
    int count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        // Cutting at the start of character number chars + 1 never splits a multi-byte character;
        // chars 0 gives an empty string.
        if (count++ == chars) return text.substr(0, i);
    }
    // A text with no more than chars characters comes back whole.
    return text;
}

}  // namespace

CDlgDocumentation::CDlgDocumentation(IDocumentationPaneHost& host)
    : CDialog("", kPaneWidthDlu, kPaneHeightDlu), m_host(host) {}

// Stops the show-state callback first so it cannot reach a pane being destroyed, then clears the
// global page registration only if it still names this pane.
CDlgDocumentation::~CDlgDocumentation() {
    plat::StopWatchingShowState(*this);
    if (GetDocumentationPages() == this) SetDocumentationPages(nullptr);
    ReleaseHandle();
}

BOOL CDlgDocumentation::CreatePane(CWnd* view) {
    return CreateDlg(view, true);
}

CDocumentationRecord& CDlgDocumentation::Record() {
    return m_host.Documentation();
}

void CDlgDocumentation::Changed() {
    m_host.OnDocumentationChanged();
}

std::vector<DlgControl> CDlgDocumentation::Layout() const {
    using C = DlgControl;
    // Far edges that line up stay lined up when a text needs more room: the right column's labels,
    // which grow in some languages, end where nothing below them ends. The storage lists reach to the
    // prefix fields' end, where nothing stands beside them: their longest entries (French) then fit
    // without widening every row below.
    std::vector<DlgControl> c{
        {C::GroupBox, IDC_FRAME, "", 7, 7, 520, 361},
        {C::GroupBox, IDC_GROUP_FORMAT, "", 14, 15, 506, 140},
        {C::GroupBox, IDC_GROUP_VALUES, "", 19, 21, 381, 44},
        {C::Static, IDC_VALUES_MODE_LABEL, "", 27, 34, 88, 8},
        {C::DropList, IDC_VALUES_MODE, "", 117, 32, 279, 12},
        {C::Static, IDC_VALUES_FOLDER_LABEL, "", 23, 50, 54, 8},
        {C::Custom, IDC_VALUES_FOLDER, "", 79, 48, 201, 12},
        {C::Static, IDC_VALUES_PREFIX_LABEL, "", 284, 50, 34, 8},
        {C::Edit, IDC_VALUES_PREFIX, "", 320, 48, 76, 12},
        {C::GroupBox, IDC_GROUP_IONIO, "", 19, 67, 381, 44},
        {C::Static, IDC_IONIO_MODE_LABEL, "", 27, 80, 88, 8},
        {C::DropList, IDC_IONIO_MODE, "", 117, 78, 279, 12},
        {C::Static, IDC_IONIO_FOLDER_LABEL, "", 23, 96, 54, 8},
        {C::Custom, IDC_IONIO_FOLDER, "", 79, 94, 201, 12},
        {C::Static, IDC_IONIO_PREFIX_LABEL, "", 284, 96, 34, 8},
        {C::Edit, IDC_IONIO_PREFIX, "", 320, 94, 76, 12},
        {C::Static, IDC_LINE_END_LABEL, "", 406, 21, 109, 8},
        {C::DropList, IDC_LINE_END, "", 415, 32, 65, 12},
        {C::Static, IDC_COLUMN_LABEL, "", 406, 51, 109, 8},
        {C::DropList, IDC_COLUMN, "", 415, 62, 65, 12},
        {C::Static, IDC_DECIMAL_LABEL, "", 406, 82, 109, 8},
        {C::DropList, IDC_DECIMAL, "", 415, 92, 65, 12},
        {C::GroupBox, IDC_GROUP_SWITCHES, "", 19, 113, 381, 37},
        {C::CheckBox, IDC_HEADLINE_ON, "", 24, 125, 90, 10},
        {C::CheckBox, IDC_ADDRESS_ON, "", 24, 137, 90, 10},
        {C::CheckBox, IDC_UNCERTAINTY_ON, "", 116, 125, 148, 10, true},
        {C::CheckBox, IDC_COMMENT_ON, "", 116, 137, 148, 10},
        {C::CheckBox, IDC_DATE_TIME_ON, "", 268, 125, 128, 10},
        {C::CheckBox, IDC_PHYS_UNIT_ON, "", 268, 137, 128, 10},
        // Kept in the record, shown nowhere.
        {C::CheckBox, IDC_HIDDEN_HEADLINE, "", 406, 113, 30, 10},
        {C::CheckBox, IDC_HIDDEN_ADDRESS, "", 406, 125, 30, 10},
        {C::CheckBox, IDC_HIDDEN_UNCERTAINTY, "", 440, 113, 30, 10},
        {C::CheckBox, IDC_HIDDEN_COMMENT, "", 440, 125, 30, 10},
        {C::GroupBox, IDC_GROUP_DIAGRAM_OUTER, "", 14, 161, 505, 76},
        {C::GroupBox, IDC_GROUP_DIAGRAM, "", 19, 168, 381, 64},
        {C::Static, IDC_DIAGRAM_MODE_LABEL, "", 27, 182, 88, 8},
        {C::DropList, IDC_DIAGRAM_MODE, "", 117, 180, 279, 12},
        {C::Static, IDC_DIAGRAM_FOLDER_LABEL, "", 23, 198, 54, 8},
        {C::Custom, IDC_DIAGRAM_FOLDER, "", 79, 196, 201, 12},
        {C::Static, IDC_DIAGRAM_PREFIX_LABEL, "", 284, 198, 34, 8},
        {C::Edit, IDC_DIAGRAM_PREFIX, "", 320, 196, 76, 12},
        {C::Static, IDC_SIZE_LABEL, "", 235, 216, 83, 8},
        {C::DropList, IDC_SIZE, "", 320, 214, 76, 12},
        {C::GroupBox, IDC_GROUP_TEXTS, "", 14, 241, 505, 120},
        {C::GroupBox, IDC_GROUP_HEADLINE, "", 18, 251, 498, 30},
        {C::Edit, IDC_HEADLINE, "", 22, 262, 490, 14},
        {C::GroupBox, IDC_GROUP_ADDRESS, "", 18, 283, 248, 74},
        {C::EditMultiLine, IDC_ADDRESS, "", 22, 294, 240, 59},
        {C::GroupBox, IDC_GROUP_COMMENT, "", 268, 283, 248, 74},
        {C::EditMultiLine, IDC_COMMENT, "", 272, 294, 240, 59},
    };
    return c;
}

// Each folder field gets the owner constant matching its id; any id other than the values and
// IO/NIO folders gets the diagram folder's.
void CDlgDocumentation::CreateCustom(UINT id, const CRect& rect) {
    const UINT owner = id == IDC_VALUES_FOLDER  ? kMwTargetDirectory
                       : id == IDC_IONIO_FOLDER ? kIoNioTargetDirectory
                                                : kDmTargetDirectory;
    // std::map keeps the element's address fixed, so the reference FolderField returns stays valid
    // as other fields are added.
    CBrowseCtrl& browse = m_folders.try_emplace(id).first->second;
    browse.Create(rect, this, id, BC_BTN_ICON | BC_BTN_FLAT | BC_ICO_EXPLORER | BC_CTL_ALLOWEDIT, owner);
}

CBrowseCtrl& CDlgDocumentation::FolderField(UINT id) {
    // at() throws std::out_of_range for an id that CreateCustom never created.
    return m_folders.at(id);
}

BOOL CDlgDocumentation::OnInitDialog() {
    CDialog::OnInitDialog();
    // Window setup and registration happen only on the first call; later calls just run the base
    // class.
    if (!m_bFirstLoad) return TRUE;
    // The four hidden switches only carry record values and stay invisible.
    for (UINT id : {IDC_HIDDEN_HEADLINE, IDC_HIDDEN_ADDRESS, IDC_HIDDEN_UNCERTAINTY, IDC_HIDDEN_COMMENT})
        plat::ShowDlgItem(*this, id, false);
    // The edit limits apply to typing; pasted or filtered text is also shortened in the change
    // handlers.
    for (UINT id : {IDC_VALUES_PREFIX, IDC_IONIO_PREFIX, IDC_DIAGRAM_PREFIX})
        LimitDlgItemText(id, PREFIX_CHARS);
    LimitDlgItemText(IDC_HEADLINE, HEADLINE_CHARS);
    // Registers this pane so the folder fields report their changes to the IMeasurementPages
    // callbacks below.
    SetDocumentationPages(this);
    plat::WatchShowState(*this, [this](bool shown) { OnShowPane(shown); });
    m_bFirstLoad = false;
    return TRUE;
}

// --- Texts, lists and fields ----------------------------------------------------------------------

bool CDlgDocumentation::UpdateTexts() {
    // Each text is loaded at its base number plus this offset.
    const int offset = m_host.GetLanguageOffset();
    bool found = true;
    std::string text;
    // A missing text leaves the one loaded before.
    auto load = [&](int germanId) -> const std::string& {
        std::string loaded;
        if (plat::LoadString(static_cast<UINT>(germanId + offset), loaded))
            text = loaded;
        else
            found = false;
        return text;
    };
    for (const auto& [id, stringId] : kGroups) SetDlgItemText(id, load(stringId));
    // Labels get a trailing colon; groups and switches do not.
    for (const auto& [id, stringId] : kLabels) SetDlgItemText(id, load(stringId) + ":");
    for (const Switch& s : kSwitches) SetDlgItemText(s.id, load(s.stringId));

    const std::string tooltip = load(kTextTooltip);
    const std::string prompt = load(kTextPrompt);
    const std::string caption = load(kTextCaption);
    const std::pair<UINT, Field> folders[] = {{IDC_VALUES_FOLDER, VALUES_FOLDER},
                                              {IDC_IONIO_FOLDER, IONIO_FOLDER},
                                              {IDC_DIAGRAM_FOLDER, DIAGRAM_FOLDER}};
    // Restyling under the guard keeps OnFolderChanged from treating the browser's own change as
    // typing.
    for (const auto& [id, guard] : folders) {
        CBrowseCtrl& browse = FolderField(id);
        SetupFolderBrowser(browse, guard);
        browse.SetTooltipText(tooltip);
        browse.SetFolderPrompt(prompt);
        browse.SetDialogCaption(caption);
    }
    // Lists, switches and fields follow the texts, so every control is refreshed from the record
    // in one call.
    FillLists();
    ShowHeaderSwitches();
    ShowTexts();
    return found;
}

void CDlgDocumentation::SetupFolderBrowser(CBrowseCtrl& browse, Field guard) {
    // While the guard is set, OnFolderChanged ignores reports from this folder field.
    m_bGuard[guard] = true;
    DWORD style = browse.GetBrowseStyle();
    // Forces folders only and edit access, and drops the two other icon styles so only the
    // explorer icon remains.
    style |= BC_BTN_ICON | BC_BTN_FLAT | BC_ICO_EXPLORER | BC_CTL_ALLOWEDIT | BC_CTL_FOLDERSONLY;
    style &= ~(BC_ICO_ARROWFOLDER | BC_ICO_FOLDER);
    browse.SetBrowseStyle(style);
    browse.SetFolderFlags(browse.GetFolderFlags() | 0x40 | 0x100);
    m_bGuard[guard] = false;
}

void CDlgDocumentation::FillList(UINT id, const std::vector<ListItem>& items, int bracketedCode,
                                 int selectedCode) {
    const int offset = m_host.GetLanguageOffset();
    // Refills the list from scratch, so calling this again after a language change leaves no old
    // entries.
    CKombiBox& list = List(id);
    list.ResetContent();
    for (const ListItem& item : items) {
        std::string text = plat::LoadStringOrEmpty(static_cast<UINT>(item.stringId + offset));
        // bracketedCode -1 marks nothing, since every code passed is 0 or above.
        if (item.code == bracketedCode) text = "[" + text + "]";
        // The code is stored as item data, so selection and OnListChanged work by code, not by
        // list position.
        list.AddItem(text, static_cast<DWORD>(item.code));
    }
    // Selects by code: in the column list, code 3 is the fourth entry although its text number is
    // the fifth.
    list.SetCurSel(list.IndexOfData(static_cast<DWORD>(selectedCode)));
}

CKombiBox& CDlgDocumentation::List(UINT id) {
    // The wrapper is rebuilt when the dialog item is a different widget from the one wrapped, so a
    // recreated combo box is never reached through a stale wrapper.
    QComboBox* combo = plat::DlgItemComboBox(*this, id);
    std::unique_ptr<CKombiBox>& list = m_lists[id];
    if (!list || list->Widget() != combo) list = std::make_unique<CKombiBox>(combo);
    return *list;
}

void CDlgDocumentation::FillLists() {
    DocumentationStruct& s = Record().m_s;
    // In English the column list brackets code 2 and the decimal list code 1; in other languages
    // codes 1 and 0.
    const bool english = m_host.GetLanguageOffset() == kEnglish;
    FillList(IDC_LINE_END, {{0, 5218}, {1, 5219}, {2, 5220}, {3, 5221}}, 0, s.iLineEnd);
    FillList(IDC_COLUMN, {{0, 5222}, {1, 5223}, {2, 5224}, {3, 5226}, {4, 5225}}, english ? 2 : 1,
             s.iColumnSeparator);
    FillList(IDC_DECIMAL, {{0, 5224}, {1, 5226}}, english ? 1 : 0, s.iDecimalSeparator);
    // The measured-values and IO/NIO mode lists share entries; the diagram list has its own texts
    // for codes 1 and 2.
    const std::vector<ListItem> modes{{0, 5227}, {1, 5230}, {2, 5228}};
    FillList(IDC_VALUES_MODE, modes, -1, s.sAutoStorageMW.iSelected);
    FillList(IDC_IONIO_MODE, modes, -1, s.sAutoStorageIONIO.iSelected);
    FillList(IDC_DIAGRAM_MODE, {{0, 5227}, {1, 5231}, {2, 5232}}, -1, s.sAutoStorageDM.iSelected);
    // "max" captures across every monitor: with one monitor it is the same as "normal".
    std::vector<ListItem> sizes{{1, 5282}, {2, 5283}, {3, 5285}};
    // Code 0 is offered first only with more than one monitor; otherwise a stored 0 is turned into
    // 1 in the record so the list has an entry to select.
    if (plat::Monitors().size() > 1)
        sizes.insert(sizes.begin(), ListItem{0, 5281});
    else if (s.iDiagramSize == 0)
        s.iDiagramSize = 1;
    FillList(IDC_SIZE, sizes, -1, s.iDiagramSize);
}

void CDlgDocumentation::ShowHeaderSwitches() {
    const DocumentationStruct& s = Record().m_s;
    for (const Switch& sw : kSwitches) {
        // Only a stored 1 shows as checked; any other byte value shows unchecked.
        const UINT check = s.*sw.field == 1 ? BST_CHECKED : BST_UNCHECKED;
        // Boxes already in the right state are left untouched.
        if (IsDlgButtonChecked(sw.id) != check) CheckDlgButton(sw.id, check);
    }
}

void CDlgDocumentation::ShowFolder(UINT id, const std::string& folder, std::string& lastShown, Field guard) {
    // lastShown holds the full folder, not the shortened one, so a folder of 300 characters shows
    // its first 255 and the next call with the same folder returns here.
    if (folder == lastShown) return;
    const std::string shown = FirstChars(folder, 255);
    // Guarded so the field's change report does not write the shortened text back into the record.
    m_bGuard[guard] = true;
    FolderField(id).SetPathName(shown.c_str());
    m_bGuard[guard] = false;
    lastShown = folder;
}

void CDlgDocumentation::ShowTexts() {
    // Filling a field reports its change like typing; the handlers then store what is already there.
    CDocumentationRecord& r = Record();
    // Copies are taken first because each SetDlgItemText raises a change report whose handler may
    // write into the record; every field thus gets the record's value from before any handler ran.
    const std::string values = r.m_strMWTargetDirectory;
    const std::string ioNio = r.m_strIONIOTargetDirectory;
    const std::string diagram = r.m_strDMTargetDirectory;
    const std::string prefixes[] = {r.m_strMWPrefix, r.m_strIONIOPrefix, r.m_strDMPrefix};
    const std::string texts[] = {r.m_strHeadline, r.m_strAddress, r.m_strComment};
    ShowFolder(IDC_VALUES_FOLDER, values, m_strLastShownFolder[0], VALUES_FOLDER);
    // Prefixes are set without a guard, so OnPrefixChanged filters and stores them like typed
    // text.
    SetDlgItemText(IDC_VALUES_PREFIX, prefixes[0]);
    ShowFolder(IDC_IONIO_FOLDER, ioNio, m_strLastShownFolder[1], IONIO_FOLDER);
    SetDlgItemText(IDC_IONIO_PREFIX, prefixes[1]);
    ShowFolder(IDC_DIAGRAM_FOLDER, diagram, m_strLastShownFolder[2], DIAGRAM_FOLDER);
    SetDlgItemText(IDC_DIAGRAM_PREFIX, prefixes[2]);
    SetDlgItemText(IDC_HEADLINE, texts[0]);
    SetDlgItemText(IDC_ADDRESS, texts[1]);
    SetDlgItemText(IDC_COMMENT, texts[2]);
}

// --- Changes --------------------------------------------------------------------------------------

BOOL CDlgDocumentation::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    const WORD code = HIWORD(wParam);
    // Selection changes from every combo box go to OnListChanged, which ignores ids it never
    // filled.
    if (code == CBN_SELCHANGE) {
        OnListChanged(id);
        return TRUE;
    }
    // Only clicks on the ten switches are handled here; other buttons fall through to the base
    // class.
    if (code == BN_CLICKED && std::any_of(std::begin(kSwitches), std::end(kSwitches),
                                          [id](const Switch& s) { return s.id == id; })) {
        OnSwitchClicked(id);
        return TRUE;
    }
    if (code == EN_CHANGE) {
        OnTextChanged(id);
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CDlgDocumentation::OnListChanged(UINT id) {
    // Without this check List() would create an empty entry for an id that was never filled.
    if (!m_lists.count(id)) return;
    CKombiBox& list = List(id);
    const int index = list.GetCurSel();
    // A list with no selection reports -1, which is rejected here.
    if (index < 0 || index >= list.GetCount()) return;
    const int code = static_cast<int>(list.GetItemData(index));
    CDocumentationRecord& r = Record();
    DocumentationStruct& s = r.m_s;
    std::int32_t* field = nullptr;
    switch (id) {
        case IDC_LINE_END:
            field = &s.iLineEnd;
            break;
        case IDC_COLUMN:
            field = &s.iColumnSeparator;
            break;
        case IDC_DECIMAL:
            field = &s.iDecimalSeparator;
            break;
        case IDC_SIZE:
            field = &s.iDiagramSize;
            break;
        case IDC_VALUES_MODE:
        case IDC_IONIO_MODE: {
            const bool values = id == IDC_VALUES_MODE;
            // Choosing the mode already stored does nothing, so the notice does not open again.
            if (code == (values ? s.sAutoStorageMW.iSelected : s.sAutoStorageIONIO.iSelected)) return;
            SetStorageMode(r, values, code);
            // Reported after SetStorageMode returns, that is after any modal notice has closed.
            Changed();
            return;
        }
        case IDC_DIAGRAM_MODE:
            if (code == s.sAutoStorageDM.iSelected) return;
            // The measuring pane shows the diagram mode in its texts, so it is marked before the
            // record changes.
            m_host.MarkMeasuringPaneTexts();
            field = &s.sAutoStorageDM.iSelected;
            break;
        default:
            return;
    }
    // Reselecting the current entry changes nothing and reports nothing.
    if (*field == code) return;
    *field = code;
    Changed();
}

void CDlgDocumentation::SetStorageMode(CDocumentationRecord& record, bool values, int code) {
    // The two storages share one type, so a single path serves both lists.
    DocumentationStruct::AutoStorage& storage =
        values ? record.m_s.sAutoStorageMW : record.m_s.sAutoStorageIONIO;
    storage.iSelected = code;
    m_host.MarkMeasuringPaneTexts();
    // Mode 0 and a notice flag other than 1 skip the notice; the mode is already stored and the
    // measuring pane marked.
    if (code == 0 || storage.bShowNotice != 1) return;
    // The notice gets the language offset, a callback that writes the measured-values notice flag,
    // the main frame, and a callback passing its final place to the host.
    CDlgSaveMwMessage notice(
        m_host.GetLanguageOffset(), [this](std::uint8_t value) { return SetValuesNoticeFlag(value); },
        m_host.MainFrameWindow(), [this](const CRect& place) { m_host.KeepStepDialogPlace(place); });
    // Modal: the user's list change waits here until the notice closes.
    notice.DoModal();
}

bool CDlgDocumentation::SetValuesNoticeFlag(std::uint8_t value) {
    std::uint8_t& flag = Record().m_s.sAutoStorageMW.bShowNotice;
    // Returns false and reports nothing when the flag already holds the value.
    if (flag == value) return false;
    flag = value;
    Changed();
    return true;
}

void CDlgDocumentation::OnSwitchClicked(UINT id) {
    for (const Switch& s : kSwitches) {
        if (s.id != id) continue;
        // Reads the box's state after the click, so the record follows the box; ids are unique, so
        // one entry matches.
        Record().m_s.*s.field = IsDlgButtonChecked(id) == BST_CHECKED ? 1 : 0;
        Changed();
    }
}

void CDlgDocumentation::OnTextChanged(UINT id) {
    CDocumentationRecord& r = Record();
    switch (id) {
        case IDC_VALUES_PREFIX:
            return OnPrefixChanged(id, VALUES_PREFIX, r.m_strMWPrefix);
        case IDC_IONIO_PREFIX:
            return OnPrefixChanged(id, IONIO_PREFIX, r.m_strIONIOPrefix);
        case IDC_DIAGRAM_PREFIX:
            return OnPrefixChanged(id, DIAGRAM_PREFIX, r.m_strDMPrefix);
        case IDC_HEADLINE:
        case IDC_ADDRESS:
        case IDC_COMMENT: {
            std::string text = GetDlgItemText(id);
            // The several-line fields have no limit of their own.
            const std::string limited = FirstChars(text, id == IDC_HEADLINE ? HEADLINE_CHARS : TEXT_CHARS);
            if (limited != text) {
                // The field's new change report brings the shortened text back through this case,
                // which then stores it.
                SetDlgItemText(id, limited);
                return;  // the field reports the shortened text again
            }
            std::string& field = id == IDC_HEADLINE  ? r.m_strHeadline
                                 : id == IDC_ADDRESS ? r.m_strAddress
                                                     : r.m_strComment;
            // Equal text, as when ShowTexts fills the field, is not reported.
            if (field == text) return;
            field = std::move(text);
            Changed();
            return;
        }
        default:
            return;
    }
}

void CDlgDocumentation::OnPrefixChanged(UINT id, Field field, std::string& prefix) {
    // Set while this method or the pane writes the field, so the nested change report is ignored
    // and the store below stays the only one.
    if (m_bGuard[field]) return;
    const std::string typed = GetDlgItemText(id);
    int start = 0;
    int caret = 0;
    // start and caret are the selection's ends; they are equal when the user just typed with
    // nothing selected.
    GetEditSel(id, &start, &caret);
    // Only a character typed with no selection is looked at.
    const std::string kept =
        start == caret ? CDocumentationTargets::FilterPrefixInput(typed, &caret) : typed;
    if (kept != typed) {
        m_bGuard[field] = true;
        SetDlgItemText(id, kept);
        // Restores the caret where the filter left it, so typing goes on at the right place.
        SetEditSel(id, caret, caret);
        m_bGuard[field] = false;
    }
    if (prefix == kept) return;
    prefix = kept;
    Changed();
}

void CDlgDocumentation::OnFolderChanged(CEdit* edit, Field field, std::string& folder) {
    // A null edit or a guarded field is ignored.
    if (!edit || m_bGuard[field]) return;
    const std::string typed = edit->GetWindowText();
    int start = 0;
    int caret = 0;
    edit->GetSel(start, caret);
    // Unlike prefixes, folder text is filtered whatever the selection.
    const std::string kept = CDocumentationTargets::FilterFolderInput(typed, &caret);
    if (kept != typed) {
        m_bGuard[field] = true;
        edit->SetWindowText(kept);
        edit->SetSel(caret, caret);
        m_bGuard[field] = false;
    }
    // The folder fields sit at even Field values, so field / 2 gives 0, 1 and 2 for values, IO/NIO
    // and diagram; recording the typed text keeps ShowFolder from writing it back.
    m_strLastShownFolder[field / 2] = kept;
    if (folder == kept) return;
    folder = kept;
    Changed();
}

void CDlgDocumentation::OnChangeMwTargetDirectory(CEdit* edit) {
    // The three callbacks differ only in the Field and the record string they pass.
    OnFolderChanged(edit, VALUES_FOLDER, Record().m_strMWTargetDirectory);
}
void CDlgDocumentation::OnChangeIoNioTargetDirectory(CEdit* edit) {
    OnFolderChanged(edit, IONIO_FOLDER, Record().m_strIONIOTargetDirectory);
}
void CDlgDocumentation::OnChangeDmTargetDirectory(CEdit* edit) {
    OnFolderChanged(edit, DIAGRAM_FOLDER, Record().m_strDMTargetDirectory);
}

// --- The uncertainty line -------------------------------------------------------------------------

void CDlgDocumentation::SetUncertaintyAvailable(bool attached, bool known) {
    DocumentationStruct& s = Record().m_s;
    // Taken first so only a real change of the shown line is reported at the end.
    const std::uint8_t before = s.bUncertainty;
    if (attached && known) {
        // The saved choice comes back once; the flag then clears so later calls keep what the user
        // chooses.
        if (m_bUncertaintySaved) {
            s.bUncertainty = s.bUncertaintySaved;
            m_bUncertaintySaved = false;
        }
        EnableDlgItem(IDC_UNCERTAINTY_ON, TRUE);
    } else {
        EnableDlgItem(IDC_UNCERTAINTY_ON, FALSE);
        // Saved only on the first unavailable call: if the user had 1, a second such call does not
        // overwrite the saved 1 with the forced 0, and the choice returns as 1 when the sensor
        // reports again.
        if (!m_bUncertaintySaved) {
            s.bUncertaintySaved = s.bUncertainty;
            m_bUncertaintySaved = true;
        }
        s.bUncertainty = 0;
    }
    // The box shows the forced or restored value at once.
    ShowHeaderSwitches();
    if (s.bUncertainty != before) Changed();
}

// --- Leaving the pane -----------------------------------------------------------------------------

UINT CDlgDocumentation::TargetSettingsFault(std::string* subject) const {
    // Record() is non-const, hence the cast; the record is only read here.
    const CDocumentationRecord& r = const_cast<CDlgDocumentation*>(this)->Record();
    // References into the record, so no text is copied while checking.
    struct Output {
        int mode;
        const std::string& folder;
        const std::string& prefix;
    };
    const Output outputs[] = {
        {r.m_s.sAutoStorageMW.iSelected, r.m_strMWTargetDirectory, r.m_strMWPrefix},
        {r.m_s.sAutoStorageIONIO.iSelected, r.m_strIONIOTargetDirectory, r.m_strIONIOPrefix},
        {r.m_s.sAutoStorageDM.iSelected, r.m_strDMTargetDirectory, r.m_strDMPrefix}};
    using Fault = CDocumentationTargets::Fault;
    // A first pass over all three outputs makes "incomplete" win over every other fault, even a
    // bad folder in an earlier output; subject is left as the caller passed it.
    for (const Output& o : outputs)
        if (o.mode != 0 && (CDocumentationTargets::CheckFolder(o.folder) == Fault::Empty ||
                            CDocumentationTargets::CheckPrefix(o.prefix) == Fault::Empty))
            return kTextIncomplete;
    // Outputs switched off (mode 0) are not checked at all.
    for (const Output& o : outputs) {
        if (o.mode == 0) continue;
        // subject is set before each check so the message names the folder or prefix that failed.
        if (subject) *subject = o.folder;
        switch (CDocumentationTargets::CheckFolder(o.folder)) {
            case Fault::NotAbsolute:
                return kTextNotAbsolute;
            case Fault::Unusable:
                return kTextUnusableFolder;
            default:
                break;
        }
        if (subject) *subject = o.prefix;
        // Any prefix fault other than none counts here, the empty case being caught above.
        if (CDocumentationTargets::CheckPrefix(o.prefix) != Fault::None) return kTextBadPrefix;
    }
    // The shared-file case names no text.
    if (subject) subject->clear();
    // Results written into the values file would corrupt it.
    if (outputs[0].mode != 0 && outputs[1].mode != 0 && outputs[0].prefix == outputs[1].prefix &&
        std::filesystem::path(outputs[0].folder).lexically_normal() ==
            std::filesystem::path(outputs[1].folder).lexically_normal())
        return kTextSharedFile;
    // 0 means every output switched on is usable.
    return 0;
}

bool CDlgDocumentation::CheckTargetSettings() {
    std::string subject;
    const UINT fault = TargetSettingsFault(&subject);
    if (fault == 0) return true;
    // The fault is a base text number; the language offset picks the translation.
    std::string text = plat::LoadStringOrEmpty(fault + static_cast<UINT>(m_host.GetLanguageOffset()));
    // The failing folder or prefix follows after a blank line.
    if (!subject.empty()) text += "\n\n" + subject;
    AfxMessageBox(text, MB_ICONEXCLAMATION);
    return false;
}

// --- Show and layout ------------------------------------------------------------------------------

void CDlgDocumentation::OnShowPane(bool shown) {
    // The other panes fit any view.
    if (!shown) m_host.SetViewNeed(CSize());
    // During start-up the pane is neither reloaded nor laid out.
    if (!shown || m_host.IsStartUpPending()) return;
    // A running measurement is stopped whenever the pane is shown.
    m_host.StopMeasure();
    // Shown anew each time: the record may have been put back to its defaults meanwhile.
    m_host.TakeTextsPending();
    UpdateTexts();
    // Layout follows the texts because ViewNeed measures the controls as the new texts leave them.
    LayoutControls();
}

void CDlgDocumentation::OnPaint(CDC& dc) {
    CDialog::OnPaint(dc);
    // Layout is redone on each paint while visible; since it moves only what differs, a paint that
    // finds everything in place moves nothing.
    if (!m_host.IsStartUpPending() && IsWindowVisible()) LayoutControls();
}

void CDlgDocumentation::LayoutControls() {
    // Without a parent view there is nothing to size against.
    CWnd* view = GetParent();
    if (!view) return;
    const CRect client = view->GetClientRect();
    // The pane's controls keep the room their texts need; the frame never cuts through them, and
    // where the main window leaves the view less, the view scrolls.
    const CRect own = DluToPixels(7, 7, 520, 361);
    const CSize need = ViewNeed();
    // Reported only while visible; OnShowPane clears the need when hidden.
    if (IsWindowVisible()) m_host.SetViewNeed(need);
    // The pane grows past the view when its controls need more, and otherwise fills it.
    const int width = std::max(client.Width(), need.cx);
    const int height = std::max(client.Height(), need.cy);
    const CRect current = GetClientRect();
    if (current.Width() != width || current.Height() != height) MoveWindow(0, 0, width, height, TRUE);
    // Frame in pixels 10 from the left and 5 from the top; a 800 x 600 pane gives (10, 5, 791,
    // 590), a 400 px wide one gets right 436 from kMinFrameWidth.
    CRect group(10, 5, 10 + std::max(width - 19, kMinFrameWidth), 5 + std::max(height - 15, kMinFrameHeight));
    group.right = std::max(group.right, own.right);
    group.bottom = std::max(group.bottom, own.bottom);
    group.left = std::min(group.left, own.left);
    group.top = std::min(group.top, own.top);
    // Moved only when it differs from the computed rectangle.
    if (plat::GetDlgItemRect(*this, IDC_FRAME) != group) plat::MoveDlgItem(*this, IDC_FRAME, group);
    // The text groups follow the frame's new size.
    FitTextGroups();
}

// The least view the pane shows whole in: its controls as their texts make them now, inside the
// frame with the margins the layout gives them, the frame 9 px inside the view's right edge and
// 10 px above its bottom. The frame itself follows the view and does not count.
CSize CDlgDocumentation::ViewNeed() const {
    // Maximum right and bottom edges of all shown controls other than the frame.
    int right = 0;
    int bottom = 0;
    for (const DlgControl& c : Layout()) {
        if (c.id == IDC_FRAME || !plat::IsDlgItemShown(*this, c.id)) continue;
        const CRect r = plat::GetDlgItemRect(*this, c.id);
        right = std::max(right, r.right);
        bottom = std::max(bottom, r.bottom);
    }
    const CRect frame = DluToPixels(7, 7, 520, 361);
    const CRect firstGroup = DluToPixels(14, 15, 506, 140);
    // The gap between the frame and its first inner group is used as the margin beyond the
    // controls.
    const int inset = firstGroup.left - frame.left;
    // If that gap is 11 px and the rightmost control ends at 780, the width is at least 800, and
    // never less than 10 px past the frame's layout edge.
    return {std::max(right + inset + 9, frame.right + 10), std::max(bottom + inset + 10, frame.bottom + 10)};
}

// The frame of the additional information lines up with the frames above it, which widen with the
// texts of their rows in some languages; the headline, address and comment fill it in the same way
// in every language, address and comment side by side at equal width.
void CDlgDocumentation::FitTextGroups() {
    const auto rect = [this](UINT id) { return plat::GetDlgItemRect(*this, id); };
    const auto place = [this](UINT id, const CRect& r) {
        // Controls already in place are not moved.
        if (plat::GetDlgItemRect(*this, id) != r) plat::MoveDlgItem(*this, id, r);
    };
    const CRect frame = rect(IDC_GROUP_TEXTS);
    CRect headline = rect(IDC_GROUP_HEADLINE);
    CRect headlineEdit = rect(IDC_HEADLINE);
    CRect address = rect(IDC_GROUP_ADDRESS);
    CRect addressEdit = rect(IDC_ADDRESS);
    CRect comment = rect(IDC_GROUP_COMMENT);
    CRect commentEdit = rect(IDC_COMMENT);
    // The insets on the right are those on the left; the space between address and comment is the
    // layout's.
    const int groupInset = headline.left - frame.left;
    const int editInset = headlineEdit.left - headline.left;
    // The gap between the address and comment groups in the layout, converted to pixels.
    const int between = DluToPixels(268, 283, 248, 74).left - DluToPixels(18, 283, 248, 74).right;
    headline.right = frame.right - groupInset;
    headlineEdit.right = headline.right - editInset;
    // Odd remainders go to the comment, which ends at headline.right: with headline.right 700,
    // address.left 30 and between 3, half is 333, address ends at 363 and the comment runs from
    // 366 to 700, 334 px wide.
    const int half = (headline.right - address.left - between) / 2;
    address.right = address.left + half;
    comment.left = address.right + between;
    comment.right = headline.right;
    addressEdit.right = address.right - editInset;
    commentEdit.left = comment.left + editInset;
    commentEdit.right = comment.right - editInset;
    // Groups and their edits are placed in pairs, the edit inside its group by editInset on both
    // sides.
    place(IDC_GROUP_HEADLINE, headline);
    place(IDC_HEADLINE, headlineEdit);
    place(IDC_GROUP_ADDRESS, address);
    place(IDC_ADDRESS, addressEdit);
    place(IDC_GROUP_COMMENT, comment);
    place(IDC_COMMENT, commentEdit);
}
