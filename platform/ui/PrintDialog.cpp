#include "platform/ui/PrintDialog.h"

#include <QPrintDialog>
#include <QPrinter>

#include "platform/MsgWnd.h"
#include "platform/gdi/PrintDC.h"
#include "platform/wnd/Wnd.h"

namespace {

plat::PrinterChooser& Chooser() {
    static plat::PrinterChooser chooser;
    return chooser;
}

// Holds the printer so that it is made before the context that prints on it and goes after it.
struct PrinterHolder {
    std::unique_ptr<QPrinter> printer;
};

class COwnedPrinterDC : private PrinterHolder, public CPrintDC {
public:
    explicit COwnedPrinterDC(std::unique_ptr<QPrinter> p) : PrinterHolder{std::move(p)}, CPrintDC(*printer) {}
};

}  // namespace

namespace plat {

std::unique_ptr<CPrintDC> ChoosePrinter(HWND owner, const PrintDialogRequest& request) {
    if (Chooser()) return Chooser()(owner);
    PrintTarget target;
    const int answer = Dialogs().PrintDialog(owner, request, &target);
    if (answer == IDOK) return std::make_unique<CPrintDC>(target.pdfPath, target.dotsPerInch);
    if (answer != IDSYSTEMPRINTDIALOG) return nullptr;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QWidget* parent = nullptr;
    if (auto* wnd = dynamic_cast<CWnd*>(CMsgWnd::FromHandle(owner))) parent = wnd->GetWidget();
    QPrintDialog dialog(printer.get(), parent);
    // Printing into a PDF file is a printer like any other here, so it stays on offer.
    QAbstractPrintDialog::PrintDialogOptions options = QAbstractPrintDialog::PrintShowPageSize |
                                                       QAbstractPrintDialog::PrintToFile |
                                                       QAbstractPrintDialog::PrintCollateCopies;
    if (request.selection) options |= QAbstractPrintDialog::PrintSelection;
    if (request.pageNumbers) options |= QAbstractPrintDialog::PrintPageRange;
    dialog.setOptions(options);
    if (dialog.exec() != QDialog::Accepted) return nullptr;
    return std::make_unique<COwnedPrinterDC>(std::move(printer));
}

void SetPrinterChooser(PrinterChooser chooser) {
    Chooser() = std::move(chooser);
}

}  // namespace plat
