// The printer set-up dialog over the current printer.
#include "platform/PrinterSetupDialog.h"

#include "platform/CurrentPrinter.h"
#include "platform/PrinterService.h"

namespace pomira {

bool PrinterSetupDialog::execute()
{
    return printer_.choose([this](QPrinter& choice) { return printer_.service().execPageSetupDialog(choice, owner_); });
}

} // namespace pomira
