#pragma once
// The modeless window shown while the link searches the serial ports for a sensor at start-up: the
// program's picture, a progress bar, a line of text, the USB-only option and, when no sensor
// answered, "Search again", Exit and Info. Its progress model is driven by the link's search steps;
// while the list mirroring is on, the same progress is drawn into the state column of the
// connection page's port list.

#include <cstdint>
#include <string>

#include "controls/WndImage.h"
#include "platform/ui/Button.h"
#include "platform/ui/ProgressCtrl.h"
#include "platform/ui/StaticText.h"
#include "platform/wnd/Wnd.h"
#include "sensorlink/LinkServices.h"

class ISetupFrame;

class CDlgStartUp : public CWnd, public ILinkStartUpDialog {
public:
    static constexpr UINT IDD = 197;
    static constexpr UINT IDC_IMAGE = 1491;
    static constexpr UINT IDC_FRAME = 1244;
    static constexpr UINT IDC_MESSAGE = 1254;
    static constexpr UINT IDC_USB_ONLY = 1483;
    static constexpr UINT IDC_USB_LABEL = 315;
    static constexpr UINT IDC_USB_LABEL_WRAP = 316;
    static constexpr UINT IDC_PROGRESS = 1259;
    static constexpr UINT IDC_SEARCH_AGAIN = 1257;
    static constexpr UINT IDC_EXIT = 1258;
    static constexpr UINT IDC_INFO = 1161;
    static constexpr UINT IDC_FOCUS = 1255;
    static constexpr UINT IDC_ALL_PORTS = 1292;

    // Registration with the frame.
    static constexpr int kRegistrationTag = 456;
    static constexpr UINT kRegistrationCode = WM_USER + 236;
    // Steps of one port: the probe and each configuration block read.
    static constexpr int kStepsPerPort = 29;
    static constexpr int kProgressColumn = 6;
    static constexpr UINT kSearchDelayMs = 200;

    explicit CDlgStartUp(ISetupFrame& frame);
    ~CDlgStartUp() override;

    // Creates the window hidden and initialises it.
    BOOL CreateDlg(CWnd* parent = nullptr);
    // Shows or hides the window and runs what showing and hiding mean.
    void Show(bool show);

    // The progress model.
    void InitProgress(int portCount) override;
    void BeginPort(int portIndex) override;
    void StepProgress(int mode) override;
    void SetPortStepHalf() { m_nPortSteps = 15; }
    void EndProgress() override;
    void ShowNoSensorFound() override;
    void EnableListProgress(bool on) { m_bListProgress = on; }
    bool IsListProgressEnabled() const { return m_bListProgress; }
    bool IsUsbOnly() const override { return m_bUsbOnly; }
    void SetUsbOnly(bool on);
    void Hide() override { Show(false); }

    // The bar position that stands for an overall percent in a range: above half the range the
    // rest runs on a quarter circle. Always inside 0 .. range.
    static int BarPosition(long long percent, unsigned range);
    // The list cell of a port after its steps, in a row.
    static int CellPercent(int steps, int row, unsigned range);
    // The Info box text.
    std::string InfoText() const;

    int GetOverallPercent() const { return m_nOverallPercent; }
    int GetCurrentRow() const { return m_nCurrentRow; }
    int GetPortSteps() const { return m_nPortSteps; }
    bool IsBarShown() const { return m_bBarShown; }
    int GetLanguageOffset() const { return m_nLanguageOffset; }

    CProgressCtrl& ProgressBar() { return m_progress; }
    CStaticText& MessageLine() { return m_message; }
    CStaticText& UsbLabel() { return m_usbLabel; }
    CStaticText& UsbLabelWrap() { return m_usbLabelWrap; }
    CButton& UsbOnlyBox() { return m_checkUsbOnly; }
    CButton& SearchAgainButton() { return m_btnSearchAgain; }
    CButton& ExitButton() { return m_btnExit; }
    CButton& InfoButton() { return m_btnInfo; }
    CButton& AllPortsBox() { return m_checkAllPorts; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    BOOL OnInitDialog();
    // The dialog's own show handling runs from Show(); the window's show notice stays the base's.
    using CWnd::OnShowWindow;
    void OnShowWindow(bool show);
    void OnPaint(CDC& dc) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnClose();
    void OnBtnSearchAgain();
    void OnBtnExit();
    void OnBtnInfo();
    void OnCheckUsbOnly();

private:
    void RegisterWithFrame();
    void UpdateProgressBar();
    bool IsListRow(int row) const;
    std::string Text(int germanNumber) const;

    ISetupFrame& m_frame;
    bool m_bRegistrationPending = true;
    int m_nLanguageOffset = 0;
    bool m_bUsbOnly = false;
    bool m_bListProgress = false;
    bool m_bBarShown = false;

    CWnd m_imagePlaceholder;
    CWndImage m_image;
    CBitmap m_picture;
    CStaticText m_message;
    CButton m_checkUsbOnly;
    CStaticText m_usbLabel;
    CStaticText m_usbLabelWrap;
    CProgressCtrl m_progress;
    CButton m_btnSearchAgain;
    CButton m_btnExit;
    CButton m_btnInfo;
    CButton m_btnFocus;
    CButton m_checkAllPorts;

    unsigned m_nRange = 100;
    double m_dPercentPerStep = 0.0;
    double m_dPercentPerPort = 0.0;
    int m_nOverallPercent = 0;
    int m_nCurrentRow = -1;
    int m_nPortSteps = 0;
    int m_nPortCount = 0;
};
