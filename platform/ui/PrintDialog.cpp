#include "platform/ui/PrintDialog.h"

#include <QPrintDialog>
#include <QPrinter>

#include "platform/gdi/PrintDC.h"

namespace {

plat::PrinterChooser& Chooser() {
    static plat::PrinterChooser chooser;
    return chooser;
}

// The printer is made before the context that draws on it and outlives it.
struct PrinterHolder {
    std::unique_ptr<QPrinter> printer;
};

class CDialogPrintDC : private PrinterHolder, public CPrintDC {
public:
    explicit CDialogPrintDC(std::unique_ptr<QPrinter> p) : PrinterHolder{std::move(p)}, CPrintDC(*printer) {}
    ~CDialogPrintDC() override {
        if (IsDocStarted()) EndDoc();
    }
};

}  // namespace

namespace plat {

std::unique_ptr<CPrintDC> ChoosePrinter(HWND owner) {
    if (Chooser()) return Chooser()(owner);
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialog(printer.get());
    // One page of the current picture: no selection, no page range, no printing to a file.
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    if (dialog.exec() != QDialog::Accepted) return nullptr;
    return std::make_unique<CDialogPrintDC>(std::move(printer));
}

void SetPrinterChooser(PrinterChooser chooser) {
    Chooser() = std::move(chooser);
}

}  // namespace plat
