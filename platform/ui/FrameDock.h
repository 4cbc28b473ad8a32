// A plain docking bar of the main window: a titled area that docks on one side of the frame, can be
// moved to another side or float, and hosts one window of the layer (created in GetContentHost()).
// Its object name is "bar" and its id, under which the frame's stored layout knows it.
#pragma once

#include <string>
#include <string_view>

#include "platform/WinTypes.h"

class CFrameWnd;
class QDockWidget;
class QWidget;

enum class DockSide { Left, Right, Top, Bottom };

class CFrameDock {
public:
    CFrameDock();
    ~CFrameDock();
    CFrameDock(const CFrameDock&) = delete;
    CFrameDock& operator=(const CFrameDock&) = delete;

    BOOL Create(CFrameWnd& frame, std::string_view title, UINT id);
    // Sides the bar may be docked on.
    void EnableDocking(bool left, bool right, bool top, bool bottom);
    void DockAt(DockSide side);
    // Docks the bar on the side of other, directly below (or right of, in a row) it.
    void DockBelow(CFrameDock& other);
    QWidget* GetContentHost() const;
    QDockWidget* GetWidget() const { return m_pDock; }

    void SetWindowText(std::string_view title);
    std::string GetWindowText() const;
    BOOL ShowWindow(int showCommand);
    BOOL IsWindowVisible() const;
    bool IsFloating() const;
    UINT GetDlgCtrlID() const { return m_id; }

private:
    CFrameWnd* m_pFrame = nullptr;
    QDockWidget* m_pDock = nullptr;
    QWidget* m_pHost = nullptr;
    UINT m_id = 0;
};
