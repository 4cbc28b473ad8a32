#pragma once
// The first step of a user adjustment: the warranty warning, confirmed with Yes.

#include "setup/DlgCalibStep.h"

class CDlgCalibMsgDoCalib : public CDlgCalibStep {
public:
    static constexpr UINT IDC_WARNING = 1218;
    static constexpr UINT IDC_RESTORE_NOTE = 1227;

    explicit CDlgCalibMsgDoCalib(CDlgSensorCalibration& pane);

protected:
    std::vector<DlgControl> Layout() const override;
    BOOL OnInitDialog() override;
    void OnOK() override;
};
