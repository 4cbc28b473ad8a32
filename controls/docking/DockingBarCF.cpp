/*
 * Draws a docking bar's caption band and lays out value fields inside its client area. The band
 * gets a two-colour gradient and a title in a DPI-scaled font, rotated when docked in a row, in
 * active or inactive colours that follow whether focus is inside the bar. The first paint,
 * non-client release or hide looks up the main frame's services and resets the per-field font
 * state. Later paints fit a box into the client area and pass its rectangles to the channel form
 * or diagram form whose bar is this one. Fonts are rebuilt only when the box's top half changes
 * size.
 */
#include "controls/docking/DockingBarCF.h"

#include "platform/gdi/SysColor.h"

namespace {
// Adds c/2 before dividing, so positive results round half up, and returns -1 for a zero divisor.
// At 120 DPI, MulDiv(85, 96, 120) is (8160 + 60) / 120 = 68.
int MulDiv(int a, int b, int c) {
    return c == 0 ? -1 : static_cast<int>((static_cast<long long>(a) * b + c / 2) / c);
}
constexpr BYTE FF_SWISS_DEFAULT_PITCH = 0x20;
}  // namespace

CDockingBarCF::CDockingBarCF() : m_sFontFace(plat::FontFaceInstalled("Tahoma") ? "Tahoma" : "Arial") {}

// --- caption ---------------------------------------------------------------------------------------

void CDockingBarCF::PaintGripper(CDC& dc, const CRect& client) {
    if (!HasGripper()) return;
    const bool horz = IsDockedHorz();
    const CRect button = m_biHide.Rect();
    // The band lies outside the client rectangle. In a row it is 11 wide, left of the client area
    // and below the hide button. In a column it is 11 tall, above the client area and ending left
    // of that button.
    CRect band = client;
    if (horz) {
        band.left -= m_cyGripper + 1;
        band.right = band.left + 11;
        band.top = button.bottom + 3;
        band.InflateRect(1, 0);
    } else {
        band.top -= m_cyGripper + 1;
        band.bottom = band.top + 11;
        band.right = button.left - 3;
        band.InflateRect(0, 1);
    }

    const COLORREF c1 = GetSysColor(m_bActive ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
    if (!s_bGradientCaptions) {
        dc.FillSolidRect(band, c1);
    } else {
        const COLORREF c2 =
            GetSysColor(m_bActive ? COLOR_GRADIENTACTIVECAPTION : COLOR_GRADIENTINACTIVECAPTION);
        const int w = band.Width(), h = band.Height();
        // Each of the 64 strips mixes c1 toward c2 by i/64, so strip 32 is the average of each
        // channel. Bounds use w*i>>6, so neighbouring strips share edges. Strips that round to
        // nothing on a narrow band are skipped. In a row the gradient runs from the bottom up,
        // matching the rotated text.
        for (int i = 0; i < 64; ++i) {
            const auto mix = [i](int a, int b) { return (a * (64 - i) + b * i) >> 6; };
            const COLORREF c = RGB(mix(GetRValue(c1), GetRValue(c2)), mix(GetGValue(c1), GetGValue(c2)),
                                   mix(GetBValue(c1), GetBValue(c2)));
            CRect step = band;
            if (!horz) {
                step.left = band.left + (w * i >> 6);
                step.right = band.left + (w * (i + 1) >> 6);
            } else {
                step.top = band.bottom - (h * (i + 1) >> 6);
                step.bottom = band.bottom - (h * i >> 6);
            }
            if (step.Width() >= 1 && step.Height() >= 1) dc.FillSolidRect(step, c);
        }
    }

    CFont font;
    // The point size is scaled by 96 over the device's horizontal DPI. An escapement of 900 makes
    // the title run upward from the band's bottom.
    if (font.CreatePointFont(MulDiv(85, 96, dc.GetDeviceCaps(LOGPIXELSX)), m_sFontFace)) {
        if (horz) {
            LOGFONT lf = font.LogFont();
            lf.lfEscapement = 900;
            font.CreateFontIndirect(&lf);
        }
        // SaveDC and RestoreDC undo the font, colour, mode and the clip to the band that keeps
        // long titles inside it.
        const int saved = dc.SaveDC();
        dc.SelectObject(font);
        dc.SetTextColor(GetSysColor(m_bActive ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
        dc.SetBkMode(TRANSPARENT);
        dc.IntersectClipRect(band);
        if (horz)
            dc.TextOut(band.left - 1, band.bottom - 3, GetWindowText());
        else
            dc.TextOut(band.left + 3, band.top - 1, GetWindowText());
        dc.RestoreDC(saved);
    }
    m_biHide.Paint(dc);
}

void CDockingBarCF::OnUpdateCmdUI() {
    if (!HasGripper()) return;
    const BOOL active = m_bFocusInside;
    // The non-client area is repainted only when the active state actually changes.
    if (active == m_bActive) return;
    m_bActive = active;
    if (m_pPane) m_pPane->UpdateNonClient();
}

void CDockingBarCF::OnPaneFocus(bool inside) {
    m_bFocusInside = inside;
    OnUpdateCmdUI();
}

// A click in the client area moves focus to the first child and shows the caption as active at
// once.
void CDockingBarCF::OnLButtonDown(UINT, CPoint) {
    if (m_pChild) m_pChild->SetFocus();
    m_bActive = TRUE;
    if (m_pPane) m_pPane->UpdateNonClient();
}

void CDockingBarCF::OnTextChanged() {
    if (m_pPane) m_pPane->UpdateNonClient();
}

// --- view state --------------------------------------------------------------------------------------

bool CDockingBarCF::FrameReady() const {
    // Layout needs the frame's services, a completed FirstPaint, and a frame that has finished
    // starting up.
    return m_pMainFrame && !m_bFirstPaint && !m_pMainFrame->IsStartupPending();
}

void CDockingBarCF::OnNcLButtonUp(int hitCode, CPoint point) {
    CDockingBarG::OnNcLButtonUp(hitCode, point);
    // Services are looked up here as well because a close click can arrive before any paint.
    if (!m_pMainFrame) FirstPaint();
    if (hitCode != HTCLOSE || !FrameReady()) return;
    IMainFrameServices& frame = *m_pMainFrame;
    // After a close, each view bar whose shown flag is 1 but whose window is hidden gets the
    // frame's view command.
    for (int i = 0; i < IMainFrameServices::kViewBars; ++i) {
        CDockingBar* bar = frame.GetViewBar(i);
        if (bar && frame.GetShownFlag(i) == 1 && !bar->IsVisible())
            frame.OnViewDigitalDisplay(frame.DIGITALVIEWS_GetIDOfHeaderDisplay(i));
    }
    if (CDockingBar* bar = frame.GetDiagramBar(); bar && frame.GetShownFlag(5) == 1 && !bar->IsVisible())
        frame.OnViewDiagram();
    if (CDockingBar* bar = frame.GetNavigationBar(); bar && frame.GetShownFlag(6) == 1 && !bar->IsVisible())
        frame.OnViewNavigationBar();
}

void CDockingBarCF::OnHiddenByUser() {
    if (!m_pMainFrame) FirstPaint();
    if (FrameReady()) m_pMainFrame->ToggleViewOfBar(this);
}

// --- value fields ------------------------------------------------------------------------------------

void CDockingBarCF::FirstPaint() {
    IMainFrameServices* frame = GetMainFrameServices();
    // Without services, m_bFirstPaint stays set, so the lookup is retried on the next paint or
    // click.
    if (!frame) return;
    m_pMainFrame = frame;
    for (int k = 0; k < kFields; ++k) {
        m_bFirstUse[k] = TRUE;
        m_lfField[k].lfHeight = m_lfField[k].lfWidth = 0;
        m_lfApplied[k].lfHeight = m_lfApplied[k].lfWidth = 0;
    }
    for (CRect& r : m_rect) r = CRect();
    // The 3:1 aspect pairs with the W/30 against H/10 test in LayoutValueFields.
    m_dAspect = 3.0;
    m_dInvAspect = 0.3333333333333333;
    m_bFirstPaint = FALSE;
}

void CDockingBarCF::OnPaint(CDC& dc) {
    CDockingBarG::OnPaint(dc);
    if (!m_pMainFrame) FirstPaint();
    if (FrameReady() && CWnd::IsWindowVisible()) LayoutValueFields();
}

void CDockingBarCF::OnSize(UINT type, int cx, int cy) {
    CDockingBarG::OnSize(type, cx, cy);
    // Invalidating on every resize makes OnPaint run the layout again.
    Invalidate();
}

void CDockingBarCF::LayoutValueFields() {
    const CRect client = GetClientRect();
    m_rect[0] = client;
    // m_rect[1] keeps the client rectangle of the last layout, so an unchanged size does no work.
    if (m_rect[0] == m_rect[1]) return;
    m_rect[1] = m_rect[0];

    const int W = client.right, H = client.bottom;
    int x, y, width, height;
    // An area narrower than 3:1 fits the width, otherwise the height, and centres the box. Each
    // side loses 12. For W=300, H=200: 10 < 20, so width is 288, height is 88, and the box sits at
    // (4, 4).
    if (W / 30.0 < H / 10.0) {
        width = W - 12;
        height = static_cast<int>(W * m_dInvAspect) - 12;
        x = 4;
        y = 4;
    } else {
        width = static_cast<int>(H * m_dAspect) - 12;
        height = H - 12;
        x = (W - width) / 2;
        y = 4;
    }
    const auto box = [](int bx, int by, int bw, int bh) { return CRect(bx, by, bx + bw, by + bh); };
    m_rect[2] = box(x, y, width, height);
    m_rect[3] = box(x, y, width, height / 2);
    // Below the top half, two rows of three fields sit with 4-pixel gaps. For width 288 and height
    // 88: fw is 93, fh is 18, y1 is 52.
    const int fw = (width - 8) / 3, fh = (height / 2 - 8) / 2;
    const int y1 = y + height / 2 + 4;
    for (int col = 0; col < 3; ++col) {
        const int fx = x + col * (fw + 4);
        m_rect[4 + col] = box(fx, y1, fw, fh);
        m_rect[7 + col] = box(fx, y1 + fh + 4, fw, fh);
    }

    if (!m_pMainFrame) return;
    // Only the first four view bars are checked, and a match skips the diagram check.
    for (int i = 0; i < 4; ++i) {
        if (m_pMainFrame->GetViewBar(i) == this) {
            PlaceChannelFields(i);
            return;
        }
    }
    if (m_pMainFrame->GetDiagramBar() == this)
        if (IDiagramForm* form = m_pMainFrame->GetDiagramForm()) form->FitToBar(this, client);
}

void CDockingBarCF::PlaceChannelFields(int channel) {
    IChannelDisplayForm* form = m_pMainFrame->GetChannelForm(channel);
    if (!form) return;
    for (int k = 0; k < kFields; ++k) form->PlaceValueControl(k, m_rect[FieldRectIndex(k)]);
    // Controls are placed on every layout, but fonts are recomputed only when the top half's size
    // differs from the one stored in m_rect[10].
    if (m_rect[3].Width() == m_rect[10].Width() && m_rect[3].Height() == m_rect[10].Height()) return;
    m_rect[10] = m_rect[3];
    for (int k = 0; k < kFields; ++k) {
        if (!ComputeFieldFont(k)) continue;
        ApplyFieldFont(k);
        form->SetValueFont(k, m_font[k]);
    }
}

void CDockingBarCF::ApplyFieldFont(int field) {
    LOGFONT& lf = m_lfField[field];
    // Fields 1 to 3 at exactly height 13 and width 4 are narrowed to width 3. The old font is
    // deleted before the new one is created.
    if (field >= 1 && field <= 3 && lf.lfHeight == 13 && lf.lfWidth == 4) lf.lfWidth = 3;
    m_font[field].DeleteObject();
    m_font[field].CreateFontIndirect(&lf);
}

BOOL CDockingBarCF::ComputeFieldFont(int field) {
    if (field < 0 || field >= kFields) return FALSE;
    // Field 0 uses divisors 18.7 and 1.05; fields 1 to 3 use width 19; later fields use 17.5 and
    // 1.45 in bold. A 93 by 18 rectangle gives a bold 5 by 12 font.
    double wDiv = 18.7, hDiv = 1.05;
    int weight = FW_NORMAL;
    if (field >= 1 && field <= 3) {
        wDiv = 19.0;
    } else if (field >= 4) {
        wDiv = 17.5;
        hDiv = 1.45;
        weight = FW_BOLD;
    }
    const CRect& r = m_rect[FieldRectIndex(field)];
    LOGFONT& lf = m_lfField[field];
    lf.lfWidth = static_cast<int>(r.Width() / wDiv);
    lf.lfHeight = static_cast<int>(r.Height() / hDiv);
    lf.lfWeight = weight;
    // Weight is not compared, so an unchanged width and height yields no new font.
    if (lf.lfWidth == m_lfApplied[field].lfWidth && lf.lfHeight == m_lfApplied[field].lfHeight) return FALSE;
    // The LOGFONT's other fields are filled only on a field's first use. Later calls change only
    // size and weight.
    if (m_bFirstUse[field]) {
        lf.lfEscapement = lf.lfOrientation = 0;
        lf.lfItalic = lf.lfUnderline = lf.lfStrikeOut = 0;
        lf.lfCharSet = 0;
        lf.lfOutPrecision = lf.lfClipPrecision = lf.lfQuality = 0;
        lf.lfPitchAndFamily = FF_SWISS_DEFAULT_PITCH;
        lf.SetFaceName("");
        m_bFirstUse[field] = FALSE;
    }
    m_lfApplied[field] = lf;
    return TRUE;
}
