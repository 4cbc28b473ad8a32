#pragma once
// The sensor adjustment pane: it runs a user adjustment of the connected sensor (the chain of step
// dialogs, the read-in of zero point, control value and adjust value, the computation of the new
// user calibration), deletes the user adjustment, and stores a measurement uncertainty in the
// sensor. It owns the state of an adjustment run, which the step dialogs and the link share.
//
// This is the one place where the program changes a sensor's calibration: nothing is written that
// the user did not confirm, a cancel stops the read-in, and a value the sensor's block cannot hold
// is refused rather than written wrong.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdi/Rect.h"
#include "platform/ui/DialogWnd.h"
#include "sensorlink/LinkServices.h"

class ICalibrationFrame;
class ICalibrationLink;
class CDlgCalibMsgGetValueZero;
class CDlgCalibMsgGetValueEnd;

class CDlgSensorCalibration : public CDialog, public ILinkCalibrationPane {
public:
    static constexpr int PANE_ID = 137;
    static constexpr UINT IDC_GROUP = 1086;
    static constexpr UINT IDC_RUN_USER_ADJUSTMENT = 1214;
    static constexpr UINT IDC_DELETE_USER_ADJUSTMENT = 1215;
    static constexpr UINT IDC_DEFINE_INACCURACY = 1249;
    // The timer that starts a run again while the zero-point dialog of the last one is still busy.
    static constexpr UINT_PTR TIMER_RETRY_RUN = 1;
    static constexpr UINT RETRY_RUN_MS = 250;

    // The registration messages of the step dialogs (the frame keeps one slot for each).
    static constexpr UINT WM_REGISTER_DO_CALIB = WM_USER + 205;
    static constexpr UINT WM_REGISTER_GET_VALUE_ZERO = WM_USER + 206;
    static constexpr UINT WM_REGISTER_GET_VALUE_END = WM_USER + 207;
    static constexpr UINT WM_REGISTER_WRONG_SCALE_VALUE = WM_USER + 208;
    static constexpr UINT WM_REGISTER_DELETE_CALIB = WM_USER + 209;

    // Zero readings the adjustment accepts: the middle of the converter range +- 4000.
    static constexpr int ZERO_POINT_MIN = 28768;
    static constexpr int ZERO_POINT_MAX = 36768;

    // Result bits of the calculation.
    enum CalcFlag : std::uint32_t {
        GAIN_A = 0x01,  // gain at the adjust value of channel A is no storable 0 <= g < 2
        GAIN_B = 0x02,
        GAIN_CTRL_A = 0x04,  // the same for the gain at the control point
        GAIN_CTRL_B = 0x08,
        ADJUST_LOW_A = 0x10,  // adjust reading not above zero reading + 0.4 x digits
        ADJUST_LOW_B = 0x20,
        NOMINAL_COUNT_A = 0x40,  // nominal count at the upper range value not within 1 to 65535
        NOMINAL_COUNT_B = 0x80,
    };

    // Progress of the read-ins: a whole run counts 3 x 300 readings and 60 for the write.
    struct Progress {
        int total = 960;
        int count = 0;
        int divisor = 9;
        int steps = 0;
    };

    explicit CDlgSensorCalibration(ICalibrationFrame& frame);
    ~CDlgSensorCalibration() override;

    // The pane as a hidden child of the view.
    BOOL CreatePage(CWnd* parent, const CRect& rect);

    BOOL UpdateLanguage();
    // Puts the group box into the client area (never smaller than 273 x 138) and the buttons into it.
    void LayoutControls();
    // The group box's place for a client area of this size.
    static CRect GroupBoxRect(int clientWidth, int clientHeight);

    int GetStep() const { return m_iStep; }
    void SetStep(int step) { m_iStep = step; }
    void ResetProgress();
    const Progress& GetProgress() const { return m_sProgress; }
    bool IsSingleChannelSensor() const;

    // The button handlers.
    void OnBtnRunUserAdjustment();
    void OnBtnDeleteUserAdjustment();
    void OnBtnDefineInaccuracy();

    // The step sequence of an adjustment; kind: a user adjustment (the only kind the pane starts).
    void RunAdjustment(bool kind, int skipConfirmation);
    // Both raw zero readings within ZERO_POINT_MIN to ZERO_POINT_MAX.
    bool CheckZeroPoints() const;
    static bool IsZeroPointInTolerance(int rawZero);
    // A channel's adjust value passes when upper / 4 < adjust < upper x 8.
    static bool IsAdjustValueInRange(double upperRange, double adjust);
    // The texts of the adjust-value dialog's four fields, upper and adjust value of A, then of B;
    // true when both channels pass.
    bool CheckAdjustValues(const std::string& upperA, const std::string& adjustA, const std::string& upperB,
                           const std::string& adjustB);
    // The uncertainty dialogs; kind: the user calibration (the only kind the pane starts).
    void DefineInaccuracy(bool kind);

    // --- The calculation of the adjustment (CalcualteCalibValues below, for the link as well).
    bool IsControlApartFromZero(int channel, std::uint8_t source) const;
    // A gain the sensor's 16-bit field holds (0 <= gain < 2, 15 fraction bits), truncated; else out
    // = 0 and false.
    static bool GainToFixedPoint(double gain, std::uint32_t* out);
    // The text of the question whether a channel has no built-in control ("A" or "B").
    static std::string NoControlQuestion(char channel);

    // --- ILinkCalibrationPane: what the link reports back into the run.
    void AdvanceProgress(int mode) override;
    void StartZeroPointCloseTimer() override;
    void EnableButtons(bool enable) override;
    bool IsAdjustUserCalib() const override { return m_bUserAdjustment; }
    bool IsInaccuracyUserCalib() const override { return m_bUserInaccuracy; }
    int GetInaccuracyAction() const override { return m_iInaccuracyAction; }
    std::uint32_t GetNominalCount(int channel) const override;
    // ask: a control reading too close to the zero reading lets the user decide; kind (the source
    // byte) 0 takes the raw readings, 1 the signed readings plus 32768, any other 0 for every
    // reading. The results go into the link's channel records; flags receives the CalcFlag bits.
    bool CalcualteCalibValues(bool ask, int kind, unsigned* flags) override;
    void CloseScalingDialogWithOk() override;

    ICalibrationFrame& Frame() { return m_frame; }
    ICalibrationLink& Link();
    std::string Text(int germanId) const;
    // The step dialogs of the run in progress, found through the frame's slots; null while none is
    // shown.
    CDlgCalibMsgGetValueZero* ZeroPointDialog() const;
    CDlgCalibMsgGetValueEnd* AdjustValueDialog() const;

    // The busy flag of the zero-point dialog, program-wide: set while it is shown, cleared when it
    // is cancelled or closed by its close timer.
    static bool s_bZeroPointDialogBusy;

    // --- The run's state, shared with the step dialogs and read by the link.
    bool m_bKeepAdjustTextA = false;
    bool m_bKeepAdjustTextB = false;
    int m_iStep = 0;
    bool m_bAdjustValueWrong = false;
    CRect m_rcStepDialog;
    double m_dUpperRangeValueA = 0.0;
    double m_dUpperRangeValueB = 0.0;
    double m_dAdjustValueA = 0.0;
    double m_dAdjustValueB = 0.0;
    std::uint32_t m_ulDigitsA = 0;
    std::uint32_t m_ulDigitsB = 0;
    std::string m_strDigitsA;
    std::string m_strDigitsB;
    double m_dAcceptedAdjustValueA = 0.0;
    double m_dAcceptedAdjustValueB = 0.0;
    double dPercentOfUpperRangeValueChA = 0.0;
    double dPercentOfUpperRangeValueChB = 0.0;
    double m_dUpperRangeValueUnitA = 0.0;
    double m_dUpperRangeValueUnitB = 0.0;
    std::string m_strKeptAdjustTextA = "n.a.";
    std::string m_strKeptAdjustTextB = "n.a.";
    Progress m_sProgress;
    bool m_bReadInPhase = false;
    bool m_bKeepDialogPlace = false;
    int m_iInaccuracyAction = 0;
    double m_dInaccuracyValue = 0.0;
    bool m_bSingleChannel = false;
    bool m_bUserAdjustment = true;
    bool m_bUserInaccuracy = true;
    // The adjust-value dialog is shown for its read-in and waits for the link's report.
    bool m_bWaitForAdjustValueDialog = false;

protected:
    std::vector<DlgControl> Layout() const override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnShowWindow(BOOL show, UINT status) override;
    void OnSize(UINT type, int cx, int cy) override;
    // A pane has nothing to confirm or cancel: Enter and Escape do nothing here.
    void OnOK() override {}
    void OnCancel() override {}

private:
    // The group box and the buttons in the pane as it is now.
    void PlaceControls();
    // Two or more sensors of a multi-sensor interface: the message, then the connection page.
    bool RefuseForMultiSensor(int textId);
    // The adjust-value steps after the zero point.
    void RunAdjustValueSteps(CDlgCalibMsgGetValueEnd& adjust, CDialog& wrongValue);
    // Whatever way a run ended: the control flags are set again and the adjustment is over.
    void EndRun();

    ICalibrationFrame& m_frame;
    bool m_bFirstInit = true;
    bool m_bButtonsOn = false;
};
