// The frame's status line: the numbered state messages and the storage progress.
#include "app/FrameIds.h"
#include "app/MainFrame.h"
#include "app/MenuCommands.h"
#include "app/StatusTexts.h"
#include "platform/StringTable.h"
#include "platform/wnd/Menu.h"

// Numbers other than 0 and the store progress are remembered in m_nLastStatusId, and 0 shows that
// remembered message again, or clears the line when there is none. While a hold is active the line
// is left alone. It also stays unchanged unless the status item's check state is exactly 1. The
// progress values stored by SetStoreProgress go into every text built here.
void CMainFrame::SetStatusMessage(int number) {
    if (number != 0 && number != statustext::MSG_STORE_PROGRESS) m_nLastStatusId = number;
    if (m_nStatusHolds > 0) return;
    if (m_sTreeStates.checkState[menucmd::ITEM_STATUS] != 1) return;
    const statustext::StoreProgress progress{m_dStoreProgress, m_dStoreSpeed, m_bStopWatchRunning};
    if (number == 0) {
        SetStatusText(m_nLastStatusId == 0 ? std::string()
                                           : statustext::MessageText(m_nLastStatusId, m_nLanguageOffset, progress));
        return;
    }
    SetStatusText(statustext::MessageText(number, m_nLanguageOffset, progress));
}

// Holds nest: only the first hold shows its message, and later holds only raise the count, so an
// inner message cannot replace the held one.
void CMainFrame::HoldStatusMessage(int number) {
    if (m_nStatusHolds == 0) SetStatusMessage(number);
    ++m_nStatusHolds;
}

void CMainFrame::ReleaseStatusMessage() {
    // A release without a hold does nothing. The last release shows the remembered message again
    // through SetStatusMessage(0).
    if (m_nStatusHolds == 0) return;
    if (--m_nStatusHolds == 0) SetStatusMessage(0);
}

void CMainFrame::SetStatusText(const std::string& text) {
    m_strStatusText = text;
    m_wndStatusBar.SetPaneText(0, text);
}

void CMainFrame::SetStoreProgress(double percent, double speedKBs, bool stopWatchRunning) {
    m_dStoreProgress = percent;
    m_dStoreSpeed = speedKBs;
    m_bStopWatchRunning = stopWatchRunning;
}

// Given text becomes the kept status text. PROMPT_IDLE shows the kept text again, another id shows
// its prompt string, and 0 clears the pane. The id shown before is returned.
LRESULT CMainFrame::OnSetMessageString(WPARAM promptId, LPARAM text) {
    const UINT previous = m_nLastPromptId;
    const auto id = static_cast<UINT>(promptId);
    if (text) {
        m_strStatusText = reinterpret_cast<const char*>(text);
        m_wndStatusBar.SetPaneText(0, m_strStatusText);
    } else if (id == frameid::PROMPT_IDLE) {
        m_wndStatusBar.SetPaneText(0, m_strStatusText);
    } else if (id != 0) {
        m_wndStatusBar.SetPaneText(0, statustext::PromptLine(plat::LoadStringOrEmpty(GetMessageString(id))));
    } else {
        m_wndStatusBar.SetPaneText(0, "");
    }
    m_nLastPromptId = id;
    return static_cast<LRESULT>(previous);
}

// The prompt of the menu item under the pointer; once the menu closes, the kept status text again.
void CMainFrame::OnMenuSelect(UINT itemId, UINT flags, HMENU menu) {
    // Flags of 0xFFFF with no menu handle mean the menu has closed.
    if (flags == 0xFFFF && !menu) {
        OnSetMessageString(frameid::PROMPT_IDLE, 0);
        return;
    }
    // Separators and sub-menu headers have no prompt of their own, so the pane is cleared.
    if (itemId == 0 || (flags & (MF_SEPARATOR | MF_POPUP))) {
        OnSetMessageString(0, 0);
        return;
    }
    OnSetMessageString(MenuSelectPromptId(itemId), 0);
}

void CMainFrame::ShowPanePrompt() {
    const UINT command = menucmd::CommandOfPane(m_nPaneId);
    // A pane without a mode command falls back to the kept status text.
    OnSetMessageString(command != 0 ? command : frameid::PROMPT_IDLE, 0);
}
