#pragma once
// The software scaling dialog of one channel as the measurement settings pane opens it. The dialog
// belongs to the sensor set-up; the frame makes and runs it for the pane.

#include <string>

#include "sensorlink/LinkServices.h"

// One channel's scaling: what the dialog starts with and, after IDOK, what the user chose.
struct SoftwareScalingEdit {
    // The channel's display record (0 to 3).
    int channel = 0;
    // The factor from the sensor's own unit to the unit of the scaling (0: none yet), and its text.
    double factor = 0.0;
    std::string unit;
};

// The dialog while it is open: the link hands it the reading it asked for, and a device change
// closes it.
class ISoftwareScalingDialog : public ILinkSoftwareConfigDialog {
public:
    // Closes with IDCANCEL.
    virtual void OnBtnCancel() = 0;
};
