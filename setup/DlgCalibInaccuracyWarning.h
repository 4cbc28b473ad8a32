#pragma once
// The warranty warning before a measurement uncertainty is written: Yes writes it.

#include "setup/DlgCalibStep.h"

class CDlgCalibInaccuracyWarning : public CDlgCalibStep {
public:
    static constexpr UINT IDC_WARNING = 1251;
    static constexpr UINT IDC_RESTORE_NOTE = 1049;

    explicit CDlgCalibInaccuracyWarning(CDlgSensorCalibration& pane);

protected:
    std::vector<DlgControl> Layout() const override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
};
