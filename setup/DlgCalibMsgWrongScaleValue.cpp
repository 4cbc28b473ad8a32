/*
 * Explains why an entered adjust value was refused. The stored rule text gets its factors replaced
 * by 8.0 and 4.0 in the language's decimal notation. Back sets both keep flags so that the entry
 * dialog shows the last texts again.
 */
#include "setup/DlgCalibMsgWrongScaleValue.h"

#include <cstdio>

#include "common/NumberText.h"
#include "setup/CalibrationFrame.h"
#include "setup/DlgSensorCalibration.h"

namespace {
constexpr int kTextCaption = 5025;
constexpr int kTextRule = 5246;
constexpr int kTextBack = 5265;
constexpr double kUpperFactor = 8.0;
constexpr double kLowerDivisor = 4.0;

// The value is formatted with one decimal, so 8.0 gives "8.0", and then its separator follows the
// language, for example "8,0".
std::string Factor(double value, int languageOffset) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%0.1f", value);
    return CNumberText::SwapDecimalSeparator(languageOffset, buffer);
}

void ReplaceFirst(std::string& text, const std::string& what, const std::string& by) {
    const auto at = text.find(what);
    if (at != std::string::npos) text.replace(at, what.size(), by);
}
}  // namespace

CDlgCalibMsgWrongScaleValue::CDlgCalibMsgWrongScaleValue(CDlgSensorCalibration& pane)
    : CDlgCalibStep(pane, kTextCaption, 240, 96) {}

// The stored text names the factors 1.3 and 2 of an older rule.
std::string CDlgCalibMsgWrongScaleValue::RuleText(std::string text, int languageOffset) {
    // Both separators are tried because the stored text may use either. Example: "x 1,3 ... / 2"
    // becomes "x 8,0 ... / 4,0"; only the first match of each pattern is replaced.
    const std::string upper = Factor(kUpperFactor, languageOffset);
    ReplaceFirst(text, "1.3", upper);
    ReplaceFirst(text, "1,3", upper);
    ReplaceFirst(text, "/ 2", "/ " + Factor(kLowerDivisor, languageOffset));
    return text;
}

std::vector<DlgControl> CDlgCalibMsgWrongScaleValue::Layout() const {
    using C = DlgControl;
    return {
        {C::StaticMultiLine, IDC_RULE, "", 10, 10, 220, 56},
        {C::DefPushButton, IDOK, "", 93, 74, 54, 14},
    };
}

BOOL CDlgCalibMsgWrongScaleValue::OnInitDialog() {
    CDlgCalibStep::OnInitDialog();
    RegisterWithFrame(CDlgSensorCalibration::WM_REGISTER_WRONG_SCALE_VALUE);
    SetDlgItemText(IDC_RULE, RuleText(Text(kTextRule), m_pane.Frame().GetLanguageOffset()));
    SetDlgItemText(IDOK, Text(kTextBack));
    PlaceAtStepRect();
    FocusDlgItem(IDOK);
    return TRUE;
}

// The next run shows the adjust values the user entered last.
void CDlgCalibMsgWrongScaleValue::OnOK() {
    StoreStepRect();
    m_pane.m_bKeepAdjustTextA = true;
    m_pane.m_bKeepAdjustTextB = true;
    EndDialog(IDOK);
}
