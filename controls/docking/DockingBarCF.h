// A docking bar with a caption band: the bar's title in caption colours, active while the keyboard
// focus is inside the bar. It keeps the main frame's view state in line when the user hides the bar,
// and lays out what it hosts: the seven value fields of a channel display with fonts fitted to their
// size, or the diagram form.
#pragma once

#include <string>

#include "controls/docking/DockingBarG.h"
#include "controls/docking/FrameServices.h"

class CDockingBarCF : public CDockingBarG {
public:
    CDockingBarCF();

    static constexpr int kFields = 7;
    // Field k sits in rectangle k + 3; -1 for any other k.
    static int FieldRectIndex(int field) { return field >= 0 && field < kFields ? field + 3 : -1; }

    void LayoutValueFields();
    BOOL ComputeFieldFont(int field);

    BOOL IsCaptionActive() const { return m_bActive; }
    // The first paint after the frame registered has found it.
    bool HasFoundFrame() const { return m_pMainFrame != nullptr; }
    const std::string& CaptionFace() const { return m_sFontFace; }
    // 0 the client rectangle, 1 the one of the last layout, 2 the value area, 3 to 9 the fields, 10
    // the value field when the fonts were last fitted.
    const CRect& Rect(int index) const { return m_rect[index]; }
    const LOGFONT& FieldFont(int field) const { return m_lfField[field]; }
    const LOGFONT& AppliedFont(int field) const { return m_lfApplied[field]; }
    // The desktop's gradient-caption setting.
    static void SetGradientCaptions(bool on) { s_bGradientCaptions = on; }
    static bool GradientCaptions() { return s_bGradientCaptions; }

protected:
    void PaintGripper(CDC& dc, const CRect& client) override;
    void OnUpdateCmdUI() override;
    void OnNcLButtonUp(int hitCode, CPoint point) override;
    void OnHiddenByUser() override;
    void OnPaint(CDC& dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnTextChanged() override;
    void OnPaneFocus(bool inside) override;

    void FirstPaint();
    bool FrameReady() const;
    void PlaceChannelFields(int channel);
    void ApplyFieldFont(int field);

    BOOL m_bActive = FALSE;
    bool m_bFocusInside = false;
    std::string m_sFontFace;
    BOOL m_bFirstPaint = TRUE;
    IMainFrameServices* m_pMainFrame = nullptr;
    CRect m_rect[11];
    double m_dAspect = 3.0;
    double m_dInvAspect = 0.3333333333333333;
    CFont m_font[kFields];
    LOGFONT m_lfField[kFields];
    LOGFONT m_lfApplied[kFields];
    BOOL m_bFirstUse[kFields] = {TRUE, TRUE, TRUE, TRUE, TRUE, TRUE, TRUE};

    static inline bool s_bGradientCaptions = true;
};
