// Asks how many values a trend runs on beyond the curve's last point, and the highest degree of a
// polynomial trend.
#pragma once

#include "platform/ui/DialogWnd.h"

class CTrendDlg : public CDialog {
public:
    static constexpr int kMinDegree = 2;
    static constexpr int kMaxDegree = 20;
    static constexpr int kMaxExtension = 100000000;

    explicit CTrendDlg(CWnd* parent);
    ~CTrendDlg() override;

    int m_iExtension = 0;
    int m_iMaxDegree = 5;
    // The most values the trend may run on; the curve page lowers it to what the curve allows.
    int m_iExtensionLimit = kMaxExtension;

protected:
    std::vector<DlgControl> Layout() const override;
    BOOL OnInitDialog() override;
    void OnOK() override;
};
