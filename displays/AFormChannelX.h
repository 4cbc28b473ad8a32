#pragma once
// The digital display of one measuring channel: the current value, tare, minimum and maximum, each
// with the channel's unit, and the "Tara", "min Reset" and "max Reset" buttons. The frame's value
// distribution writes each field at most once per 100 ms: a write starts the field's one-shot
// timer, and only its expiry lets the distribution write again. A value held back meanwhile is
// written when the timer expires, so the field always ends on the last value. One class serves
// the four channels; the subclasses only fix the channel.

#include <array>
#include <string>

#include "controls/docking/FrameServices.h"
#include "displays/DisplayHelper.h"
#include "platform/ui/Button.h"
#include "platform/ui/Edit.h"
#include "platform/wnd/Wnd.h"

class IDisplayFormFrame;

class CAFormChannelX : public CWnd, public CDisplayHelper, public IChannelDisplayForm {
public:
    enum Field { kValue = 0, kTara = 1, kMin = 2, kMax = 3 };
    static constexpr UINT IDC_VALUE = 1006;
    static constexpr UINT IDC_TARA = 1003;
    static constexpr UINT IDC_MIN = 1004;
    static constexpr UINT IDC_MAX = 1005;
    static constexpr UINT IDC_BTN_TARA = 1000;
    static constexpr UINT IDC_BTN_MIN_RESET = 1001;
    static constexpr UINT IDC_BTN_MAX_RESET = 1002;
    static constexpr UINT kThrottleMs = 100;
    static constexpr int kStrTara = 5087;
    static constexpr int kStrTaraZero = 5088;
    static constexpr int kStrMinReset = 5089;
    static constexpr int kStrMaxReset = 5090;
    static constexpr std::string_view kUnknownChannel =
        "void CAFormChannelX::OneTimeInit(): unknown PhysVal_ID";

    CAFormChannelX();
    ~CAFormChannelX() override;

    // The form's window with its seven controls, as a child of parent.
    BOOL Create(CWnd* parent, const CRect& rect);
    BOOL CreateInWidget(QWidget* host, const CRect& rect);
    // The first update after creation: registers with the frame once.
    void OnInitialUpdate();

    void SetValueText(std::string text) { SetFieldText(kValue, std::move(text)); }
    void SetTaraText(std::string text) { SetFieldText(kTara, std::move(text)); }
    void SetMinText(std::string text) { SetFieldText(kMin, std::move(text)); }
    void SetMaxText(std::string text) { SetFieldText(kMax, std::move(text)); }
    // The distribution may write the field (no write within the last 100 ms).
    bool MayUpdate(Field field) const { return m_bMayUpdate[static_cast<std::size_t>(field)]; }
    // The value distribution's entry: writes the field when it may, else keeps the text for the
    // end of the field's 100 ms, when it is written if it differs from what the field shows.
    void OfferFieldText(Field field, std::string text);

    std::string FormatDisplayValue(std::string number, const char* pQuantityLetter, int nMode,
                                   std::string* pNumberText, std::string* pUnitText, int* pUnitStringId,
                                   int* pUnitIndex, int* pDecimals, double* pUnitFactor);
    // The three buttons' captions in the current language, the tare button's by the channel's tare
    // state; false when a text is missing (that caption stays as it was).
    bool SetButtonTexts();
    // Switches an applied tare off as the Tara button does; nothing without a tare.
    void ResetTara();
    void OnTara();
    void OnMinReset();
    void OnMaxReset();

    int GetChannel() const { return PhysVal_ID; }
    bool IsRegistered() const { return m_nOneTime == 0; }
    std::string GetFieldText(Field field) const;
    static UINT FieldTimerId(Field field, int channel) { return 13 + 4 * field + channel; }
    CEdit& FieldEdit(Field field) { return m_edit[static_cast<std::size_t>(field)]; }
    CButton& TaraButton() { return m_btnTara; }
    CButton& MinResetButton() { return m_btnMinReset; }
    CButton& MaxResetButton() { return m_btnMaxReset; }

    // IChannelDisplayForm: fields 0 to 3 value, tare, minimum, maximum; 4 to 6 the buttons.
    void PlaceValueControl(int field, const CRect& rect) override;
    void SetValueFont(int field, const CFont& font) override;

    void OnTimer(UINT_PTR id) override;

protected:
    explicit CAFormChannelX(int channel);
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnSize(UINT type, int cx, int cy) override;

    int PhysVal_ID = -1;

private:
    BOOL CreateControls();
    void LayoutDefault(int cx, int cy);
    void SetFieldText(Field field, std::string text);
    void WriteField(Field field, const std::string& text);
    void OneTimeInit();
    // The display record whose tare state the Tara button switches.
    int TareRecord() const;

    std::array<CEdit, 4> m_edit;
    CButton m_btnTara;
    CButton m_btnMinReset;
    CButton m_btnMaxReset;
    int m_nOneTime = 1;
    IDisplayFormFrame* m_pFrame = nullptr;
    std::array<bool, 4> m_bMayUpdate = {true, true, true, true};
    // Per field: the text last asked for and whether it still waits for the field's timer.
    std::array<std::string, 4> m_strPending;
    std::array<bool, 4> m_bPending{};
    bool m_bPlacedByBar = false;
};

class CAFormChannelA : public CAFormChannelX {
public:
    CAFormChannelA() : CAFormChannelX(0) {}
};
class CAFormChannelB : public CAFormChannelX {
public:
    CAFormChannelB() : CAFormChannelX(1) {}
};
class CAFormChannelC : public CAFormChannelX {
public:
    CAFormChannelC() : CAFormChannelX(2) {}
};
class CAFormChannelD : public CAFormChannelX {
public:
    CAFormChannelD() : CAFormChannelX(3) {}
};
