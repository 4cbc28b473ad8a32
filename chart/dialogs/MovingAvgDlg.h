// Asks the kind and the window size of a moving average the curve page adds to the chart.
#pragma once

#include "platform/ui/DialogWnd.h"

class CMovingAvgDlg : public CDialog {
public:
    explicit CMovingAvgDlg(CWnd* parent);
    ~CMovingAvgDlg() override;

    // The kinds in the order of the list: "simple", "linear", "exponential", "triangular",
    // "sine weighted", as the new curve's name carries them.
    static const char* KindText(int kind);

    int m_iKind = 0;
    int m_iWindowSize = 10;
    // The largest window size; set before the dialog runs.
    int m_iMaximum = 100;

protected:
    std::vector<DlgControl> Layout() const override;
    BOOL OnInitDialog() override;
    void OnOK() override;
};
