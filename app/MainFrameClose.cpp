// The frame's end and its input rules: the close (also during a run), the shortcuts every window of
// the frame shares, the copy of an edit's selection, and the window's smallest size.
#include <algorithm>

#include "app/FrameIds.h"
#include "app/FrameLink.h"
#include "app/FrameNavigation.h"
#include "app/MainFrame.h"
#include "app/WindowPlacement.h"
#include "platform/Utf8.h"
#include "platform/ui/FrameGeometry.h"
#include "platform/wnd/WndDefs.h"

namespace {
constexpr UINT kMouseMovedMs = 1000;
constexpr int kMinTrackWidth = 800;
constexpr int kMinTrackHeight = 705;
constexpr int kMinTrackHeightMeasuring = 735;
}  // namespace

// --- Close --------------------------------------------------------------------------------------

void CMainFrame::OnCloseApp() {
    // While a sensor is being initialised or restarted the close waits for the user to ask again;
    // the second request closes all the same, so a link that never gets ready cannot keep the
    // program open.
    if (!OwnLink().COM_IsSensorReady() && !m_bCloseRefused) {
        m_bCloseRefused = true;
        return;
    }
    if (m_pRunControl && m_pRunControl->IsTriggerArmedWaiting()) m_sCloseRequests.whileTriggerWaits = true;
    // A run already asked to end for a close: this close is its answer, or the user's second one.
    if (m_sCloseRequests.duringStreamedRun || m_sCloseRequests.duringPolledRun) {
        CloseNow();
        return;
    }
    OwnLink().COM_SetMeasureRate();
    if (!IsRunInProgress()) {
        CloseNow();
        return;
    }
    if (OwnLink().IsStreamMode())
        m_sCloseRequests.duringStreamedRun = true;
    else
        m_sCloseRequests.duringPolledRun = true;
    // The end of the run writes its outputs and posts the close again.
    if (m_pRunControl) m_pRunControl->StopMeasure();
}

void CMainFrame::CloseNow() {
    if (m_pRunControl) {
        m_pRunControl->AbortExportTicker();
        m_pRunControl->FreeRecord();
    }
    m_SensorLog.SetEndBannerPending();
    for (int n = 0; n < std::min(OwnLink().CountActivePorts(), ISensorLink::SENSORS); ++n)
        WriteSensorLog(n, "OnCloseApp()", "");
    // The save below writes only what was read: a user who closes before the search has ended
    // learns of the lines left out all the same.
    ShowSettingsMessageOnce();
    DestroyWindow();
}

// --- Shortcuts ----------------------------------------------------------------------------------

bool CMainFrame::HandleShortcut(const plat::InputMessage& message) {
    if (message.message == WM_MOUSEMOVE) {
        const bool inTree = m_pNavigation &&
                            plat::IsWindowWithin(message.window, m_pNavigation->Tree().Control().GetWidget());
        if (m_bMouseMoved && !inTree) {
            m_bMouseMoved = false;
            SetStatusMessage(0);
            SetTimer(frameid::TIMER_MOUSE_MOVED, kMouseMovedMs);
        }
        return false;
    }
    if (message.message == WM_KEYUP) {
        if (message.key != VK_F1 + 4 || m_nPaneId != kPaneSensorConnection) return false;
        if (m_pSetupPages) m_pSetupPages->UpdatePorts();
        return true;
    }
    if (message.message != WM_KEYDOWN) return false;
    if (message.key == VK_ESCAPE) return true;
    if (!message.ctrl) return false;
    switch (message.key) {
        case VK_TAB:
            SwitchPaneByTab(!message.shift);
            return true;
        case 'C':
        case 'X':
            CopyToClipboard(message);
            return true;
        case 'D':
            OnFileSaveDiagram();
            return true;
        case 'E':
            OnFileExit();
            return true;
        case 'M':
            OnFileSaveMeasuredValues();
            return true;
        case 'P':
            OnFilePrint();
            return true;
        case 'R':
            OnViewResetViews();
            return true;
        case 'S':
            return true;
        case 'L':
            if (message.shift) OnToggleSensorLog();
            return true;
        default:
            return false;
    }
}

void CMainFrame::CopyToClipboard(const plat::InputMessage& message) {
    const auto selection = plat::GetEditSelection(message.window);
    if (!selection || selection->start >= selection->end) return;
    const auto size = static_cast<int>(selection->text.size());
    if (selection->start >= size) return;
    const auto first = static_cast<std::size_t>(selection->start);
    const auto count = static_cast<std::size_t>(std::min(selection->end, size) - selection->start);
    const std::string text = plat::EncodeUtf8(std::u32string_view(selection->text).substr(first, count));
    if (!text.empty()) plat::SetClipboardText(text);
}

// --- Window size --------------------------------------------------------------------------------

CSize CMainFrame::MinTrackSize(int paneId, const CRect& workArea) {
    const int height = paneId == kPaneMeasureDiagram ? kMinTrackHeightMeasuring : kMinTrackHeight;
    return {std::min(kMinTrackWidth, workArea.Width()), std::min(height, workArea.Height())};
}

void CMainFrame::ApplyMinTrackSize() {
    plat::SetFrameMinimumSize(*this, MinTrackSize(m_nPaneId, CFrameWnd::GetWorkArea()));
}

// The bound is the area of both monitors; a window that shows on one monitor only is kept on that
// one. What sticks out on the left or at the top is moved in first, then what sticks out on the
// right or at the bottom.
CRect CMainFrame::ClampMovedWindow(const CRect& window, const CRect& monitor0, const CRect& monitor1) {
    const MonitorSlots monitors{monitor0, monitor1};
    const MonitorShare share = ::MonitorIndexOfRect(window, monitors);
    CRect bound = CombineMonitorRects(monitor0, monitor1);
    if (share.share0 <= 0.0 || share.share1 <= 0.0) bound = monitors[static_cast<std::size_t>(share.index)];
    CRect r = window;
    if (r.left < bound.left) r.OffsetRect(bound.left - r.left, 0);
    if (r.top < bound.top) r.OffsetRect(0, bound.top - r.top);
    if (r.right > bound.right) r.OffsetRect(bound.right - r.right, 0);
    if (r.bottom > bound.bottom) r.OffsetRect(0, bound.bottom - r.bottom);
    return r;
}

// The window system tells a move once it has been made (a window manager, not the program, moves the
// window while the user drags it): a window that left the monitors is put back when it rests.
CRect CMainFrame::OnWindowMoved(const CRect& window) {
    if (m_wndDiagramBar.GetInteraction()) return window;
    return ClampMovedWindow(window, GetMonitorRect(0), GetMonitorRect(1));
}
