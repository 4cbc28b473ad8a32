#include "program/ProgramMenuServices.h"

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

// The live chart as it stands, on one page of the printer the user chooses.
void CProgramMenuServices::PrintDiagram() {
    CAFormDiagram* diagram = m_displays.DiagramForm();
    if (CChart* chart = diagram ? diagram->Chart().GetChart() : nullptr) chart->OnPrint();
}

void CProgramMenuServices::ShowInfo() {
    CDlgInfo dialog(m_frame.GetLanguageOffset());
    m_fnRunModal(dialog);
}

void CProgramMenuServices::ShowAdvice(int languageOffset, int captionStringId) {
    CDlgAdvice dialog(languageOffset, plat::LoadStringOrEmpty(static_cast<UINT>(captionStringId)));
    m_fnRunModal(dialog);
}
