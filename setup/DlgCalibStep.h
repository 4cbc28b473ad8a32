#pragma once
// What the step dialogs of a sensor adjustment and the uncertainty dialogs share: the caption, the
// pane whose run they belong to, their texts in the frame's language, and the place on the screen
// each one opens at, which is where the user left the one before.

#include <string>

#include "platform/ui/DialogWnd.h"

class CDlgSensorCalibration;

class CDlgCalibStep : public CDialog {
public:
    // captionId: the German-block string of the caption; the size in dialog units.
    CDlgCalibStep(CDlgSensorCalibration& pane, int captionId, int cxDlu, int cyDlu);
    ~CDlgCalibStep() override;

protected:
    BOOL OnInitDialog() override;

    // The string of the German-block number in the frame's language.
    std::string Text(int germanId) const;
    // Opens at the left and top the pane keeps for the next step dialog (keeping its own size, so
    // that its texts fit).
    void PlaceAtStepRect();
    // The place the next step dialog opens at: this one's.
    void StoreStepRect();
    // The dialog's slot in the frame: registered while the dialog is shown.
    void RegisterWithFrame(UINT message);

    CDlgSensorCalibration& m_pane;

private:
    int m_iCaptionId;
};
