#pragma once
#include <functional>
#include <memory>
#include "platform/WinTypes.h"
class CPrintDC;
namespace plat {
// Asks the user for a printer; nullptr when cancelled. Tests install a chooser (a PDF file, say).
std::unique_ptr<CPrintDC> ChoosePrinter(HWND owner);
using PrinterChooser = std::function<std::unique_ptr<CPrintDC>(HWND owner)>;
// An empty chooser restores the real print dialog.
void SetPrinterChooser(PrinterChooser chooser);
}  // namespace plat
