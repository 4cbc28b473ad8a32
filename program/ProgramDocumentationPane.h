#pragma once
// The documentation pane (pane 136 of the view) in the running program: its factory, its
// registrations with the frame, and what it asks of the program, answered from the frame and the
// run, which holds the documentation record the outputs follow.

#include "measurement/DlgDocumentation.h"

class CMainFrame;
class CProgramRun;

class CProgramDocumentationPane : public IDocumentationPaneHost {
public:
    CProgramDocumentationPane(CMainFrame& frame, CProgramRun& run);
    ~CProgramDocumentationPane() override;

    // Hands the view the pane's factory.
    void Install();
    CDlgDocumentation* Pane() const { return m_pPane; }

    // IDocumentationPaneHost
    int GetLanguageOffset() const override;
    bool IsStartUpPending() const override;
    bool TakeTextsPending() override;
    CDocumentationRecord& Documentation() override;
    void OnDocumentationChanged() override;
    void MarkMeasuringPaneTexts() override;
    void StopMeasure() override;

private:
    CMainFrame& m_frame;
    CProgramRun& m_run;
    CDlgDocumentation* m_pPane = nullptr;  // owned by the view
};
