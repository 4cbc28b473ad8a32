#include "program/ProgramDocumentationPane.h"

#include "app/MainFrame.h"
#include "app/TrqView.h"
#include "measurement/DlgMeasureDiagram.h"
#include "program/ProgramRun.h"

CProgramDocumentationPane::CProgramDocumentationPane(CMainFrame& frame, CProgramRun& run)
    : m_frame(frame), m_run(run) {}

CProgramDocumentationPane::~CProgramDocumentationPane() = default;

void CProgramDocumentationPane::Install() {
    CTrqView::SetPaneFactory(CDlgDocumentation::PANE_ID, [this](CWnd& view) -> std::unique_ptr<CWnd> {
        auto pane = std::make_unique<CDlgDocumentation>(*this);
        if (!pane->CreatePane(&view)) return nullptr;
        m_pPane = pane.get();
        m_frame.SetDocumentationPane(m_pPane);
        m_frame.SetPaneLanguage(CTrqView::IndexOfPane(CDlgDocumentation::PANE_ID), m_pPane);
        m_run.SetDocumentationPane(m_pPane);
        return pane;
    });
}

int CProgramDocumentationPane::GetLanguageOffset() const {
    return m_frame.GetLanguageOffset();
}
bool CProgramDocumentationPane::IsStartUpPending() const {
    return m_frame.IsSetUpPending();
}
bool CProgramDocumentationPane::TakeTextsPending() {
    const int index = CTrqView::IndexOfPane(CDlgDocumentation::PANE_ID);
    if (!m_frame.IsPaneTextsPending(index)) return false;
    m_frame.ClearPaneTextsPending(index);
    return true;
}
CDocumentationRecord& CProgramDocumentationPane::Documentation() {
    return m_run.Documentation();
}
void CProgramDocumentationPane::OnDocumentationChanged() {
    m_run.DocumentationChanged();
}
void CProgramDocumentationPane::MarkMeasuringPaneTexts() {
    if (CDlgMeasureDiagram* pane = m_run.Pane()) pane->SetRefreshOnShow();
}
void CProgramDocumentationPane::StopMeasure() {
    m_run.StopMeasure();
}
