#pragma once
// The about box (Help > Info): the program's picture, its name, what it is, the copyright line and
// its version, on white. The texts are the same in every language; only the title follows it.

#include "controls/WndImage.h"
#include "platform/ui/DialogWnd.h"

class CDlgInfo : public CDialog {
public:
    static constexpr UINT IDC_PICTURE = 1492;
    static constexpr UINT IDC_PRODUCT = 1375;
    static constexpr UINT IDC_PURPOSE = 1361;
    static constexpr UINT IDC_COPYRIGHT = 1363;
    static constexpr UINT IDC_VERSION = 1365;
    static constexpr UINT IDB_PICTURE = 140;

    explicit CDlgInfo(int languageOffset);

    CWndImage& Picture() { return m_picture; }

protected:
    std::vector<DlgControl> Layout() const override;
    void CreateCustom(UINT id, const CRect& rect) override;
    BOOL OnInitDialog() override;
    // The about box is painted on white.
    void OnPaint(CDC& dc) override;

private:
    CWndImage m_picture;
    CBitmap m_bitmap;
    int m_iLanguageOffset;
};
