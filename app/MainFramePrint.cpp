// The diagram's capture and its printed page: the diagram bar brought into the size of the capture
// and back, and the framed A4 page with the captured chart.
#include <filesystem>
#include <memory>
#include <system_error>

#include "app/DiagramPrint.h"
#include "app/MainFrame.h"
#include "app/MenuCommands.h"
#include "common/DateTimeText.h"
#include "common/FileHelpers.h"
#include "controls/ImageBitmap.h"
#include "controls/print/PrintPage.h"
#include "platform/Folders.h"
#include "platform/gdi/PrintDC.h"
#include "platform/gdi/ResourceImage.h"
#include "platform/ui/PrintDialog.h"

using namespace diagramprint;

namespace {

constexpr const char* kTempDiagramFile = "TEMP_DIAGRAM.bmp";
constexpr const char* kLogoFileSuffix = "_TEMP.bmp";
constexpr UINT kLogoBitmap = 1287;
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr const char* kPrintFace = "Courier New";
constexpr const char* kDocumentName = "Messen";

DockArea AreaOfDockBarId(UINT id) {
    switch (id) {
        case AFX_IDW_DOCKBAR_TOP:
            return DockArea::Top;
        case AFX_IDW_DOCKBAR_LEFT:
            return DockArea::Left;
        case AFX_IDW_DOCKBAR_RIGHT:
            return DockArea::Right;
        case AFX_IDW_DOCKBAR_FLOAT:
            return DockArea::Float;
        default:
            return DockArea::Bottom;
    }
}

// A font of the page: the context's font in the print face, its size in tenths of a point taken at
// the screen's resolution, as the page's sizes are reckoned.
CFont PageFontOf(const CDC& dc, PageFont size) {
    LOGFONT lf;
    dc.GetCurrentFont().GetLogFont(&lf);
    CFont point;
    point.CreatePointFont(size.tenthsOfPoint, kPrintFace);
    lf.lfHeight = point.LogFont().lfHeight;
    lf.lfWidth = 0;
    lf.lfWeight = size.weight;
    lf.SetFaceName(kPrintFace);
    CFont font;
    font.CreateFontIndirect(&lf);
    return font;
}

// A text centred on x with its top at y.
void CentredText(CDC& dc, const CFont& font, const std::string& text, CPoint at, int halfWidth) {
    if (text.empty()) return;
    const CFont old = dc.SelectObject(font);
    CRect box(at.x - halfWidth, at.y, at.x + halfWidth, at.y + 1);
    dc.DrawText(text, &box, DT_CENTER | DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX);
    dc.SelectObject(old);
}

void Line(CDC& dc, const PageGeometry& page, double x0, double y0, double x1, double y1) {
    dc.MoveTo(page.At(x0, y0));
    dc.LineTo(page.At(x1, y1));
}

}  // namespace

// The temporary picture of the captured diagram and the logo of the printed page live in the data
// folder; the logo is written there from the program's picture when it is missing.
void CMainFrame::PrepareTempBitmapPaths() {
    // The user's data folder itself may not be there yet on a new account: it is made first, so only
    // a real failure is reported.
    std::string dataHome;
    std::error_code ignored;
    if (GetLocalAppDataPath(dataHome)) std::filesystem::create_directories(dataHome, ignored);
    const std::filesystem::path folder = CreateDataFolder(plat::kCompanyFolder);
    m_strTempDiagramPath = (folder / kTempDiagramFile).string();
    m_strLogoPath = (folder / (std::string(plat::kCompanyFolder) + kLogoFileSuffix)).string();
    if (FileExists(m_strLogoPath)) return;
    CBitmap logo;
    if (plat::LoadResourceBitmap(kLogoBitmap, kWhite, logo)) SaveBitmapFile(m_strLogoPath, logo);
}

// The bar's client rectangle of a capture mode (null: the documentation's diagram size); empty, with
// m_bCaptureAsIs set, for the mode that leaves the bar as it is.
CRect CMainFrame::CaptureRectOfMode(const int* mode) {
    const int chosen = mode ? *mode : (m_pDocumentation ? m_pDocumentation->GetDiagramSize() : kCaptureMax);
    CRect rect;
    if (chosen != kCaptureAsIs)
        rect = TakeOffFrame(
            CaptureRect(chosen, CEnvironment::GetWorkArea(), GetVirtualWorkArea(), m_sEnvReg.rectVirtualWorkArea));
    m_bCaptureAsIs = rect.Width() <= 0 || rect.Height() <= 0 || !m_wndDiagramBar.GetPane();
    return m_bCaptureAsIs ? CRect() : rect;
}

CRect CMainFrame::PrepareDiagramCaptureOffScreen() {
    m_bCaptureOffScreen = true;
    m_rectCapture = CaptureRectOfMode(nullptr);
    return m_rectCapture;
}

CRect CMainFrame::PrepareDiagramCapture(const int* mode) {
    m_bCaptureOffScreen = false;
    CViewBarDiagram& bar = m_wndDiagramBar;
    m_bDiagramWasVisible = bar.IsWindowVisible() != FALSE;
    if (!m_bDiagramWasVisible) ShowControlBar(bar, true);

    const UINT dockBarId = bar.GetDockBarID();
    if (dockBarId >= AFX_IDW_DOCKBAR_TOP && dockBarId <= AFX_IDW_DOCKBAR_FLOAT)
        m_nDiagramDockBarId = dockBarId;
    // The floating size is kept whatever the bar's place: the capture's size is not the user's.
    const CSize floatSize = bar.GetFloatingSize();
    CPoint floatCorner(m_rectDiagramFloat.left, m_rectDiagramFloat.top);
    if (dockBarId == AFX_IDW_DOCKBAR_FLOAT && bar.GetPane()) {
        const CRect window = bar.GetPane()->GetWindowRectInSite();
        floatCorner = CPoint(window.left, window.top);
    }
    m_rectDiagramFloat =
        CRect(floatCorner.x, floatCorner.y, floatCorner.x + floatSize.cx, floatCorner.y + floatSize.cy);

    const CRect rect = CaptureRectOfMode(mode);
    if (!m_bCaptureAsIs) {
        bar.SetFloatingRect(rect.left, rect.top, rect.right, rect.bottom);
        bar.GetPane()->Float(rect);
        bar.GetPane()->ResizeFloating(rect.Size());
    }
    m_rectCapture = rect;
    return rect;
}

void CMainFrame::RestoreDiagramBar() {
    if (m_bCaptureOffScreen) {
        m_bCaptureOffScreen = false;
        return;
    }
    CViewBarDiagram& bar = m_wndDiagramBar;
    if (!m_bCaptureAsIs && bar.GetPane()) {
        const CRect& r = m_rectDiagramFloat;
        bar.SetFloatingRect(r.left, r.top, r.right, r.bottom);
        if (m_nDiagramDockBarId == AFX_IDW_DOCKBAR_FLOAT) {
            bar.GetPane()->ResizeFloating(r.Size());
        } else {
            bar.GetPane()->Dock(AreaOfDockBarId(m_nDiagramDockBarId));
            if (m_pDockSite) m_pDockSite->RecalcLayout();
        }
    }
    if (!m_bDiagramWasVisible || m_sTreeStates.checkState[menucmd::ITEM_DIAGRAM] == 0)
        ShowControlBar(bar, false);
}

void CMainFrame::PrintDiagramPage() {
    plat::PrintDialogRequest request;
    request.allPages = true;
    request.selection = false;
    request.pageNumbers = false;
    std::unique_ptr<CPrintDC> printer = plat::ChoosePrinter(GetSafeHwnd(), request);
    if (!printer) return;
    CPrintDC& dc = *printer;

    // The resolution is the printer's own, always a positive number of dots per inch.
    const int dpi = dc.GetDeviceCaps(LOGPIXELSY);
    if (dpi <= 0) return;
    m_nPrintDpi = dpi;
    const int width = dc.GetDeviceCaps(HORZRES), height = dc.GetDeviceCaps(VERTRES);
    const PageGeometry page = MakePageGeometry(dpi, width, height);
    const CFont large = PageFontOf(dc, LargeFont(dpi));
    const CFont medium = PageFontOf(dc, MediumFont(dpi));
    const CFont small = PageFontOf(dc, SmallFont(dpi));

    if (dc.StartDoc(kDocumentName) <= 0) return;
    CPrintPage printPage(0, 0, width, height, &dc, MM_TEXT);
    dc.StartPage();

    Line(dc, page, 2.5, 1.7, 19.2, 1.7);
    Line(dc, page, 19.2, 1.7, 19.2, 27.7);
    Line(dc, page, 19.2, 27.7, 2.5, 27.7);
    Line(dc, page, 2.5, 27.7, 2.5, 1.7);
    Line(dc, page, 5.0, 1.7, 5.0, 4.2);
    Line(dc, page, 16.7, 1.7, 16.7, 4.2);
    Line(dc, page, 2.5, 4.2, 19.2, 4.2);

    const std::string headline = m_pDocumentation ? m_pDocumentation->GetHeadline() : std::string();
    const std::string comment = m_pDocumentation ? m_pDocumentation->GetComment() : std::string();
    const std::string address = m_pDocumentation ? m_pDocumentation->GetAddress() : std::string();
    CentredText(dc, large, HeadlineText(headline), page.At(10.85, 2.1), width);
    CentredText(dc, medium, JoinedLines(comment, kCommentChars), page.At(10.85, 3.4), width);
    CentredText(dc, medium, JoinedLines(address, kAddressChars), page.At(10.85, 27.0), width);
    CDateTimeText now(0, 1000, 2000, 1000, m_nLanguageOffset, 0, true);
    CentredText(dc, small, now.m_strDate, page.At(17.95, 2.5), width);
    CentredText(dc, small, now.m_strTime, page.At(17.95, 3.2), width);

    const CPoint logoTopLeft = page.At(2.65, 1.85), logoBottomRight = page.At(4.85, 4.05);
    printPage.PrintBitmapFile(logoTopLeft.y, logoTopLeft.x, logoBottomRight.y, logoBottomRight.x,
                              m_strLogoPath);

    // The chart was captured lying (wider than high); on the page it stands upright in its box.
    const CRect box = DiagramBox(page);
    CImageBitmap picture(kWhite);
    if (picture.LoadImageFile(m_strTempDiagramPath) && picture.RotateImage(270, FALSE) &&
        SaveBitmapFile(m_strTempDiagramPath, picture)) {
        printPage.PrintBitmapFile(box.top, box.left, box.bottom, box.right, m_strTempDiagramPath);
    } else {
        printPage.PrintBitmapFile(box.top, box.left, box.top + m_rectCapture.Height() * 7 * dpi / 600,
                                  box.left + m_rectCapture.Width() * 7 * dpi / 600, m_strTempDiagramPath);
    }
    // A page the printer failed to take ends the job unprinted.
    if (dc.EndPage() > 0)
        dc.EndDoc();
    else
        dc.AbortDoc();
}
