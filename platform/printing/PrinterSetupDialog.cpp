// The printer set-up dialog over the current printer.
#include "platform/printing/PrinterSetupDialog.h"

#include "platform/printing/CurrentPrinter.h"
#include "platform/printing/PrinterService.h"

namespace pomira {

bool PrinterSetupDialog::execute()
{
    return printer_.choose([this](QPrinter& choice) { return printer_.service().execPageSetupDialog(choice, owner_); });
}

} // namespace pomira
