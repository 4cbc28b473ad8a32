// The status bar of the main window: a message pane that takes the free width, then fixed panes
// (clock, date, ...) at the right end, each addressed by its index or its indicator id.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/WinTypes.h"

class CFrameWnd;
class QStatusBar;
class QLabel;

constexpr UINT ID_SEPARATOR = 0;  // the indicator id of the message pane

class CStatusBar {
public:
    CStatusBar();
    ~CStatusBar();
    CStatusBar(const CStatusBar&) = delete;
    CStatusBar& operator=(const CStatusBar&) = delete;

    BOOL Create(CFrameWnd& frame, UINT id);
    // One pane per indicator id; ID_SEPARATOR marks the message pane.
    BOOL SetIndicators(std::span<const UINT> indicators);
    int GetCount() const { return static_cast<int>(m_panes.size()); }
    int CommandToIndex(UINT id) const;
    BOOL SetPaneText(int index, std::string_view text);
    std::string GetPaneText(int index) const;
    BOOL ShowWindow(int showCommand);
    BOOL IsWindowVisible() const;
    UINT GetDlgCtrlID() const { return m_id; }
    QStatusBar* GetWidget() const { return m_pBar; }

private:
    QStatusBar* m_pBar = nullptr;
    UINT m_id = 0;
    std::vector<UINT> m_ids;
    std::vector<QLabel*> m_panes;
};
