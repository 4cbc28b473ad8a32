// What the docking bars need of the application's main frame and of its display forms. The frame
// implements these and registers itself once it exists; until then the bars lay out nothing.
#pragma once

#include "platform/WinTypes.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/Rect.h"

class CDockingBar;

// The seven value controls of one channel's display form: the current value, tare, minimum and
// maximum fields, then the "Tara", "min Reset" and "max Reset" buttons.
class IChannelDisplayForm {
public:
    virtual ~IChannelDisplayForm() = default;
    // Position and size of field k (0 to 6) in the bar's client coordinates; no z-order change.
    virtual void PlaceValueControl(int field, const CRect& rect) = 0;
    // The font of field k, redrawn.
    virtual void SetValueFont(int field, const CFont& font) = 0;
};

class IDiagramForm {
public:
    virtual ~IDiagramForm() = default;
    // Fits the form and its chart to the bar's client area when bar is the frame's diagram bar.
    virtual void FitToBar(const CDockingBar* bar, CRect client) = 0;
};

class IMainFrameServices {
public:
    static constexpr int kViewBars = 5;  // channels A to D, then the pass/fail light

    virtual ~IMainFrameServices() = default;
    // Bars by role; nullptr for a bar the frame does not have.
    virtual CDockingBar* GetViewBar(int index) const = 0;
    virtual CDockingBar* GetDiagramBar() const = 0;
    virtual CDockingBar* GetNavigationBar() const = 0;
    // Shown flags of the view state (1 = shown): the view bars 0 to 4, then 5 the diagram bar and
    // 6 the navigation bar.
    virtual int GetShownFlag(int index) const = 0;
    // True while the frame is still being built.
    virtual bool IsStartupPending() const = 0;
    virtual IChannelDisplayForm* GetChannelForm(int channel) const = 0;
    virtual IDiagramForm* GetDiagramForm() const = 0;

    // Toggles the view of the bar; false when the bar is none of the frame's.
    virtual BOOL ToggleViewOfBar(const CDockingBar* bar) = 0;
    // Command 10026 to 10030: the view bars of channels A to D and the pass/fail light.
    virtual void OnViewDigitalDisplay(UINT commandId) = 0;
    virtual void OnViewDiagram() = 0;
    virtual void OnViewNavigationBar() = 0;
    virtual UINT DIGITALVIEWS_GetIDOfHeaderDisplay(int index) const = 0;
};

// The application's main frame, or nullptr before it registered.
IMainFrameServices* GetMainFrameServices();
void SetMainFrameServices(IMainFrameServices* frame);
