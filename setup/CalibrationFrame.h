#pragma once
// What the sensor adjustment pane and its step dialogs need of the main frame, the measuring pane
// and the link. The program implements it.

#include <string>

#include "platform/WinTypes.h"

class CMsgWnd;
class ICalibrationLink;

class ICalibrationFrame {
public:
    virtual ~ICalibrationFrame() = default;

    // 0 German, 1000 English, 2000 French.
    virtual int GetLanguageOffset() const = 0;
    // The frame has finished its start-up: panes are laid out and step dialogs placed from then on.
    virtual bool IsSetUpFinished() const = 0;
    virtual void BeginWaitCursorOnce() = 0;
    virtual void EndWaitCursorOnce() = 0;
    // Switches the view to the sensor connection page.
    virtual void ShowSensorConnectionPane() = 0;
    // The measuring pane's stop of a running measurement, and its control-signal state.
    virtual void StopMeasure() = 0;
    virtual bool IsControlSignalOn() const = 0;
    // Whether the language changed while the pane was hidden; asking clears it.
    virtual bool TakePaneTextsPending() = 0;
    // The frame's slot of a step dialog (its registration message): the dialog registers while it
    // is shown, and the slot is empty again as soon as that dialog is gone.
    virtual void RegisterStepDialog(CMsgWnd* dialog, UINT message) = 0;
    virtual CMsgWnd* StepDialog(UINT message) const = 0;

    virtual ICalibrationLink& Link() = 0;
};
