// The program's main window: a top-level window with a menu area, docking areas around a client
// area, and a status bar. Its messages go to a message target of the caller's (the frame object):
// closing the window from the title bar or the window manager arrives there as a posted WM_CLOSE,
// and the target decides whether and when the window goes (DestroyFrame). Shortcuts set with
// AddShortcut arrive as WM_COMMAND with their command id.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/MsgWnd.h"
#include "platform/gdi/Rect.h"

class QMainWindow;
class QWidget;
class CFrameWidget;

class CFrameWnd {
public:
    CFrameWnd();
    virtual ~CFrameWnd();
    CFrameWnd(const CFrameWnd&) = delete;
    CFrameWnd& operator=(const CFrameWnd&) = delete;

    // Creates the window hidden; messages of the window go to target.
    BOOL CreateFrame(CMsgWnd& target, std::string_view title);
    // Destroys the window with everything docked in it; no WM_CLOSE is sent.
    void DestroyFrame();
    bool IsFrameCreated() const { return m_pWidget != nullptr; }
    QMainWindow* GetWidget() const;
    // The client area: a window created in it fills it.
    QWidget* GetClientHost() const;
    // The least size the client area's window needs to show whole: where the window leaves less,
    // the client area scrolls. 0 by 0 when any size will do.
    void SetClientMinimumSize(CSize size);
    CSize GetClientMinimumSize() const;

    BOOL ShowWindow(int showCommand);
    BOOL IsWindowVisible() const;
    void SetWindowText(std::string_view text);
    std::string GetWindowText() const;
    // The outer rectangle in screen coordinates, and the size of the client area.
    CRect GetWindowRect() const;
    CSize GetClientSize() const;
    void MoveWindow(int x, int y, int width, int height);
    // The user (or the window manager) moved the window, keeping its size, to this outer rectangle
    // in screen coordinates; the moves have come to rest. The rectangle the window is to stand at:
    // a different top-left corner moves it there. The window's own placements (MoveWindow) and a
    // maximised window are not asked; neither where the window system tells no program its place.
    virtual CRect OnWindowMoved(const CRect& window);
    // SW_MAXIMIZE shows the window maximised; IsMaximized tells whether it is. The window's place:
    // the top-left corner of its outer frame and its size without the window manager's decorations;
    // the normal one is the place it has when not maximised.
    bool IsMaximized() const;
    CRect GetNormalWindowRect() const;
    void SetWindowRect(const CRect& rect);
    // The work area of the screen the window stands on (the primary one before it is shown).
    static CRect GetWorkArea();

    // A key chord ("Ctrl+Shift+L") that sends WM_COMMAND with commandId to the target.
    void AddShortcut(std::string_view keys, UINT commandId);

    // The layout of the docked bars as the layer stores it, and whether a stored layout can be read
    // back for the bars of this window.
    std::vector<std::uint8_t> SaveDockState() const;
    bool IsDockStateReadable(std::span<const std::uint8_t> state) const;
    // Puts the bars where a stored layout has them; false (nothing changed) when it cannot be read.
    bool RestoreDockState(std::span<const std::uint8_t> state);

    // The arrow cursor becomes the wait cursor for the whole program, and back.
    static void BeginWaitCursor();
    static void EndWaitCursor();

    // The window as drawn now, as a PNG file.
    bool GrabToFile(const std::filesystem::path& png) const;

private:
    CFrameWidget* m_pWidget = nullptr;
};
