/*
 * Step dialog that shows the uncertainties the sensor holds for channels A and B and turns the
 * user's choice into an action for the pane. OnInitDialog restores the last chosen channel and
 * sets up both number fields. UpdateTexts reads the values from the link and mirrors them into
 * m_dValueA/B, which EN_CHANGE keeps in sync with the fields. Choose then hands the pane a value
 * and an action code (0 to 3) before ending with IDOK.
 */
#include "setup/DlgCalibInaccuracyDefine.h"

#include <algorithm>

#include "common/NumberText.h"
#include "setup/CalibrationFrame.h"
#include "setup/CalibrationLink.h"
#include "setup/DlgCalibInaccuracyRangeFailure.h"
#include "setup/DlgSensorCalibration.h"

namespace {
constexpr int kTextCaption = 5300;
constexpr int kTextUncertainty = 5199;
constexpr int kTextChannelA = 5323;
constexpr int kTextChannelB = 5324;
constexpr int kTextChange = 5296;
constexpr int kTextDelete = 5527;
constexpr int kTextCancel = 5237;
// The fields accept digits and either decimal separator, so both language formats can be typed.
constexpr const char* kNumberChars = "0123456789.,";
constexpr UINT kValueChars = 6;
// The channel selector of the link's uncertainty query: 1 channel A, 0 channel B.
constexpr int kSelectA = 1;
constexpr int kSelectB = 0;
// Together with bAmxUsb, this stator id marks the single-channel amplifier in UpdateTexts.
constexpr int kStatorInterface = 5;
}  // namespace

// Channel A is preselected until the user picks B; the choice then persists between openings.
bool CDlgCalibInaccuracyDefine::s_bChannelAChosen = true;

CDlgCalibInaccuracyDefine::CDlgCalibInaccuracyDefine(CDlgSensorCalibration& pane)
    : CDlgCalibStep(pane, kTextCaption, 330, 74) {}

CDlgCalibInaccuracyDefine::~CDlgCalibInaccuracyDefine() {
    ReleaseHandle();
}

std::vector<DlgControl> CDlgCalibInaccuracyDefine::Layout() const {
    using C = DlgControl;
    return {
        {C::RadioFirst, IDC_CHOOSE_A, "", 10, 12, 10, 10},
        {C::Static, IDC_LABEL_A, "", 22, 12, 128, 10},
        {C::Custom, IDC_VALUE_A, "", 152, 10, 40, 12},
        {C::Static, IDC_PERCENT_A, "%", 195, 12, 10, 10},
        {C::PushButton, IDC_CHANGE_A, "", 210, 9, 52, 14},
        {C::PushButton, IDC_DELETE_A, "", 268, 9, 52, 14},
        {C::Radio, IDC_CHOOSE_B, "", 10, 30, 10, 10},
        {C::Static, IDC_LABEL_B, "", 22, 30, 128, 10},
        {C::Custom, IDC_VALUE_B, "", 152, 28, 40, 12},
        {C::Static, IDC_PERCENT_B, "%", 195, 30, 10, 10},
        {C::PushButton, IDC_CHANGE_B, "", 210, 27, 52, 14},
        {C::PushButton, IDC_DELETE_B, "", 268, 27, 52, 14},
        {C::DefPushButton, IDCANCEL, "", 268, 52, 52, 14},
    };
}

void CDlgCalibInaccuracyDefine::CreateCustom(UINT id, const CRect& rect) {
    if (id == IDC_VALUE_A || id == IDC_VALUE_B)
        ValueField(id == IDC_VALUE_A ? 0 : 1).Create(WS_VISIBLE, rect, this, id);
}

void CDlgCalibInaccuracyDefine::OnDestroy() {
    m_valueA.DestroyWindow();
    m_valueB.DestroyWindow();
    CDlgCalibStep::OnDestroy();
}

BOOL CDlgCalibInaccuracyDefine::OnInitDialog() {
    CDlgCalibStep::OnInitDialog();
    m_iLanguageOffset = m_pane.Frame().GetLanguageOffset();
    CheckRadioButton(IDC_CHOOSE_A, IDC_CHOOSE_B, s_bChannelAChosen ? IDC_CHOOSE_A : IDC_CHOOSE_B);
    for (CMyEdit* field : {&m_valueA, &m_valueB}) {
        field->Init(kNumberChars, 0, 1000, 2000, 3000, &m_iLanguageOffset, true, nullptr, false);
        field->SetLimitText(kValueChars);
    }
    EnableChannelControls();
    // The flag is consumed once: that opening keeps the system's placement, and later ones follow
    // the stored step rect.
    if (m_pane.m_bKeepDialogPlace)
        m_pane.m_bKeepDialogPlace = false;
    else
        PlaceAtStepRect();
    UpdateTexts();
    return TRUE;
}

void CDlgCalibInaccuracyDefine::UpdateTexts() {
    std::string label = Text(kTextUncertainty);
    // Colons are removed from the base text so the label ends with exactly one colon, after the
    // channel name.
    label.erase(std::remove(label.begin(), label.end(), ':'), label.end());
    SetDlgItemText(IDC_LABEL_A, label + " " + Text(kTextChannelA) + ":");
    SetDlgItemText(IDC_LABEL_B, label + " " + Text(kTextChannelB) + ":");
    SetDlgItemText(IDC_CHANGE_A, Text(kTextChange));
    SetDlgItemText(IDC_CHANGE_B, Text(kTextChange));
    SetDlgItemText(IDC_DELETE_A, Text(kTextDelete));
    SetDlgItemText(IDC_DELETE_B, Text(kTextDelete));
    SetDlgItemText(IDCANCEL, Text(kTextCancel));

    ICalibrationLink& link = m_pane.Link();
    bool validA = false;
    bool validB = false;
    const double a = link.COM_GetCalibValue(0, &validA, nullptr, nullptr, kSelectA);
    const double b = link.COM_GetCalibValue(0, &validB, nullptr, nullptr, kSelectB);
    // Shown for a channel whose query reports no valid value.
    const std::string none = CNumberText::SwapDecimalSeparator(m_iLanguageOffset, "0.000");
    m_valueA.SetText(validA ? CNumberText::UncertaintyText(m_iLanguageOffset, a) : none);
    m_valueB.SetText(validB ? CNumberText::UncertaintyText(m_iLanguageOffset, b) : none);
    // The values are parsed back from the field text, so the stored number is the one displayed,
    // rounded as shown.
    m_dValueA = CNumberText::ParseNumberText(m_valueA.GetWindowText());
    m_dValueB = CNumberText::ParseNumberText(m_valueB.GetWindowText());
    // When only A holds a value, the focus goes to B, the channel that still lacks one.
    FocusDlgItem(validA && !validB ? IDC_VALUE_B : IDC_VALUE_A);

    // The single-channel amplifier has no channel B to hold an uncertainty.
    const SENSORRECORD& sensor = link.Sensor(0);
    const bool channelB = !(sensor.byStatorId == kStatorInterface && sensor.bAmxUsb);
    for (const UINT id : {IDC_CHOOSE_B, IDC_LABEL_B, IDC_PERCENT_B, IDC_CHANGE_B, IDC_DELETE_B})
        ShowDlgItem(id, channelB ? TRUE : FALSE);
    m_valueB.ShowWindow(channelB ? SW_SHOW : SW_HIDE);
}

void CDlgCalibInaccuracyDefine::EnableChannelControls() {
    const BOOL a = s_bChannelAChosen ? TRUE : FALSE;
    // Exactly one channel's field and buttons are enabled at a time.
    const BOOL b = s_bChannelAChosen ? FALSE : TRUE;
    m_valueA.EnableWindow(a);
    EnableDlgItem(IDC_CHANGE_A, a);
    EnableDlgItem(IDC_DELETE_A, a);
    m_valueB.EnableWindow(b);
    EnableDlgItem(IDC_CHANGE_B, b);
    EnableDlgItem(IDC_DELETE_B, b);
}

BOOL CDlgCalibInaccuracyDefine::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    const WORD code = HIWORD(wParam);
    if (code == EN_CHANGE && (id == IDC_VALUE_A || id == IDC_VALUE_B)) {
        CMyEdit& field = ValueField(id == IDC_VALUE_A ? 0 : 1);
        // Change notifications for a field that is not yet created are ignored.
        if (field.IsCreated()) {
            field.IsChanged();
            (id == IDC_VALUE_A ? m_dValueA : m_dValueB) = CNumberText::ParseNumberText(field.GetWindowText());
        }
        return TRUE;
    }
    if (code != BN_CLICKED) return CDlgCalibStep::OnCommand(wParam, lParam);
    switch (id) {
        case IDC_CHOOSE_A:
        case IDC_CHOOSE_B:
            // Either radio click is resolved by reading the state of button A.
            s_bChannelAChosen = IsDlgButtonChecked(IDC_CHOOSE_A) != 0;
            EnableChannelControls();
            return TRUE;
        // IDC_CHANGE_A equals IDOK, so it falls to the default branch; OnOK maps it to action 0.
        case IDC_CHANGE_B:
            Choose(1);
            return TRUE;
        case IDC_DELETE_A:
            Choose(2);
            return TRUE;
        case IDC_DELETE_B:
            Choose(3);
            return TRUE;
        default:
            return CDlgCalibStep::OnCommand(wParam, lParam);
    }
}

void CDlgCalibInaccuracyDefine::Choose(int action) {
    // Storing the rect lets the next step dialog open where this one was.
    StoreStepRect();
    switch (action) {
        case 0:
            m_pane.m_dInaccuracyValue = m_dValueA;
            break;
        case 1:
            m_pane.m_dInaccuracyValue = m_dValueB;
            break;
        default:
            // Deletions carry 0.666 so they pass the range check of 0 to 5. The warning dialog
            // writes 0.0 for actions 2 and 3.
            m_pane.m_dInaccuracyValue = DELETE_CHECK_VALUE;
            break;
    }
    m_pane.m_iInaccuracyAction = action;
    EndDialog(IDOK);
}

void CDlgCalibInaccuracyDefine::OnCancel() {
    // The rect is kept on cancel too, and the pane's value and action stay untouched.
    StoreStepRect();
    EndDialog(IDCANCEL);
}
