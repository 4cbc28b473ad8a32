// The frame's messages: registrations, the timer dispatcher, port and device changes, the export
// ticker's events, commands and status prompts.
#include <algorithm>
#include <utility>

#include "app/FrameIds.h"
#include "app/FrameLink.h"
#include "app/FrameMenu.h"
#include "app/MainFrame.h"
#include "app/StatusTexts.h"
#include "controls/menu/ImageMenu.h"
#include "platform/DialogService.h"
#include "platform/WinApp.h"
#include "platform/devices/DeviceWatcher.h"
#include "platform/ui/TreeCtrl.h"
#include "sensorlink/LinkTimers.h"
#include "sensorlink/ZMStates.h"

namespace {

// What the frame shows when a probed sensor turns out to stream already; the program then ends.
constexpr const char* kStreamingSensorText =
    "Es ist ein Fehler aufgetreten, der deutet an, dass ein der mit der TRQ kompatiblen Sensoren sich sehr "
    "wahrscheinlich in dem kontinuierlichen Messmodus befinden. Anwendung wird beendet.";

// The step dialogs' messages are taken and passed over: a pointer in a posted message may be gone
// by the time it arrives (the dialogs register with a call instead, RegisterChildWindow).
bool IsRegistrationMessage(UINT message) {
    using namespace frameid;
    return message == WM_REGISTER_VIEW ||
           (message >= WM_REGISTER_PANE_FIRST && message <= WM_REGISTER_PANE_LAST) ||
           (message >= WM_REGISTER_CHANNEL_FIRST && message <= WM_REGISTER_CHANNEL_LAST) ||
           message == WM_REGISTER_DIAGRAM || message == WM_REGISTER_LIGHT ||
           (message >= WM_REGISTER_CALIB_FIRST && message <= WM_REGISTER_CALIB_LAST);
}

}  // namespace

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (IsRegistrationMessage(message)) {
        OnRegisterWindow(message, reinterpret_cast<CMsgWnd*>(wParam));
        return 0;
    }
    switch (message) {
        case frameid::WM_EXPORT_TICKER:
            OnExportTickerEvent(wParam);
            return 1;
        case WM_DEVICECHANGE:
            return OnDeviceChange(wParam, lParam);
        case WM_CLOSE:
            OnCloseApp();
            return 0;
        case WM_SETMESSAGESTRING:
            return OnSetMessageString(wParam, lParam);
        case WM_INITMENUPOPUP:
            if (m_pMenu) m_pMenu->OnInitMenuPopup(reinterpret_cast<HMENU>(wParam));
            if (CImageMenu::IsOwnerDrawMenu(reinterpret_cast<HMENU>(wParam)))
                CImageMenu::UpdatePopupMenu(CMenu::FromHandle(reinterpret_cast<HMENU>(wParam)));
            return 0;
        case WM_MENUCHAR:
            if (CImageMenu::IsOwnerDrawMenu(reinterpret_cast<HMENU>(lParam)))
                return CImageMenu::FindMnemonic(LOWORD(wParam), HIWORD(wParam),
                                                CMenu::FromHandle(reinterpret_cast<HMENU>(lParam)));
            break;
        case WM_MENUSELECT:
            OnMenuSelect(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HMENU>(lParam));
            return 0;
        case WM_COMMAND:
            if (m_pMenu && m_pMenu->OnCommand(LOWORD(wParam))) return 0;
            if (LOWORD(wParam) == ID_APP_EXIT) {
                OnCloseApp();
                return 0;
            }
            if (LOWORD(wParam) == frameid::ID_VIEW_RESET_VIEWS) {
                OnViewResetViews();
                return 0;
            }
            if (LOWORD(wParam) == frameid::ID_TOGGLE_SENSOR_LOG) {
                OnToggleSensorLog();
                return 0;
            }
            break;
        default:
            break;
    }
    bool handled = false;
    const LRESULT result = OwnLink().COM_OnLinkMessage(message, wParam, lParam, &handled);
    return handled ? result : CMsgWnd::WindowProc(message, wParam, lParam);
}

// --- Timer dispatcher ---------------------------------------------------------------------------

void CMainFrame::OnTimer(UINT_PTR nIDEvent) {
    // Every frame timer fires once: a step that wants to repeat arms its id again.
    KillTimer(nIDEvent);
    switch (nIDEvent) {
        case frameid::TIMER_NODES_CHANGED_FOLLOW_UP:
            OnDeviceChange(DBT_DEVNODES_CHANGED, frameid::DEVICE_CHANGE_FOLLOW_UP);
            return;
        case frameid::TIMER_REMOVAL_FOLLOW_UP:
            OnDeviceChange(DBT_DEVICEREMOVECOMPLETE, frameid::DEVICE_CHANGE_FOLLOW_UP);
            return;
        case frameid::TIMER_MOUSE_MOVED:
            m_bMouseMoved = true;
            return;
        case frameid::TIMER_PANE_SWITCH_GUARD:
            m_bModeSwitchAllowed = true;
            return;
        case frameid::TIMER_STREAMING_SENSOR_EXIT:
            AfxMessageBox(kStreamingSensorText, MB_OK);
            PostMessage(WM_COMMAND, ID_APP_EXIT, 0);
            return;
        case linktimer::FRAME_CONNECT_AFTER_SEARCH:
            OnConnectAfterSearch();
            return;
        case linktimer::FRAME_DEVICE_CHANGE_GUARD:
            OwnLink().COM_OnLinkTimer(nIDEvent);
            // The wait for a device change is over: device changes count again. (Otherwise a
            // search step that met a vanished port would leave every later arrival ignored.)
            m_bIgnoreDeviceChange = false;
            return;
        case linktimer::FRAME_CONNECTION_END:
            OwnLink().COM_OnLinkTimer(nIDEvent);
            // The sensor is connected again: a configuration write that led here is over, and the
            // panes may be switched again.
            OwnLink().COM_EndConfigBusy();
            // The connection's wait ends here. The measuring pane has shown the ready text when it
            // reported the sensor, and refreshes itself shortly; until it exists the frame shows it.
            EndWaitCursorOnce();
            if (ILinkMeasurePane* pane = OwnLink().COM_GetServices().pMeasurePane)
                pane->Window().SetTimer(linktimer::PANE_SENSORS_CHANGED, 120);
            else
                SetStatusMessage(statustext::MSG_READY);
            return;
        case linktimer::FRAME_REACTIVATE_4XS:
            OwnLink().COM_OnLinkTimer(nIDEvent);
            // The last sensor of a multi-sensor interface is back: the same ready text.
            if (!IsTimerArmed(nIDEvent) && OwnLink().CountActivePorts() > 1) {
                OwnLink().COM_EndConfigBusy();
                if (!OwnLink().COM_GetServices().pMeasurePane) SetStatusMessage(statustext::MSG_READY);
            }
            return;
        default:
            OwnLink().COM_OnLinkTimer(nIDEvent);
            return;
    }
}

// The connection after the search and the grouping of multi-sensor ports. A search that found more
// sensors on multi-sensor interfaces than there are sensor slots connects the first four of them,
// as it does with four or fewer, instead of leaving the link waiting with the wait cursor on.
void CMainFrame::OnConnectAfterSearch() {
    OwnLink().COM_ConnectAfterSearch();
    const ILinkDiagnosisPane* diagnosis = OwnLink().COM_GetServices().pDiagnosisPane;
    const bool armed =
        IsTimerArmed(linktimer::FRAME_REACTIVATE_4XS) || IsTimerArmed(linktimer::FRAME_CONNECTION_END);
    if (armed || !diagnosis || !diagnosis->HasMultiportGroups() || OwnLink().COM_IsReselectPending() ||
        OwnLink().COM_IsLastUsedPortMissing())
        return;
    OwnLink().COM_BeginGroupReactivation();
    SetTimer(linktimer::FRAME_REACTIVATE_4XS, 50);
}

// --- Export ticker ------------------------------------------------------------------------------

void CMainFrame::OnExportTickerEvent(WPARAM event) {
    if (!m_pRecording) return;
    if (event == frameid::EV_Count) {
        if (m_pRecording->IsValueStorageActive()) m_pRecording->OnConvertFileCount();
    } else if (event == frameid::EV_ConvertFileFinished) {
        const int mode = m_pRecording->DiagramAutoStorageMode();
        // With an automatic diagram the diagram's saving ends the storage later.
        if (mode != 1 && mode != 2) m_pRecording->OnAutoStorageDone(0);
    }
}

// --- Commands and prompts -----------------------------------------------------------------------

void CMainFrame::OnToggleSensorLog() {
    AfxMessageBox(m_SensorLog.ToggleSwitch(), MB_OK);
}

UINT CMainFrame::GetMessageString(UINT id) const {
    const UINT offset = static_cast<UINT>(m_nLanguageOffset);
    if (id == frameid::PROMPT_TREE) {
        const int prompt = m_pNavTree ? m_pNavTree->GetHelpStringId() : -1;
        return prompt >= 0 ? static_cast<UINT>(prompt) + offset : frameid::PROMPT_TREE + offset;
    }
    if (id >= frameid::PROMPT_COMMAND_FIRST && id <= frameid::PROMPT_COMMAND_LAST) return id + offset;
    return id;
}

UINT CMainFrame::MenuSelectPromptId(UINT itemId) const {
    if (m_pNavTree && m_pNavTree->HasHelpString(itemId) && m_nLanguageOffset > 0)
        return itemId + static_cast<UINT>(m_nLanguageOffset);
    return itemId;
}

// --- Device changes -----------------------------------------------------------------------------

MeasureRunState* CMainFrame::RunStateOfPane() const {
    ILinkMeasurePane* pane = Link().COM_GetServices().pMeasurePane;
    return pane ? &pane->RunState() : nullptr;
}

bool CMainFrame::IsMeasuring() const {
    const MeasureRunState* run = RunStateOfPane();
    return run && run->bRunning;
}

bool CMainFrame::IsRunEnded() const {
    const MeasureRunState* run = RunStateOfPane();
    return run && run->bRunEnded;
}

void CMainFrame::SetTriggerStarted(bool on) {
    if (MeasureRunState* run = RunStateOfPane()) run->bTriggerStarted = on;
}

BOOL CMainFrame::OnDeviceChange(WPARAM event, LPARAM data) {
    if (m_bIgnoreDeviceChange) return FALSE;
    const bool followUp = data == frameid::DEVICE_CHANGE_FOLLOW_UP;
    // The port manager follows its own port's arrival and removal through its own subscription,
    // which may hear of a change only after this window. A removal is handed to it first, so the
    // status text compared below already says whether the port in use is the one that went (a
    // second report of the same removal changes nothing there). An arrival is left to it: taken
    // up twice, it would open the port twice.
    if (!followUp && data != 0 && event == DBT_DEVICEREMOVECOMPLETE)
        OwnLink().COM_PassRemovalToPort(event, data);
    if (m_pSetupPages) m_pSetupPages->SetOnlyPreviousPortsState(2);
    if (event == DBT_DEVNODES_CHANGED && OwnLink().COM_IsPortDeviceArrived()) {
        OnNodesChanged(followUp);
        return TRUE;
    }
    if (data == 0) return TRUE;
    const auto* record = followUp ? nullptr : reinterpret_cast<const DeviceChangeRecord*>(data);
    const bool isPort = record && record->deviceType == DBT_DEVTYP_PORT;
    if (event == DBT_DEVICEARRIVAL && record) {
        if (m_pSetupPages) m_pSetupPages->EnableListProgress(false);
        OwnLink().COM_NoteDeviceArrival(isPort && !IsMeasuring());
        if (isPort && IsMeasuring()) m_bPortArrivedDuringRun = true;
    } else if (event == DBT_DEVICEREMOVECOMPLETE) {
        OnRemoval(followUp, isPort);
    }
    return TRUE;
}

// Node changes after a port arrived: the first waits a second for the rest, the follow-up (or the
// fourth) searches the ports anew.
void CMainFrame::OnNodesChanged(bool followUp) {
    ++m_nNodeChanges;
    if (m_nNodeChanges > 3 || followUp) KillTimer(frameid::TIMER_NODES_CHANGED_FOLLOW_UP);
    if (m_pSetupPages) m_pSetupPages->EnableListProgress(true);
    OwnLink().COM_ClosePortsOnNodesChanged(GetSafeHwnd());
    if (m_nNodeChanges == 1 && !followUp) {
        BeginWaitCursorOnce();
        SetTimer(frameid::TIMER_NODES_CHANGED_FOLLOW_UP, frameid::DEVICE_FOLLOW_UP_MS);
        return;
    }
    if (m_nNodeChanges < 4 && !followUp) return;
    m_nNodeChanges = 0;
    // The connection pane's update searches anew; without the pane the frame starts the search the
    // update would start.
    if (m_pSetupPages)
        m_pSetupPages->UpdatePorts();
    else
        SetTimer(linktimer::FRAME_START_SEARCH, frameid::START_SEARCH_MS);
    OwnLink().COM_EndPortArrival();
}

// Noted during the run, the arrival was not searched for: a sensor plugged in then would never be
// taken back (an interface's port stays out of every later run). It is searched for as the
// follow-up of its node change would have.
void CMainFrame::TakeUpPortArrivedDuringRun() {
    if (!std::exchange(m_bPortArrivedDuringRun, false)) return;
    OwnLink().COM_NoteDeviceArrival(true);
    OnNodesChanged(true);
}

void CMainFrame::OnRemoval(bool followUp, bool portRemoved) {
    // However the run ends (its stream falls silent at once; the removal of an interface's port is
    // dealt with a second later, once the others have had time to go too), it ends by the removal.
    if (portRemoved && m_pRecording) m_pRecording->NotePortRemoved();
    if (m_pSetupPages) m_pSetupPages->EnableListProgress(true);
    ++m_nRemovals;
    if (m_nRemovals == 2) OwnLink().COM_SetPortManRecreated();
    if (m_nRemovals == 1 && !followUp && OwnLink().GroupOfSensor(0) >= 0) {
        SetTimer(frameid::TIMER_REMOVAL_FOLLOW_UP, frameid::DEVICE_FOLLOW_UP_MS);
        BeginWaitCursorOnce();
        return;
    }
    if (m_nRemovals < 4 && !followUp && OwnLink().GroupOfSensor(0) >= 0) return;
    KillTimer(frameid::TIMER_REMOVAL_FOLLOW_UP);
    m_nRemovals = 0;
    if (!followUp && !portRemoved) return;
    OwnLink().COM_SavePortList();
    const std::string status = OwnLink().COM_GetPortStatusText();
    if (!IsMeasuring()) {
        if (OwnLink().ActivePort() != status)
            if (ILinkMeasurePane* pane = OwnLink().COM_GetServices().pMeasurePane) pane->DisconnectSensor();
        const int ports = OwnLink().CountActivePorts();
        if (ports > 1) {
            for (int n = 0; n < std::min(ports, ISensorLink::SENSORS); ++n)
                if (!OwnLink().COM_HasSensorPort(n)) SetIgnoreDeviceChange(true);
            OwnLink().COM_CloseSensorPorts(0, std::min(ports, ISensorLink::SENSORS));
        }
        OwnLink().COM_ReselectPort(0, 0);
        return;
    }
    if (OwnLink().ActivePort() != status) {
        OwnLink().COM_TakePortStatusAsActive();
        m_bSensorRemoved = true;
        if (m_pRecording) m_pRecording->StopMeasurement();
        if (m_pSettingsPane) m_pSettingsPane->CancelSoftwareConfigDialog();
    } else {
        OwnLink().COM_DelaySearch();
    }
}
