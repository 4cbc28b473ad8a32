#pragma once
// What the display forms (the four channel displays, the pass/fail light and the diagram) need of
// the main frame beyond the value displays' records: the window they register with, the holds and
// the tare, the chart's rate reduction, the run's chart settings, and the steps around saving the
// diagram picture. The frame implements it and sets it once it exists. UI thread only.

#include <array>
#include <string>

#include "platform/WinTypes.h"
#include "platform/gdi/Rect.h"

class IDisplayFrame;

// Registration messages the forms post to the main window: wParam the form, lParam kFormRegistered.
constexpr UINT WM_REGISTER_CHANNEL_FORM_A = 1011;  // 1011 to 1014 for channels A to D
constexpr UINT WM_REGISTER_DIAGRAM_FORM = WM_USER + 186;
constexpr UINT WM_REGISTER_LIGHT_FORM = WM_USER + 501;
constexpr LPARAM kFormRegistered = 222;

// The chart entries of the measurement settings for one run.
struct DiagramRunSettings {
    double dMeasuringPeriod = 0.001;  // seconds between two value vectors
    int nReductionFactor = 1;
    bool bXEnabled = true;
    int nXSource = 1;  // 0 off, 1 time, 2 to 5 channels A to D
    std::array<bool, 4> bChannelOn{};
    std::array<int, 4> nChannelSource{};
};

class IDisplayFormFrame {
public:
    virtual ~IDisplayFormFrame() = default;
    virtual HWND GetMainWindow() const = 0;
    virtual IDisplayFrame& Displays() = 0;
    // The record index the sensor index map gives for a channel position.
    virtual int GetSensorIndex(int channel) const = 0;

    virtual void ApplyTare(int channel) = 0;
    virtual void ResetMinHold(int channel) = 0;
    virtual void ResetMaxHold(int channel) = 0;

    // The chart's rate reduction: true with the mean of the last values for reduction ring `index`
    // (0 the x value, 1 to 4 channels A to D).
    virtual bool ReduceByAveraging(int index, double value, double* result) = 0;
    // The run's record has begun.
    virtual bool HasRunRecord() const = 0;
    virtual DiagramRunSettings GetDiagramSettings() const = 0;
    virtual bool IsTriggerWaiting() const = 0;
    // The view state's shown flag of the diagram bar.
    virtual int GetDiagramShownFlag() const = 0;
    virtual bool IsSetupPending() const = 0;

    // Saving the diagram picture.
    virtual int GetDiagramAutoStorageMode() const = 0;  // 1 or 2: save at the end of a run
    virtual std::string GetDiagramFolder() const = 0;
    // Prepares the automatic file names and answers the diagram file name without extension.
    virtual std::string MakeAutoSaveDiagramName() = 0;
    // The diagram file name the last preparation made, without extension.
    virtual std::string PreparedDiagramName() const = 0;
    virtual std::string GetChosenDiagramPath() const = 0;
    virtual std::string GetTempDiagramPath() const = 0;
    // Brings the diagram bar into the size of the documentation's capture mode.
    virtual void PrepareDiagramCapture() = 0;
    // The size of that capture for a picture painted off the screen: the bar stays as it is (a run's
    // automatic storage puts no window over the user's).
    virtual void PrepareDiagramCaptureOffScreen() { PrepareDiagramCapture(); }
    // The screen rectangle of the diagram bar for the last capture; empty when the bar was left as
    // it was.
    virtual CRect GetCaptureRect() const = 0;
    virtual void RestoreDiagramBar() = 0;
    virtual void PrintDiagramPage() = 0;
    virtual bool IsSensorRemoved() const = 0;
    virtual bool IsClosePending() const = 0;
    virtual void UpdateDisplays(int event) = 0;
    virtual void SetStatusMessage(int stringId) = 0;
    virtual void FocusMeasuringPane() = 0;
    virtual void EndWaitCursorOnce() = 0;
    virtual void OnAutoStorageDone(int result) = 0;
    // A diagram picture could not be written to path; reason says why.
    virtual void ReportDiagramNotSaved(const std::string& path, const std::string& reason) = 0;
    // The chart's store could take no more points: the run stops and keeps what it recorded.
    virtual void StopRunForLackOfMemory() = 0;
    // The folder of the automatic diagram pictures exists or is made now.
    virtual bool CreateDiagramFolder(const std::string& folder);
};

IDisplayFormFrame* GetDisplayFormFrame();
void SetDisplayFormFrame(IDisplayFormFrame* frame);

class CWnd;
// A form in a bar that floats hands the keyboard focus to the main window when the Alt key goes
// down in it, so the menu can be reached from a floating display; docked, the key works as ever.
void HandAltKeyFromFloatingBar(CWnd& form);
