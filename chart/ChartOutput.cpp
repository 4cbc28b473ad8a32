// The chart on paper and in files: printing on one page, the ".bmp" export of the last painting,
// device-independent bitmaps of the window.
#include "chart/Chart.h"
#include "platform/Folders.h"
#include "platform/gdi/DibBits.h"
#include "platform/gdi/PrintDC.h"
#include "platform/ui/PrintDialog.h"
#include "platform/wnd/WindowGrab.h"

namespace {

constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kFileHeaderSize = 14;
constexpr DWORD kBiRgb = 0;
constexpr DWORD kBiBitfields = 3;

void PutWord(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t v) {
    out[at] = static_cast<std::uint8_t>(v);
    out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void PutDword(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint32_t GetDword(const std::vector<std::uint8_t>& in, std::size_t at) {
    return static_cast<std::uint32_t>(in[at]) | (static_cast<std::uint32_t>(in[at + 1]) << 8) |
           (static_cast<std::uint32_t>(in[at + 2]) << 16) | (static_cast<std::uint32_t>(in[at + 3]) << 24);
}

// Entries of the colour table for a bit count: 2^bits up to 256 entries, none above, and one for 32
// bits (the shift count wraps there), which the chart's 32-bit bitmaps carry unfilled.
std::uint32_t ColourTableEntries(int bits) {
    const int shift = bits % 32;
    const std::uint32_t n = 1u << shift;
    return n <= 256 ? n : 0;
}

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
    DrawChart(dc, page);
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
    if (compression == kBiBitfields || bitmap.IsNull()) return {};
    const int bits = 32;
    const std::uint32_t table = ColourTableEntries(bits) * 4;
    std::vector<std::uint8_t> rows = GetDibRows32(bitmap);
    const auto imageSize = static_cast<std::uint32_t>(rows.size());
    std::vector<std::uint8_t> dib(kInfoHeaderSize + table);
    PutDword(dib, 0, kInfoHeaderSize);
    PutDword(dib, 4, static_cast<std::uint32_t>(bitmap.GetWidth()));
    PutDword(dib, 8, static_cast<std::uint32_t>(bitmap.GetHeight()));
    PutWord(dib, 12, 1);
    PutWord(dib, 14, static_cast<std::uint16_t>(bits));
    PutDword(dib, 16, compression);
    PutDword(dib, 20, imageSize);
    dib.insert(dib.end(), rows.begin(), rows.end());
    return dib;
}

bool CChart::WriteDIB(const std::string& path, const std::vector<std::uint8_t>& dib) {
    if (dib.size() < kInfoHeaderSize) return false;
    const std::uint32_t headerSize = GetDword(dib, 0);
    const int bits = dib[14] | (dib[15] << 8);
    std::vector<std::uint8_t> file(kFileHeaderSize);
    file[0] = 'B';
    file[1] = 'M';
    PutDword(file, 2, static_cast<std::uint32_t>(dib.size() + kFileHeaderSize));
    PutDword(file, 10, kFileHeaderSize + headerSize + 4 * ColourTableEntries(bits));
    file.insert(file.end(), dib.begin(), dib.end());
    return plat::WriteFileAtomic(path, file);
}

bool CChart::SaveBitmap(const std::string& path) {
    // Before the first painting there is no picture to write.
    if (m_lastPainting.IsNull()) return false;
    const std::vector<std::uint8_t> dib = DDBToDIB(m_lastPainting, kBiRgb);
    return !dib.empty() && WriteDIB(path, dib);
}

std::vector<std::uint8_t> CChart::GetClientDIB() {
    return DDBToDIB(GrabClientArea(*this), kBiRgb);
}
