// A printing context: a PDF file, or a printer the platform layer was given. Coordinates are device
// pixels of the page at the device's resolution. The mixing pens of raster targets are drawn
// translucent here, since a printer cannot combine with what is already on the page.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/gdi/DC.h"

class QPagedPaintDevice;
class QPainter;

class CPrintDC : public CDC {
public:
    // A PDF file at the given resolution (A4 portrait).
    explicit CPrintDC(const std::string& pdfPath, int dotsPerInch = 600);
    // A device someone else set up (a printer from the print dialog); it must outlive the context.
    explicit CPrintDC(QPagedPaintDevice& device);
    ~CPrintDC() override;

    // 1 portrait, 2 landscape: the page layout of the file or printer.
    int GetOrientation() const;

    // Report fewer than 256 colours, so drawing code draws in black and white.
    void SetMonochrome(bool monochrome);

    int StartDoc(std::string_view documentName);
    int StartPage();
    // Ends the page: below 1 when the printer failed while it was drawn (the job is then to be
    // aborted rather than ended).
    int EndPage();
    int EndDoc();
    // Ends the job without printing it: a printer drops it, a PDF file is removed.
    int AbortDoc();
    bool IsDocStarted() const;

private:
    void Init();
    bool IsDeviceFailed() const;

    std::unique_ptr<QPagedPaintDevice> m_ownDevice;
    std::string m_pdfPath;  // the file of an own PDF device
    QPagedPaintDevice* m_device = nullptr;
    std::unique_ptr<QPainter> m_painter;
    bool m_pageOpen = false;
    int m_pages = 0;
};
