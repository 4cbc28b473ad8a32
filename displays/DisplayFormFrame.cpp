/*
 * Holds the single display-form frame that the forms reach through GetDisplayFormFrame, makes the
 * diagram folder, and moves the Alt key's focus from a form in a floating bar to the main window.
 */
#include "displays/DisplayFormFrame.h"

#include <filesystem>

#include "controls/docking/DockingBar.h"
#include "platform/wnd/AltKeyFocus.h"

namespace {
IDisplayFormFrame* g_frame = nullptr;
}

IDisplayFormFrame* GetDisplayFormFrame() {
    return g_frame;
}
void SetDisplayFormFrame(IDisplayFormFrame* frame) {
    g_frame = frame;
}

bool IDisplayFormFrame::CreateDiagramFolder(const std::string& folder) {
    std::error_code ec;
    std::filesystem::create_directory(folder, ec);
    // An existing folder makes create_directory answer without an error, so is_directory decides
    // the result.
    return !ec && std::filesystem::is_directory(folder, ec);
}

void HandAltKeyFromFloatingBar(CWnd& form) {
    plat::WatchAltKey(form, [&form] {
        const CDockingBar* bar = nullptr;
        // The nearest docking bar among the form's ancestors decides whether the form floats.
        for (const CWnd* w = form.GetParent(); w && !bar; w = w->GetParent())
            bar = dynamic_cast<const CDockingBar*>(w);
        if (bar && bar->IsFloatingBar() && GetDisplayFormFrame()) plat::FocusMainWindowOf(form);
    });
}
