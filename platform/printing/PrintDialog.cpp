// The print dialog over the current printer.
#include "platform/printing/PrintDialog.h"

#include "platform/printing/CurrentPrinter.h"
#include "platform/printing/PrinterService.h"

namespace pomira {

bool PrintDialog::execute()
{
    return printer_.choose([this](QPrinter& choice) { return printer_.service().execPrintDialog(choice, owner_); });
}

} // namespace pomira
