#pragma once
// What the module operations, running on the module worker's thread, ask of the user interface.
// The worker's side of each call is carried over to the UI thread: a message box waits there for the
// user's answer, the rest is shown when the UI thread gets to it.

#include <string>

#include "platform/WinTypes.h"

class IModuleUi {
public:
    virtual ~IModuleUi() = default;
    // Shows a message box (MB_* type) and returns the button chosen.
    virtual int MessageBox(const std::string& text, UINT type) = 0;
    // The progress of the port's row in the connection page's list (column 6), in percent.
    virtual void Progress(int row, int percent) = 0;
    // The configuration dialog's status line.
    virtual void Status(const std::string& text) = 0;
    // An address the search found, for the dialog's target list.
    virtual void AddTarget(const std::string& address) = 0;
    // A diagnostic line for the developer (standard error); the user does not see it.
    virtual void Diagnostic(const std::string& line) = 0;
};
