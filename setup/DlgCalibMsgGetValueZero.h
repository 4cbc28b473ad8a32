#pragma once
// Step 1 of a user adjustment: the user unloads the sensor and confirms; the link then reads in the
// zero point and the reading with the control signal on while the dialog shows the progress, and
// closes it shortly after both are in.

#include "platform/ui/ProgressCtrl.h"
#include "setup/DlgCalibStep.h"

class CDlgCalibMsgGetValueZero : public CDlgCalibStep {
public:
    static constexpr UINT IDC_INSTRUCTION = 1226;
    static constexpr UINT IDC_NO_CONTROL_A = 1239;
    static constexpr UINT IDC_NO_CONTROL_B = 1240;
    static constexpr UINT IDC_PLEASE_WAIT = 1438;
    static constexpr UINT IDC_PROGRESS = 1235;
    static constexpr UINT_PTR TIMER_CLOSE = 1;
    static constexpr UINT CLOSE_MS = 500;

    explicit CDlgCalibMsgGetValueZero(CDlgSensorCalibration& pane);
    ~CDlgCalibMsgGetValueZero() override;

    // The link has both readings: the dialog ends with IDOK shortly.
    void StartCloseTimer();
    // The progress bar shows the pane's progress.
    void DrawProgress();
    // Continue was pressed and the read-in is under way.
    bool IsReadingIn() const { return m_bReadingIn; }

protected:
    std::vector<DlgControl> Layout() const override;
    void CreateCustom(UINT id, const CRect& rect) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnDestroy() override;

private:
    CProgressCtrl m_progress;
    bool m_bReadingIn = false;
};
