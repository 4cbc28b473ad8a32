#pragma once
// The frame's main menu: the image menu loaded from menu 128 on the frame's menu bar, its texts in
// the current language, the enabled and ticked state of its items before a drop-down opens, and the
// dispatch of its commands (also those of the navigation tree and the shortcuts) to the frame.

#include "app/MenuCommands.h"
#include "controls/menu/ImageMenu.h"

class CMainFrame;

// What the menu's save commands ask of the recording above the frame. Until one is registered, those
// commands do nothing.
class IFrameStorageServices {
public:
    virtual ~IFrameStorageServices() = default;
    virtual bool IsExportRunning() const = 0;
    virtual void SaveMeasuredValues() = 0;
    virtual void SaveDiagramBitmap() = 0;
};

// What the menu's print and help commands ask of the layers above the frame (printing, the about box
// and the notice). Until one is registered, those commands do nothing.
class IFrameMenuServices {
public:
    virtual ~IFrameMenuServices() = default;
    virtual void PrintDiagram() = 0;
    virtual void ShowInfo() = 0;
    virtual void ShowAdvice(int languageOffset, int captionStringId) = 0;
};

class CFrameMenu {
public:
    explicit CFrameMenu(CMainFrame& frame);

    // Loads menu 128, gives it its pictures and texts and puts it on the frame's menu bar.
    bool Install();
    // Texts and commands in the current language; false when a text was missing.
    bool SetMenuTexts(bool initial);
    // Sets the enabled and ticked state of every command item of a drop-down about to open.
    void OnInitMenuPopup(HMENU popup);
    // Runs a menu command 10001-10030; false for any other id.
    bool OnCommand(UINT id);

    CImageMenu& Menu() { return m_menu; }

private:
    CMainFrame& m_frame;
    CImageMenu m_menu;
};
