#pragma once
// The confirmation before the user adjustment is deleted from the sensor.

#include "setup/DlgCalibStep.h"

class CDlgCalibMsgDeleteCalib : public CDlgCalibStep {
public:
    static constexpr UINT IDC_QUESTION = 1217;

    explicit CDlgCalibMsgDeleteCalib(CDlgSensorCalibration& pane);

    // The adjustment concerned: the user adjustment (the only kind the pane deletes).
    bool m_bUserCalib = true;

protected:
    std::vector<DlgControl> Layout() const override;
    BOOL OnInitDialog() override;
    void OnOK() override;
};
