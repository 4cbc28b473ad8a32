#include "program/ProgramMenuServices.h"

#include "app/DiagramPrint.h"
#include "app/DlgAdvice.h"
#include "app/DlgInfo.h"
#include "app/MainFrame.h"
#include "chart/Chart.h"
#include "displays/AFormDiagram.h"
#include "platform/StringTable.h"
#include "program/ProgramDisplays.h"

CProgramMenuServices::CProgramMenuServices(CMainFrame& frame, CProgramDisplays& displays)
    : m_frame(frame), m_displays(displays), m_fnRunModal([](CDialog& dialog) { return dialog.DoModal(); }) {}

CProgramMenuServices::~CProgramMenuServices() = default;

void CProgramMenuServices::Install() {
    m_frame.SetMenuServices(this);
}

// The print's capture of the diagram bar, then the diagram form's save of the chart on its next timer
// tick, which prints the framed page.
void CProgramMenuServices::PrintDiagram() {
    CAFormDiagram* diagram = m_displays.DiagramForm();
    if (!diagram) return;
    m_frame.BeginWaitCursorOnce();
    const int mode = diagramprint::kCapturePrint;
    m_frame.PrepareDiagramCapture(&mode);
    diagram->StartSavePrint();
}

void CProgramMenuServices::ShowInfo() {
    CDlgInfo dialog(m_frame.GetLanguageOffset());
    m_fnRunModal(dialog);
}

void CProgramMenuServices::ShowAdvice(int languageOffset, int captionStringId) {
    CDlgAdvice dialog(languageOffset, plat::LoadStringOrEmpty(static_cast<UINT>(captionStringId)));
    m_fnRunModal(dialog);
}
