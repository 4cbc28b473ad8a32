#pragma once
// The frame's print and help commands: the live chart printed through the print dialog, the about
// box and the notice dialog.

#include <functional>

#include "app/FrameMenu.h"

class CDialog;
class CMainFrame;
class CProgramDisplays;

class CProgramMenuServices : public IFrameMenuServices {
public:
    CProgramMenuServices(CMainFrame& frame, CProgramDisplays& displays);
    ~CProgramMenuServices() override;

    void Install();
    void PrintDiagram() override;
    void ShowInfo() override;
    void ShowAdvice(int languageOffset, int captionStringId) override;

    // Runs a dialog modally; tests replace it to drive the dialog without a modal loop.
    using ModalRunner = std::function<int(CDialog&)>;
    void SetModalRunner(ModalRunner runner) { m_fnRunModal = std::move(runner); }

private:
    CMainFrame& m_frame;
    CProgramDisplays& m_displays;
    ModalRunner m_fnRunModal;
};
