#include "measurement/DlgSaveMwMessage.h"

#include "platform/StringTable.h"

namespace {

constexpr int kTextCaption = 5044;
constexpr int kTextDelay = 5310;
constexpr int kTextProtocolError = 5311;
constexpr int kTextDoNotShow = 5309;
constexpr int kTextContinue = 5238;

}  // namespace

CDlgSaveMwMessage::CDlgSaveMwMessage(int languageOffset, std::uint8_t& showNotice, PlaceKeeper keepPlace)
    : CDialog("", 300, 145),
      m_iLanguageOffset(languageOffset),
      m_bShowNotice(showNotice),
      m_fnKeepPlace(std::move(keepPlace)) {}

std::vector<DlgControl> CDlgSaveMwMessage::Layout() const {
    using C = DlgControl;
    return {
        {C::StaticCentered, IDC_TITLE, "", 7, 7, 286, 11},
        {C::StaticMultiLine, IDC_DELAY, "", 7, 25, 286, 37},
        {C::StaticMultiLine, IDC_PROTOCOL_ERROR, "", 7, 63, 286, 33},
        {C::CheckBox, IDC_DO_NOT_SHOW, "", 25, 106, 251, 10},
        {C::DefPushButton, IDOK, "", 7, 124, 286, 14},
    };
}

BOOL CDlgSaveMwMessage::OnInitDialog() {
    CDialog::OnInitDialog();
    UpdateLanguage();
    return TRUE;
}

bool CDlgSaveMwMessage::UpdateLanguage() {
    bool found = true;
    auto text = [&](int germanId) {
        std::string s;
        found = plat::LoadString(static_cast<UINT>(germanId + m_iLanguageOffset), s) && found;
        return s;
    };
    SetWindowText(text(kTextCaption));
    SetDlgItemText(IDC_TITLE, "");
    SetDlgItemText(IDC_DELAY, text(kTextDelay));
    SetDlgItemText(IDC_PROTOCOL_ERROR, text(kTextProtocolError));
    SetDlgItemText(IDC_DO_NOT_SHOW, text(kTextDoNotShow));
    SetDlgItemText(IDOK, text(kTextContinue));
    return found;
}

// Only the output that raised the notice is concerned, and only a tick changes it: "Continue"
// alone leaves the flag as it was. Cancel, Escape and the close box keep the place as well.
void CDlgSaveMwMessage::OnOK() {
    if (m_fnKeepPlace) {
        CRect place;
        GetWindowRect(&place);
        m_fnKeepPlace(place);
    }
    if (IsDlgButtonChecked(IDC_DO_NOT_SHOW) == BST_CHECKED) m_bShowNotice = 0;
    CDialog::OnOK();
}
