// The print dialog over the current printer.
#include "platform/PrintDialog.h"

#include "platform/CurrentPrinter.h"
#include "platform/PrinterService.h"

namespace pomira {

bool PrintDialog::execute()
{
    return printer_.choose([this](QPrinter& choice) { return printer_.service().execPrintDialog(choice, owner_); });
}

} // namespace pomira
