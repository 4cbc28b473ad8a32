// The chart on paper and in files: printing on one page, the ".bmp" export of the last painting,
// device-independent bitmaps of the window.
#include <algorithm>

#include "chart/Chart.h"
#include "platform/Folders.h"
#include "platform/gdi/DibBits.h"
#include "platform/gdi/ImageDC.h"
#include "platform/gdi/PrintDC.h"
#include "platform/ui/PrintDialog.h"
#include "platform/wnd/WindowGrab.h"

namespace {

constexpr DWORD kBiRgb = 0;

}  // namespace

// ---- printing -----------------------------------------------------------------------------------

bool CChart::PrintPage(CPrintDC* printDC, const CRect* rect) {
    if (!printDC) return false;
    const bool ownDocument = !printDC->IsDocStarted();
    if (ownDocument && printDC->StartDoc("Graph") <= 0) return false;
    printDC->StartPage();
    CDCEx dc(printDC->GetSafeHdc());
    dc.ComputeScale(printDC->GetSafeHdc());
    const float fx = dc.GetXFactor(), fy = dc.GetYFactor();
    // The page in screen pixels: the chart is laid out as on screen and scaled up while drawing.
    const CRect page = rect ? CRect(static_cast<int>(rect->left / fx), static_cast<int>(rect->top / fy),
                                    static_cast<int>(rect->right / fx), static_cast<int>(rect->bottom / fy))
                            : CRect(0, 0, static_cast<int>(printDC->GetDeviceCaps(HORZRES) / fx),
                                    static_cast<int>(printDC->GetDeviceCaps(VERTRES) / fy));
    dc.SetScaling(true);
    m_ptPrevCursor = CPoint(-1, -1);
    DrawUnselected(dc, page);
    dc.Detach();
    printDC->EndPage();
    if (ownDocument) printDC->EndDoc();
    // The page's layout replaced the window's: the next painting lays out the window again.
    Invalidate();
    return true;
}

void CChart::OnPrint() {
    std::unique_ptr<CPrintDC> printer = plat::ChoosePrinter(GetSafeHwnd());
    if (printer) PrintPage(printer.get(), nullptr);
}

bool CChart::PrintToDC(CPrintDC* dc) {
    return PrintPage(dc, nullptr);
}

bool CChart::PrintToDC(CPrintDC* dc, const CRect& rect) {
    return PrintPage(dc, &rect);
}

// ---- bitmaps ------------------------------------------------------------------------------------

std::vector<std::uint8_t> CChart::DDBToDIB(const CBitmap& bitmap, DWORD compression) {
    // The chart's bitmaps are written as plain 32-bit rows; no other encoding is offered.
    if (compression != kBiRgb) return {};
    return GetDib32(bitmap);
}

bool CChart::WriteDIB(const std::string& path, const std::vector<std::uint8_t>& dib) {
    const std::vector<std::uint8_t> file = GetDibFileBytes(dib);
    return !file.empty() && plat::WriteFileAtomic(path, file);
}

std::vector<CChartObject*> CChart::AllObjects() {
    std::vector<CChartObject*> all;
    for (CChartDataSerie& curve : m_curves) all.push_back(&curve);
    for (std::vector<CChartAxis>* axes : {&m_xAxes, &m_yAxes})
        for (CChartAxis& axis : *axes) all.push_back(&axis);
    for (CChartObject* object : GetObjects()) all.push_back(object);
    return all;
}

void CChart::DrawUnselected(CDCEx& dc, const CRect& client) {
    std::vector<std::pair<CChartObject*, CChartObject::SelectionMarks>> taken;
    for (CChartObject* object : AllObjects()) taken.emplace_back(object, object->TakeSelectionMarks());
    DrawChart(dc, client);
    for (auto& [object, marks] : taken) object->RestoreSelectionMarks(marks);
}

bool CChart::SaveBitmap(const std::string& path, std::string* error) {
    // Before the first painting there is no picture to write.
    if (m_lastPainting.IsNull()) {
        if (error) *error = "there is no picture";
        return false;
    }
    const std::vector<CChartObject*> all = AllObjects();
    const bool selection = std::any_of(all.begin(), all.end(), [](const CChartObject* object) {
        return object->GetSelected() || object->IsSizing();
    });
    // The painting shows what the user selected on screen; the file gets the picture without it.
    if (!selection) return WriteBitmapFile(path, m_lastPainting, error);
    return WriteBitmapFile(path, RenderBitmap(m_lastPainting.GetSize()), error);
}

CBitmap CChart::RenderBitmap(CSize size) {
    if (size.cx <= 0 || size.cy <= 0) return CBitmap();
    CImageDC image(size.cx, size.cy);
    CDCEx dc(image.GetSafeHdc());
    m_ptPrevCursor = CPoint(-1, -1);
    DrawUnselected(dc, CRect(0, 0, size.cx, size.cy));
    dc.Detach();
    // The picture's layout replaced the window's: the next painting lays out the window again.
    Invalidate();
    return image.GetBitmap();
}

bool CChart::SaveBitmap(const std::string& path, CSize size, std::string* error) {
    return WriteBitmapFile(path, RenderBitmap(size), error);
}

std::vector<std::uint8_t> CChart::GetClientDIB() {
    return DDBToDIB(GrabClientArea(*this), kBiRgb);
}
