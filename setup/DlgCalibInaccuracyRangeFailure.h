#pragma once
// The uncertainty the user chose lies outside what a sensor takes: the allowed range, and Back.

#include <string>
#include <string_view>

#include "setup/DlgCalibStep.h"

class CDlgCalibInaccuracyRangeFailure : public CDlgCalibStep {
public:
    static constexpr UINT IDC_RULE = 1252;

    explicit CDlgCalibInaccuracyRangeFailure(CDlgSensorCalibration& pane);

protected:
    std::vector<DlgControl> Layout() const override;
    BOOL OnInitDialog() override;
    void OnOK() override;
};

// The text with its first "#" replaced by the number as an uncertainty is written (at most 20
// characters of it).
std::string ReplaceFirstHash(std::string_view text, double number, int languageOffset);
