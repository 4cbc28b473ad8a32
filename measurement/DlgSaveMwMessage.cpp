/*
 * Builds the automatic-storage notice as a dialog of six controls, fills its texts from the string
 * table by language offset, and on Continue reports the window place and the notice flag through
 * callbacks given at construction. The first OnInitDialog posts the notice to the frame and hides
 * Cancel, and every OnInitDialog reloads the texts. OnOK keeps the place and writes the flag
 * before letting the base class close the dialog.
 */
#include "measurement/DlgSaveMwMessage.h"

#include "platform/StringTable.h"

namespace {

// These ids are for a language offset of 0; UpdateLanguage adds m_iLanguageOffset to each, so an
// offset of 1000 turns 5044 into 6044.
constexpr int kTextCaption = 5044;
constexpr int kTextDelay = 5310;
constexpr int kTextProtocolError = 5311;
constexpr int kTextDoNotShow = 5309;
constexpr int kTextContinue = 5238;

}  // namespace

CDlgSaveMwMessage::CDlgSaveMwMessage(int languageOffset, NoticeFlagSetter setValuesNoticeFlag, CMsgWnd* frame,
                                     PlaceKeeper keepPlace)
    : CDialog("", 300, 145),
      m_iLanguageOffset(languageOffset),
      m_fnSetValuesNoticeFlag(std::move(setValuesNoticeFlag)),
      m_pFrameToTell(frame),
      m_fnKeepPlace(std::move(keepPlace)) {}

std::vector<DlgControl> CDlgSaveMwMessage::Layout() const {
    using C = DlgControl;
    return {
        {C::StaticCentered, IDC_TITLE, "", 7, 7, 286, 11},
        {C::StaticMultiLine, IDC_DELAY, "", 7, 25, 286, 37},
        {C::StaticMultiLine, IDC_PROTOCOL_ERROR, "", 7, 63, 286, 33},
        {C::CheckBox, IDC_DO_NOT_SHOW, "", 25, 106, 251, 10},
        {C::DefPushButton, IDOK, "", 7, 124, 286, 14},
        {C::PushButton, IDCANCEL, "", 153, 124, 140, 14},
    };
}

BOOL CDlgSaveMwMessage::OnInitDialog() {
    CDialog::OnInitDialog();
    // The frame is told and Cancel is hidden only once, so a second initialisation of the same
    // object posts nothing more.
    if (m_bFirstInit) {
        m_pMainFrame = m_pFrameToTell;
        // With no frame nothing is posted; the notice itself goes in wParam as a CMsgWnd pointer.
        if (m_pMainFrame)
            m_pMainFrame->PostMessage(WM_AUTOSTORE_NOTICE,
                                      reinterpret_cast<WPARAM>(static_cast<CMsgWnd*>(this)), NOTICE_TAG);
        ShowDlgItem(IDCANCEL, false);
        m_bFirstInit = false;
    }
    // Texts are set on every initialisation, after the base class has set up the dialog.
    UpdateLanguage();
    return TRUE;
}

bool CDlgSaveMwMessage::UpdateLanguage() {
    bool found = true;
    auto text = [&](int germanId) {
        std::string s;
        // LoadString is called before found is read, so every text is still looked up after one is
        // missing, and found stays true only when all lookups succeed.
        found = plat::LoadString(static_cast<UINT>(germanId + m_iLanguageOffset), s) && found;
        return s;
    };
    SetWindowText(text(kTextCaption));
    // The title is cleared rather than loaded, so it never changes the result.
    SetDlgItemText(IDC_TITLE, "");
    SetDlgItemText(IDC_DELAY, text(kTextDelay));
    SetDlgItemText(IDC_PROTOCOL_ERROR, text(kTextProtocolError));
    SetDlgItemText(IDC_DO_NOT_SHOW, text(kTextDoNotShow));
    SetDlgItemText(IDOK, text(kTextContinue));
    return found;
}

// "Continue" decides the measured-values notice whichever output raised the notice: ticked it is
// turned off, not ticked on. Cancel, Escape and the close box change no flag and keep no place.
void CDlgSaveMwMessage::OnOK() {
    // The place is taken before CDialog::OnOK runs, and only when a keeper was given.
    if (m_fnKeepPlace) {
        CRect place;
        GetWindowRect(&place);
        m_fnKeepPlace(place);
    }
    const bool ticked = IsDlgButtonChecked(IDC_DO_NOT_SHOW) == BST_CHECKED;
    // Ticked writes 0 and unticked 1; the setter's result is not used here.
    if (m_fnSetValuesNoticeFlag) m_fnSetValuesNoticeFlag(ticked ? 0 : 1);
    CDialog::OnOK();
}
