/*
 * Ties the documentation pane's window to the records this object keeps. The constructor builds
 * the stored documentation settings and the texts over them. Install registers those settings with
 * the frame and gives the view a factory for the pane. The host methods answer the pane from the
 * frame, the run and the calibration pane. A pane made while a run is set is handed to the run as
 * well.
 */
#include "program/ProgramDocumentationPane.h"

#include "app/MainFrame.h"
#include "app/TrqView.h"
#include "measurement/DlgMeasureDiagram.h"
#include "platform/Folders.h"
#include "program/ProgramCalibration.h"
#include "program/ProgramRun.h"
#include "setup/DlgSensorCalibration.h"

CProgramDocumentationPane::CProgramDocumentationPane(CMainFrame& frame)
    : m_frame(frame),
      m_settings([&frame] {
          // The user's locale decides the decimal sign and the column separator of the files.
          return CDocumentationSettings::Environment{frame.GetLanguageOffset(), frame.m_sEnvReg.iIdOfDecSep,
                                                     frame.m_sEnvReg.iIdOfColSep, plat::DocumentsDir()};
      }),
      m_texts(m_settings.Documentation()) {}

CProgramDocumentationPane::~CProgramDocumentationPane() = default;

void CProgramDocumentationPane::Install() {
    m_frame.AddPaneSettings(&m_settings);
    CTrqView::SetPaneFactory(CDlgDocumentation::PANE_ID, [this](CWnd& view) -> std::unique_ptr<CWnd> {
        auto pane = std::make_unique<CDlgDocumentation>(*this);
        // A pane that fails to create goes back to the view as null and is not registered with the
        // frame or the run.
        if (!pane->CreatePane(&view)) return nullptr;
        m_pPane = pane.get();
        m_frame.SetDocumentationPane(m_pPane);
        m_frame.SetPaneLanguage(CTrqView::IndexOfPane(CDlgDocumentation::PANE_ID), m_pPane);
        if (m_pRun) m_pRun->SetDocumentationPane(m_pPane);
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
    // A pending retext is reported at most once: the flag is cleared as it is taken, so the next
    // call returns false until the frame sets it again.
    if (!m_frame.IsPaneTextsPending(index)) return false;
    m_frame.ClearPaneTextsPending(index);
    return true;
}
void CProgramDocumentationPane::MarkMeasuringPaneTexts() {
    if (!m_pRun) return;
    if (CDlgMeasureDiagram* pane = m_pRun->Pane()) pane->SetRefreshOnShow();
}
void CProgramDocumentationPane::StopMeasure() {
    if (m_pRun) m_pRun->StopMeasure();
}
void CProgramDocumentationPane::KeepStepDialogPlace(const CRect& place) {
    // Without a calibration pane, or before its window exists, the place is dropped.
    if (CDlgSensorCalibration* pane = m_pCalibration ? m_pCalibration->Pane() : nullptr)
        pane->m_rcStepDialog = place;
}
CMsgWnd* CProgramDocumentationPane::MainFrameWindow() {
    return &m_frame;
}
void CProgramDocumentationPane::SetViewNeed(CSize need) {
    m_frame.SetClientMinimumSize(need);
}
