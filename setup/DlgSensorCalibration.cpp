// The sensor adjustment pane itself: its controls and their layout, texts, buttons, progress, and
// the link's reports that it hands on to the step dialog on show.
#include "setup/DlgSensorCalibration.h"

#include <algorithm>

#include "platform/DialogService.h"
#include "platform/StringTable.h"
#include "platform/ui/DialogItemState.h"
#include "setup/CalibrationFrame.h"
#include "setup/CalibrationLink.h"
#include "setup/DlgCalibMsgGetValueEnd.h"
#include "setup/DlgCalibMsgGetValueZero.h"

namespace {
// Each text id here is turned into a string by Text, which adds the frame's language offset to it
// before loading.
constexpr int kTextGroup = 5025;
constexpr int kTextRun = 5235;
constexpr int kTextDelete = 5236;
constexpr int kTextInaccuracy = 5295;
// The starting text of UpdateLanguage's pass, which a control keeps when the first string of the
// pass is missing.
constexpr char kNotAvailable[] = "n.a.";

// The group box's place and least size in the client area, in pixels.
constexpr int kGroupLeft = 10;
constexpr int kGroupTop = 5;
constexpr int kGroupWidthLess = 19;
constexpr int kGroupHeightLess = 15;
constexpr int kGroupMinWidth = 273;
constexpr int kGroupMinHeight = 138;
// 292 - 19 = 273 and 153 - 15 = 138, so at these client sizes the group box reaches its least size
// without a jump in size.
constexpr int kNarrowClient = 292;
constexpr int kLowClient = 153;
// The buttons inside the group box.
constexpr int kButtonInset = 14;
constexpr int kButtonTop = 26;
constexpr int kButtonGap = 12;
constexpr int kButtonPadX = 24;
constexpr int kButtonPadY = 14;
constexpr int kButtonMinWidth = 150;

// Calibration states of the long status.
constexpr std::uint8_t kUserCalibrationActive = 3;
// Stator types: the interface (single-channel with its variant flag) and the single-channel stator.
constexpr std::uint8_t kStatorInterface = 5;
constexpr std::uint8_t kStatorSingleChannel = 7;
// Progress modes: one reading, and the acknowledged write.
constexpr int kProgressReading = 0;
constexpr int kProgressWrite = 1;
// A write counts as 60 readings, so a whole run's count of 3 x 300 + 60 matches the total of 960.
constexpr int kWriteCount = 60;
}  // namespace

bool CDlgSensorCalibration::s_bZeroPointDialogBusy = false;

CDlgSensorCalibration::CDlgSensorCalibration(ICalibrationFrame& frame)
    : CDialog("", 250, 140), m_frame(frame) {}

CDlgSensorCalibration::~CDlgSensorCalibration() {
    ReleaseHandle();
}

BOOL CDlgSensorCalibration::CreatePage(CWnd* parent, const CRect& rect) {
    // When creation fails, the pane returns FALSE without being moved.
    if (!CreateDlg(parent, true, true)) return FALSE;
    MoveWindow(rect);
    return TRUE;
}

ICalibrationLink& CDlgSensorCalibration::Link() {
    return m_frame.Link();
}

std::vector<DlgControl> CDlgSensorCalibration::Layout() const {
    using C = DlgControl;
    return {
        {C::GroupBox, IDC_GROUP, "", 6, 4, 180, 90},
        {C::PushButton, IDC_RUN_USER_ADJUSTMENT, "", 14, 20, 80, 24},
        {C::PushButton, IDC_DELETE_USER_ADJUSTMENT, "", 100, 20, 80, 24},
        {C::PushButton, IDC_DEFINE_INACCURACY, "", 14, 52, 166, 16},
    };
}

BOOL CDlgSensorCalibration::OnInitDialog() {
    CDialog::OnInitDialog();
    // Later calls run only the base. The setup below runs once, and until it has run m_bFirstInit
    // also keeps OnSize from placing controls.
    if (!m_bFirstInit) return TRUE;
    // The buttons wait for the measuring pane's report of a connected sensor.
    EnableButtons(false);
    UpdateLanguage();
    // Before the frame's set-up has finished, the layout waits for a later show or language
    // change.
    if (m_frame.IsSetUpFinished()) LayoutControls();
    m_bFirstInit = false;
    return TRUE;
}

std::string CDlgSensorCalibration::Text(int germanId) const {
    return plat::LoadStringOrEmpty(static_cast<UINT>(germanId + m_frame.GetLanguageOffset()));
}

// A missing string leaves its control with the text loaded last in the pass.
BOOL CDlgSensorCalibration::UpdateLanguage() {
    // Example: if the delete button's text is missing, that button shows the run button's text. If
    // the group's text is missing, the group shows "n.a.". Either way the result is FALSE.
    bool found = true;
    std::string last = kNotAvailable;
    for (const auto& [id, text] :
         {std::pair{IDC_GROUP, kTextGroup}, std::pair{IDC_RUN_USER_ADJUSTMENT, kTextRun},
          std::pair{IDC_DELETE_USER_ADJUSTMENT, kTextDelete},
          std::pair{IDC_DEFINE_INACCURACY, kTextInaccuracy}}) {
        const std::string loaded = Text(text);
        if (loaded.empty())
            found = false;
        else
            last = loaded;
        SetDlgItemText(id, last);
    }
    // Button sizes come from the texts' needs in PlaceControls, so new texts call for a new
    // layout. A hidden pane gets its layout when it is shown.
    if (m_frame.IsSetUpFinished() && IsWindowVisible()) LayoutControls();
    return found ? TRUE : FALSE;
}

CRect CDlgSensorCalibration::GroupBoxRect(int clientWidth, int clientHeight) {
    // Example: a client area of 400 x 200 gives the rect (10, 5, 391, 190). A client area of 250 x
    // 140 gives the least size, (10, 5, 283, 143).
    const int width = clientWidth < kNarrowClient ? kGroupMinWidth : clientWidth - kGroupWidthLess;
    const int height = clientHeight < kLowClient ? kGroupMinHeight : clientHeight - kGroupHeightLess;
    return {kGroupLeft, kGroupTop, kGroupLeft + width, kGroupTop + height};
}

void CDlgSensorCalibration::LayoutControls() {
    // Without a parent, the pane keeps its size and only the controls are placed.
    if (CWnd* view = GetParent()) {
        const CRect client = view->GetClientRect();
        MoveWindow(0, 0, client.Width(), client.Height());
    }
    PlaceControls();
}

void CDlgSensorCalibration::PlaceControls() {
    const CRect own = GetClientRect();
    const CRect group = GroupBoxRect(own.Width(), own.Height());
    plat::MoveDlgItem(*this, IDC_GROUP, group);

    const CSize run = plat::GetDlgItemNeed(*this, IDC_RUN_USER_ADJUSTMENT);
    const CSize del = plat::GetDlgItemNeed(*this, IDC_DELETE_USER_ADJUSTMENT);
    const CSize store = plat::GetDlgItemNeed(*this, IDC_DEFINE_INACCURACY);
    // Both top buttons share one size. Example: text needs of 100 and 130 give a width of max(150,
    // 124, 154) = 154, and the second button starts 154 + 12 to the right.
    const int width = std::max({kButtonMinWidth, run.cx + kButtonPadX, del.cx + kButtonPadX});
    const int height = std::max(run.cy, del.cy) + kButtonPadY;
    const int left = group.left + kButtonInset;
    const int top = group.top + kButtonTop;
    plat::MoveDlgItem(*this, IDC_RUN_USER_ADJUSTMENT, CRect(left, top, left + width, top + height));
    const int secondLeft = left + width + kButtonGap;
    plat::MoveDlgItem(*this, IDC_DELETE_USER_ADJUSTMENT,
                      CRect(secondLeft, top, secondLeft + width, top + height));
    const int storeTop = top + height + kButtonGap;
    // The store button spans at least both top buttons and their gap (2 x 154 + 12 = 320 in the
    // example above).
    const int storeWidth = std::max(2 * width + kButtonGap, static_cast<int>(store.cx) + kButtonPadX);
    plat::MoveDlgItem(*this, IDC_DEFINE_INACCURACY,
                      CRect(left, storeTop, left + storeWidth, storeTop + store.cy + kButtonPadY));
}

void CDlgSensorCalibration::OnSize(UINT type, int cx, int cy) {
    CDialog::OnSize(type, cx, cy);
    // PlaceControls, not LayoutControls, because LayoutControls resizes the pane itself.
    if (!m_bFirstInit && m_frame.IsSetUpFinished()) PlaceControls();
}

// A pane of the set-up that is shown ends a running measurement first.
void CDlgSensorCalibration::OnShowWindow(BOOL show, UINT status) {
    CDialog::OnShowWindow(show, status);
    if (!show || !m_frame.IsSetUpFinished()) return;
    m_frame.StopMeasure();
    // The texts are reloaded only when the frame had them marked as pending.
    if (m_frame.TakePaneTextsPending()) UpdateLanguage();
    LayoutControls();
}

void CDlgSensorCalibration::EnableButtons(bool enable) {
    m_bButtonsOn = enable;
    EnableDlgItem(IDC_RUN_USER_ADJUSTMENT, enable ? TRUE : FALSE);
    EnableDlgItem(IDC_DEFINE_INACCURACY, enable ? TRUE : FALSE);
    // The delete button is enabled only while sensor 0's long status reports an active user
    // calibration. The other two buttons follow enable alone.
    const bool userActive = enable && Link().Sensor(0).byCalibState == kUserCalibrationActive;
    EnableDlgItem(IDC_DELETE_USER_ADJUSTMENT, userActive ? TRUE : FALSE);
}

bool CDlgSensorCalibration::IsSingleChannelSensor() const {
    const SENSORRECORD& sensor = m_frame.Link().Sensor(0);
    // This is either the interface stator with its bAmxUsb flag set, or the single-channel stator.
    return (sensor.byStatorId == kStatorInterface && sensor.bAmxUsb) ||
           sensor.byStatorId == kStatorSingleChannel;
}

BOOL CDlgSensorCalibration::OnCommand(WPARAM wParam, LPARAM lParam) {
    // Only button clicks on the three buttons are handled here. Every other notification or id
    // goes to the base.
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
            case IDC_RUN_USER_ADJUSTMENT:
                OnBtnRunUserAdjustment();
                return TRUE;
            case IDC_DELETE_USER_ADJUSTMENT:
                OnBtnDeleteUserAdjustment();
                return TRUE;
            case IDC_DEFINE_INACCURACY:
                OnBtnDefineInaccuracy();
                return TRUE;
            default:
                break;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

bool CDlgSensorCalibration::RefuseForMultiSensor(int textId) {
    // With fewer than two active ports there is nothing to refuse. Otherwise the user is told,
    // separation is requested, and true tells the caller to stop.
    if (Link().CountActivePorts() < 2) return false;
    AfxMessageBox(Text(textId), MB_OK);
    Link().COM_RequestSensorSeparation();
    m_frame.ShowSensorConnectionPane();
    return true;
}

// --- Progress -----------------------------------------------------------------------------------

void CDlgSensorCalibration::ResetProgress() {
    m_sProgress.total = 960;
    m_sProgress.count = 0;
    m_sProgress.steps = 0;
    // Example: 960 / 100 gives a divisor of 9. The max keeps the divisor at 1 for totals under
    // 100, so the modulo never divides by zero.
    m_sProgress.divisor = std::max(1, m_sProgress.total / 100);
    m_bAdjustValueWrong = false;
    m_bReadInPhase = false;
}

void CDlgSensorCalibration::AdvanceProgress(int mode) {
    // A mode other than reading or write leaves the count unchanged.
    if (mode == kProgressReading) m_sProgress.count += 1;
    if (mode == kProgressWrite) m_sProgress.count += kWriteCount;
    // A step is drawn only when the count lands on a multiple of the divisor. With a divisor of 9,
    // readings give steps at 9, 18, 27, and so on.
    if (static_cast<unsigned>(m_sProgress.count) % static_cast<unsigned>(m_sProgress.divisor) != 0) return;
    ++m_sProgress.steps;
    // In step 1 the zero-point dialog draws the progress. In step 2 the adjust-value dialog draws
    // it, and only while the pane waits for it.
    if (m_iStep == 1) {
        if (CDlgCalibMsgGetValueZero* zero = ZeroPointDialog()) zero->DrawProgress();
    } else if (m_iStep == 2 && m_bWaitForAdjustValueDialog) {
        if (CDlgCalibMsgGetValueEnd* adjust = AdjustValueDialog()) adjust->DrawProgress();
    }
}

// --- The step dialogs on show -------------------------------------------------------------------

CDlgCalibMsgGetValueZero* CDlgSensorCalibration::ZeroPointDialog() const {
    // The result is null when the frame's slot is empty or holds a dialog of another type.
    return dynamic_cast<CDlgCalibMsgGetValueZero*>(m_frame.StepDialog(WM_REGISTER_GET_VALUE_ZERO));
}

CDlgCalibMsgGetValueEnd* CDlgSensorCalibration::AdjustValueDialog() const {
    return dynamic_cast<CDlgCalibMsgGetValueEnd*>(m_frame.StepDialog(WM_REGISTER_GET_VALUE_END));
}

void CDlgSensorCalibration::StartZeroPointCloseTimer() {
    if (CDlgCalibMsgGetValueZero* zero = ZeroPointDialog()) zero->StartCloseTimer();
}

void CDlgSensorCalibration::CloseScalingDialogWithOk() {
    // The flag is cleared first so that AdvanceProgress stops drawing into the dialog that is
    // closing.
    m_bWaitForAdjustValueDialog = false;
    if (CDlgCalibMsgGetValueEnd* adjust = AdjustValueDialog()) adjust->CloseWithOk();
}

std::uint32_t CDlgSensorCalibration::GetNominalCount(int channel) const {
    // Channel 0 gives A, and any other value gives B.
    return channel == 0 ? m_ulDigitsA : m_ulDigitsB;
}
