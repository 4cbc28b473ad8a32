// The IO/NIO conditions of the measurement settings pane (a measurand with a lower and an upper
// limit each) and the two add-on programs started around a triggered run.
#include <filesystem>
#include <system_error>

#include "common/Helpers.h"
#include "common/NumberText.h"
#include "measurement/DlgMeasureAdjust.h"
#include "platform/DialogService.h"
#include "platform/ui/DialogItemState.h"

namespace {

// The characters a limit field keeps: digits, both decimal separators and both signs, so a limit
// may be negative and typed in either language.
constexpr const char* kSignedChars = "0123456789.,-+";

}  // namespace

// Both lists are rebuilt with the measurand index as item data: four numbered entries (prefix text
// 5111) with several sensors, entries A and B (prefix 5322) with one. A stored index below 0 is
// selected as -100, which no item carries. The condition box is only on when the stored index is
// at least 0 and the list then has a selection.
void CDlgMeasureAdjust::FillLimitedMeasurandLists() {
    const bool several = SeveralSensors();
    const std::string prefix = Text(several ? 5111 : 5322) + " ";
    for (std::size_t k = 0; k < 2; ++k) {
        ResetList(IDC_MEASURAND[k]);
        for (int i = 0; i < (several ? 4 : 2); ++i)
            AddItem(IDC_MEASURAND[k],
                    prefix + (several ? std::to_string(i + 1) : std::string(1, static_cast<char>('A' + i))),
                    i);
        const int measurand = m_record.m_iIndexOfLimitedMeasurand[k];
        SelectData(IDC_MEASURAND[k], measurand >= 0 ? measurand : -100);
        const bool on = measurand >= 0 && GetCurSel(IDC_MEASURAND[k]) >= 0;
        CheckDlgButton(IDC_CONDITION_ON[k], on ? BST_CHECKED : BST_UNCHECKED);
        ShowItem(IDC_CONDITION_ON[k], on);
        // Only the second condition's unit labels follow its box here; RefreshConditions shows the
        // units of a condition whose measurand is selected.
        if (k == 1) {
            ShowItem(IDC_LIMIT_UNIT[2], on);
            ShowItem(IDC_LIMIT_UNIT[3], on);
        }
    }
}

// Mode 0 refills the lists and handles both conditions, mode 1 only condition 0 and mode 2 only
// condition 1, which is why OnSelLimitedMeasurand passes condition + 1. A condition with a
// selection gets the unit of its channel beside both limit fields, and those fields are enabled.
void CDlgMeasureAdjust::RefreshConditions(int mode) {
    if (mode == 0) FillLimitedMeasurandLists();
    for (int k = 0; k < 2; ++k) {
        if ((mode == 1 && k == 1) || (mode == 2 && k == 0)) continue;
        const auto kk = static_cast<std::size_t>(k);
        for (std::size_t j = 0; j < 2; ++j)
            m_record.m_strLimitText[2 * kk + j] = Field(IDC_LIMIT[2 * kk + j]).GetWindowText();
        const int selection = GetCurSel(IDC_MEASURAND[kk]);
        if (selection < 0) {
            // No measurand chosen: the condition is emptied, its fields disabled and its box
            // hidden.
            ClearCondition(k, true);
            continue;
        }
        const std::string unit = UnitTextOfChannel(ItemData(IDC_MEASURAND[kk], selection));
        for (std::size_t j = 0; j < 2; ++j) {
            SetDlgItemText(IDC_LIMIT_UNIT[2 * kk + j], unit);
            ShowItem(IDC_LIMIT_UNIT[2 * kk + j], true);
            EnableItem(IDC_LIMIT[2 * kk + j], TRUE);
        }
    }
}

// The fields are emptied with m_bSettingText set, so OnChangeLimit ignores the change
// notifications this causes. With hideAll the fields are also disabled and the box hidden. The
// light bar is hidden unless the other condition's box is still checked.
void CDlgMeasureAdjust::ClearCondition(int condition, bool hideAll) {
    const auto k = static_cast<std::size_t>(condition);
    for (std::size_t j = 0; j < 2; ++j) {
        const UINT field = IDC_LIMIT[2 * k + j];
        m_bSettingText[field] = true;
        Field(field).SetWindowText("");
        m_bSettingText[field] = false;
        m_record.m_strLimitText[2 * k + j].clear();
        ShowItem(IDC_LIMIT_UNIT[2 * k + j], false);
        if (hideAll) EnableItem(field, FALSE);
    }
    if (hideAll) ShowItem(IDC_CONDITION_ON[k], false);
    CheckDlgButton(IDC_CONDITION_ON[k], BST_UNCHECKED);
    if (IsDlgButtonChecked(IDC_CONDITION_ON[1 - k]) != BST_CHECKED) m_frame.SetLightBarShown(false);
    m_record.m_iIndexOfLimitedMeasurand[k] = CMeasureAdjustRecord::MEASURAND_NONE;
    // m_bSettingText is off again here, so this reads the now empty lower field: it stores a lower
    // limit of 0 and counts m_iLimitsFilled again.
    OnChangeLimit(static_cast<int>(2 * k));
}

// With no sensor both lists are emptied and the fields and labels hidden or disabled; the record's
// measurands and limit texts are left as they are.
void CDlgMeasureAdjust::HideConditionsWithoutSensor() {
    for (std::size_t k = 0; k < 2; ++k) {
        ResetList(IDC_MEASURAND[k]);
        for (std::size_t j = 0; j < 2; ++j) {
            ShowItem(IDC_LIMIT_UNIT[2 * k + j], false);
            EnableItem(IDC_LIMIT[2 * k + j], FALSE);
        }
        ShowItem(IDC_CONDITION_ON[k], false);
    }
}

// The second condition is only offered with several sensors or when both channel boxes IDC_CHECK
// are on. Otherwise it is hidden and cleared. The first condition is also cleared when its
// measurand's channel box is off, e.g. only channel A checked and the first condition on measurand
// 1 (B).
void CDlgMeasureAdjust::ShowSecondCondition() {
    const bool both =
        IsDlgButtonChecked(IDC_CHECK[0]) == BST_CHECKED && IsDlgButtonChecked(IDC_CHECK[1]) == BST_CHECKED;
    const std::array<UINT, 6> controls{IDC_GROUP_CONDITION[1], IDC_LIMIT_LABEL[2], IDC_LIMIT_LABEL[3],
                                       IDC_LIMIT[2],           IDC_LIMIT[3],       IDC_MEASURAND[1]};
    if (both || SeveralSensors()) {
        for (UINT id : controls) ShowItem(id, true);
        ShowItem(IDC_MEASURAND_LABEL[1], true);
        return;
    }
    for (UINT id : controls) ShowItem(id, false);
    ShowItem(IDC_MEASURAND_LABEL[1], false);
    ShowItem(IDC_LIMIT_UNIT[2], false);
    ShowItem(IDC_LIMIT_UNIT[3], false);
    ShowItem(IDC_CONDITION_ON[1], false);
    SetCurSel(IDC_MEASURAND[1], -1);
    ClearCondition(1, true);
    const int first = SelectedData(IDC_MEASURAND[0]);
    if ((IsDlgButtonChecked(IDC_CHECK[1]) != BST_CHECKED && first == 1) ||
        (IsDlgButtonChecked(IDC_CHECK[0]) != BST_CHECKED && first == 0)) {
        SetCurSel(IDC_MEASURAND[0], -1);
        ClearCondition(0, true);
    }
}

// A measurand on an inactive channel is refused and warned about. Otherwise the limit fields are
// blanked so that limits typed for the old measurand do not carry over. A valid choice enables the
// fields, checks and shows the box and shows the light bar.
void CDlgMeasureAdjust::OnSelLimitedMeasurand(int condition) {
    if (CheckLimitedMeasurandActive(condition, true)) return;
    const auto k = static_cast<std::size_t>(condition);
    RefreshConditions(condition + 1);
    for (std::size_t j = 0; j < 2; ++j) {
        m_bSettingText[IDC_LIMIT[2 * k + j]] = true;
        Field(IDC_LIMIT[2 * k + j]).SetWindowText("");
        m_bSettingText[IDC_LIMIT[2 * k + j]] = false;
    }
    m_record.m_iIndexOfLimitedMeasurand[k] = SelectedData(IDC_MEASURAND[k]);
    if (m_record.m_iIndexOfLimitedMeasurand[k] >= 0) {
        for (std::size_t j = 0; j < 2; ++j) EnableItem(IDC_LIMIT[2 * k + j], TRUE);
        CheckDlgButton(IDC_CONDITION_ON[k], BST_CHECKED);
        ShowItem(IDC_CONDITION_ON[k], true);
        m_frame.SetLightBarShown(true);
    }
    OnChangeLimit(static_cast<int>(2 * k));
}

// Returns true and clears the condition when the selected measurand is a channel that is not
// active; with no selection it returns false. The message numbers channels from 1.
bool CDlgMeasureAdjust::CheckLimitedMeasurandActive(int condition, bool showMessage) {
    const auto k = static_cast<std::size_t>(condition);
    const int measurand = SelectedData(IDC_MEASURAND[k]);
    if (measurand < 0 || IsChannelActive(measurand)) return false;
    ApplyConditionCheck(condition);
    if (showMessage)
        AfxMessageBox(ChannelNotActiveMessage(measurand + 1, m_iLanguageOffset, SeveralSensors()), MB_OK);
    return true;
}

void CDlgMeasureAdjust::ApplyConditionCheck(int condition) {
    const auto k = static_cast<std::size_t>(condition);
    // A condition is switched on by choosing its measurand; its box only switches it off.
    if (GetCurSel(IDC_MEASURAND[k]) < 0) {
        CheckDlgButton(IDC_CONDITION_ON[k], BST_UNCHECKED);
        return;
    }
    SetCurSel(IDC_MEASURAND[k], -1);
    ClearCondition(condition, true);
}

// Field f is the lower (even f) or upper (odd f) limit of condition f / 2; e.g. field 3 sets
// sIOLimit[1].dUpper. Changes made by the pane itself are ignored.
void CDlgMeasureAdjust::OnChangeLimit(int field) {
    const auto f = static_cast<std::size_t>(field);
    const UINT id = IDC_LIMIT[f];
    if (m_bSettingText[id]) return;
    const std::string text = FilterField(id, kSignedChars);
    m_record.m_strLimitText[f] = text;
    // A text that is not a whole number ("-" while typing) leaves the limit out of the judgement,
    // which reads the texts; the number kept here is only what it reads as.
    const double value = CNumberText::ReadWholeNumber(text).value_or(0.0);
    auto& limit = m_record.m_s.sIOLimit[f / 2];
    (f % 2 == 0 ? limit.dLower : limit.dUpper) = value;
    UpdateLimitsFilled();
}

// Bit 1 is set when the first condition has any limit text, bit 2 for the second; e.g. only field
// 2 typed gives 2.
void CDlgMeasureAdjust::UpdateLimitsFilled() {
    const bool first = !m_record.m_strLimitText[0].empty() || !m_record.m_strLimitText[1].empty();
    const bool second = !m_record.m_strLimitText[2].empty() || !m_record.m_strLimitText[3].empty();
    m_iLimitsFilled = (first ? 1 : 0) + (second ? 2 : 0);
}

void CDlgMeasureAdjust::ShowLimitsInLanguage() {
    // A limit reads the same with either separator, so the limit judged stays what was typed.
    for (std::size_t f = 0; f < 4; ++f) {
        const std::string typed = Field(IDC_LIMIT[f]).GetWindowText();
        const std::string shown = CNumberText::SwapDecimalSeparator(m_iLanguageOffset, typed);
        if (shown == typed) continue;
        SetFieldText(IDC_LIMIT[f], shown);
        m_record.m_strLimitText[f] = shown;
    }
}

// k = 0 asks whether neither condition has a limit, 1 and 2 ask about the first and second
// condition alone, and any other k counts as without limits. With m_iLimitsFilled 2: k = 1 gives
// true, k = 2 and k = 0 give false.
bool CDlgMeasureAdjust::IsConditionWithoutLimits(int k) const {
    if (k == 0) return m_iLimitsFilled == 0;
    if (k == 1) return (m_iLimitsFilled & 1) == 0;
    if (k == 2) return (m_iLimitsFilled & 2) == 0;
    return true;
}

// m_bSettingText is set around the set-up so that the change handlers ignore anything the controls
// report while they are styled. The folder icons are replaced by a flat explorer icon button, and
// the path stays editable.
void CDlgMeasureAdjust::SetUpAddProgBrowse() {
    for (std::size_t i = 0; i < 2; ++i) {
        CBrowseCtrl& browse = m_addProg[i];
        m_bSettingText[IDC_ADDPROG[i]] = true;
        DWORD style = browse.GetBrowseStyle();
        style &= ~(BC_ICO_ARROWFOLDER | BC_ICO_FOLDER);
        style |= BC_BTN_ICON | BC_BTN_FLAT | BC_ICO_EXPLORER | BC_CTL_ALLOWEDIT;
        browse.SetBrowseStyle(style);
        browse.SetFolderFlags(browse.GetFolderFlags() | 0x140);
        browse.SetTooltipText(Text(5247));
        browse.SetFolderPrompt(Text(5248));
        browse.SetDialogCaption(Text(5249));
        m_bSettingText[IDC_ADDPROG[i]] = false;
    }
}

// A control is only written when the record's path differs from the one last shown. m_bSettingText
// keeps the change handlers from checking the path again.
void CDlgMeasureAdjust::ShowAddProgPaths() {
    const std::array<const std::string*, 2> paths{&m_record.m_strStartAddProg, &m_record.m_strStopAddProg};
    for (std::size_t i = 0; i < 2; ++i) {
        if (*paths[i] == m_strShownAddProg[i]) continue;
        m_bSettingText[IDC_ADDPROG[i]] = true;
        m_addProg[i].SetPathName(paths[i]->c_str());
        m_bSettingText[IDC_ADDPROG[i]] = false;
        m_strShownAddProg[i] = *paths[i];
    }
}

// An empty path, "n.a." or a path whose status cannot be read counts as no program. Otherwise it
// must be a regular file with at least one execute permission bit.
bool CDlgMeasureAdjust::IsRunnableProgram(const std::string& path) {
    if (path.empty() || path == "n.a.") return false;
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (error || !std::filesystem::is_regular_file(status)) return false;
    using std::filesystem::perms;
    return (status.permissions() & (perms::owner_exec | perms::group_exec | perms::others_exec)) !=
           perms::none;
}

// Only an executable file is kept as an add-on program; anything else, as typed so far, names
// none, so that a run never starts something that is not a program.
void CDlgMeasureAdjust::OnChangeStartAddProg(CEdit* edit) {
    if (m_bSettingText[IDC_ADDPROG[0]] || !edit) return;
    const std::string path = edit->GetWindowText();
    // m_strShownAddProg follows the record and not the control. After a half-typed path both are
    // empty, so ShowAddProgPaths leaves the typed text in the control until the record changes.
    m_record.m_strStartAddProg = IsRunnableProgram(path) ? path : std::string();
    m_strShownAddProg[0] = m_record.m_strStartAddProg;
}

void CDlgMeasureAdjust::OnChangeStopAddProg(CEdit* edit) {
    if (m_bSettingText[IDC_ADDPROG[1]] || !edit) return;
    const std::string path = edit->GetWindowText();
    // Same rule as for the start program, for the program run after a triggered run.
    m_record.m_strStopAddProg = IsRunnableProgram(path) ? path : std::string();
    m_strShownAddProg[1] = m_record.m_strStopAddProg;
}
