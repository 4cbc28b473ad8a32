/*
 * Implements the start-up window shown while the sensor link searches the ports for a sensor.
 * Showing the window closes the link's port and starts the search through a frame timer. The
 * search then drives the bar through InitProgress, BeginPort, StepProgress and EndProgress; while
 * m_bListProgress is set, these also draw progress cells into the connection page's list. When no
 * sensor is found, ShowNoSensorFound offers a new search and the info text. The exit button and
 * WM_CLOSE both ask the frame to close the main window, and a change of the USB-only option
 * restarts a running search.
 */
#include "setup/DlgStartUp.h"

#include <algorithm>
#include <cmath>

#include "common/TextHelpers.h"
#include "platform/DialogService.h"
#include "platform/StringTable.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/ImageDC.h"
#include "platform/wnd/CloseRouting.h"
#include "ports/PortManGui.h"
#include "sensorlink/LinkTimers.h"
#include "sensorlink/SensorLink.h"
#include "sensorlink/ZMStates.h"
#include "setup/DlgSensorConnection.h"
#include "setup/SetupFrame.h"

namespace {

constexpr UINT kAppTitle = 128;
constexpr int kTextExit = 5018;
constexpr int kTextVersion = 5275;
constexpr int kTextSearching = 5302;
constexpr int kTextNoSensor = 5303;
constexpr int kTextSearchAgain = 5304;
constexpr int kTextSupported = 5373;
constexpr int kTextUsbOnly = 5405;
// The language offset whose USB-only text gets the wrapping label.
constexpr int kFrench = 2000;
constexpr const char* kVersion = "1.06";
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// The frame timers of the port search: what a change of the USB-only option restarts.
constexpr UINT_PTR kSearchTimers[] = {
    linktimer::FRAME_END_PORT_SEARCH, linktimer::FRAME_SEARCH_PROBE_OPEN, linktimer::FRAME_SEARCH_NO_ANSWER,
    linktimer::FRAME_SEARCH_CHECK,    linktimer::FRAME_SEARCH_NEXT_PORT,  linktimer::FRAME_SEARCH_NEXT_RATE,
    linktimer::FRAME_START_SEARCH,
};

constexpr int kWidth = 440;
constexpr int kHeight = 330;

// The program's picture when the resources have none: a sensor shaft on a blue ground.
void DrawPicture(CBitmap& bitmap, int width, int height) {
    CImageDC dc(bitmap);
    for (int y = 0; y < height; ++y) {
        // Each row gets its own shade, rising from 90 at the top towards 210 at the bottom; max(1,
        // height) keeps a zero height from dividing by zero.
        const int shade = 90 + 120 * y / std::max(1, height);
        dc.FillSolidRect(0, y, width, 1, RGB(20, 60 + shade / 3, shade));
    }
    const int mid = height / 2;
    dc.FillSolidRect(20, mid - 10, width - 40, 20, RGB(200, 205, 215));
    dc.FillSolidRect(20, mid - 10, width - 40, 3, RGB(240, 242, 246));
    dc.FillSolidRect(width / 2 - 45, mid - 40, 90, 80, RGB(60, 70, 85));
    dc.FillSolidRect(width / 2 - 45, mid - 40, 90, 4, RGB(110, 120, 140));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(kWhite);
    const std::string name = "TRQ-K";
    const CSize size = dc.GetTextExtent(name);
    dc.TextOut(width / 2 - size.cx / 2, mid - size.cy / 2, name);
}

}  // namespace

CDlgStartUp::CDlgStartUp(ISetupFrame& frame) : m_frame(frame) {}

CDlgStartUp::~CDlgStartUp() {
    ReleaseHandle();
}

std::string CDlgStartUp::Text(int germanNumber) const {
    return plat::LoadStringOrEmpty(static_cast<UINT>(germanNumber + m_nLanguageOffset));
}

BOOL CDlgStartUp::CreateDlg(CWnd* parent) {
    // With a parent the window is a child; without one no style is given.
    if (!Create(parent, CRect(0, 0, kWidth, kHeight), parent ? WS_CHILD : 0u, IDD)) return FALSE;
    plat::RouteCloseToWindow(*this);
    m_imagePlaceholder.Create(this, CRect(20, 12, 420, 160), WS_CHILD | WS_VISIBLE, IDC_IMAGE);
    m_message.Create("", SS_CENTER | WS_VISIBLE, CRect(20, 164, 420, 226), this, IDC_MESSAGE);
    m_progress.Create(0, CRect(20, 230, 420, 246), this, IDC_PROGRESS);
    m_checkUsbOnly.Create("", BS_AUTOCHECKBOX | WS_VISIBLE, CRect(20, 254, 40, 276), this, IDC_USB_ONLY);
    m_usbLabel.Create("", SS_LEFTNOWORDWRAP | WS_VISIBLE, CRect(42, 254, 220, 276), this, IDC_USB_LABEL);
    m_usbLabelWrap.Create("", SS_LEFT, CRect(42, 250, 220, 282), this, IDC_USB_LABEL_WRAP);
    m_btnSearchAgain.Create("", BS_PUSHBUTTON, CRect(20, 290, 180, 316), this, IDC_SEARCH_AGAIN);
    m_btnInfo.Create("Info", BS_PUSHBUTTON, CRect(190, 290, 270, 316), this, IDC_INFO);
    m_btnExit.Create("", BS_PUSHBUTTON, CRect(320, 290, 420, 316), this, IDC_EXIT);
    // The focus button and the all-ports box are 1 by 1 pixel and never shown; the box only
    // carries the check that OnBtnSearchAgain reads.
    m_btnFocus.Create("", BS_PUSHBUTTON, CRect(0, 0, 1, 1), this, IDC_FOCUS);
    m_checkAllPorts.Create("", BS_AUTOCHECKBOX | WS_DISABLED, CRect(0, 0, 1, 1), this, IDC_ALL_PORTS);
    for (CStaticText* label : {&m_message, &m_usbLabel, &m_usbLabelWrap}) label->SetColours(kBlack, kWhite);
    // Created hidden, they stay hidden when the window is shown.
    for (CButton* button : {&m_btnSearchAgain, &m_btnInfo, &m_btnExit, &m_btnFocus, &m_checkAllPorts})
        button->ShowWindow(SW_HIDE);
    // The window is not built from a dialog template, so OnInitDialog is called here and its
    // result becomes CreateDlg's.
    return OnInitDialog();
}

BOOL CDlgStartUp::OnInitDialog() {
    RegisterWithFrame();
    m_image.CreateFromStatic(&m_imagePlaceholder);
    // Without bitmap resource 140, a picture of the image control's client size is drawn into
    // m_picture and shown instead.
    if (!m_image.LoadBitmap(140u)) {
        const CRect area = m_image.GetClientRect();
        m_picture = CBitmap();
        CImageDC sized(area.Width(), area.Height());
        m_picture = sized.GetBitmap();
        DrawPicture(m_picture, area.Width(), area.Height());
        m_image.SetBitmap(&m_picture, FALSE);
    }
    m_image.SetFitMode(CWndImage::FIT_STRETCH);
    const std::string title = plat::LoadStringOrEmpty(kAppTitle);
    SetWindowText(title);
    m_frame.SetMainWindowTitle(title);
    const std::string usbOnly = Text(kTextUsbOnly);
    m_usbLabel.SetWindowText(usbOnly);
    m_usbLabelWrap.SetWindowText(usbOnly);
    // The option is off when the profile has no entry.
    m_bUsbOnly = m_frame.GetProfileInt("Settings", "SearchForOnlyUSBPorts", 0) != 0;
    m_checkUsbOnly.SetCheck(m_bUsbOnly ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}

void CDlgStartUp::RegisterWithFrame() {
    // Runs once; the language offset is taken from the frame only here, and until then
    // OnShowWindow starts nothing.
    if (!m_bRegistrationPending) return;
    m_frame.RegisterChildWindow(this, kRegistrationTag, kRegistrationCode);
    m_nLanguageOffset = m_frame.GetLanguageOffset();
    m_bRegistrationPending = false;
}

void CDlgStartUp::Show(bool show) {
    const bool was = IsWindowVisible();
    ShowWindow(show ? SW_SHOW : SW_HIDE);
    // Hiding a hidden window does nothing more, but every show, even of a window already visible,
    // runs OnShowWindow and so starts the search again.
    if (show != was || show) OnShowWindow(show);
}

void CDlgStartUp::OnShowWindow(bool show) {
    if (!show) {
        // Hiding ends any progress display, both on the bar and in the list.
        EndProgress();
        return;
    }
    if (m_bRegistrationPending) return;
    // The focus rests on the window itself, so no button is pressed by a stray Enter or Space.
    SetFocus();
    m_btnExit.SetWindowText(Text(kTextExit));
    m_btnExit.ShowWindow(SW_SHOW);
    m_message.SetWindowText(Text(kTextSearching));
    m_message.ShowWindow(SW_SHOW);
    // Each show checks the all-ports box again, so a later search-again passes 4 to the link.
    m_checkAllPorts.SetCheck(BST_CHECKED);
    const bool french = m_nLanguageOffset == kFrench;
    // Both labels hold the same text; in French the wrapping one is shown in place of the
    // single-line one.
    m_usbLabel.ShowWindow(french ? SW_HIDE : SW_SHOW);
    m_usbLabelWrap.ShowWindow(french ? SW_SHOW : SW_HIDE);
    ISensorLink& link = m_frame.Link();
    // The port is closed first; the search starts when the frame timer fires after kSearchDelayMs.
    link.COM_ClosePort();
    m_frame.SetFrameTimer(linktimer::FRAME_START_SEARCH, kSearchDelayMs);
}

int CDlgStartUp::BarPosition(long long percent, unsigned range) {
    const double half = 0.5 * range;
    double position = static_cast<double>(percent);
    if (percent > 50) {
        // A quarter circle from (50, 50) to (100, 100); past 150 there is no circle any more and the
        // bar stays where the circle ended.
        const double p = static_cast<double>(percent);
        // Up to 50 percent the bar follows the percent one to one. Above 50, with range 100,
        // percent 75 gives 15000 - 5625 - 7500 = 1875, whose root 43.3 plus 50 truncates to 93;
        // percent 100 gives 2500 and reaches 100. The result is clamped to 0..range.
        const double square = 200.0 * p - p * p - 7500.0;
        position = square > 0.0 ? std::trunc(std::sqrt(square) + half) : half;
    }
    return static_cast<int>(std::clamp(position, 0.0, static_cast<double>(range)));
}

int CDlgStartUp::CellPercent(int steps, int row, unsigned range) {
    // The steps of the current port times a fixed percent per step, capped at 100 and truncated.
    double cell = std::trunc(std::min(steps * 3.4482758620689653, 100.0));
    if (cell > 50) {
        const double square = std::max(0.0, 200.0 * cell - cell * cell - 7500.0);
        // Above 50 the cell follows the same arc as BarPosition, shifted by 1.5 per row. For
        // example, 20 steps give 68; then 13600 - 4624 - 7500 = 1476, whose root 38.4 plus 50 for
        // range 100 gives 88 for row 0 and 89 for row 1.
        cell = std::trunc(std::sqrt(square) + 0.5 * range + 1.5 * row);
    }
    return static_cast<int>(std::clamp(cell, 0.0, 100.0));
}

void CDlgStartUp::UpdateProgressBar() {
    m_progress.SetRange32(0, static_cast<int>(m_nRange));
    m_progress.SetPos(BarPosition(m_nOverallPercent, m_nRange));
}

bool CDlgStartUp::IsListRow(int row) const {
    CDlgSensorConnection* page = m_frame.ConnectionPage();
    // Guards each list call: false without a connection page or for a row the list does not have.
    return page && row >= 0 && row < page->List().GetItemCount();
}

void CDlgStartUp::InitProgress(int portCount) {
    // At least one port, so the percent per step never divides by zero.
    m_nPortCount = std::max(1, portCount);
    m_nPortSteps = 0;
    m_nCurrentRow = -1;
    m_progress.ShowWindow(SW_SHOW);
    m_bBarShown = true;
    m_nOverallPercent = 0;
    // Each port gets an equal share of 100 percent, split into kStepsPerPort steps; with 4 ports a
    // port is 25 percent.
    m_dPercentPerStep = 100.0 / (m_nPortCount * kStepsPerPort);
    m_dPercentPerPort = m_dPercentPerStep * kStepsPerPort;
    m_nRange = 100;
    UpdateProgressBar();
}

void CDlgStartUp::BeginPort(int portIndex) {
    // The overall percent counts the ports from portIndex on: port 3 of 4 at 25 percent per port
    // gives 25. A share of 0 or less leaves the percent unchanged.
    const double v = (m_nPortCount - portIndex) * m_dPercentPerPort;
    if (v > 0) m_nOverallPercent = static_cast<int>(std::trunc(v));
    UpdateProgressBar();
    if (m_bListProgress) {
        CDlgSensorConnection* page = m_frame.ConnectionPage();
        const int next = portIndex + 1;
        if (page && next < m_nPortCount && IsListRow(next)) {
            // The next row's cell gets the overall percent times the port count, at most 100.
            const unsigned product =
                static_cast<unsigned>(m_nOverallPercent) * static_cast<unsigned>(m_nPortCount);
            page->List().UpdateProgress(next, kProgressColumn, static_cast<int>(std::min(product, 100u)));
        }
        if (portIndex < m_nPortCount) {
            m_nCurrentRow = portIndex;
            // The row of the port now searched gets its progress cell, and the step count restarts
            // from zero for it.
            if (page && IsListRow(portIndex)) page->List().SetProgress(portIndex, kProgressColumn, TRUE, "");
        }
    }
    m_nPortSteps = 0;
}

void CDlgStartUp::StepProgress(int mode) {
    // Mode 0 adds one step and counts it for the current row's cell, mode 1 adds a whole port, and
    // any other mode only redraws. The sum is truncated each time, so a fraction of a step is
    // lost.
    double sum = m_nOverallPercent;
    if (mode == 0) {
        ++m_nPortSteps;
        sum += m_dPercentPerStep;
    } else if (mode == 1) {
        sum += m_dPercentPerPort;
    }
    m_nOverallPercent = static_cast<int>(std::trunc(sum));
    UpdateProgressBar();
    // The current row's cell follows CellPercent of the steps made in this port.
    if (m_bListProgress && m_nCurrentRow >= 0 && IsListRow(m_nCurrentRow))
        m_frame.ConnectionPage()->List().UpdateProgress(m_nCurrentRow, kProgressColumn,
                                                        CellPercent(m_nPortSteps, m_nCurrentRow, m_nRange));
}

void CDlgStartUp::EndProgress() {
    m_progress.ShowWindow(SW_HIDE);
    m_bBarShown = false;
    // The bar is hidden in any case; list cells exist only while m_bListProgress is set.
    if (!m_bListProgress) return;
    // Cells are removed for the rows up to the port count that the list has; the flag is then
    // cleared, so a later call does nothing to the list.
    if (CDlgSensorConnection* page = m_frame.ConnectionPage())
        for (int row = 0; row < m_nPortCount && IsListRow(row); ++row)
            page->List().DeleteProgress(row, kProgressColumn);
    m_bListProgress = false;
}

void CDlgStartUp::ShowNoSensorFound() {
    EndProgress();
    m_message.SetWindowText(Text(kTextNoSensor));
    m_btnSearchAgain.SetWindowText(Text(kTextSearchAgain));
    m_btnSearchAgain.ShowWindow(SW_SHOW);
    m_btnInfo.ShowWindow(SW_SHOW);
    m_frame.ShowSettingsMessageOnce();
}

void CDlgStartUp::SetUsbOnly(bool on) {
    m_bUsbOnly = on;
    m_checkUsbOnly.SetCheck(on ? BST_CHECKED : BST_UNCHECKED);
}

LRESULT CDlgStartUp::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // WM_CLOSE bypasses the default handling, so closing never destroys this window; the main
    // window is asked to close instead.
    if (message == WM_CLOSE) {
        OnClose();
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

BOOL CDlgStartUp::OnCommand(WPARAM wParam, LPARAM lParam) {
    // Only button clicks are handled here; other notifications go to the base class.
    if (HIWORD(wParam) != BN_CLICKED) return CWnd::OnCommand(wParam, lParam);
    switch (LOWORD(wParam)) {
        case IDC_SEARCH_AGAIN:
            OnBtnSearchAgain();
            return TRUE;
        case IDC_EXIT:
            OnBtnExit();
            return TRUE;
        case IDC_INFO:
            OnBtnInfo();
            return TRUE;
        case IDC_USB_ONLY:
            OnCheckUsbOnly();
            return TRUE;
        default:
            return CWnd::OnCommand(wParam, lParam);
    }
}

void CDlgStartUp::OnPaint(CDC& dc) {
    dc.FillSolidRect(GetClientRect(), kWhite);
}

void CDlgStartUp::OnKeyDown(UINT key, UINT repeat, UINT flags) {
    // Escape never closes the window.
    if (key == VK_ESCAPE) return;
    CWnd::OnKeyDown(key, repeat, flags);
}

void CDlgStartUp::OnClose() {
    m_frame.PostCloseToMainWindow();
}

void CDlgStartUp::OnBtnSearchAgain() {
    m_message.SetWindowText(Text(kTextSearching));
    m_btnSearchAgain.ShowWindow(SW_HIDE);
    m_btnInfo.ShowWindow(SW_HIDE);
    m_checkAllPorts.ShowWindow(SW_HIDE);
    m_frame.Link().COM_SearchPorts(m_checkAllPorts.GetCheck() == BST_CHECKED ? 4 : 0);
}

void CDlgStartUp::OnBtnExit() {
    m_frame.PostCloseToMainWindow();
}

void CDlgStartUp::OnCheckUsbOnly() {
    m_bUsbOnly = m_checkUsbOnly.GetCheck() == BST_CHECKED;
    // While the bar is hidden the option is only stored; while it is shown the search is
    // restarted.
    if (!m_bBarShown) return;
    // Only the search starts again; the other sequences of the frame go on.
    for (UINT_PTR id : kSearchTimers) m_frame.KillFrameTimer(id);
    m_frame.SetFrameTimer(linktimer::FRAME_START_SEARCH, kSearchDelayMs);
}

std::string CDlgStartUp::InfoText() const {
    std::string supported = Text(kTextSupported);
    // The supported-sensors text is cut right after its first period.
    if (const auto dot = supported.find('.'); dot != std::string::npos) supported.erase(dot + 1);
    // The version caption is loaded without the language offset, unlike the other texts of this
    // window.
    return "TRQ-K (" + plat::LoadStringOrEmpty(kTextVersion) + " " + kVersion + ")\n" +
           "Copyright the TRQ-K developers\n" + "\n" + AdaptProductNames(supported);
}

void CDlgStartUp::OnBtnInfo() {
    AfxMessageBox(InfoText(), MB_OK | MB_ICONINFORMATION);
}
