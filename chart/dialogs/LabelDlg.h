// The properties of one free text label of the chart: background colour, border, alignment, font
// and text colour, transparency, and the curve it is connected to. A modal dialog.
#pragma once

#include <memory>

#include "chart/colourpicker/ColorButton.h"
#include "platform/ui/DialogWnd.h"

class CChartLabel;

class CLabelDlg : public CDialog {
public:
    // The dialog runs with no parent window, whatever is passed.
    explicit CLabelDlg(CWnd* parent = nullptr);
    ~CLabelDlg() override;

    void SetLabel(CChartLabel* label) { m_pLabel = label; }
    // Writes the dialog's values to the label.
    void Apply();
    CColorButton* GetColorButton() const { return m_colourButton.get(); }

    // Makes this dialog the one a label opens from its "Properties" menu item.
    static void UseForChartLabels();

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    std::vector<DlgControl> Layout() const override;
    void CreateCustom(UINT id, const CRect& rect) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void ChooseFont();

    CChartLabel* m_pLabel = nullptr;
    std::unique_ptr<CColorButton> m_colourButton;
};
