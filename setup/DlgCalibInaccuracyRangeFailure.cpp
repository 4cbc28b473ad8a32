/*
 * Step dialog that tells the user the allowed uncertainty range and offers only Back.
 * ReplaceFirstHash fills the range limits into the rule text.
 */
#include "setup/DlgCalibInaccuracyRangeFailure.h"

#include <cstdio>

#include "common/NumberText.h"
#include "common/TextHelpers.h"
#include "setup/CalibrationFrame.h"
#include "setup/DlgSensorCalibration.h"

namespace {
constexpr int kTextCaption = 5300;
constexpr int kTextRule = 5297;
constexpr int kTextBack = 5265;
constexpr double kHighest = 5.0;
constexpr double kLowest = 0.0;
// The number text is cut to this many characters before insertion.
constexpr std::size_t kNumberChars = 20;
}  // namespace

std::string ReplaceFirstHash(std::string_view text, double number, int languageOffset) {
    std::string out(text);
    const auto at = out.find('#');
    // A text without '#' comes back unchanged.
    if (at == std::string::npos) return out;
    out.replace(at, 1, CNumberText::UncertaintyText(languageOffset, number).substr(0, kNumberChars));
    return out;
}

CDlgCalibInaccuracyRangeFailure::CDlgCalibInaccuracyRangeFailure(CDlgSensorCalibration& pane)
    : CDlgCalibStep(pane, kTextCaption, 220, 86) {}

std::vector<DlgControl> CDlgCalibInaccuracyRangeFailure::Layout() const {
    using C = DlgControl;
    return {
        {C::StaticMultiLine, IDC_RULE, "", 10, 10, 200, 48},
        {C::DefPushButton, IDOK, "", 83, 66, 54, 14},
    };
}

BOOL CDlgCalibInaccuracyRangeFailure::OnInitDialog() {
    CDlgCalibStep::OnInitDialog();
    const int language = m_pane.Frame().GetLanguageOffset();
    SetDlgItemText(
        IDC_RULE, ReplaceFirstHash(ReplaceFirstHash(Text(kTextRule), kHighest, language), kLowest, language));
    SetDlgItemText(IDOK, Text(kTextBack));
    PlaceAtStepRect();
    FocusDlgItem(IDOK);
    return TRUE;
}

void CDlgCalibInaccuracyRangeFailure::OnOK() {
    // Keeps the position for the step dialog that follows.
    StoreStepRect();
    EndDialog(IDOK);
}
