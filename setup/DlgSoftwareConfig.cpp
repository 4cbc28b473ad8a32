/*
 * Implements the scaling dialog of one channel. UpdateAll fills the captions and the channel's
 * range and count, and presets the three fields from the current factor and unit. When the user
 * saves, ComputeFactor turns the reference and target fields back into a factor. Edit runs a
 * dialog on its own stack through a caller-supplied show function and copies the factor and unit
 * back only on IDOK. The first InitControls switches measuring on, and both save and cancel switch
 * it off again; a read-in request goes to the frame, whose answer arrives through ShowReadValue.
 */
#include "setup/DlgSoftwareConfig.h"

#include <cmath>
#include <cstdio>

#include "platform/DialogService.h"
#include "platform/StringTable.h"
#include "setup/SoftwareConfigFrame.h"

namespace {

constexpr int kTextScaling = 5341;
constexpr int kTextSensor = 5111;
constexpr int kTextChannelA = 5323;
constexpr int kTextChannelB = 5324;
constexpr int kTextSensorAdjustment = 5025;
constexpr int kTextEquate = 5380;
constexpr int kTextAdu = 5319;
constexpr int kTextReadValue = 5354;
constexpr int kTextCreate = 5346;
constexpr int kTextChange = 5296;
constexpr int kTextCancel = 5237;

// The characters the reference and target fields accept; both separators are allowed because
// FieldValue turns a comma into a point before parsing.
constexpr const char* kNumberChars = ".,0123456789-";
// The characters a unit text may hold.
constexpr const char* kUnitChars =
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZÄÖÜabcdefghijklmnopqrstuvwxyzäöüß/!\"§$%&/()=+-*·/_ °µ";

// ComputeFactor refuses reference values below this, zero and negatives among them.
constexpr double kSmallestReference = 1e-9;

// "%f" without the zeros after the last significant decimal (and without a bare point).
std::string TrimmedFixed(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%f", value);
    std::string text = buffer;
    if (text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0') text.pop_back();
        if (!text.empty() && text.back() == '.') text.pop_back();
    }
    // "%f" always writes six decimals, so 2.5 becomes "2.500000" and trims to "2.5", and 3.0 trims
    // to "3"; a tiny negative value prints as "-0.000000", trims to "-0" and is shown as "0".
    return text == "-0" ? "0" : text;
}

// Strips the zeros after a point or comma, and the separator itself when nothing is left behind
// it: "12,500" gives "12,5" and "7.000" gives "7"; text without a separator, such as "100", keeps
// its zeros.
std::string TrimDecimalZeros(std::string text) {
    const auto sep = text.find_first_of(".,");
    if (sep == std::string::npos) return text;
    while (text.size() > sep + 1 && text.back() == '0') text.pop_back();
    if (text.size() == sep + 1) text.pop_back();
    return text;
}

}  // namespace

CDlgSoftwareConfig::Scaling CDlgSoftwareConfig::ComputeFactor(double reference, double target, double u) {
    // The negated comparison also refuses a NaN reference, which fails every comparison.
    if (!(reference >= kSmallestReference)) return {Refusal::ZeroReference, 0.0};
    // A factor of 0 would stand for "no scaling" and silently drop the channel's unit.
    if (target == 0.0 || !std::isfinite(target)) return {Refusal::ZeroTarget, 0.0};
    // Reference 2, target 10 and u 0.5 give 10 / 2 × 0.5 = 2.5; UpdateAll inverts this formula
    // when it presets the target field.
    return {Refusal::None, target / reference * u};
}

int CDlgSoftwareConfig::ReadInDecimals(double value) {
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%f", value);
    const std::string text = buffer;
    const auto point = text.find('.');
    if (point == std::string::npos) return 0;
    // "%f" writes the integer digits, a point and six decimals. 12.5 prints as "12.500000", the
    // point sits at index 2, and 10 - 3 gives 7 decimals, so "12." and seven digits fill the
    // field's ten characters.
    return 10 - (static_cast<int>(point) + 1);
}

int CDlgSoftwareConfig::Edit(ISoftwareConfigFrame& frame, SoftwareScalingEdit& edit,
                             ISoftwareScalingDialog*& open,
                             const std::function<int(CDlgSoftwareConfig&)>& show) {
    CDlgSoftwareConfig dialog(frame);
    dialog.m_iChannel = edit.channel;
    dialog.m_dFactor = edit.factor;
    dialog.m_strUnit = edit.unit;
    // The dialog lives only for this call, so `open` points to it just while show runs and is
    // reset before returning; meanwhile the frame can reach it, for instance to deliver a reading.
    open = &dialog;
    const int result = show(dialog);
    open = nullptr;
    // A cancelled edit leaves the caller's factor and unit untouched.
    if (result == IDOK) {
        edit.factor = dialog.m_dFactor;
        edit.unit = dialog.m_strUnit;
    }
    return result;
}

CDlgSoftwareConfig::CDlgSoftwareConfig(ISoftwareConfigFrame& frame)
    : CDialog("Scaling", 260, 138), m_frame(frame) {}

CDlgSoftwareConfig::~CDlgSoftwareConfig() {
    ReleaseHandle();
}

std::vector<DlgControl> CDlgSoftwareConfig::Layout() const {
    using C = DlgControl;
    return {
        {C::GroupBox, IDC_CHANNEL_GROUP, "", 5, 4, 250, 108},
        {C::GroupBox, IDC_SENSOR_GROUP, "", 11, 15, 238, 32},
        {C::Static, IDC_MEASURAND, "", 17, 29, 62, 10},
        {C::Static, IDC_RANGE_VALUE, "", 81, 29, 40, 10},
        {C::Static, IDC_RANGE_UNIT, "", 123, 29, 24, 10},
        {C::Static, IDC_EQUATE_1, "", 149, 29, 36, 10},
        {C::Static, IDC_COUNT, "", 187, 29, 34, 10},
        {C::Static, IDC_COUNT_UNIT, "", 223, 29, 22, 10},
        {C::GroupBox, IDC_SCALING_GROUP, "", 11, 51, 238, 56},
        {C::Custom, IDC_REFERENCE, "", 17, 65, 58, 13},
        {C::Static, IDC_REFERENCE_UNIT, "", 78, 67, 26, 10},
        {C::Static, IDC_EQUATE_2, "", 106, 67, 36, 10},
        {C::Custom, IDC_TARGET, "", 144, 65, 58, 13},
        {C::Custom, IDC_UNIT, "", 205, 65, 38, 13},
        {C::PushButton, IDC_READ_VALUE, "", 17, 86, 130, 14},
        {C::PushButton, IDOK, "", 5, 118, 64, 14},
        {C::DefPushButton, IDCANCEL, "", 191, 118, 64, 14},
    };
}

void CDlgSoftwareConfig::CreateCustom(UINT id, const CRect& rect) {
    CMyEdit& field = id == IDC_REFERENCE ? m_reference : id == IDC_TARGET ? m_target : m_unit;
    field.Create(WS_VISIBLE, rect, this, id);
}

std::string CDlgSoftwareConfig::Text(int germanId) const {
    return plat::LoadStringOrEmpty(static_cast<UINT>(germanId + m_iLanguageOffset));
}

BOOL CDlgSoftwareConfig::OnInitDialog() {
    CDialog::OnInitDialog();
    // Result() reads 0 again while the dialog is open, also when the same object is shown a second
    // time.
    m_iResult = 0;
    // Limits, character sets, the language offset and the start of measuring are set once per
    // object; captions and values are set on every show.
    if (m_bFirstInit) InitControls();
    UpdateAll();
    // A temperature channel cannot be scaled.
    if (GetDlgItemText(IDC_RANGE_UNIT) == "°C") {
        m_target.EnableWindow(FALSE);
        m_unit.EnableWindow(FALSE);
        EnableDlgItem(IDOK, FALSE);
    }
    return TRUE;
}

void CDlgSoftwareConfig::InitControls() {
    // The offset is read once and passed to the fields by address, so they see this member's
    // value.
    m_iLanguageOffset = m_frame.GetLanguageOffset();
    m_reference.SetLimitText(10);
    m_target.SetLimitText(10);
    m_unit.SetLimitText(5);
    m_reference.Init(kNumberChars, 0, 1000, 2000, 3000, &m_iLanguageOffset, true, nullptr, false);
    m_target.Init(kNumberChars, 0, 1000, 2000, 3000, &m_iLanguageOffset, true, nullptr, false);
    m_unit.Init(kUnitChars, 0, 1000, 2000, 3000, &m_iLanguageOffset, false, nullptr, false);
    // Paired with SetMeasureRunning(false) in OnBtnSave and OnBtnCancel.
    m_frame.SetMeasureRunning(true);
    m_bFirstInit = false;
}

void CDlgSoftwareConfig::UpdateAll() {
    // The fields are filled between BeginUpdate and EndUpdate. OnCommand ignores unit changes made
    // while updating, so m_strUnit only follows what the user types.
    m_reference.BeginUpdate();
    m_target.BeginUpdate();
    m_unit.BeginUpdate();
    m_unit.SetText(m_strUnit);

    // A channel without a software factor yet (0.0) offers to create a scaling, one with a factor
    // offers to change it; the word serves both the title and the save button.
    const std::string word = Text(m_frame.SoftwareUnitFactor(m_iChannel) == 0.0 ? kTextCreate : kTextChange);
    SetWindowText(Text(kTextScaling) + " " + word);
    SetDlgItemText(IDOK, word);
    SetDlgItemText(IDCANCEL, Text(kTextCancel));

    std::string caption;
    // With two or more active sensors the group is named after the sensor's 1-based position, so
    // position 0 shows as sensor 1.
    if (m_frame.ActiveSensorCount() >= 2) {
        caption = Text(kTextSensor) + " " + std::to_string(m_frame.SensorPosition(m_iChannel) + 1);
    } else if (m_iChannel == 0 || m_iChannel == 1) {
        caption = Text(m_iChannel == 0 ? kTextChannelA : kTextChannelB);
    } else {
        caption = "n.a.";
    }
    SetDlgItemText(IDC_CHANNEL_GROUP, caption);
    SetDlgItemText(IDC_SENSOR_GROUP, Text(kTextSensorAdjustment));
    SetDlgItemText(IDC_SCALING_GROUP, Text(kTextScaling));
    SetDlgItemText(IDC_MEASURAND, m_frame.MeasurandLabel(m_iChannel));

    ISoftwareConfigFrame::ShownRange range = m_frame.UpperRangeValue(m_iChannel);
    // The shown number may use a comma; it is turned into a point before it is parsed and shown,
    // and the reference field starts with this upper range value.
    for (char& c : range.number)
        if (c == ',') c = '.';
    m_dUpperRange = ParseLeadingNumber(range.number);
    m_dUnitFactor = range.unitFactor;
    m_reference.SetText(range.number);
    SetDlgItemText(IDC_RANGE_VALUE, range.number);
    SetDlgItemText(IDC_RANGE_UNIT, range.unit);
    SetDlgItemText(IDC_REFERENCE_UNIT, range.unit);

    const int count = m_frame.FullScaleCount(m_iChannel);
    m_dFullScale = count;
    SetDlgItemText(IDC_COUNT, std::to_string(count));
    SetDlgItemText(IDC_COUNT_UNIT, Text(kTextAdu));
    SetDlgItemText(IDC_READ_VALUE, Text(kTextReadValue));
    SetDlgItemText(IDC_EQUATE_1, Text(kTextEquate));
    SetDlgItemText(IDC_EQUATE_2, Text(kTextEquate));

    // The preset target is ComputeFactor solved for the target: upper range 100, factor 0.5 and
    // unit factor 1 give 50, shown as "50". A unit factor of 0 gives 0 rather than a division by
    // zero.
    const double target = m_dUnitFactor != 0.0 ? m_dUpperRange * m_dFactor / m_dUnitFactor : 0.0;
    m_target.SetText(TrimmedFixed(target));

    m_reference.EndUpdate();
    m_target.EndUpdate();
    m_unit.EndUpdate();
}

void CDlgSoftwareConfig::OnBtnReadValue() {
    m_frame.RequestReadingForScaling(m_iChannel);
}

void CDlgSoftwareConfig::ShowReadValue(int readingA, int readingB) {
    // Only a single sensor's channel 1 takes the second reading; every other case uses the first.
    const bool channelB = m_frame.ActiveSensorCount() < 2 && m_iChannel == 1;
    m_dRaw = channelB ? readingB : readingA;
    // Raw counts times the frame's value per count times the shown unit's factor: 2000 counts at
    // 0.005 per count and factor 1 give 10.0, for which ReadInDecimals allows 7 decimals before
    // the trailing zeros are trimmed.
    const double value = m_dRaw * m_frame.ValuePerCount(m_iChannel) * m_dUnitFactor;
    m_reference.SetText(TrimDecimalZeros(m_frame.FormatDecimals(value, ReadInDecimals(value))));
}

double CDlgSoftwareConfig::FieldValue(const CMyEdit& field) const {
    std::string text = field.GetWindowText();
    for (char& c : text)
        if (c == ',') c = '.';
    return ParseLeadingNumber(text);
}

void CDlgSoftwareConfig::OnBtnSave() {
    const Scaling scaling = ComputeFactor(FieldValue(m_reference), FieldValue(m_target), m_dUnitFactor);
    // A refused scaling shows a message and leaves the dialog open with its fields as they were.
    if (scaling.refusal != Refusal::None) {
        plat::Dialogs().MessageBox(GetSafeHwnd(),
                                   scaling.refusal == Refusal::ZeroReference
                                       ? "The zero as a reference value is not allowed."
                                       : "The zero as a target value is not allowed.",
                                   "TRQ-K", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    m_dFactor = scaling.factor;
    // The unit is taken from the field as the save finds it, not from m_strUnit.
    m_strUnit = m_unit.GetWindowText();
    m_frame.SetMeasureRunning(false);
    m_iResult = IDOK;
    EndDialog(IDOK);
}

void CDlgSoftwareConfig::OnBtnCancel() {
    m_frame.SetMeasureRunning(false);
    m_iResult = IDCANCEL;
    EndDialog(IDCANCEL);
}

BOOL CDlgSoftwareConfig::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    const WORD code = HIWORD(wParam);
    if (code == EN_CHANGE) {
        // Fields not yet created are skipped. For the two number fields, IsChanged is called only
        // for its effect on the field.
        if (id == IDC_REFERENCE && m_reference.IsCreated()) m_reference.IsChanged();
        if (id == IDC_TARGET && m_target.IsCreated()) m_target.IsChanged();
        if (id == IDC_UNIT && m_unit.IsCreated()) {
            if (m_unit.IsChanged() && !m_unit.IsUpdating()) m_strUnit = m_unit.GetCurrentText();
        }
        // Every change notification is consumed here, so none reaches CDialog::OnCommand.
        return TRUE;
    }
    if (id == IDC_READ_VALUE && code == BN_CLICKED) {
        OnBtnReadValue();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}
