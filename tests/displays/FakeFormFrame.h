/*
 * Fakes the two frame interfaces the display forms and bars call. Each fake installs itself with
 * SetDisplayFormFrame or SetMainFrameServices in its constructor and passes nullptr in its
 * destructor. CFakeFormFrame logs each action call as a short string in calls, answers queries
 * from public fields, and forwards averaging to a CAveragingRings that StartRecord prepares.
 * CFakeBarFrame hands out whatever bars and forms a test assigns, and CRegistrationWindow provides
 * the main window handle and keeps every message it receives.
 */
#pragma once
// A main frame for the display forms' tests: a message window that keeps the registrations it
// receives, the records of a fake display frame, the calls the forms make, and settable answers.

#include <array>
#include <string>
#include <vector>

#include "controls/docking/FrameServices.h"
#include "displays/AveragingRings.h"
#include "displays/DisplayFormFrame.h"
#include "platform/MsgWnd.h"
#include "tests/displays/FakeDisplayFrame.h"

class CRegistrationWindow : public CMsgWnd {
public:
    struct Registration {
        UINT message;
        WPARAM form;
        LPARAM tag;
    };
    // Records each message in arrival order and answers 0, so a test can check which registrations
    // a form sent, with which form and tag.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        received.push_back({message, wParam, lParam});
        return 0;
    }
    std::vector<Registration> received;
};

class CFakeFormFrame : public IDisplayFormFrame {
public:
    // Installs this fake as the display form frame; the destructor's nullptr ends the registration
    // together with the object.
    CFakeFormFrame() { SetDisplayFormFrame(this); }
    ~CFakeFormFrame() override { SetDisplayFormFrame(nullptr); }

    HWND GetMainWindow() const override { return window.GetSafeHwnd(); }
    IDisplayFrame& Displays() override { return displays; }
    // Positions 0 to 3 map through sensorIndex, while any other channel, negatives included, comes
    // back unchanged, e.g. 7 gives 7.
    int GetSensorIndex(int channel) const override {
        return channel >= 0 && channel < 4 ? sensorIndex[static_cast<std::size_t>(channel)] : channel;
    }
    // Action calls only append a description such as "tare 2" to calls, so tests compare the
    // sequence of strings.
    void ApplyTare(int channel) override { calls.push_back("tare " + std::to_string(channel)); }
    void ResetMinHold(int channel) override { calls.push_back("min " + std::to_string(channel)); }
    void ResetMaxHold(int channel) override { calls.push_back("max " + std::to_string(channel)); }
    // Passes bRecord as the record flag, so the result depends on whether StartRecord has set the
    // flag and initialised the rings.
    bool ReduceByAveraging(int index, double value, double* result) override {
        return rings.ReduceByAveraging(index, value, bRecord, result);
    }
    bool HasRunRecord() const override { return bRecord; }
    DiagramRunSettings GetDiagramSettings() const override { return settings; }
    bool IsTriggerWaiting() const override { return bTriggerWait; }
    int GetDiagramShownFlag() const override { return 1; }
    bool IsSetupPending() const override { return false; }
    int GetDiagramAutoStorageMode() const override { return nAutoStorage; }
    std::string GetDiagramFolder() const override { return folder; }
    // Every diagram path is built from folder, e.g. folder "out" gives "out/diagram".
    std::string MakeAutoSaveDiagramName() override { return folder + "/diagram"; }
    std::string PreparedDiagramName() const override { return folder + "/diagram"; }
    std::string GetChosenDiagramPath() const override { return folder + "/chosen.bmp"; }
    std::string GetTempDiagramPath() const override { return folder + "/temp.bmp"; }
    void PrepareDiagramCapture() override { calls.push_back("capture"); }
    CRect GetCaptureRect() const override { return captureRect; }
    void RestoreDiagramBar() override { calls.push_back("restore"); }
    void PrintDiagramPage() override { calls.push_back("print"); }
    bool IsSensorRemoved() const override { return false; }
    bool IsClosePending() const override { return false; }
    void UpdateDisplays(int event) override { calls.push_back("displays " + std::to_string(event)); }
    void SetStatusMessage(int id) override { calls.push_back("status " + std::to_string(id)); }
    void FocusMeasuringPane() override { calls.push_back("focus"); }
    void EndWaitCursorOnce() override { calls.push_back("end wait"); }
    void OnAutoStorageDone(int result) override { calls.push_back("stored " + std::to_string(result)); }
    void ReportDiagramNotSaved(const std::string& path, const std::string& reason) override {
        calls.push_back("not saved " + path + ": " + reason);
    }
    void StopRunForLackOfMemory() override { calls.push_back("stop: out of memory"); }

    // Rate reduction by factor n for a run whose record has begun.
    void StartRecord(int factor) {
        bRecord = true;
        rings.InitAveraging(0, 4, {0, 0, 0, 0}, factor);
    }

    CRegistrationWindow window;
    // The sensor index map: channel position to display record.
    std::array<int, 4> sensorIndex = {0, 1, 2, 3};
    CFakeDisplayFrame displays;
    CAveragingRings rings;
    DiagramRunSettings settings;
    bool bRecord = false;
    bool bTriggerWait = false;
    int nAutoStorage = 0;
    CRect captureRect;
    std::string folder;
    std::vector<std::string> calls;
};

// The frame's side of the bars: which bar is which and the forms they host, registered for the
// bars' own layout of the value fields and of the diagram.
class CFakeBarFrame : public IMainFrameServices {
public:
    CFakeBarFrame() { SetMainFrameServices(this); }
    ~CFakeBarFrame() override { SetMainFrameServices(nullptr); }

    // An index outside 0 to kViewBars-1 yields nullptr rather than reading past views.
    CDockingBar* GetViewBar(int i) const override { return i >= 0 && i < kViewBars ? views[i] : nullptr; }
    CDockingBar* GetDiagramBar() const override { return diagramBar; }
    CDockingBar* GetNavigationBar() const override { return nullptr; }
    int GetShownFlag(int) const override { return 1; }
    bool IsStartupPending() const override { return false; }
    // Channels outside 0 to 3 yield nullptr rather than reading past forms.
    IChannelDisplayForm* GetChannelForm(int c) const override { return c >= 0 && c < 4 ? forms[c] : nullptr; }
    IDiagramForm* GetDiagramForm() const override { return diagram; }
    BOOL ToggleViewOfBar(const CDockingBar*) override { return FALSE; }
    void OnViewDigitalDisplay(UINT) override {}
    void OnViewDiagram() override {}
    void OnViewNavigationBar() override {}
    // Header display ids count up from 10026 by index, so index 2 gives 10028.
    UINT DIGITALVIEWS_GetIDOfHeaderDisplay(int i) const override { return 10026 + static_cast<UINT>(i); }

    // All start null; a test assigns only the bars and forms it needs.
    CDockingBar* views[kViewBars] = {};
    IChannelDisplayForm* forms[4] = {};
    CDockingBar* diagramBar = nullptr;
    IDiagramForm* diagram = nullptr;
};
