#pragma once
// Step 2 of a user adjustment: the user enters the adjust value (and the digits the sensor shall read
// at it) for each channel and loads the sensor with it; shown again for the read-in of the loaded
// sensor, it waits with the progress until the link has written the new calibration (or failed).

#include <cstdint>
#include <string>

#include "controls/MyEdit.h"
#include "platform/ui/ProgressCtrl.h"
#include "sensorlink/SensorRecord.h"
#include "setup/DlgCalibStep.h"

class CDlgCalibMsgGetValueEnd : public CDlgCalibStep {
public:
    static constexpr UINT IDC_INSTRUCTION = 1219;
    static constexpr UINT IDC_NOTE = 1225;
    static constexpr UINT IDC_UPPER_LABEL = 1220;
    static constexpr UINT IDC_ADJUST_LABEL = 1159;
    static constexpr UINT IDC_CHANNEL_A = 1333;
    static constexpr UINT IDC_CHANNEL_B = 1334;
    static constexpr UINT IDC_UPPER_A = 1221;
    static constexpr UINT IDC_UPPER_B = 1329;
    static constexpr UINT IDC_UPPER_UNIT_A = 1223;
    static constexpr UINT IDC_ADJUST_UNIT_A = 1224;
    static constexpr UINT IDC_UPPER_UNIT_B = 1331;
    static constexpr UINT IDC_ADJUST_UNIT_B = 1332;
    static constexpr UINT IDC_ADJUST_A = 1222;
    static constexpr UINT IDC_ADJUST_B = 1330;
    static constexpr UINT IDC_DIGITS_A = 1335;
    static constexpr UINT IDC_DIGITS_B = 1336;
    static constexpr UINT IDC_DIGITS_LABEL_A = 1337;
    static constexpr UINT IDC_DIGITS_LABEL_B = 1338;
    static constexpr UINT IDC_COPY_TO_B = 1346;
    static constexpr UINT IDC_PROGRESS = 1235;
    // The digits shown when the sensor's blocks hold none.
    static constexpr std::uint32_t DEFAULT_DIGITS = 10000;

    explicit CDlgCalibMsgGetValueEnd(CDlgSensorCalibration& pane);
    ~CDlgCalibMsgGetValueEnd() override;

    // The link is done with the read-in (the new calibration is in, or the calculation failed).
    void CloseWithOk();
    void DrawProgress();
    bool IsReadingIn() const { return m_bReadingIn; }
    // The digits a field shows when the dialog opens for the entry: the count the user block holds
    // for the channel (channel B falls back to the factory block), 10000 where a block holds none.
    static std::uint32_t EntryDigits(const SENSORRECORD& sensor, int channel);

    CEdit& UpperRangeField(int channel) { return channel == 0 ? m_upperA : m_upperB; }
    CMyEdit& AdjustField(int channel) { return channel == 0 ? m_adjustA : m_adjustB; }
    CMyEdit& DigitsField(int channel) { return channel == 0 ? m_digitsA : m_digitsB; }

protected:
    std::vector<DlgControl> Layout() const override;
    void CreateCustom(UINT id, const CRect& rect) override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void OnCancel() override;
    void OnDestroy() override;

private:
    void InitFields();
    void UpdateTexts();
    // The upper range value of channel 0 (A) or 1 (B) in its display unit: the field, the units,
    // and the pane's number.
    void ShowUpperRange(int channel);
    void ShowChannelB(bool show);
    void OnCopyToB();

    int m_iLanguageOffset = 0;
    bool m_bReadingIn = false;
    CEdit m_upperA;
    CEdit m_upperB;
    CMyEdit m_adjustA;
    CMyEdit m_adjustB;
    CMyEdit m_digitsA;
    CMyEdit m_digitsB;
    CProgressCtrl m_progress;
};
