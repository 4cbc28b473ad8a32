#pragma once
// What the start-up search dialog and the connection page need of the main frame. The frame
// implements it; the windows here reach the link, the frame's timers and the settings only through
// it.

#include <string>
#include <vector>

#include "platform/WinTypes.h"

class ISensorLink;
class CDlgSensorConnection;
class CMsgWnd;
class IEthernetInterfaceModule;

class ISetupFrame {
public:
    virtual ~ISetupFrame() = default;

    // 0 German, 1000 English, 2000 French.
    virtual int GetLanguageOffset() const = 0;
    // The sensor link's front door: its port tables and sensors, and its commands.
    virtual ISensorLink& Link() = 0;
    // The frame's timers: the search start (31) and the steps of the port search.
    virtual void SetFrameTimer(UINT_PTR id, UINT elapseMs) = 0;
    virtual void KillFrameTimer(UINT_PTR id) = 0;
    // Asks the main window to close (which ends the program).
    virtual void PostCloseToMainWindow() = 0;
    virtual void SetMainWindowTitle(const std::string& title) = 0;
    // A window that registers itself with the frame under a tag and a message code.
    virtual void RegisterChildWindow(CMsgWnd* window, int tag, UINT code) = 0;
    // The connection page the frame keeps, or null while there is none.
    virtual CDlgSensorConnection* ConnectionPage() = 0;
    // A number of the program's settings.
    virtual int GetProfileInt(const std::string& section, const std::string& name, int def) const = 0;
    // The one-time start flag: set until the frame's start-up work is done.
    virtual bool IsStartingUp() const = 0;
    // Ends the wait cursor the search began (once, however often asked).
    virtual void EndWaitCursorOnce() = 0;
    // Lets the user switch panes again after the search.
    virtual void ClearPaneSwitchLock() = 0;
    // Whether a language switch came while the connection page was hidden; asking clears it.
    virtual bool TakePaneTextsPending() = 0;
    // An upper range value (a decimal number text in the base unit of its quantity) in the display
    // format of channel form 0 (A) or 1 (B): the value with its unit.
    virtual std::string FormatUpperRangeValue(int channel, const std::string& valueText, char quantity) = 0;
    // The Ethernet interface module code, when the program has it.
    virtual IEthernetInterfaceModule* EthernetModule() { return nullptr; }
    // Begins the wait cursor (once, however often asked).
    virtual void BeginWaitCursorOnce() = 0;
    // The start-up dialog mirrors its search progress into the connection page's list.
    virtual void EnableListProgress(bool on) = 0;
    // The search probes only the maker's USB interface ports (the start-up dialog's flag, which
    // the frame keeps in the settings).
    virtual bool IsUsbOnly() const = 0;
    virtual void SetUsbOnly(bool on) = 0;
    // The groups of multi-sensor interfaces the last detection found: each the names of the group's
    // ports, its leader's first.
    virtual std::vector<std::vector<std::string>> MultiportGroups() const = 0;
    // The diagnosis pane's list of the system's ports is read anew (before a search).
    virtual void RefreshSystemPortList() = 0;
    // A running measurement is stopped, as the measuring pane's Stop button does.
    virtual void StopMeasurement() = 0;
    // The frame lets device changes pass while a vanished port is being dealt with.
    virtual bool IsIgnoringDeviceChange() const = 0;
    // The message about stored settings that could not be read whole, if it is still due: the
    // search found no sensor, so the start-up dialog stays and the main window does not show.
    virtual void ShowSettingsMessageOnce() {}
};
