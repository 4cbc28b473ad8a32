/*
 * Runs the second step of a user adjustment in two modes. In the entry mode the user types, for
 * each channel, an adjust value and the digits the sensor shall read at it. In the read-in mode
 * the same dialog reopens with OK disabled and waits while the link reads in and writes the new
 * calibration. The dialog shares its state with the owning pane: it reads the pane's read-in and
 * single-channel flags, writes the parsed upper range and adjust values back to it, and on OK
 * hands the texts to the pane's check. The read-in ends only through CloseWithOk from outside, or
 * when Cancel stops the link.
 */
#include "setup/DlgCalibMsgGetValueEnd.h"

#include "common/DateTimeText.h"
#include "common/NumberText.h"
#include "sensorlink/Talvik_Send.h"
#include "setup/CalibrationFrame.h"
#include "setup/CalibrationLink.h"
#include "setup/DlgSensorCalibration.h"

namespace {
constexpr int kTextCaption = 5025;
constexpr int kTextInstruction = 5242;
constexpr int kTextNote = 5243;
constexpr int kTextUpperRange = 5244;
constexpr int kTextAdjustValue = 5245;
constexpr int kTextChannelA = 5323;
constexpr int kTextChannelB = 5324;
constexpr int kTextContinue = 5238;
constexpr int kTextCancel = 5237;
constexpr const char* kDigitsLabel = "Digits";
constexpr const char* kNumberChars = "0123456789.,";
constexpr const char* kDigitChars = "0123456789";
constexpr UINT kAdjustChars = 8;
constexpr UINT kDigitsChars = 5;
// A 16-bit count field that was never written.
constexpr std::uint32_t kNoCount = 65535;
// The read-in phase of the link for the adjust value.
constexpr int kPhaseAdjustValue = 1;

// Every control in channel B's column, including the copy button and the column label;
// ShowChannelB shows or hides them together.
constexpr UINT kChannelBControls[] = {
    CDlgCalibMsgGetValueEnd::IDC_UPPER_B,        CDlgCalibMsgGetValueEnd::IDC_ADJUST_B,
    CDlgCalibMsgGetValueEnd::IDC_UPPER_UNIT_B,   CDlgCalibMsgGetValueEnd::IDC_ADJUST_UNIT_B,
    CDlgCalibMsgGetValueEnd::IDC_CHANNEL_B,      CDlgCalibMsgGetValueEnd::IDC_DIGITS_B,
    CDlgCalibMsgGetValueEnd::IDC_DIGITS_LABEL_B, CDlgCalibMsgGetValueEnd::IDC_COPY_TO_B,
};
}  // namespace

CDlgCalibMsgGetValueEnd::CDlgCalibMsgGetValueEnd(CDlgSensorCalibration& pane)
    : CDlgCalibStep(pane, kTextCaption, 300, 146) {}

CDlgCalibMsgGetValueEnd::~CDlgCalibMsgGetValueEnd() {
    ReleaseHandle();
}

// Channel A's column is at x 96 and channel B's at x 204, with the copy button between them at x
// 184. The rows are the upper range (y 60), the adjust value (y 76) and the digits (y 92). Cancel
// is the default button, so Enter cancels rather than continues.
std::vector<DlgControl> CDlgCalibMsgGetValueEnd::Layout() const {
    using C = DlgControl;
    return {
        {C::StaticMultiLine, IDC_INSTRUCTION, "", 10, 8, 280, 18},
        {C::StaticMultiLine, IDC_NOTE, "", 10, 28, 280, 18},
        {C::Static, IDC_CHANNEL_A, "", 96, 50, 86, 10},
        {C::Static, IDC_CHANNEL_B, "", 204, 50, 86, 10},
        {C::Static, IDC_UPPER_LABEL, "", 10, 62, 82, 10},
        {C::Custom, IDC_UPPER_A, "", 96, 60, 52, 12},
        {C::Static, IDC_UPPER_UNIT_A, "", 151, 62, 31, 10},
        {C::Custom, IDC_UPPER_B, "", 204, 60, 52, 12},
        {C::Static, IDC_UPPER_UNIT_B, "", 259, 62, 31, 10},
        {C::Static, IDC_ADJUST_LABEL, "", 10, 78, 82, 10},
        {C::Custom, IDC_ADJUST_A, "", 96, 76, 52, 12},
        {C::Static, IDC_ADJUST_UNIT_A, "", 151, 78, 31, 10},
        {C::PushButton, IDC_COPY_TO_B, "-->", 184, 76, 18, 12},
        {C::Custom, IDC_ADJUST_B, "", 204, 76, 52, 12},
        {C::Static, IDC_ADJUST_UNIT_B, "", 259, 78, 31, 10},
        {C::Custom, IDC_DIGITS_A, "", 96, 92, 52, 12},
        {C::Static, IDC_DIGITS_LABEL_A, kDigitsLabel, 151, 94, 31, 10},
        {C::Custom, IDC_DIGITS_B, "", 204, 92, 52, 12},
        {C::Static, IDC_DIGITS_LABEL_B, kDigitsLabel, 259, 94, 31, 10},
        {C::Custom, IDC_PROGRESS, "", 10, 110, 280, 8},
        {C::PushButton, IDOK, "", 88, 124, 56, 14},
        {C::DefPushButton, IDCANCEL, "", 156, 124, 56, 14},
    };
}

// The A and B ids share a case and pick their member by channel index. The upper range fields are
// read-only because their number comes from the sensor's header. Any other id creates nothing.
void CDlgCalibMsgGetValueEnd::CreateCustom(UINT id, const CRect& rect) {
    switch (id) {
        case IDC_UPPER_A:
        case IDC_UPPER_B:
            UpperRangeField(id == IDC_UPPER_A ? 0 : 1).Create(WS_VISIBLE | ES_READONLY, rect, this, id);
            break;
        case IDC_ADJUST_A:
        case IDC_ADJUST_B:
            AdjustField(id == IDC_ADJUST_A ? 0 : 1).Create(WS_VISIBLE, rect, this, id);
            break;
        case IDC_DIGITS_A:
        case IDC_DIGITS_B:
            DigitsField(id == IDC_DIGITS_A ? 0 : 1).Create(WS_VISIBLE, rect, this, id);
            break;
        case IDC_PROGRESS:
            m_progress.Create(WS_VISIBLE, rect, this, id);
            break;
        default:
            break;
    }
}

void CDlgCalibMsgGetValueEnd::OnDestroy() {
    // The fields go before the dialog's window, which would take theirs with it.
    for (CEdit* field :
         {static_cast<CEdit*>(&m_upperA), static_cast<CEdit*>(&m_upperB), static_cast<CEdit*>(&m_adjustA),
          static_cast<CEdit*>(&m_adjustB), static_cast<CEdit*>(&m_digitsA), static_cast<CEdit*>(&m_digitsB)})
        field->DestroyWindow();
    m_progress.DestroyWindow();
    CDlgCalibStep::OnDestroy();
}

// Example: with nNominalCountA at 65535, channel 0 shows 10000. With nNominalCountB at 65535 and
// the factory count B at 12000, channel 1 shows 12000; it falls back to 10000 only if the factory
// count is 65535 too.
std::uint32_t CDlgCalibMsgGetValueEnd::EntryDigits(const SENSORRECORD& sensor, int channel) {
    const std::uint32_t user =
        channel == 0 ? sensor.sRotorUserCalib.nNominalCountA : sensor.sRotorUserCalib.nNominalCountB;
    if (user != kNoCount) return user;
    if (channel == 0) return DEFAULT_DIGITS;
    const std::uint32_t factory = sensor.sRotorFactoryCalib.nNominalCountB;
    return factory != kNoCount ? factory : DEFAULT_DIGITS;
}

BOOL CDlgCalibMsgGetValueEnd::OnInitDialog() {
    CDlgCalibStep::OnInitDialog();
    RegisterWithFrame(CDlgSensorCalibration::WM_REGISTER_GET_VALUE_END);
    // This is set before InitFields because every field is given a pointer to this member.
    m_iLanguageOffset = m_pane.Frame().GetLanguageOffset();
    m_bReadingIn = false;
    // The flag is kept in a local because the pane's flag is cleared further down. UpdateTexts
    // still sees it set, so it shows the pane's computed digits rather than EntryDigits.
    const bool readIn = m_pane.m_bReadInPhase;
    InitFields();
    PlaceAtStepRect();
    DrawProgress();
    ShowChannelB(!m_pane.m_bSingleChannel);
    if (readIn) {
        // Refreshes the digits and the fractions the texts show; the results count for nothing yet.
        unsigned ignored = 0;
        m_pane.CalcualteCalibValues(false, 0, &ignored);
        m_pane.CalcualteCalibValues(false, 1, &ignored);
    }
    UpdateTexts();
    FocusDlgItem(IDC_ADJUST_A);
    // From here the dialog only waits: OK is disabled, and m_bReadingIn makes OnOK return at once.
    // The pane's flag is reset, and the link's read-in starts last, after all texts are in place.
    if (readIn) {
        EnableDlgItem(IDOK, FALSE);
        m_pane.m_bReadInPhase = false;
        m_bReadingIn = true;
        m_pane.Link().COM_ZMCOMConfgReadRawCalibInit(kPhaseAdjustValue);
    }
    return TRUE;
}

// Adjust fields accept digits and either decimal separator, up to 8 characters. Digits fields
// accept only digits, up to 5, which 10000 fills exactly. Both channels are set up even when B
// stays hidden, because OnOK may copy A into B.
void CDlgCalibMsgGetValueEnd::InitFields() {
    for (int channel = 0; channel < 2; ++channel) {
        CMyEdit& adjust = AdjustField(channel);
        adjust.Init(kNumberChars, 0, 1000, 2000, 3000, &m_iLanguageOffset, true, nullptr, false);
        adjust.SetLimitText(kAdjustChars);
        CMyEdit& digits = DigitsField(channel);
        digits.Init(kDigitChars, 0, 1000, 2000, 3000, &m_iLanguageOffset, false, nullptr, false);
        digits.SetLimitText(kDigitsChars);
    }
}

void CDlgCalibMsgGetValueEnd::ShowChannelB(bool show) {
    for (const UINT id : kChannelBControls) ShowDlgItem(id, show ? TRUE : FALSE);
    for (CEdit* field :
         {static_cast<CEdit*>(&m_upperB), static_cast<CEdit*>(&m_adjustB), static_cast<CEdit*>(&m_digitsB)})
        field->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// Sensor 0's range code is formatted with the channel's quantity into a number and a unit. The
// unit is shown behind both the upper range and the adjust value, and the parsed number goes to
// the pane.
void CDlgCalibMsgGetValueEnd::ShowUpperRange(int channel) {
    const RotorHeaderContent& header = m_pane.Link().Sensor(0).sRotorHeader;
    const unsigned code = channel == 0 ? header.nRangeCodeA : header.nRangeCodeB;
    const char quantity = static_cast<char>(channel == 0 ? header.byQuantityA : header.byQuantityB);
    std::string number;
    std::string unit;
    CTalvik_Send::FormatValueWithUnit(CTalvik_Send::VersionText(code), quantity, m_iLanguageOffset, &number,
                                      &unit);
    UpperRangeField(channel).SetWindowText(number);
    SetDlgItemText(channel == 0 ? IDC_UPPER_UNIT_A : IDC_UPPER_UNIT_B, unit);
    SetDlgItemText(channel == 0 ? IDC_ADJUST_UNIT_A : IDC_ADJUST_UNIT_B, unit);
    (channel == 0 ? m_pane.m_dUpperRangeValueUnitA : m_pane.m_dUpperRangeValueUnitB) =
        CNumberText::ParseNumberText(number);

    // The adjust field starts with the upper range number, unless the keep flag (set by the
    // wrong-value dialog's Back) asks for the last text entered, localized. Clearing the flag
    // means only one opening uses the kept text.
    bool& keep = channel == 0 ? m_pane.m_bKeepAdjustTextA : m_pane.m_bKeepAdjustTextB;
    const std::string& kept = channel == 0 ? m_pane.m_strKeptAdjustTextA : m_pane.m_strKeptAdjustTextB;
    CMyEdit& adjust = AdjustField(channel);
    // Between BeginUpdate and EndUpdate the EN_CHANGE handler skips the field, so the pane's
    // adjust value is parsed explicitly below instead.
    adjust.BeginUpdate();
    adjust.SetText(keep ? LocalizeDecimalSeparator(m_iLanguageOffset, kept) : number);
    adjust.EndUpdate();
    keep = false;
    (channel == 0 ? m_pane.m_dAdjustValueA : m_pane.m_dAdjustValueB) =
        CNumberText::ParseNumberText(adjust.GetWindowText());
}

void CDlgCalibMsgGetValueEnd::UpdateTexts() {
    SetDlgItemText(IDC_INSTRUCTION, Text(kTextInstruction));
    SetDlgItemText(IDC_NOTE, Text(kTextNote));
    SetDlgItemText(IDC_UPPER_LABEL, Text(kTextUpperRange) + ":");
    SetDlgItemText(IDC_ADJUST_LABEL, Text(kTextAdjustValue) + ":");
    SetDlgItemText(IDC_CHANNEL_A, Text(kTextChannelA));
    SetDlgItemText(IDC_CHANNEL_B, Text(kTextChannelB));
    SetDlgItemText(IDOK, Text(kTextContinue));
    SetDlgItemText(IDCANCEL, Text(kTextCancel));
    ShowUpperRange(0);
    ShowUpperRange(1);

    const SENSORRECORD& sensor = m_pane.Link().Sensor(0);
    for (int channel = 0; channel < 2; ++channel) {
        // Either flag selects the pane's computed digits, because OnInitDialog calls this while
        // the state still sits in the pane's flag rather than in m_bReadingIn.
        const std::uint32_t digits = m_bReadingIn || m_pane.m_bReadInPhase
                                         ? (channel == 0 ? m_pane.m_ulDigitsA : m_pane.m_ulDigitsB)
                                         : EntryDigits(sensor, channel);
        CMyEdit& field = DigitsField(channel);
        field.BeginUpdate();
        field.SetText(std::to_string(digits));
        field.EndUpdate();
    }
}

// This does nothing until the control exists. With a total of 4 and a count of 1, the bar stands
// at a quarter.
void CDlgCalibMsgGetValueEnd::DrawProgress() {
    if (!m_progress.IsCreated()) return;
    const CDlgSensorCalibration::Progress& p = m_pane.GetProgress();
    m_progress.SetRange32(0, p.total);
    m_progress.SetPos(p.count);
}

BOOL CDlgCalibMsgGetValueEnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    const WORD code = HIWORD(wParam);
    if (code == EN_CHANGE && (id == IDC_ADJUST_A || id == IDC_ADJUST_B)) {
        CMyEdit& field = AdjustField(id == IDC_ADJUST_A ? 0 : 1);
        // Only a change the user typed updates the pane. Text set by code inside
        // BeginUpdate/EndUpdate, or a field not marked changed, leaves the pane's value as it is.
        if (field.IsCreated() && field.IsChanged() && !field.IsUpdating())
            (id == IDC_ADJUST_A ? m_pane.m_dAdjustValueA : m_pane.m_dAdjustValueB) =
                CNumberText::ParseNumberText(field.GetWindowText());
        return TRUE;
    }
    if (code == EN_CHANGE && (id == IDC_DIGITS_A || id == IDC_DIGITS_B)) {
        CMyEdit& field = DigitsField(id == IDC_DIGITS_A ? 0 : 1);
        if (field.IsCreated()) field.IsChanged();
        return TRUE;
    }
    if (id == IDC_COPY_TO_B && code == BN_CLICKED) {
        OnCopyToB();
        return TRUE;
    }
    return CDlgCalibStep::OnCommand(wParam, lParam);
}

void CDlgCalibMsgGetValueEnd::OnCopyToB() {
    m_digitsB.SetText(m_digitsA.GetWindowText());
    m_adjustB.SetText(m_adjustA.GetWindowText());
}

void CDlgCalibMsgGetValueEnd::OnOK() {
    // The read-in phase waits for the link; only its report closes the dialog.
    if (m_bReadingIn) return;
    if (m_pane.m_bSingleChannel) {
        // A sensor of one channel: channel B takes channel A's values, so that it passes with A.
        m_upperB.SetWindowText(m_upperA.GetWindowText());
        m_adjustB.SetText(m_adjustA.GetWindowText());
        m_digitsB.SetText(m_digitsA.GetWindowText());
    }
    StoreStepRect();
    // On a pass, the wait cursor starts (ended by CloseWithOk or a read-in Cancel) and the digits
    // texts go to the pane. The dialog ends with IDOK either way; the outcome reaches the pane
    // only through m_bAdjustValueWrong.
    const bool passed = m_pane.CheckAdjustValues(m_upperA.GetWindowText(), m_adjustA.GetWindowText(),
                                                 m_upperB.GetWindowText(), m_adjustB.GetWindowText());
    if (passed) {
        m_pane.Frame().BeginWaitCursorOnce();
        m_pane.m_strDigitsA = m_digitsA.GetWindowText();
        m_pane.m_strDigitsB = m_digitsB.GetWindowText();
    }
    m_pane.m_bAdjustValueWrong = !passed;
    EndDialog(IDOK);
}

// Cancelled during its read-in, the dialog stops the link's read-in: the readings taken so far are
// never computed, and the run goes back to the entry of the adjust value. Once the new calibration
// is on its way to the sensor, the dialog waits for the sensor to come back instead.
void CDlgCalibMsgGetValueEnd::OnCancel() {
    if (m_bReadingIn) {
        // If the link does not stop, the dialog stays open and keeps waiting in the read-in.
        if (!m_pane.Link().COM_StopCalibReadIn()) return;
        m_bReadingIn = false;
        m_pane.m_bWaitForAdjustValueDialog = false;
        m_pane.Frame().EndWaitCursorOnce();
    }
    EndDialog(IDCANCEL);
}

// The link's report ends the wait cursor and the read-in state; EndDialog is called only while the
// dialog is visible.
void CDlgCalibMsgGetValueEnd::CloseWithOk() {
    m_pane.Frame().EndWaitCursorOnce();
    m_bReadingIn = false;
    if (IsWindowVisible()) EndDialog(IDOK);
}
