#pragma once
// The documentation pane (pane 136 of the view) in the running program: its factory, its
// registrations with the frame, and what it asks of the program. It owns what the pane stands for
// as long as the frame it was composed for: the documentation record with its texts (kept in the
// stored settings), the header and end texts with the start and stop time of the last run, and the
// automatic file names. The view makes and destroys the pane's window on its own schedule; the
// run's files read all of it from here, whether the window is there or not.

#include "measurement/AutoFileNames.h"
#include "measurement/DlgDocumentation.h"
#include "measurement/DocumentationSettings.h"
#include "measurement/DocumentationTexts.h"

class CMainFrame;
class CProgramCalibration;
class CProgramRun;

class CProgramDocumentationPane : public IDocumentationPaneHost {
public:
    explicit CProgramDocumentationPane(CMainFrame& frame);
    ~CProgramDocumentationPane() override;

    // The run that stops when the pane is shown and whose measuring pane shows the storage modes.
    void SetRun(CProgramRun* run) { m_pRun = run; }
    // The adjustment pane, whose step dialogs open where the automatic-storage notice was left.
    void SetCalibration(CProgramCalibration* calibration) { m_pCalibration = calibration; }
    // Registers the stored settings with the frame and hands the view the pane's factory.
    void Install();
    CDlgDocumentation* Pane() const { return m_pPane; }

    CDocumentationTexts& Texts() { return m_texts; }
    CAutoFileNames& FileNames() { return m_names; }
    // Keeps the record in the stored settings when it changed; true when it was written.
    bool Store() { return m_settings.Changed(); }

    // IDocumentationPaneHost
    int GetLanguageOffset() const override;
    bool IsStartUpPending() const override;
    bool TakeTextsPending() override;
    CDocumentationRecord& Documentation() override { return m_settings.Documentation(); }
    void OnDocumentationChanged() override { Store(); }
    void MarkMeasuringPaneTexts() override;
    void StopMeasure() override;
    void KeepStepDialogPlace(const CRect& place) override;
    CMsgWnd* MainFrameWindow() override;
    void SetViewNeed(CSize need) override;

private:
    CMainFrame& m_frame;
    CProgramRun* m_pRun = nullptr;
    CProgramCalibration* m_pCalibration = nullptr;
    CDocumentationSettings m_settings;
    CDocumentationTexts m_texts;
    CAutoFileNames m_names;
    CDlgDocumentation* m_pPane = nullptr;  // owned by the view
};
