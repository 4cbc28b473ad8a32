/*
 * Drives a print job over a paged device. Construction installs a context that only measures.
 * StartDoc begins a painter on the device and swaps in a drawing context with the same caps, and
 * EndDoc and AbortDoc swap back. StartPage asks for a new page only after the first page, while
 * EndPage checks the painter's engine and a printer's state. The destructor ends a document that
 * is still open.
 */
#include "platform/gdi/PrintDC.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <filesystem>
#include <system_error>

#include "platform/gdi/DcImpl.h"

CPrintDC::CPrintDC(const std::string& pdfPath, int dotsPerInch) : m_pdfPath(pdfPath) {
    auto writer = std::make_unique<QPdfWriter>(QString::fromStdString(pdfPath));
    writer->setResolution(dotsPerInch);
    writer->setPageSize(QPageSize(QPageSize::A4));
    // m_device points at the writer and m_ownDevice keeps it alive, so Init can read the writer's
    // resolution and size.
    m_device = writer.get();
    m_ownDevice = std::move(writer);
    Init();
}

CPrintDC::CPrintDC(QPagedPaintDevice& device) : m_device(&device) {
    Init();
}

CPrintDC::~CPrintDC() {
    if (IsDocStarted()) EndDoc();
    // Releases the context's implementation in the body, before the painter member is destroyed.
    Own(nullptr);
}

void CPrintDC::Init() {
    m_painter = std::make_unique<QPainter>();
    DcDeviceCaps caps;
    caps.printing = true;
    caps.logPixelsX = m_device->logicalDpiX();
    caps.logPixelsY = m_device->logicalDpiY();
    caps.horzRes = m_device->width();
    caps.vertRes = m_device->height();
    // Until the document starts the context only measures.
    Own(std::make_unique<CDcImpl>(nullptr, nullptr, caps));
}

int CPrintDC::GetOrientation() const {
    return m_device->pageLayout().orientation() == QPageLayout::Landscape ? 2 : 1;
}

void CPrintDC::SetMonochrome(bool monochrome) {
    // This changes only the current implementation's caps, but StartDoc and EndDoc copy the caps
    // into each new implementation, so the setting survives those swaps.
    GetSafeHdc()->GetCaps().numColors = monochrome ? 2 : -1;
}

bool CPrintDC::IsDocStarted() const {
    return m_painter && m_painter->isActive();
}

int CPrintDC::StartDoc(std::string_view documentName) {
    // A second StartDoc while a document is open fails rather than restarting it.
    if (IsDocStarted()) return -1;
    if (auto* pdf = dynamic_cast<QPdfWriter*>(m_device))
        pdf->setTitle(QString::fromUtf8(documentName.data(), static_cast<qsizetype>(documentName.size())));
    // If begin fails, the measuring context stays in place and the document never counts as
    // started.
    if (!m_painter->begin(m_device)) return -1;
    const DcDeviceCaps caps = GetSafeHdc()->Caps();
    Own(std::make_unique<CDcImpl>(m_painter.get(), nullptr, caps));
    m_pages = 0;
    return 1;
}

int CPrintDC::StartPage() {
    if (!IsDocStarted() || m_pageOpen) return 0;
    // The device starts out on a page, so only later pages ask for a new one. After two ended
    // pages, the third StartPage calls newPage.
    if (m_pages > 0) m_device->newPage();
    m_pageOpen = true;
    return 1;
}

// A printer reports a failed job by its state; any device by a paint engine that gave up.
bool CPrintDC::IsDeviceFailed() const {
    if (!IsDocStarted() || !m_painter->paintEngine() || !m_painter->paintEngine()->isActive()) return true;
    const auto* printer = dynamic_cast<const QPrinter*>(m_device);
    return printer &&
           (printer->printerState() == QPrinter::Error || printer->printerState() == QPrinter::Aborted);
}

int CPrintDC::EndPage() {
    if (!m_pageOpen) return 0;
    // The page closes even on failure, so a later StartPage is allowed; only pages that end well
    // are counted.
    m_pageOpen = false;
    if (IsDeviceFailed()) return -1;
    ++m_pages;
    return 1;
}

int CPrintDC::AbortDoc() {
    if (!IsDocStarted()) return 0;
    // The printer is told to abort before EndDoc ends the painter.
    if (auto* printer = dynamic_cast<QPrinter*>(m_device)) printer->abort();
    EndDoc();
    // What a PDF writer put into its file so far is no document.
    if (!m_pdfPath.empty()) {
        std::error_code ignored;
        // Removal errors go into ignored, so a missing or locked file does not throw.
        std::filesystem::remove(m_pdfPath, ignored);
    }
    return 1;
}

int CPrintDC::EndDoc() {
    if (!IsDocStarted()) return 0;
    m_pageOpen = false;
    // The measuring context replaces the drawing one before end(), so no context keeps the ended
    // painter. The caps, including SetMonochrome's setting, carry over.
    const DcDeviceCaps caps = GetSafeHdc()->Caps();
    Own(std::make_unique<CDcImpl>(nullptr, nullptr, caps));
    return m_painter->end() ? 1 : 0;
}
