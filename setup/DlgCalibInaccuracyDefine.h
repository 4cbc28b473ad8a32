#pragma once
// The measurement uncertainties the sensor holds for channels A and B; the user changes or deletes
// the value of the chosen channel.

#include "controls/MyEdit.h"
#include "setup/DlgCalibStep.h"

class CDlgCalibInaccuracyDefine : public CDlgCalibStep {
public:
    static constexpr UINT IDC_LABEL_A = 1250;
    static constexpr UINT IDC_LABEL_B = 1253;
    static constexpr UINT IDC_VALUE_A = 1207;
    static constexpr UINT IDC_VALUE_B = 1208;
    static constexpr UINT IDC_PERCENT_A = 1378;
    static constexpr UINT IDC_PERCENT_B = 1379;
    static constexpr UINT IDC_CHOOSE_A = 1475;
    static constexpr UINT IDC_CHOOSE_B = 1476;
    static constexpr UINT IDC_CHANGE_A = IDOK;
    static constexpr UINT IDC_CHANGE_B = 3;
    static constexpr UINT IDC_DELETE_A = 1345;
    static constexpr UINT IDC_DELETE_B = 1288;
    // Stands for a deleted value in the range check; the value written is 0.0.
    static constexpr double DELETE_CHECK_VALUE = 0.666;

    explicit CDlgCalibInaccuracyDefine(CDlgSensorCalibration& pane);
    ~CDlgCalibInaccuracyDefine() override;

    // The channel chosen last, for the whole run of the program.
    static bool s_bChannelAChosen;

    CMyEdit& ValueField(int channel) { return channel == 0 ? m_valueA : m_valueB; }

protected:
    std::vector<DlgControl> Layout() const override;
    void CreateCustom(UINT id, const CRect& rect) override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override { Choose(0); }
    void OnCancel() override;
    void OnDestroy() override;

private:
    void UpdateTexts();
    void EnableChannelControls();
    // action: 0 change A, 1 change B, 2 delete A, 3 delete B.
    void Choose(int action);

    int m_iLanguageOffset = 0;
    double m_dValueA = 0.0;
    double m_dValueB = 0.0;
    CMyEdit m_valueA;
    CMyEdit m_valueB;
};
