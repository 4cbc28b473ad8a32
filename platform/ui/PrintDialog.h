#pragma once
#include <functional>
#include <memory>

#include "platform/DialogService.h"
#include "platform/WinTypes.h"
class CPrintDC;
namespace plat {
// Asks the user for a printer through the dialog service's print dialog (the system's, unless a
// script answers); nullptr when cancelled. A scripted answer prints to its PDF file.
std::unique_ptr<CPrintDC> ChoosePrinter(HWND owner, const PrintDialogRequest& request = {});
using PrinterChooser = std::function<std::unique_ptr<CPrintDC>(HWND owner)>;
// Tests may put a chooser in place of the dialog; an empty one restores the dialog.
void SetPrinterChooser(PrinterChooser chooser);
}  // namespace plat
