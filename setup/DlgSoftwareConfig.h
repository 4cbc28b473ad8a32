#pragma once
// The scaling dialog of one channel: the user states that a reference value in the channel's shown
// unit equals a target value in a unit of his own, and the dialog turns that into the factor from
// the sensor's own unit to the new one. The reference value can be read in from the sensor. The
// caller stores the result and writes it to the sensor; the dialog writes nothing.

#include <functional>
#include <string>
#include <vector>

#include "controls/MyEdit.h"
#include "measurement/SoftwareScalingDialog.h"
#include "platform/ui/DialogWnd.h"

class ISoftwareConfigFrame;

class CDlgSoftwareConfig : public CDialog, public ISoftwareScalingDialog {
public:
    static constexpr UINT IDC_REFERENCE = 1298;
    static constexpr UINT IDC_TARGET = 1299;
    static constexpr UINT IDC_UNIT = 1300;
    static constexpr UINT IDC_READ_VALUE = 1301;
    static constexpr UINT IDC_CHANNEL_GROUP = 1302;
    static constexpr UINT IDC_SENSOR_GROUP = 1303;
    static constexpr UINT IDC_SCALING_GROUP = 1304;
    static constexpr UINT IDC_MEASURAND = 1305;
    static constexpr UINT IDC_RANGE_VALUE = 1306;
    static constexpr UINT IDC_RANGE_UNIT = 1307;
    static constexpr UINT IDC_COUNT = 1308;
    static constexpr UINT IDC_COUNT_UNIT = 1309;
    static constexpr UINT IDC_REFERENCE_UNIT = 1310;
    static constexpr UINT IDC_EQUATE_1 = 1460;
    static constexpr UINT IDC_EQUATE_2 = 1461;

    // Why a scaling is refused, and the factor when it is not.
    enum class Refusal { None, ZeroReference, ZeroTarget };
    struct Scaling {
        Refusal refusal = Refusal::None;
        double factor = 0.0;
    };
    // reference in the shown unit equals target in the new unit; u is the shown unit's factor.
    static Scaling ComputeFactor(double reference, double target, double u);
    // Decimals that keep the read-in value within the field's ten characters.
    static int ReadInDecimals(double value);

    // Runs a dialog for the edit through `show` (its modal loop, or a script), `open` pointing to it
    // meanwhile; after IDOK the edit holds the new scaling.
    static int Edit(ISoftwareConfigFrame& frame, SoftwareScalingEdit& edit, ISoftwareScalingDialog*& open,
                    const std::function<int(CDlgSoftwareConfig&)>& show);

    explicit CDlgSoftwareConfig(ISoftwareConfigFrame& frame);
    ~CDlgSoftwareConfig() override;

    // Set by the caller before the dialog is shown; after IDOK the factor and the unit are the new
    // scaling.
    int m_iChannel = 0;
    double m_dFactor = 0.0;
    std::string m_strUnit;

    // The answer of the reading the dialog asked for.
    void ShowReadValue(int readingA, int readingB) override;
    // Closes with IDCANCEL; also the frame's answer to a device change.
    void OnBtnCancel() override;
    void OnBtnSave();
    void OnBtnReadValue();

    CMyEdit& ReferenceField() { return m_reference; }
    CMyEdit& TargetField() { return m_target; }
    CMyEdit& UnitField() { return m_unit; }
    double ShownUnitFactor() const { return m_dUnitFactor; }
    // IDOK or IDCANCEL once the dialog has closed, 0 while it is open.
    int Result() const { return m_iResult; }

protected:
    std::vector<DlgControl> Layout() const override;
    void CreateCustom(UINT id, const CRect& rect) override;
    BOOL OnInitDialog() override;
    void OnOK() override { OnBtnSave(); }
    void OnCancel() override { OnBtnCancel(); }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void InitControls();
    void UpdateAll();
    std::string Text(int germanId) const;
    double FieldValue(const CMyEdit& field) const;

    ISoftwareConfigFrame& m_frame;
    bool m_bFirstInit = true;
    int m_iLanguageOffset = 0;
    double m_dUnitFactor = 1.0;
    double m_dUpperRange = 0.0;
    double m_dFullScale = 0.0;
    double m_dRaw = 0.0;
    int m_iResult = 0;
    CMyEdit m_reference;
    CMyEdit m_target;
    CMyEdit m_unit;
};
