#pragma once
// The adjust value the user entered lies outside what an adjustment accepts: the rule, and Back.

#include <string>

#include "setup/DlgCalibStep.h"

class CDlgCalibMsgWrongScaleValue : public CDlgCalibStep {
public:
    static constexpr UINT IDC_RULE = 1228;

    explicit CDlgCalibMsgWrongScaleValue(CDlgSensorCalibration& pane);

    // The rule's text with the factors the check uses (8.0 and 4.0) in the language's notation.
    static std::string RuleText(std::string text, int languageOffset);

protected:
    std::vector<DlgControl> Layout() const override;
    BOOL OnInitDialog() override;
    void OnOK() override;
};
